/*
 * Runs the environment, terminal and signal calls in child processes, because they change
 * process-wide state or end the process. A child reports through its return value which check
 * failed, and the parent compares exit code, signal and output. For the terminal tests the child's
 * PATH is set to a directory of shell scripts that record how they were started. The parent then
 * waits for those records, since the started program may outlive the child that launched it. User,
 * host and timing queries run directly in the test process.
 */
#include "base/ZtProcess.h"

#include "base/ZtErrorState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vtest::str;

// Seconds on the monotonic clock, so that setting the system time during a test cannot distort a
// measured span.
double now() {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A directory of stand-in terminal programs. Each records its arguments
// (separated by zero bytes) in <program>.args once the command it was given
// with -e has run, with its standard input empty so that the final read
// returns at once; the command's output goes to <program>.out.
class FakeTerminals {
public:
    // Programs go into the subdirectory bin and records beside it, so a PATH of bin offers exactly
    // the listed programs and no record file.
    explicit FakeTerminals(const std::vector<std::string>& programs) {
        ::mkdir(dir_.file("bin").c_str(), 0755);
        for (const std::string& p : programs) {
            std::string record = dir_.file(p);
            std::string script =
                "#!/bin/sh\n"
                "PATH=/usr/bin:/bin\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + ".tmp'\n"
                "while [ \"$1\" != -e ]; do shift; done; shift\n"
                "\"$@\" < /dev/null > '" + record + ".out' 2>&1\n"
                "mv '" + record + ".tmp' '" + record + ".args'\n";
            std::string path = bin() + "/" + p;
            vtest::writeFile(path, script);
            ::chmod(path.c_str(), 0755);
        }
    }
    std::string bin() const { return dir_.file("bin"); }
    std::string file(const std::string& name) const { return dir_.file(name); }

    // The arguments the program was started with; empty when it was not
    // started within the wait for a state.
    std::vector<std::string> argsOf(const std::string& program) const {
        std::string path = dir_.file(program + ".args");
        vtest::waitForFile(path);
        std::string all = vtest::readFile(path);
        std::vector<std::string> args;
        size_t start = 0;
        // An argument ends at its zero byte, so empty arguments survive: the bytes a, 0, 0, b, 0
        // give "a", "" and "b". Bytes after the last zero are dropped.
        for (size_t z; (z = all.find('\0', start)) != std::string::npos; start = z + 1)
            args.push_back(all.substr(start, z - start));
        return args;
    }
    std::string outputOf(const std::string& program) const {
        return vtest::readFile(dir_.file(program + ".out"));
    }

private:
    vtest::TempDir dir_;
};

// The shell text expected after -c. The word "sh" that follows it becomes $0 and the command
// becomes $1, so eval gets the command as data, with no quoting inside this text. The read holds a
// real terminal open until a line is entered.
const char* const kScript = "eval \"$1\"\necho \"Command COMPLETE\"\nread dummy";

}  // namespace

// ---------------------------------------------------------------------------
// Environment

