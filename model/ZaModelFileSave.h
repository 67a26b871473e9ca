// Saving a model file of either generation by path: the text goes through
// base's safe replacement (ZtSaveFile: a temporary file in the same
// directory, compressed for a ".gz" or ".Z" name, renamed over the target
// only when complete), so a failed save never costs the file already there.
#pragma once

#include <functional>
#include <iosfwd>

// Writes the file at path with write, which reports its own failures on the
// global error state and returns false to give up. On failure the reasons
// go to the global error state followed by "Unable to open '%s'." (the file
// could not be created) or "Unable to write '%s'." (writing or completing it
// failed), and the result is false.
bool ZaSaveModelFile(const char* path, const std::function<bool(std::ostream&)>& write);
