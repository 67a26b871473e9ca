// The command line read word by word: what each request writes to which
// stream, its status, and what the handler is given when the words are
// accepted.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "\nUsage: varko [-model <mdl file>] [<dof file>]\nUsage: varko -v\nUsage: varko -h\n\n";
const char kVersionStart[] = "\nVarko\nRelease 0.7.11\n\n";

struct RecordingHandler : CommandLineHandlerInterface {
    void run(int* argc, char** argv, const char* dofPath, const char* modelPath) override {
        ++calls;
        std::ostringstream s;
        s << "argc " << *argc << (argv ? "" : " no argv") << " dof "
          << (dofPath ? dofPath : "(null)") << " model " << (modelPath ? modelPath : "(null)");
        seen = s.str();
    }
    int calls = 0;
    std::string seen;
};

struct Case {
    std::vector<std::string> words;  // after the program name
    int status;
    const char* err;      // exact standard error
    const char* handler;  // what the handler saw; null: not called
    bool version;         // the version text on standard output
};

std::string describe(const std::vector<std::string>& words) {
    std::string s = "varko";
    for (const std::string& w : words)
        s += " [" + w + "]";
    return s;
}

TEST(CommandLine, EachRequestWritesItsTextAndStatus) {
    const Case cases[] = {
        {{}, 0, "", "argc 1 dof (null) model (null)", false},
        {{"a.dof"}, 0, "", "argc 2 dof a.dof model (null)", false},
        {{"-model", "m.mdl"}, 0, "", "argc 3 dof (null) model m.mdl", false},
        {{"-model", "m.mdl", "a.dof"}, 0, "", "argc 4 dof a.dof model m.mdl", false},
        // A later -model replaces an earlier one.
        {{"-model", "one.mdl", "-model", "two.mdl", "a.dof"},
         0,
         "",
         "argc 6 dof a.dof model two.mdl",
         false},
        {{"-v"}, 0, "", nullptr, true},
        {{"-v", "a.dof"}, 0, "", nullptr, true},
        {{"-model", "m.mdl", "-v"}, 0, "", nullptr, true},
        {{"-h"}, 1, kUsage, nullptr, false},
        {{"-h", "-v"}, 1, kUsage, nullptr, false},
        {{"-model"}, 1, "\nNo value given for -model\n\n", nullptr, false},
        {{"-model", "m.mdl", "-model"}, 1, "\nNo value given for -model\n\n", nullptr, false},
        // -model's value is taken whatever it looks like.
        {{"-model", "-v"}, 0, "", "argc 3 dof (null) model -v", false},
        {{"a.dof", "b.dof"}, 1, kUsage, nullptr, false},
        // Options count only before the first other word.
        {{"a.dof", "-v"}, 1, kUsage, nullptr, false},
        {{"a.dof", "-h"}, 1, kUsage, nullptr, false},
        {{"a.dof", "-model", "m.mdl"}, 1, kUsage, nullptr, false},
        // A toolkit option with its value is two ordinary words.
        {{"-display", ":9"}, 1, kUsage, nullptr, false},
        {{"-display", ":9", "a.dof"}, 1, kUsage, nullptr, false},
        // Whole words only.
        {{"-version"}, 0, "", "argc 2 dof -version model (null)", false},
        {{"-vh"}, 0, "", "argc 2 dof -vh model (null)", false},
        {{"-modelx", "m.mdl"}, 1, kUsage, nullptr, false},
        {{""}, 0, "", "argc 2 dof  model (null)", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "varko");
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        RecordingHandler handler;
        std::ostringstream out, err;
        const int status =
            parseCommandLine(static_cast<int>(words.size()), argv.data(), &handler, out, err);
        SCOPED_TRACE(describe(c.words));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(handler.calls, c.handler ? 1 : 0);
        if (c.handler) {
            EXPECT_EQ(handler.seen, c.handler);
        }
        if (c.version) {
            const std::string text = out.str();
            ASSERT_EQ(text.rfind(kVersionStart, 0), 0u) << text;
            EXPECT_EQ(text.substr(text.size() - 3), ".\n\n") << "the notice, then a line end";
        } else {
            EXPECT_EQ(out.str(), "");
        }
    }
}

TEST(CommandLine, UsageTextIsTheThreeLines) {
    EXPECT_EQ(std::string("\n") + usageText() + "\n", kUsage);
    std::ostringstream s;
    printUsage(s);
    EXPECT_EQ(s.str(), kUsage);
}

}  // namespace
