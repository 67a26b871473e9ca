#include "drawing/ZagSceneManip.h"

// The gestures that build markers with the left button. Without a marker
// builder they leave the scene as it is.

void ZagSceneManip::controlLeftPress(int, int) {}
void ZagSceneManip::shiftLeftRelease(int, int, int, int) {}
void ZagSceneManip::controlLeftRelease(int, int, int, int) {}
void ZagSceneManip::controlShiftLeftRelease(int, int, int, int) {}
void ZagSceneManip::markerModeLeftPress(int, int) {}
void ZagSceneManip::markerModeLeftRelease(int, int, bool) {}
