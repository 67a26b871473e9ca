// Finding installed pieces: ZtTclScriptFinder locates an application's Tcl
// script along a search path (HALVERN_TCL, by default the installation's
// lib/tcl, the lib/tcl beside the running program, then the workspace's
// tcl directory), and the application finder locates a companion program in
// the installation's bin directory, beside the running program or on PATH,
// and can start it in the background.
//
// Installed directories are searched before the workspace, so that a
// workspace copied in from elsewhere cannot put its own scripts in place of
// the installed ones.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtStr.h"

struct ZtDirLayout;

class ZtTclScriptFinder {
public:
    // The path of the running program.
    class ExecutableFinder {
    public:
        virtual ZtStr executablePath() = 0;

    protected:
        ~ExecutableFinder() = default;
    };
    class ExistenceChecker {
    public:
        virtual bool exists(const ZtStr& path) = 0;

    protected:
        ~ExistenceChecker() = default;
    };

    // Neither the layout nor the finder is owned.
    ZtTclScriptFinder(const ZtStr& appName, ZtDirLayout* layout, ExecutableFinder* executableFinder);

    // A variable of the layout's environment; null when it is not set.
    ZtStr getenv(const ZtStr& name);
    // $NAME references expanded through the layout: $HALVERN_DATA_DIR and
    // $HALVERN_DIR are the resolved data and base directories (without the
    // trailing '/') even when the variables are not set.
    ZtStr expand(const ZtStr& text);

    // The directories of HALVERN_TCL (':'-separated, empty entries left out,
    // each expanded); when it is not set, $HALVERN_DIR/lib/tcl, the lib/tcl
    // beside the running program and $HALVERN_DATA_DIR/tcl.
    ZtDArray<ZtStr> searchPath();
    // For each search directory d: d/appName, d/APPNAME (with tryUpperCase),
    // then d itself.
    ZtDArray<ZtStr> candidateDirs();
    ZtDArray<ZtStr> candidates(const ZtStr& fileName);
    // The first candidate that checker says exists; null when none.
    ZtStr find(const ZtStr& fileName, ExistenceChecker& checker);

    ZtStr appName;
    ZtDirLayout* layout;
    ExecutableFinder* executableFinder;
    bool tryUpperCase;   // also look in a directory named in upper case
};

// ZtExecutablePath.
class RealExecutableFinder : public ZtTclScriptFinder::ExecutableFinder {
public:
    ZtStr executablePath() override;
};

// ZtFileExists (access F_OK).
class RealExistenceChecker : public ZtTclScriptFinder::ExistenceChecker {
public:
    bool exists(const ZtStr& path) override;
};

// The script fileName of appName over the process's directory layout and
// environment; null when it is found nowhere.
ZtStr ZtFindTclScript(const ZtStr& fileName, const ZtStr& appName, bool tryUpperCase);

// The ':'-separated entries of list in order, empty ones left out.
ZtDArray<ZtStr> ZtSplitPathList(const ZtStr& list);

// ZtBinDir and the directory of the running program (left out when the
// program's path cannot be read).
ZtDArray<ZtStr> ZtApplicationSearchDirs();
// The first of ZtApplicationSearchDirs, then of the PATH entries, holding an
// entry named appName. Null when there is none, after "Couldn't find
// application <name>" and one "  looked in <dir>" line per directory on
// standard error (name and directories on their lines with their control
// characters escaped, ZtEscapeControls). An unset PATH ends the process.
ZtStr ZtFindApplicationDir(const ZtStr& appName);
// The application's full path; null when not found.
ZtStr ZtFindApplication(const ZtStr& appName);

// Starts the program named by the first word of commandLine (found with
// ZtFindApplicationDir) in the background with the other words as its
// arguments, without waiting for it. No shell reads the line: words are
// separated by blanks, tabs and newlines, may be quoted with '...' or "..."
// (in which '\' escapes '"' and '\'), and a '\' outside quotes takes the
// next character as it is; nothing else is special. The program must be an
// executable regular file; otherwise, or when it cannot be started,
// "Couldn't execute <commandLine>" goes to standard error, the line with
// its control characters escaped.
void ZtLaunchApplication(const ZtStr& commandLine);
// The words of a command line as ZtLaunchApplication reads them; false for
// a quote that is not closed or a '\' at the very end.
bool ZtSplitCommandLine(const ZtStr& commandLine, ZtDArray<ZtStr>* words);
