#include "base/ZtProcess.h"

#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------
// Environment

char* ZtGetEnv(const char* name) {
    const char* v = name ? std::getenv(name) : nullptr;
    return v ? ::strdup(v) : nullptr;
}

char* ZtRequireEnv(const char* name) {
    char* v = ZtGetEnv(name);
    if (!v) {
        std::fprintf(stderr, "Environment variable '%s' not defined.\n",
                     ZtEscapeControls(name ? name : "", ZtNewlines::Escaped).chars());
        std::exit(1);
    }
    return v;
}

bool ZtIsEnvSet(const char* name) { return name && std::getenv(name) != nullptr; }

int ZtSetEnv(const char* name, const char* value) { return ::setenv(name, value, 1); }

int ZtUnsetEnv(const char* name) { return ::unsetenv(name); }

// ---------------------------------------------------------------------------
// Process and system

long ZtClockRate() { return ::sysconf(_SC_CLK_TCK); }

void ZtSleepTicks(int n) {
    long rate = ZtClockRate();
    if (rate <= 0 || n <= 0) return;
    struct timespec want;
    want.tv_sec = n / rate;
    want.tv_nsec = (n % rate) * (1000000000L / rate);
    struct timespec left;
    while (::nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

int ZtProcessorCount() { return ::get_nprocs_conf(); }

bool ZtUserName(ZtStr* login, ZtStr* fullName) {
    struct passwd* pw = ::getpwuid(::geteuid());
    if (!pw) return false;
    if (login) *login = pw->pw_name;
    if (fullName) *fullName = pw->pw_gecos;
    return true;
}

ZtStr ZtHostName() {
    char buf[80] = {};
    ::gethostname(buf, sizeof buf - 1);
    return ZtStr(buf);
}

// ---------------------------------------------------------------------------
// Terminal

namespace {

// How each terminal program takes a title and a window name; null: the
// program has no such option and the value is left out.
struct TerminalKind {
    const char* program;
    const char* titleOption;
    const char* nameOption;
};

const TerminalKind kTerminals[] = {
    {"konsole", "--title", "--name"},
    {"rxvt", "-title", "-n"},
    {"x-terminal-emulator", "-T", nullptr},
    {"xterm", "-title", "-n"},
};

// The shell reads the command as its first argument, so the command's text
// is never part of a script we build; the window stays open afterwards.
const char* const kTerminalScript = "eval \"$1\"\necho \"Command COMPLETE\"\nread dummy";

}  // namespace

// The terminal is started from a short-lived child, which is waited for: the
// terminal itself then belongs to no one here and leaves no zombie behind,
// and the child's status tells whether the terminal could be started.
void ZtRunInTerminal(const char* command, const char* title, const char* name) {
    const TerminalKind* kind = nullptr;
    ZtStr program;
    for (const TerminalKind& k : kTerminals) {
        if (ZtFindCommand(k.program, &program)) {
            kind = &k;
            break;
        }
    }
    if (!kind) {
        ZtError("Unable to execute terminal program.  Supported terminals are konsole and rxvt.");
        return;
    }
    const char* cmd = command ? command : "";
    std::vector<const char*> argv{kind->program};
    if (title && kind->titleOption) {
        argv.push_back(kind->titleOption);
        argv.push_back(title);
    }
    if (name && kind->nameOption) {
        argv.push_back(kind->nameOption);
        argv.push_back(name);
    }
    for (const char* a : {"-e", "sh", "-c", kTerminalScript, "sh", cmd}) argv.push_back(a);
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        pid_t terminal = ZtSpawn(program.chars(), argv.data());
        ::_exit(terminal > 0 ? 0 : 1);
    }
    int status = child > 0 ? ZtWaitForProcess(child) : -1;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ZtError("Unable to execute command \"%s\".", cmd);
}

// ---------------------------------------------------------------------------
// Signals

namespace {

const char* signalText(int sig) {
    switch (sig) {
    case 1: return "hangup\n";
    case 2: return "interrupt (rubout)\n";
    case 3: return "quit (ASCII FS)\n";
    case 4: return "illegal instruction\n";
    case 6: return "Abort\n";
    case 8: return "Arithmetic Exception\n";
    case 9: return "Killed\n";
    case 10: return "User Signal 1\n";
    case 11: return "Segmentation Fault\n";
    case 12: return "User Signal 2\n";
    case 13: return "Broken Pipe\n";
    case 14: return "Alarm Clock\n";
    case 15: return "Terminated\n";
    case 17: return "Child Status Changed\n";
    case 18: return "Continued\n";
    case 19: case 20: case 21: case 22: return "Stopped\n";
    default: return nullptr;
    }
}

void writeText(const char* text) {
    ssize_t r = ::write(2, text, std::strlen(text));
    (void)r;
}

}  // namespace

void ZtSignalHandler(int sig) {
    writeText("signal caught: \n");
    if (const char* text = signalText(sig)) writeText(text);
    // abort raises SIGABRT, which must not come back here.
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void ZtInstallSignalHandlers(bool faultsOnly) {
    (void)faultsOnly;
    for (int sig : {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV})
        ::signal(sig, ZtSignalHandler);
}
