// The model-file header of both generations, from a stream and by path.
#include "model/ZaModelHeader.h"

#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;

using ZaModelHeaderTest = vtest::ModelTest;

}  // namespace

// Each text runs through the stream overload: words after the type line's fixed text are accepted,
// 1.00 and 2.00 are both inside the range, and 0.90 and 2.01 fall just outside.
TEST_F(ZaModelHeaderTest, VersionsTable) {
    const struct {
        const char* text;
        float version;  // 0: refused
        const char* messages;
    } cases[] = {
        {"Zelk Graphic Model File\nv1.00\n", 1.0f, ""},
        {"Zelk Graphic Model File\nv1.30\nX", 1.3f, ""},
        {"Zelk Graphic Model File and more\nv2.00\n", 2.0f, ""},
        {"Zelk Graphic Model File\nv0.90\n", 0,
         "Unsupported datafile version 0.90. Application supports versions 1.00 through 2.00.\n"},
        {"Zelk Graphic Model File\nv2.01\n", 0,
         "Unsupported datafile version 2.01. Application supports versions 1.00 through 2.00.\n"},
        {"Zelk Graphic\nv1.00\n", 0, "Invalid datafile type.\n"},
        {"\nv1.00\n", 0, "Invalid datafile type.\n"},
        {"Zelk Graphic Model File\n1.00\n", 0, "Version identifier not found.\n"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        // Starts at 0 so that a refused header must leave it untouched to match the table's 0.
        float version = 0;
        EXPECT_EQ(ZaReadModelHeader(in, &version), c.version != 0) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.text;
        // Messages accumulate, so without this a refused case's text would show up in the next
        // comparison.
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaModelHeaderTest, ByPath) {
    float version = 0;
    for (const char* name :
         {"model/humanoid.mdl", "model/humanoid.mdl.gz", "model/humanoid.mdl.Z"}) {
        // Keeps a failed read from passing on the previous file's 2.0.
        version = 0;
        EXPECT_TRUE(ZaReadModelHeader(vtest::dataPath(name).c_str(), &version)) << name;
        EXPECT_EQ(version, 2.0f) << name;
    }
    vtest::TempDir dir;
    EXPECT_FALSE(ZaReadModelHeader(dir.file("none.mdl").c_str(), &version));
    // Only the last line is compared; starting at size - 2 skips the final newline. For "a\nb\n"
    // the search finds index 1 and leaves "b\n"; with a single line, npos + 1 wraps to 0 and keeps
    // it whole.
    const std::string m = messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(m.substr(m.rfind('\n', m.size() - 2) + 1),
              "Unable to open '" + dir.file("none.mdl") + "'.\n");
}
