// What an edit of an animation tree's motions did to one animation: the
// animation whose frames lead into a blend and the range blended, the one
// whose frames follow it, and the one that received the result; with
// whether each source frame set carried master timecodes before the edit.
#pragma once

class ZagAnim;

struct ZagMotionEditRecord {
    ZagAnim* firstAnim = nullptr;   // its frames lead into the blend; not owned
    int firstStart = 0;             // first and last frame number of the blend,
    int firstEnd = 0;               // in firstAnim's numbering
    bool firstHasMaster = false;    // firstAnim's frame set held master timecodes
    ZagAnim* secondAnim = nullptr;  // its frames follow the blend; not owned
    int secondStart = 0;            // its frames are taken after this number
    int secondEnd = 0;              // secondStart + firstEnd - firstStart
    bool secondHasMaster = false;
    ZagAnim* resultAnim = nullptr;  // received the result; not owned
};
