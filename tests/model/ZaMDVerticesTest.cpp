// VERTICES sections: points, FLEX and BLEND effects, their messages, the
// written form, and the operations the conversions use on effects.
#include "model/ZaMDVertices.h"

#include "base/ZtTextScanner.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using vtest::messagesOf;
using vtest::readMessages;

using ZaMDVerticesTest = vtest::ModelTest;

// Reads the text of one VERTICES block; the messages in *messages.
bool readVertices(ZaMDVertices& v, const std::string& text, std::string* messages = nullptr) {
    bool ok = v.read(ZtStr(text.c_str()));
    if (messages)
        *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

std::vector<float> coordsOf(const ZaMDVertices& v) {
    std::vector<float> out;
    for (int i = 0; i < v.coordinates.count; ++i) {
        out.push_back(v.coordinates.items[i].x);
        out.push_back(v.coordinates.items[i].y);
        out.push_back(v.coordinates.items[i].z);
    }
    return out;
}

std::string written(const ZaMDVertices& v) {
    std::ostringstream os;
    EXPECT_TRUE(v.write(os));
    return os.str();
}

}  // namespace

TEST_F(ZaMDVerticesTest, PointListsEndAtTheEndOfTheirText) {
    struct Case {
        const char* text;
        std::vector<float> coords;
        const char* messages;
    };
    const Case cases[] = {
        {"COORDINATES: 1 2 3 4 5 6", {1, 2, 3, 4, 5, 6}, ""},
        {"COORDINATES {\n1 2\n3 4\n# a comment line\n  5\n\n6\n}", {1, 2, 3, 4, 5, 6}, ""},
        // Lines indented by runs of eight blanks and more, and blank lines.
        {"COORDINATES {\n        1 2 3\n                4 5 6\n        \t7 8 9\n        \n}",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         ""},
        {"COORDINATES {\n        1 2 3\n         4 5\n        }",
         {1, 2, 3},
         "Error reading Z coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: 1 2 3 4", {1, 2, 3}, ""},  // an X that ends the text is dropped
        {"COORDINATES: 1 2 3 4 5",
         {1, 2, 3},
         "Error reading Z coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES {\n1 2 3\n4 5\n}",
         {1, 2, 3},
         "Error reading Z coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES {\n1 2 3\n4\n}",
         {1, 2, 3},
         "Error reading Y coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: 1 2 3 x 5 6",
         {1, 2, 3},
         "Error reading X coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: +1 -2e1 .5 1e 2 3",
         {1, -20, 0.5f},
         "Error reading X coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: 1 2 inf",
         {},
         "Error reading Z coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: 1 2 1e999",
         {},
         "Error reading Z coordinate.\nUnable to read values for COORDINATES.\n"},
        {"COORDINATES: 1 2 3 4 5 6\nCOORDINATES: 7 8 9", {7, 8, 9}, ""},  // replaced
        {"COORDINATES: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\nCOORDINATES: 0 0 0 1 1 1",
         {0, 0, 0, 1, 1, 1},
         ""},
    };
    for (const Case& c : cases) {
        ZaMDVertices v;
        std::string m;
        readVertices(v, c.text, &m);
        EXPECT_EQ(m, c.messages) << c.text;
        EXPECT_EQ(coordsOf(v), c.coords) << c.text;
    }
}

TEST_F(ZaMDVerticesTest, ManyPointsEndWithExactlyTheirNumber) {
    std::string text = "COORDINATES {\n";
    for (int i = 0; i < 250; ++i)
        text += std::to_string(i) + " 0 -1\n";
    ZaMDVertices v;
    ASSERT_TRUE(readVertices(v, text + "}\n"));
    ASSERT_EQ(v.coordinates.count, 250);
    EXPECT_EQ(v.coordinates.items[249].x, 249.0f);
    EXPECT_TRUE(v.name.isNull());
}

