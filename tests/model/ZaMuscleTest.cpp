// Muscles: the "m" record read and written byte for byte with its messages,
// and the body-id operations the model's renumbering uses.
#include "model/ZaMuscle.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;

using ZaMuscleTest = vtest::ModelTest;

std::string idsOf(const ZaMuscle& m) {
    std::string s;
    for (int& id : m.bodyIds.items())
        s += (s.empty() ? "" : " ") + std::to_string(id);
    return s;
}

}  // namespace

TEST_F(ZaMuscleTest, RecordReadTable) {
    const std::string longName(100, 'n');
    struct Case {
        std::string text;
        bool ok;
        const char* name;
        const char* ids;
        const char* messages;
    };
    const Case cases[] = {
        {" 3 biceps\n  4  5  6\nm", true, "biceps", "4 5 6", ""},
        {" 3   long head  \n4 5\n", true, "long head", "4 5", ""},
        {" 3 biceps\n\n", true, "biceps", "", ""},
        {" 3 " + longName + "\n7\n", true, nullptr, "7", ""},
        {"x", false, nullptr, "", "Unable to read material id for muscle data.\n"},
        {" 3\n4 5\n", false, nullptr, "", "Unable to read name for muscle data.\n"},
        {" 3 biceps\n4 5", false, "biceps", "4 5", "Error reading muscle data.\n"},
        {" 3 biceps\n4 y\n", false, "biceps", "4", "Error reading body id for muscle.\n"},
    };
    for (const Case& c : cases) {
        ZaMuscle m;
        std::string messages;
        EXPECT_EQ(readV1Record(m, c.text, &messages), c.ok) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
        if (c.name) {
            EXPECT_EQ(m.name, c.name) << c.text;
        }
        EXPECT_EQ(idsOf(m), c.ids) << c.text;
    }
    // At most 79 characters are read after the material id, the blank
    // before the name among them.
    ZaMuscle m;
    std::string messages;
    ASSERT_TRUE(readV1Record(m, " 3 " + longName + "\n7\n", &messages));
    EXPECT_EQ(std::string(m.name.chars()), std::string(78, 'n'));
    EXPECT_EQ(m.materialId, 3);
}

TEST_F(ZaMuscleTest, RecordIsWrittenByteForByte) {
    ZaMuscle m;
    m.name = "biceps";
    m.materialId = 3;
    for (int id : {4, 5, 6})
        m.bodyIds.append(id);
    std::ostringstream os;
    ASSERT_TRUE(m.writeV1(os));
    EXPECT_EQ(os.str(), "m 3 biceps\n  4  5  6\n");

    ZaMuscle back;
    std::string messages;
    ASSERT_TRUE(readV1Record(back, os.str().substr(1), &messages)) << messages;
    EXPECT_EQ(back.name, "biceps");
    EXPECT_EQ(idsOf(back), "4 5 6");

    // A name longer than the reader takes (found by the fuzzer) is written
    // as far as it reads back.
    m.name = std::string(79, 'n').c_str();
    std::ostringstream longOs;
    ASSERT_TRUE(m.writeV1(longOs));
    EXPECT_EQ(longOs.str(), "m 3 " + std::string(78, 'n') + "\n  4  5  6\n");
    // Cut there, it would end in blanks that the reader strips: they are
    // not written.
    m.name = (std::string(76, 'n') + "  x").c_str();
    std::ostringstream cutOs;
    ASSERT_TRUE(m.writeV1(cutOs));
    EXPECT_EQ(cutOs.str(), "m 3 " + std::string(76, 'n') + "\n  4  5  6\n");
    ZaMuscle cut;
    ASSERT_TRUE(readV1Record(cut, cutOs.str().substr(1), &messages)) << messages;
    std::ostringstream again;
    ASSERT_TRUE(cut.writeV1(again));
    EXPECT_EQ(again.str(), cutOs.str());

    ZaMuscle none;
    none.name = "x";
    std::ostringstream empty;
    ASSERT_TRUE(none.writeV1(empty));
    EXPECT_EQ(empty.str(), "m -1 x\n\n");
    ASSERT_TRUE(readV1Record(back, empty.str().substr(1), &messages));

    vtest::FailingBuf buf(3);
    std::ostream failing(&buf);
    EXPECT_FALSE(m.writeV1(failing));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to write file.\n");
}

TEST_F(ZaMuscleTest, BodyIdsAreReplacedEverywhere) {
    ZaMuscle m;
    for (int id : {5, 7, 5})
        m.bodyIds.append(id);
    EXPECT_TRUE(m.hasBody(7));
    EXPECT_FALSE(m.hasBody(9));
    m.replaceBodyId(5, 9);
    EXPECT_EQ(idsOf(m), "9 7 9");
    ZaMuscle copy(m);
    m.replaceBodyId(9, 1);
    EXPECT_EQ(idsOf(copy), "9 7 9");
}
