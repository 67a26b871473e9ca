// A hook for black-box tests of the running editor, off unless the
// environment variable VARKO_TEST_DUMP names a file. Then SIGUSR1 makes the
// editor write what it shows to that file: the signal is only noted (Xt's
// signal mechanism), and the event loop, also a modal wait's, writes the
// dump to a temporary file beside the name, record by record as it is made
// (a tree of half a million rows takes no string of the whole), and renames
// it over the name, so that a reader never sees half a dump. A dump that
// cannot be made (memory refused while it is made, a write that fails) is
// skipped with a line on standard error; the editor goes on.
//
// The dump, one record a line, fields separated by one tab; a tab, line
// end or backslash inside a field is written as \t, \n or \\:
//
//     W <path> <class> <managed> <mapped> <sensitive> <x,y,width,height> <text>
//         each shell and each widget under it, in creation order: the name
//         path (the shell's name first, names joined by "."), the widget
//         class name, 0 or 1 each (mapped: its window is on the screen, it
//         and every ancestor mapped; a gadget: managed in such a parent),
//         the rectangle in root-window
//         coordinates (0,0 and the size before the widget is realized), and
//         its text: a label's or button's string, a text field's value,
//         "0"/"1" for a toggle, a shell's title, else empty. A popup shell
//         follows the children of the widget it was made on.
//     G <path> <exclusive> <spring-loaded>
//         each grab of Motif's modal list, oldest first, after all W lines:
//         the widget that holds it and 0 or 1 each. A modal dialog coming up
//         adds an exclusive grab of its shell, a posted menu one of its menu
//         bar (spring-loaded); other shells may hold grabs that are not
//         exclusive. Only the widgets under the last exclusive grab and
//         under the grabs after it take input: the last exclusive grab is
//         that of the innermost modal dialog (or of a posted menu).
//     L <list path> <index> <selected> <text>
//         each item of each list (index from 0), after all G lines
//     R <index> <level> <shown> <selected> <x,y,width,height or -> <label>
//         each row of the DOF tree (index from 0, top rows at level 1, "-"
//         for a row out of view), after all L lines
//     END
#pragma once

#include <X11/Intrinsic.h>

#include <string>

class ZwHList2;

class TestDump {
public:
    // The name of the environment variable.
    static const char* const kVariable;

    // Catches SIGUSR1 when the variable names a file. Called first thing in
    // the program, so that a signal before any window exists is noted (and
    // answered once the hook is attached) instead of ending the program.
    static void catchSignal();
    // Answers the signal from app's event loop with a dump of shell (and
    // its popups) and of the tree (null for none); a signal noted before
    // is answered now. Nothing when the variable is unset.
    static void attach(XtAppContext app, Widget shell, ZwHList2* tree);
    // Stops answering (the signal stays caught).
    static void detach();

    // Writes the dump of shell (and its popups) and of the tree (null for
    // none) to path through a temporary file beside it. False when it could
    // not be made or written: the dump is skipped, with one line on standard
    // error ("Test dump <path> skipped: <reason>"), the temporary removed and
    // the file at path as it was.
    static bool write(const char* path, Widget shell, ZwHList2* tree);
    // A field with its tabs, line ends and backslashes escaped.
    static std::string escape(const char* field);
};