TEST(ZtProcess, EnvironmentVariables) {
    auto r = vtest::runInChild([] {
        ::setenv("VK_EMPTY", "", 1);
        ::unsetenv("VK_NONE");
        // Set but empty differs from not set: the first gives an empty string, the second null.
        // The caller frees the returned string.
        char* v = ZtGetEnv("VK_EMPTY");
        if (!v || *v != '\0') return 1;
        std::free(v);
        if (!ZtIsEnvSet("VK_EMPTY") || ZtIsEnvSet("VK_NONE") || ZtGetEnv("VK_NONE")) return 2;
        // Setting the variable twice shows that an existing value is replaced.
        if (ZtSetEnv("VK_NONE", "one") != 0 || ZtSetEnv("VK_NONE", "two") != 0) return 3;
        v = ZtRequireEnv("VK_NONE");
        bool replaced = std::strcmp(v, "two") == 0;
        std::free(v);
        if (!replaced) return 4;
        if (ZtUnsetEnv("VK_NONE") != 0 || ZtIsEnvSet("VK_NONE")) return 5;
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;

    r = vtest::runInChild([] {
        ::unsetenv("VK_NONE");
        // Must end the child with code 1; returning from the call would reach the 0 below.
        ZtRequireEnv("VK_NONE");
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Environment variable 'VK_NONE' not defined.\n");
}

// The name of a variable that is not set went to standard error as it was.
TEST(ZtProcess, ARequiredVariableIsNamedEscaped_ItsNameReachedTheTerminal) {
    auto r = vtest::runInChild([] {
        ::unsetenv("VK\x1b[2J\x9b");
        ZtRequireEnv("VK\x1b[2J\x9b");
        return 0;
    });
    EXPECT_EQ(r.exitCode, 1);
    // The two control bytes appear as the visible characters \x1b and \x9b, while the printable
    // [2J between them stays unchanged.
    EXPECT_EQ(r.output, "Environment variable 'VK\\x1b[2J\\x9b' not defined.\n");
}

// ---------------------------------------------------------------------------
// Process and system

TEST(ZtProcess, SystemFacts) {
    EXPECT_GT(ZtClockRate(), 0);
    EXPECT_GE(ZtProcessorCount(), 1);

    // The initial "x" shows that both strings are overwritten, not appended to.
    ZtStr login("x"), full("x");
    ASSERT_TRUE(ZtUserName(&login, &full));
    struct passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(str(login), pw->pw_name);
    EXPECT_EQ(str(full), pw->pw_gecos);
    EXPECT_TRUE(ZtUserName(nullptr, nullptr));

    // One byte is held back from gethostname so that a truncated name still ends in zero. The host
    // name under test is cut to 79 characters.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(str(ZtHostName()), std::string(host).substr(0, 79));
}

TEST(ZtProcess, UserWithoutPasswordEntry) {
    auto r = vtest::runInChild([] {
        // Needs the right to change the user, and a user id without a password entry. Code 100
        // separates a failed switch from a failed check.
        if (::setuid(54321) != 0) return 100;
        ZtStr login("kept");
        // On failure the caller's string must keep its old content.
        return !ZtUserName(&login, nullptr) && str(login) == "kept" ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(ZtProcess, SleepTicksSleepsAtLeastThatLong) {
    long rate = ZtClockRate();
    int ticks = static_cast<int>(rate / 20) + 1;  // one tick over 50 ms
    double start = now();
    ZtSleepTicks(ticks);
    // At 100 ticks per second this sleeps 6 ticks, and at least 0.059 s must have passed; the 1 ms
    // is slack for rounding in the clocks.
    EXPECT_GE(now() - start, static_cast<double>(ticks) / static_cast<double>(rate) - 1e-3);
}

// ---------------------------------------------------------------------------
// Terminal

TEST(ZtProcess, TerminalArgumentsByProgram) {
    // The rows fix the order of preference: konsole before rxvt, and rxvt or x-terminal-emulator
    // before xterm. A null title or name drops its option together with the value, and
    // x-terminal-emulator gets no name at all.
    struct Case {
        std::vector<std::string> installed;
        const char* title;
        const char* name;
        std::string used;
        std::vector<std::string> options;
    } cases[] = {
        {{"konsole", "rxvt", "xterm"}, "T", "N", "konsole", {"--title", "T", "--name", "N"}},
        {{"rxvt", "xterm"}, "T", "N", "rxvt", {"-title", "T", "-n", "N"}},
        {{"rxvt"}, nullptr, "N", "rxvt", {"-n", "N"}},
        {{"konsole"}, "T", nullptr, "konsole", {"--title", "T"}},
        {{"x-terminal-emulator", "xterm"}, "T", "N", "x-terminal-emulator", {"-T", "T"}},
        {{"xterm"}, "T", "N", "xterm", {"-title", "T", "-n", "N"}},
        {{"xterm"}, nullptr, nullptr, "xterm", {}},
    };
    for (const Case& c : cases) {
        FakeTerminals fake(c.installed);
        auto r = vtest::runInChild([&] {
            ::setenv("PATH", fake.bin().c_str(), 1);
            ZtRunInTerminal("true", c.title, c.name);
            return ZtGlobalErrorState.hasMessages() ? 1 : 0;
        });
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> want{fake.bin() + "/" + c.used};
        want.insert(want.end(), c.options.begin(), c.options.end());
        for (const char* a : {"-e", "sh", "-c", kScript, "sh", "true"}) want.push_back(a);
        // Stays empty when the program did not start, and then no path is put in front, so the
        // comparison fails.
        std::vector<std::string> got = fake.argsOf(c.used);
        // $0 of the stand-in script is the full path it was found at.
        if (!got.empty()) got.insert(got.begin(), fake.bin() + "/" + c.used);
        EXPECT_EQ(got, want) << c.used;
    }
}

TEST(ZtProcess, TerminalRunsTheCommandAndPassesTextsLiterally) {
    FakeTerminals fake({"rxvt"});
    std::string marker = fake.file("marker");
    // If a shell expanded this title at any point, one of the touch commands would create the
    // marker file.
    std::string title = "it's \"quoted\" $(touch " + marker + ") `touch " + marker + "`; touch " + marker;
    std::string command = "printf '%s\\n' \"it's\" \"$(echo sub)\"";
    auto r = vtest::runInChild([&] {
        ::setenv("PATH", fake.bin().c_str(), 1);
        ZtRunInTerminal(command.c_str(), title.c_str(), "-n");
        if (ZtGlobalErrorState.hasMessages()) return 1;
        // The terminal belongs to no one here: nothing is left to wait for.
        errno = 0;
        // ECHILD means that the caller has no child left, running or ended. A running one would
        // give 0 and an ended one its process id.
        return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD ? 0 : 2;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> args = fake.argsOf("rxvt");
    // Guards the indexes below. The arguments start with -title, the title, -n and the name, so
    // args[3] is the name, chosen here to look like an option.
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[1], title);
    EXPECT_EQ(args[3], "-n");
    EXPECT_EQ(args.back(), command);
    EXPECT_EQ(fake.outputOf("rxvt"), "it's\nsub\nCommand COMPLETE\n");
    EXPECT_FALSE(vtest::fileExists(marker));
}

TEST(ZtProcess, TerminalFailures) {
    vtest::TempDir empty;
    auto r = vtest::runInChild([&] {
        ::setenv("PATH", empty.path().c_str(), 1);
        ZtRunInTerminal("ls", "t", "n");
        ZtErrorMessage* m = ZtGlobalErrorState.message();
        // Exactly one message is expected, and it must be an error.
        return m && m->isError() && !m->hasNext() &&
                       str(m->text()) ==
                           "Unable to execute terminal program.  Supported terminals are konsole and rxvt."
                   ? 0
                   : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // A terminal that is found but cannot be started.
    std::string broken = empty.file("konsole");
    // The file is executable and found in PATH, but its interpreter does not exist, so starting it
    // fails after the lookup has succeeded.
    vtest::writeFile(broken, "#!/no/such/interpreter\n");
    ::chmod(broken.c_str(), 0755);
    r = vtest::runInChild([&] {
        ::setenv("PATH", empty.path().c_str(), 1);
        ZtRunInTerminal("make \"all\"", nullptr, nullptr);
        ZtErrorMessage* m = ZtGlobalErrorState.message();
        return m && str(m->text()) == "Unable to execute command \"make \"all\"\"." ? 0 : 1;
    });
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// ---------------------------------------------------------------------------
// Signals

TEST(ZtProcess, SignalHandlerNamesTheSignalAndAborts) {
    struct Case {
        int sig;
        const char* text;
    } cases[] = {
        {SIGSEGV, "Segmentation Fault\n"}, {SIGQUIT, "quit (ASCII FS)\n"},
        {SIGBUS, ""},                      {SIGCHLD, "Child Status Changed\n"},
        {SIGTTOU, "Stopped\n"},            {SIGHUP, "hangup\n"},
        {99, ""},
    };
    for (const Case& c : cases) {
        auto r = vtest::runInChild([&] {
            // Must not return: the child has to die from SIGABRT, whichever signal number was
            // passed. Numbers without a text, such as 99, still print the first line.
            ZtSignalHandler(c.sig);
            return 0;
        });
        EXPECT_EQ(r.signal, SIGABRT) << c.sig;
        EXPECT_EQ(r.output, std::string("signal caught: \n") + c.text) << c.sig;
    }
}

TEST(ZtProcess, OnlyFaultSignalsAreHandled) {
    for (bool faultsOnly : {true, false}) {
        auto r = vtest::runInChild([&] {
            // Both values of the argument must give the same set of handlers.
            ZtInstallSignalHandlers(faultsOnly);
            struct sigaction sa;
            for (int sig : {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV}) {
                ::sigaction(sig, nullptr, &sa);
                // The child's exit code is the number of the signal that failed, with 100 added in
                // the group below that must keep the default action.
                if (sa.sa_handler != ZtSignalHandler) return sig;
            }
            for (int sig : {SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGCHLD, SIGCONT,
                            SIGTSTP, SIGTTIN, SIGTTOU}) {
                ::sigaction(sig, nullptr, &sa);
                if (sa.sa_handler != SIG_DFL) return 100 + sig;
            }
            // A child that ends does not end this process.
            pid_t child = ::fork();
            // Leaves at once, without running the exit handlers copied from the parent.
            if (child == 0) ::_exit(0);
            ::waitpid(child, nullptr, 0);
            ::raise(SIGCONT);
            // Reached because the default actions of SIGCHLD and SIGCONT do not end a running
            // process.
            return 0;
        });
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }

    auto r = vtest::runInChild([] {
        // Here a delivered signal takes the whole path through the installed handler, instead of a
        // direct call.
        ZtInstallSignalHandlers(true);
        ::raise(SIGFPE);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.output, "signal caught: \nArithmetic Exception\n");
}
