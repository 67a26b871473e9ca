// The bone record of the version-1 model file (read, written byte for
// byte, the message of each part that fails) and the prism drawn around a
// bone, against points worked out by hand.
#include "model/ZaBone.h"

#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;
using vtest::writtenV1;

using ZaBoneTest = vtest::ModelTest;

std::string pointsOf(const ZtArray<ZtPoint>& points) {
    std::ostringstream os;
    os.setf(std::ios::fixed);
    os.precision(4);
    for (int i = 0; i < points.count; ++i)
        os << (i ? " " : "") << points.items[i].x << "," << points.items[i].y << ","
           << points.items[i].z;
    return os.str();
}

}  // namespace

TEST_F(ZaBoneTest, RecordTable) {
    const struct {
        const char* text;
        bool ok;
        const char* fields;  // body material first second
        const char* messages;
    } cases[] = {
        {" 3  2\n0.5  0  -1  1e1  2.25  3\n", true, "3 2 0.5,0,-1 10,2.25,3", ""},
        {"3 2 1 2 3\n4 5 6", true, "3 2 1,2,3 4,5,6", ""},
        {"x", false, "0 0 0,0,0 0,0,0", "Unable to read body id.\n"},
        {"4 y", false, "4 0 0,0,0 0,0,0", "Unable to read material id.\n"},
        {"4 5 1 2", false, "4 5 0,0,0 0,0,0", "Unable to read first bone coordinate.\n"},
        {"4 5 1 2 3 4 5 z", false, "4 5 1,2,3 0,0,0", "Unable to read second bone coordinate.\n"},
    };
    for (const auto& c : cases) {
        ZaBone bone;
        std::string messages;
        EXPECT_EQ(readV1Record(bone, c.text, &messages), c.ok) << c.text;
        std::ostringstream fields;
        fields << bone.bodyId << " " << bone.materialId << " " << bone.first.x << ","
               << bone.first.y << "," << bone.first.z << " " << bone.second.x << ","
               << bone.second.y << "," << bone.second.z;
        EXPECT_EQ(fields.str(), c.fields) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(ZaBoneTest, WrittenAndCutWrites) {
    ZaBone bone;
    bone.bodyId = 12;
    bone.materialId = 3;
    bone.first = ZtPoint(0.5f, 0, -1);
    bone.second = ZtPoint(10, 2.25f, 3);
    EXPECT_EQ(writtenV1(bone), "B  12  3\n0.5  0  -1  10  2.25  3\n");
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed);
    EXPECT_TRUE(bone.writeV1(fixed));
    EXPECT_EQ(fixed.str(),
              "B  12  3\n0.500000  0.000000  -1.000000  10.000000  2.250000  3.000000\n");

    // A stream that fails after n bytes names the part it failed in.
    const struct {
        size_t room;
        const char* message;
    } cuts[] = {
        {0, "Unable to write body id.\n"},
        {5, "Unable to write material id.\n"},
        {12, "Unable to write first bone coordinate.\n"},
        {25, "Unable to write second bone coordinate.\n"},
    };
    for (const auto& c : cuts) {
        vtest::FailingBuf buf(c.room);
        std::ostream os(&buf);
        os.rdbuf()->pubsetbuf(nullptr, 0);
        EXPECT_FALSE(bone.writeV1(os)) << c.room;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.message) << c.room;
        ZtGlobalErrorState.clear();
    }
    // Read back: the same fields.
    ZaBone back;
    std::string messages;
    std::string text = writtenV1(bone);
    EXPECT_TRUE(readV1Record(back, text.substr(1), &messages)) << messages;
    EXPECT_EQ(writtenV1(back), text);
}

TEST_F(ZaBoneTest, PrismPointsAndBounds) {
    ZtDArray<ZtPoint> points;
    // A point-like bone: the box around the z axis, half-width 1.5, first
    // corner at 45 degrees.
    ZaBonePrismPoints(points, ZtPoint(1, 2, 3), ZtPoint(1, 2, 3), 4, 1);
    const float h = 1.5f * std::sqrt(0.5f);  // 1.0607
    EXPECT_EQ(
        pointsOf(points),
        "2.0607,3.0607,1.5000 -0.0607,3.0607,1.5000 -0.0607,0.9393,1.5000 2.0607,0.9393,1.5000 "
        "2.0607,3.0607,4.5000 -0.0607,3.0607,4.5000 -0.0607,0.9393,4.5000 2.0607,0.9393,4.5000");
    ZaBone bone;
    bone.first = bone.second = ZtPoint(0, 0, 0);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    ZaBoneBounds(bone, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax, 1, 4);
    EXPECT_NEAR(xmin, -h, 1e-5);
    EXPECT_NEAR(xmax, h, 1e-5);
    EXPECT_NEAR(ymax, h, 1e-5);
    EXPECT_FLOAT_EQ(zmin, -1.5f);
    EXPECT_FLOAT_EQ(zmax, 1.5f);

    // A bone along x with radius 2 and 6 sides: every point lies in the
    // plane of its end, at distance 2 from the axis, 60 degrees from the
    // next; the second ring is the first moved along the bone.
    ZaBonePrismPoints(points, ZtPoint(1, 0, 0), ZtPoint(5, 0, 0), 6, 2);
    ASSERT_EQ(points.count, 12);
    for (int i = 0; i < 6; ++i) {
        const ZtPoint& p = points.items[i];
        const ZtPoint& q = points.items[6 + i];
        const ZtPoint& next = points.items[(i + 1) % 6];
        EXPECT_FLOAT_EQ(p.x, 1);
        EXPECT_FLOAT_EQ(q.x, 5);
        EXPECT_NEAR(std::hypot(p.y, p.z), 2, 1e-5);
        EXPECT_NEAR(q.y, p.y, 1e-6);
        EXPECT_NEAR(q.z, p.z, 1e-6);
        EXPECT_NEAR(p.y * next.y + p.z * next.z, 2, 1e-4);  // 4 cos 60
    }
    ZaBone along;
    along.first = ZtPoint(1, 0, 0);
    along.second = ZtPoint(5, 0, 0);
    ZaBoneBounds(along, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax, 2, 6);
    EXPECT_FLOAT_EQ(xmin, 1);
    EXPECT_FLOAT_EQ(xmax, 5);
    EXPECT_LE(ymax, 2.0001f);
    EXPECT_GE(ymax, 1.73f);

    // No sides: no points.
    ZaBonePrismPoints(points, ZtPoint(), ZtPoint(1, 1, 1), 0, 1);
    EXPECT_EQ(points.count, 0);
}