TEST_F(ZaMDVerticesTest, ErrorTable) {
    struct Case {
        int line;  // the line the refusal names
        const char* block;
        const char* messages;
    };
    const Case cases[] = {
        {4, "NAME: left arm\n",
         "Vertex group names cannot contain spaces.\nInvalid value for NAME in VERTICES section.\n"
         "Unable to read VERTICES section.\n"},
        {4, "NAME {\n}\n",
         "Invalid value for NAME in VERTICES section.\nUnable to read VERTICES section.\n"},
        {5, "NAME: a\nNORMALS: 1 2 3\n",
         "Unrecognized key word \"NORMALS\".\nUnable to read \"a\" VERTICES section.\n"},
        {5, "EFFECTS {\n  TWIST {\n  }\n}\n",
         "Unrecognized key word \"TWIST\".\nUnable to read EFFECTS section.\n"
         "Unable to read VERTICES section.\n"},
        {7, "EFFECTS {\n  FLEX {\n    BODY: a\n    WEIGHTS: 0.5 0\n  }\n}\n",
         "Invalid vertex index (0) in WEIGHTS section.\nUnable to read FLEX effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {7, "EFFECTS {\n  FLEX {\n    BODY: a\n    WEIGHTS: 0.5 3 1.0\n  }\n}\n",
         "Unable to read vertex index in WEIGHTS section.\nUnable to read FLEX effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {7, "EFFECTS {\n  FLEX {\n    BODY: a\n    WEIGHTS: 0.5 3 heavy 4\n  }\n}\n",
         "Unable to read weighting in WEIGHTS section.\nUnable to read FLEX effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {6, "EFFECTS {\n  FLEX {\n    BODY: upper arm\n  }\n}\n",
         "Body names cannot contain spaces.\nInvalid value for BODY in FLEX section.\n"
         "Unable to read FLEX effect.\nUnable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {5, "EFFECTS {\n  FLEX {\n    WEIGHTS: 1 1\n  }\n}\n",
         "No BODY specified in FLEX section.\nUnable to read FLEX effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {7, "EFFECTS {\n  FLEX {\n    BODY: a\n    SCALE: 2\n  }\n}\n",
         "Unrecognized key word \"SCALE\".\nUnable to read FLEX effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {5, "EFFECTS {\n  BLEND {\n    SLIDER_NAME: smile\n  }\n}\n",
         "No SLIDER_GROUP specified in BLEND section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {5, "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: face\n  }\n}\n",
         "No SLIDER_NAME specified in BLEND section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {6, "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: my face\n  }\n}\n",
         "Slider group names cannot contain spaces.\nInvalid value for SLIDER_GROUP in BLEND section.\n"
         "Unable to read BLEND effect.\nUnable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {6, "EFFECTS {\n  BLEND {\n    SLIDER_NAME {\n    }\n  }\n}\n",
         "Invalid value for SLIDER_NAME in BLEND section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {8,
         "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n    VECTORS: 1 2 3 -1\n  }\n}\n",
         "Invalid vertex index (-1) in VECTORS section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {8,
         "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n    VECTORS: 1 2 3\n  }\n}\n",
         "Unable to read vertex index in VECTORS section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {8,
         "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n    VECTORS: 1 y 3 4\n  }\n}\n",
         "Unable to read vector in VECTORS section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
        {8,
         "EFFECTS {\n  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n    VECTORS: 1 2 3 x 4\n  }\n}\n",
         "Unable to read vertex index in VECTORS section.\nUnable to read BLEND effect.\n"
         "Unable to read EFFECTS section.\nUnable to read VERTICES section.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMessages(std::string("VERTICES {\n") + c.block + "}\n"),
                  vtest::failedAt(c.messages, c.line, "VERTICES"))
            << c.block;
}

TEST_F(ZaMDVerticesTest, EffectListsEndAtTheEndOfTheirText) {
    ZaMDVertices v;
    ASSERT_TRUE(readVertices(v, "EFFECTS {\n  FLEX {\n    BODY: a\n    WEIGHTS: 0.5 3 1.0 4\n  }\n"
                                "  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n"
                                "    VECTORS: 1 2 3 1 4 5\n  }\n}\n"));
    ASSERT_EQ(v.effects.flexEffects.count, 1);
    const ZaMDFlexVEffects& flex = *v.effects.flexEffects.items[0];
    ASSERT_EQ(flex.weights.count, 2);
    EXPECT_EQ(flex.weights.items[0].weight, 0.5f);
    EXPECT_EQ(flex.weights.items[0].vertexIndex, 3);
    EXPECT_EQ(flex.weights.items[1].vertexIndex, 4);
    ASSERT_EQ(v.effects.blendEffects.count, 1);
    EXPECT_EQ(v.effects.blendEffects.items[0]->vectors.count, 1);   // the cut vector is dropped
}

