// C++ at the top of the tree belongs to no folder.
