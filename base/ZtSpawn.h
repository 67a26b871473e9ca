// Starting external programs without a shell: an argument vector that
// reaches the program as it is, chosen descriptors as its standard input and
// output, and none of this process's other descriptors. The toolkit's pipes
// to compression commands and its terminal launcher start programs this way.
#pragma once

#include <sys/types.h>

// Starts the program at path (a full path) with argv (null-terminated,
// argv[0] first). stdinFd, stdoutFd and stderrFd become the program's
// standard input, output and error; -1 leaves ours. The program starts with an empty signal mask
// and with SIGPIPE and SIGXFSZ at their default handling, whatever this
// process does with them; any other signal ignored here stays ignored there.
// Returns the process id, or -1 with errno set.
pid_t ZtSpawn(const char* path, const char* const* argv, int stdinFd = -1, int stdoutFd = -1,
              int stderrFd = -1);

// Waits for the process to end; the wait status, or -1 when there is no such
// child.
int ZtWaitForProcess(pid_t pid);
