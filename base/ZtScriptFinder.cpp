/*
 * Turns a file or program name into a full path by listing candidate directories in order of
 * priority and taking the first one where the file exists. For Tcl scripts the lists build on each
 * other: searchPath gives the base directories, candidateDirs adds the per-application ones,
 * candidates appends the file name and find asks the checker. For programs, ZtFindApplicationDir
 * goes through the fixed directories and then PATH, and ZtLaunchApplication splits a command line,
 * looks up its first word there and starts it through a short-lived intermediate process. A failed
 * script search is silent, while a failed program search is reported on standard error.
 */
#include "base/ZtScriptFinder.h"

#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtPathVariables.h"
#include "base/ZtSpawn.h"

#include <cerrno>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------
// Script finder

ZtTclScriptFinder::ZtTclScriptFinder(const ZtStr& app, ZtDirLayout* l, ExecutableFinder* finder)
    : appName(app), layout(l), executableFinder(finder), tryUpperCase(false) {}

ZtStr ZtTclScriptFinder::getenv(const ZtStr& name) { return ZtGetEnvStr(name.chars(), layout->env); }

ZtStr ZtTclScriptFinder::expand(const ZtStr& text) {
    VirtualEnv env(layout);
    return ZtExpandPath(text, &env);
}

ZtDArray<ZtStr> ZtTclScriptFinder::searchPath() {
    ZtDArray<ZtStr> dirs;
    ZtStr text = getenv("HALVERN_TCL");
    // A HALVERN_TCL that is set replaces the default places entirely, even when it yields no
    // entries.
    if (!text.isNull()) {
        ZtDArray<ZtStr> entries = ZtSplitPathList(text);
        for (int i = 0; i < entries.count; ++i)
            dirs.append(expand(entries.items[i]));
        return dirs;
    }
    // Installed places first: a workspace is data, and may come from anyone.
    dirs.append(expand("$HALVERN_DIR/lib/tcl"));
    ZtStr besideProgram = ZtTclDirFromExecutable(executableFinder->executablePath());
    if (!besideProgram.isNull())
        dirs.append(besideProgram);
    dirs.append(expand("$HALVERN_DATA_DIR/tcl"));
    return dirs;
}

ZtDArray<ZtStr> ZtTclScriptFinder::candidateDirs() {
    ZtDArray<ZtStr> dirs;
    ZtDArray<ZtStr> path = searchPath();
    // toUpper gives a shared string its own buffer before changing it, so appName keeps its case.
    ZtStr upper = appName;
    upper.toUpper();
    // Each search directory is used up before the next one. With appName plot, tryUpperCase and
    // the path /a:/b the order is /a/plot, /a/PLOT, /a, /b/plot, /b/PLOT, /b.
    for (int i = 0; i < path.count; ++i) {
        const ZtStr& d = path.items[i];
        dirs.append(ZtJoinPath(d, appName));
        if (tryUpperCase)
            dirs.append(ZtJoinPath(d, upper));
        dirs.append(d);
    }
    return dirs;
}

ZtDArray<ZtStr> ZtTclScriptFinder::candidates(const ZtStr& fileName) {
    ZtDArray<ZtStr> files;
    ZtDArray<ZtStr> dirs = candidateDirs();
    for (int i = 0; i < dirs.count; ++i)
        files.append(ZtJoinPath(dirs.items[i], fileName));
    return files;
}

ZtStr ZtTclScriptFinder::find(const ZtStr& fileName, ExistenceChecker& checker) {
    ZtDArray<ZtStr> files = candidates(fileName);
    for (int i = 0; i < files.count; ++i)
        if (checker.exists(files.items[i]))
            return files.items[i];
    return ZtStr();
}

ZtStr RealExecutableFinder::executablePath() { return ZtExecutablePath(); }

bool RealExistenceChecker::exists(const ZtStr& path) { return ZtFileExists(path.chars()); }

ZtStr ZtFindTclScript(const ZtStr& fileName, const ZtStr& appName, bool tryUpperCase) {
    // The finder keeps only pointers to the layout and to the executable finder, so both are
    // declared before it and outlive it.
    ZtDirLayout layout = ZtProcessDirLayout();
    RealExecutableFinder executable;
    RealExistenceChecker checker;
    ZtTclScriptFinder finder(appName, &layout, &executable);
    // The constructor turns this off, so it has to be set before find builds the candidates.
    finder.tryUpperCase = tryUpperCase;
    return finder.find(fileName, checker);
}

ZtDArray<ZtStr> ZtSplitPathList(const ZtStr& list) {
    ZtDArray<ZtStr> entries;
    ZtStr rest = list;
    while (!rest.isNull()) {
        ZtStr entry = rest.popToken(":");
        // "/a::/b:" gives /a and /b. Shells read an empty PATH entry as the current directory;
        // here it is dropped, so it adds no place to search.
        if (!entry.isNull() && entry.length() > 0)
            entries.append(entry);
    }
    return entries;
}

// ---------------------------------------------------------------------------
// Application finder

namespace {

// A name, a directory or a command line as a report on standard error shows
// it: on its one line, with no control character that a terminal would obey.
ZtStr shown(const ZtStr& text) { return ZtEscapeControls(text, ZtNewlines::Escaped); }

}  // namespace

