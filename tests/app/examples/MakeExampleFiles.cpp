// Writes the example files of the run command:
//     varko_make_example_files <folder>      (the project's examples/)
// as example.mdl and example.dof in that folder.
#include "tests/app/examples/ExampleFiles.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    if (text.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: varko_make_example_files <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    const bool ok = writeText(folder + "/example.mdl", vexamples::exampleModelText()) &&
                    writeText(folder + "/example.dof", vexamples::exampleDofText());
    return ok ? 0 : 1;
}
