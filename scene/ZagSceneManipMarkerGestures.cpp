#include "scene/ZagSceneManip.h"

// The gestures that build markers with the left button: a line laid along
// the view ray at a press and ended by a later release, or a point (with
// its normal) picked at a release. The line gestures and the Control
// variants answer only while the client takes marker points.

void ZagSceneManip::markerModeLeftPress(int x, int y) {
    if (!markerPointPicked || !markerBuilder.ready)
        return;
    startMarker(x, y);
    markerBuilder.active = true;
}

void ZagSceneManip::controlLeftPress(int x, int y) {
    if (!markerPointPicked || markerModesFromMouseMode || markerKind != 0 || !markerBuilder.ready)
        return;
    startMarker(x, y);
    markerBuilder.active = true;
}

void ZagSceneManip::markerModeLeftRelease(int x, int y, bool shift) {
    if (mouseMode == MarkerPointMode || mouseMode == MarkerNormalMode) {
        markerPick(x, y, shift);
        return;
    }
    if (mouseMode != MarkerLineMode || !markerPointPicked || markerBuilder.ready)
        return;
    if (markerBuilder.active)
        markerBuilder.active = false;  // the release of the press that laid the line
    else
        finishMarker(x, y, shift);
}

void ZagSceneManip::shiftLeftRelease(int x, int y, int, int) { markerModeLeftRelease(x, y, true); }

void ZagSceneManip::controlLeftRelease(int x, int y, int, int) {
    if (markerModesFromMouseMode)
        return;
    if (!rotationAxes.hidden) {
        rotationAxes.hidden = true;
        requestRedraw();
    }
    if (!markerPointPicked)
        return;
    if (markerKind == 1 || markerKind == 2) {
        markerPick(x, y, false);
    } else if (markerKind == 0 && !markerBuilder.ready) {
        if (markerBuilder.active)
            markerBuilder.active = false;
        else
            finishMarker(x, y, false);
    }
}

void ZagSceneManip::controlShiftLeftRelease(int x, int y, int, int) {
    if (markerModesFromMouseMode || !markerPointPicked)
        return;
    if (markerKind == 1 || markerKind == 2)
        markerPick(x, y, true);
    else if (markerKind == 0 && markerBuilder.ready)
        startMarker(x, y);
    else if (markerKind == 0)
        finishMarker(x, y, true);
}