TEST_F(ZaMDVerticesTest, BlendsAreWrittenBeforeFlexesAndReadBackTheSame) {
    ZaMDVertices v;
    ASSERT_TRUE(readVertices(v, "NAME: n\nEFFECTS {\n  FLEX {\n    BODY: a\n    WEIGHTS: 1 1\n  }\n"
                                "  BLEND {\n    SLIDER_GROUP: f\n    SLIDER_NAME: s\n"
                                "    VECTORS: 0.25 0 -1 2\n  }\n  FLEX {\n    BODY: b\n"
                                "    WEIGHTS: 0.125 2\n  }\n}\n"));
    const std::string expected =
        "VERTICES {\n  NAME: n\n  EFFECTS {\n"
        "    BLEND {\n      SLIDER_GROUP: f\n      SLIDER_NAME: s\n      VECTORS {\n"
        "        0.25 0 -1 2\n      }\n    }\n"
        "    FLEX {\n      BODY: a\n      WEIGHTS {\n        1 1\n      }\n    }\n"
        "    FLEX {\n      BODY: b\n      WEIGHTS {\n        0.125 2\n      }\n    }\n"
        "  }\n}\n";
    EXPECT_EQ(written(v), expected);

    // The block's text, as the top level hands it over, reads back the same.
    std::string inner = expected.substr(std::string("VERTICES {\n").size());
    inner.resize(inner.size() - 2);
    ZaMDVertices again;
    ASSERT_TRUE(readVertices(again, inner));
    EXPECT_EQ(written(again), expected);
    EXPECT_EQ(again.effects.flexEffects.items[1]->body, "b");
}

TEST_F(ZaMDVerticesTest, AnUnnamedEmptySetIsWrittenAsAnEmptySection) {
    EXPECT_EQ(written(ZaMDVertices()), "VERTICES {\n}\n");
}

TEST_F(ZaMDVerticesTest, EffectOperations) {
    ZaMDFlexVEffects flex;
    flex.body = "a";
    flex.weights.append({0.5f, 3});
    ZaMDBlendVEffects blend;
    blend.sliderGroup = "f";
    blend.sliderName = "s";
    ZaMDBlendVEffects::Vector vec;
    vec.vertexIndex = 1;
    blend.vectors.append(vec);

    ZaMDVEffects effects;
    effects.addFlex(flex);
    effects.addBlend(blend);
    effects.offsetIndices(10);
    EXPECT_EQ(effects.flexEffects.items[0]->weights.items[0].vertexIndex, 13);
    EXPECT_EQ(effects.blendEffects.items[0]->vectors.items[0].vertexIndex, 11);

    ZaMDVEffects target;
    target.addFlex(flex);
    target.append(effects);
    EXPECT_EQ(target.flexEffects.count, 2);
    EXPECT_EQ(target.blendEffects.count, 1);
    EXPECT_EQ(effects.flexEffects.count, 1);
    target.append(target);
    EXPECT_EQ(target.flexEffects.count, 4);

    EXPECT_TRUE(flex.hasUniqueIndices());
    flex.weights.append({1.0f, 3});
    EXPECT_FALSE(flex.hasUniqueIndices());
    EXPECT_TRUE(ZaMDFlexVEffects().hasUniqueIndices());
    EXPECT_EQ(ZaMDVerticesName("arm"), "arm_vertices");
}

TEST_F(ZaMDVerticesTest, ReadPointChangesThePointOnlyOnSuccess) {
    const char text[] = "1 2 3 4 5";
    ZtTextScanner in(text, text + sizeof text - 1);
    ZtPoint p(9, 9, 9);
    EXPECT_TRUE(ZaMDReadPoint(in, p));
    EXPECT_EQ(p, ZtPoint(1, 2, 3));
    EXPECT_FALSE(ZaMDReadPoint(in, p));
    EXPECT_EQ(p, ZtPoint(1, 2, 3));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Error reading Z coordinate.\n");
}
