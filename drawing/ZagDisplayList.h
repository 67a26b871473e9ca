// The display lists of the drawing library's materials are made and deleted
// only here: a list is never deleted while no OpenGL context is current (the
// call would reach no context, or the wrong one after a context was lost).
#pragma once

// A new display-list name in the current context.
int ZagNewDisplayList();
// Deletes one list when id is above 0 and a context is current; whether it
// was deleted.
bool ZagDeleteDisplayList(int id);
