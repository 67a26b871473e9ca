// The folder of a test program's run: every temporary folder of the tests
// lies in it, so that what a run leaves behind can be found again.
#pragma once

#include <string>

namespace vtest {

// $TMPDIR (or /tmp) followed by "/varko-run-<process id>", made at the
// first call and removed with its contents when the program exits
// normally. The first call also removes the run folders that programs no
// longer running left behind (an abort, a crash or a kill skips their
// exit).
const std::string& runFolder();
// Removes from base the run folders of programs that no longer run.
void removeAbandonedRunFolders(const std::string& base);

}  // namespace vtest
