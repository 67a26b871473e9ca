/*
 * Starts a program with posix_spawn, setting up its descriptors and signals, and waits for a child
 * to end. A caller that keeps running should pass the returned id to ZtWaitForProcess, or the
 * ended child stays as a zombie.
 */
#include "base/ZtSpawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

pid_t ZtSpawn(const char* path, const char* const* argv, int stdinFd, int stdoutFd, int stderrFd) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // Holds the first error and makes the later steps be skipped. The file actions run in the
    // order they are added, so descriptors are duplicated onto 0 to 2 before everything from 3 up
    // is closed.
    int rc = 0;
    if (stdinFd >= 0) rc = posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    if (rc == 0 && stdoutFd >= 0) rc = posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (rc == 0 && stderrFd >= 0)
        rc = posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    // Another end of one of our pipes left open in the program would keep
    // that pipe from ever reaching its end.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    sigset_t defaults, mask;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&mask);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &mask);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    if (rc == 0)
        rc = posix_spawn(&pid, path, &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // The posix_spawn calls return their error instead of setting errno. It is stored after
        // the cleanup, which could otherwise overwrite it.
        errno = rc;
        return -1;
    }
    return pid;
}

int ZtWaitForProcess(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return status;
        // A signal handler can interrupt the wait while the child still runs, so that case tries
        // again.
        if (errno != EINTR) return -1;
    }
}
