// The editor's command line: the version and help requests, the model
// option and the DOF path, read before anything opens the display. The
// parser only reads the words and writes the answers to the streams it is
// handed; what the accepted arguments start is the handler's business.
//
//     varko [-model <mdl file>] [<dof file>]
//     varko -v
//     varko -h
//
// Options count only before the first other word; each is compared as a
// whole word, a later -model replaces an earlier one.
#pragma once

#include <iosfwd>

class CommandLineHandlerInterface {
public:
    // Called once the arguments are accepted; the DOF and model paths are
    // null when not given. The program's handler does not return while the
    // program runs.
    virtual void run(int* argc, char** argv, const char* dofPath, const char* modelPath) = 0;

protected:
    ~CommandLineHandlerInterface() = default;
};

// 0 after the version text or after the handler ran; 1 after help or a
// usage error. Writes nothing else and never ends the process itself.
int parseCommandLine(int argc, char** argv, CommandLineHandlerInterface* handler, std::ostream& out,
                     std::ostream& err);

// The usage text: a line end, the three usage lines, a line end.
void printUsage(std::ostream& os);
// The three usage lines without the surrounding line ends.
const char* usageText();
