/*
 * Reads the arguments from left to right and either answers on a stream or hands the two paths to
 * the handler.
 */
#include "app/CommandLine.h"

#include "app/ReleaseInfo.h"

#include <cstring>
#include <ostream>

namespace {

const char kUsage[] =
    "Usage: varko [-model <mdl file>] [<dof file>]\n"
    "Usage: varko -v\n"
    "Usage: varko -h\n";

void printVersion(std::ostream& os) {
    os << "\n"
       << "Varko\n"
       << "Release " << VarkoReleaseNumber << "\n"
       << "\n"
       << VarkoNotice;
    os.flush();
    os << "\n";
}

}  // namespace

const char* usageText() { return kUsage; }

void printUsage(std::ostream& os) { os << "\n" << kUsage << "\n"; }

// For "varko -model a.mdl walk.dof" argc is 4: the option moves i from 1 to 3, one word is left,
// and argv[3] becomes the DOF path.
int parseCommandLine(int argc, char** argv, CommandLineHandlerInterface* handler, std::ostream& out,
                     std::ostream& err) {
    const char* modelPath = nullptr;
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        if (std::strcmp(word, "-v") == 0) {
            printVersion(out);
            return 0;
        }
        if (std::strcmp(word, "-h") == 0) {
            printUsage(err);
            return 1;
        }
        if (std::strcmp(word, "-model") != 0)
            break;
        if (i + 1 >= argc) {
            err << "\nNo value given for -model\n\n";
            return 1;
        }
        modelPath = argv[i + 1];
        i += 2;
    }
    const int left = argc - i;
    if (left > 1) {
        printUsage(err);
        return 1;
    }
    const char* dofPath = left == 1 ? argv[i] : nullptr;
    // The handler gets all the words, -model and its value included, and a pointer to this
    // function's own argc, which is valid only until the function returns.
    handler->run(&argc, argv, dofPath, modelPath);
    return 0;
}