ZtDArray<ZtStr> ZtApplicationSearchDirs() {
    ZtDArray<ZtStr> dirs;
    dirs.append(ZtBinDir());
    ZtStr exe = ZtExecutablePath();
    if (!exe.isNull())
        dirs.append(ZtDirName(exe.chars()));
    return dirs;
}

ZtStr ZtFindApplicationDir(const ZtStr& appName) {
    // Collected in search order for the report, which is printed only when both loops fail.
    ZtDArray<ZtStr> looked;
    ZtDArray<ZtStr> dirs = ZtApplicationSearchDirs();
    for (int i = 0; i < dirs.count; ++i) {
        if (ZtFileExists(ZtJoinPath(dirs.items[i], appName).chars()))
            return dirs.items[i];
        looked.append(dirs.items[i]);
    }
    // PATH is read only now, so a program found in the first directories does not need it to be
    // set.
    ZtDArray<ZtStr> path = ZtSplitPathList(ZtRequireSystemEnv("PATH"));
    for (int i = 0; i < path.count; ++i) {
        if (ZtFileExists(ZtJoinPath(path.items[i], appName).chars()))
            return path.items[i];
        looked.append(path.items[i]);
    }
    std::cerr << "Couldn't find application " << shown(appName).chars() << "\n";
    for (int i = 0; i < looked.count; ++i)
        std::cerr << "  looked in " << shown(looked.items[i]).chars() << "\n";
    return ZtStr();
}

ZtStr ZtFindApplication(const ZtStr& appName) {
    ZtStr dir = ZtFindApplicationDir(appName);
    // The null is passed on without another message, since ZtFindApplicationDir has already
    // written its report.
    return dir.isNull() ? dir : ZtJoinPath(dir, appName);
}

// Words are appended as they are completed, so after a false return the array may already hold the
// earlier ones and must not be used as a whole command.
bool ZtSplitCommandLine(const ZtStr& commandLine, ZtDArray<ZtStr>* words) {
    const char* p = commandLine.chars();
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (;;) {
        while (isBlank(*p))
            ++p;
        if (!*p)
            return true;
        // Quoted and plain pieces that touch form one word: a'b c'"d" gives "ab cd". A pair of
        // quotes with nothing between them still gives an empty word.
        std::string word;
        while (*p && !isBlank(*p)) {
            char c = *p++;
            if (c == '\'') {
                while (*p && *p != '\'')
                    word += *p++;
                // Steps over the closing quote; standing on the terminating zero instead means
                // that the quote was never closed.
                if (!*p++)
                    return false;
            } else if (c == '"') {
                while (*p && *p != '"') {
                    // Before any other character the backslash is kept, so "a\b" in double quotes
                    // stays as it is. Reading p[1] stays inside the text because *p is not the
                    // terminating zero.
                    if (*p == '\\' && (p[1] == '"' || p[1] == '\\'))
                        ++p;
                    word += *p++;
                }
                if (!*p++)
                    return false;
            } else if (c == '\\') {
                if (!*p)
                    return false;
                word += *p++;
            } else {
                word += c;
            }
        }
        words->append(ZtStr(word.c_str(), static_cast<int>(word.size())));
    }
}

namespace {

// Starts the program so that it is not our child: an intermediate process
// starts it and ends at once, and we wait for that one only. Nothing is left
// for us to reap, and the program's end is none of our business.
bool startDetached(const char* path, const std::vector<const char*>& argv) {
    pid_t middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        pid_t pid = ZtSpawn(path, argv.data());
        // _exit skips the exit handlers and the flushing of stdio buffers, which the intermediate
        // process has as copies of ours. Its exit status is how a failed spawn gets back to us.
        _exit(pid < 0 ? 1 : 0);
    }
    int status = ZtWaitForProcess(middle);
    // A failed wait gives -1, which has to be ruled out before the macros take the status apart.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void ZtLaunchApplication(const ZtStr& commandLine) {
    auto couldNot = [&] { std::cerr << "Couldn't execute " << shown(commandLine).chars() << "\n"; };
    ZtDArray<ZtStr> words;
    if (!ZtSplitCommandLine(commandLine, &words) || words.count == 0) {
        couldNot();
        return;
    }
    ZtStr dir = ZtFindApplicationDir(words.items[0]);
    // The search has already reported this failure, so couldNot is not called.
    if (dir.isNull())
        return;
    ZtStr program = ZtJoinPath(dir, words.items[0]);
    // The search tested only for existence, so a directory or a file without execute permission
    // can get this far. It ends the launch; later directories are not tried.
    if (!ZtIsExecutableFile(program.chars()) || !ZtFileExecutable(program.chars())) {
        couldNot();
        return;
    }
    // Holds pointers into program and words, which must stay unchanged until startDetached
    // returns. The program sees its full path as argv[0], not the word that was typed.
    std::vector<const char*> argv;
    argv.push_back(program.chars());
    for (int i = 1; i < words.count; ++i)
        argv.push_back(words.items[i].chars());
    argv.push_back(nullptr);
    if (!startDetached(program.chars(), argv))
        couldNot();
}
