// Lights and lighting models: the "I" and "G" records read and written
// byte for byte with every message and the spot-exponent clipping warning,
// the attribute kinds each class copies or refuses, the presets and the
// flattened attribute values.
#include "model/ZaLight.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;
using vtest::readV1Record;
using vtest::writtenV1;

using ZaLightTest = vtest::ModelTest;

// Joins the type ids in list order, one digit each: diffuse 0, ambient 1, specular 2, position 3,
// local viewer 4, attenuation 5, spot direction 6, spot light 7. These are not the codes used in
// the records, where diffuse is 101 and position 102.
std::string typeIdsOf(const ZtArray<Za_LightAttr*>& attributes) {
    std::string s;
    for (int i = 0; i < attributes.count; ++i)
        s += std::to_string(attributes.items[i]->typeId);
    return s;
}

// An attribute of a kind no class knows.
class UnknownAttr : public Za_LightAttr {
public:
    // Type id 9 lies outside the ids 0 to 7 of the real kinds, so it would show up as a 9 in
    // typeIdsOf() if a class let it in.
    UnknownAttr() : Za_LightAttr(9) {}
    int fileCode() const override { return 999; }
    float* flatten(float* out) const override { return out; }
    Za_LightAttr* clone() const override { return new UnknownAttr(*this); }
};

}  // namespace

TEST_F(ZaLightTest, LightRecordIsWrittenByteForByte) {
    ZaLight light;
    light.id = 1;
    light.on = true;
    light.addAttribute(ZaLightDiffuseAttr(1, 0.5f, 0.25f));
    light.addAttribute(ZaLightPosAttr(0, 0, 1, 0));
    EXPECT_EQ(writtenV1(light), "I   1   1\n"
                                    "101   1.000000   0.500000   0.250000\n"
                                    "102   0.000000   0.000000   1.000000   0.000000\n"
                                    "0\n");

    // Holds each kind of attribute that a light record can carry, in an order that reading and
    // writing must both preserve.
    const std::string all = "I   4   0\n"
                            "101   1.000000   0.500000   0.250000\n"
                            "2   0.100000   0.200000   0.300000\n"
                            "102   1.000000   2.000000   3.000000   1.000000\n"
                            "103   0.000000   0.000000   -1.000000\n"
                            "104   2.000000   30.000000\n"
                            "0\n";
    ZaLight read;
    std::string messages;
    // The reader starts after the record letter, so the leading "I" is cut off here, while the
    // writer puts it out itself.
    ASSERT_TRUE(readV1Record(read, all.substr(1), &messages)) << messages;
    EXPECT_EQ(typeIdsOf(read.attributes), "01367");
    EXPECT_EQ(read.diffuseAttr()->green, 0.5f);
    EXPECT_EQ(writtenV1(read), all);

    // Specular, attenuation and local viewer have no form in the record.
    read.attributes.append(new ZaLightSpecularAttr(1, 1, 1));
    // Appended straight to the array, because addAttribute() turns some kinds away, the local
    // viewer among them. The writer has to skip what it cannot express and still end the record
    // properly.
    read.attributes.append(new ZaLightAttenuationAttr(1, 0, 0));
    read.attributes.append(new ZaLightLocalViewerAttr(1));
    EXPECT_EQ(writtenV1(read), all);
}

TEST_F(ZaLightTest, LightReadTable) {
    // The typeIds column shows what a failed read leaves behind: attributes completed before the
    // error stay in the light, so a broken position after a good diffuse gives "0".
    struct Case {
        const char* text;
        const char* messages;
        const char* typeIds;
    };
    // The on/off flag must be 0 or 1, so "1 2" fails like a missing one. Code 201 is valid in a
    // lighting model but not here. With two spot attributes only the 200 is clipped and warned
    // about; 64 is in range, and both are kept.
    const Case cases[] = {
        {"x", "Unable to read light id.\n", ""},
        {"1", "Unable to read light on/off status.\n", ""},
        {"1 2", "Unable to read light on/off status.\n", ""},
        {"1 1", "Unable to read light attribute status.\n", ""},
        {"1 1 101 1 1", "Unable to read light color attribute.\n", ""},
        {"1 1 2 1 x", "Unable to read light ambient attribute.\n", ""},
        {"1 1 101 1 1 1 102 1 1 1", "Unable to read light position attribute.\n", "0"},
        {"1 1 103 1", "Unable to read light spot direction attribute.\n", ""},
        {"1 1 104 1", "Unable to read light spot light attribute.\n", ""},
        {"1 1 55 1 2 3 0", "Invalid light attribute.\n", ""},
        {"1 1 201 1 0", "Invalid light attribute.\n", ""},
        {"5 1 104 -5 30 0",
         "WARNING: Warning while reading light id 5.\nSpot light exponent (-5.000000) should be between "
         "0.0 and 128.0.  Value clipped to 0.000000.\n",
         "7"},
        {"5 1 104 200 30 104 64 10 0",
         "WARNING: Warning while reading light id 5.\nSpot light exponent (200.000000) should be between "
         "0.0 and 128.0.  Value clipped to 128.000000.\n",
         "77"},
    };
    for (const Case& c : cases) {
        ZaLight light;
        std::string messages;
        bool ok = readV1Record(light, c.text, &messages);
        EXPECT_EQ(messages, c.messages) << c.text;
        // A clipped exponent is only a warning and the read still succeeds, so success is expected
        // for no message or for one starting with the W of "WARNING".
        EXPECT_EQ(ok, c.messages[0] == '\0' || c.messages[0] == 'W') << c.text;
        EXPECT_EQ(typeIdsOf(light.attributes), c.typeIds) << c.text;
    }
    // Reads one clipping case again to look at the stored values: the exponent is the clipped 0,
    // not -5, and the cutoff beside it is untouched.
    ZaLight light;
    std::string messages;
    readV1Record(light, "5 1 104 -5 30 0", &messages);
    EXPECT_EQ(light.spotLightAttr()->exponent, 0);
    EXPECT_EQ(light.spotLightAttr()->cutoff, 30);
}

TEST_F(ZaLightTest, LightingModelRecord) {
    const std::string text = "G   2   0\n"
                             "2   0.200000   0.200000   0.200000\n"
                             "201   1.000000\n"
                             "202   1.000000   0.500000\n"
                             "0\n";
    ZaLightingModel lm;
    std::string messages;
    ASSERT_TRUE(readV1Record(lm, text.substr(1), &messages)) << messages;
    EXPECT_EQ(lm.id, 2);
    EXPECT_FALSE(lm.on);
    ASSERT_EQ(typeIdsOf(lm.attributes), "145");
    // The cast relies on the assertion above, which has established that the third attribute is
    // the attenuation.
    const auto* att = static_cast<const ZaLightAttenuationAttr*>(lm.attributes.items[2]);
    EXPECT_EQ(att->constant, 1);
    EXPECT_EQ(att->linear, 0.5f);
    // Code 202 carries only two numbers, so the quadratic part is not in the file and stays 0.
    EXPECT_EQ(att->quadratic, 0);
    EXPECT_EQ(lm.ambientAttr(), lm.attributes.items[0]);
    EXPECT_EQ(writtenV1(lm), text);
    // The lighting model accepts a diffuse attribute, but its record has no form for one, so the
    // written text must not change.
    lm.addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    EXPECT_EQ(writtenV1(lm), text);

    struct Case {
        const char* text;
        const char* messages;
    };
    // Unlike the clipped exponent of a light, each of these stops the read. An unknown attribute
    // type is named in the message by its number.
    const Case cases[] = {
        {"x", "Unable to read lighting model id.\n"},
        {"1 7", "Unable to read lighting model on/off status.\n"},
        {"1 1 x", "Unable to read lighting model attribute type.\n"},
        {"1 1 2 1 1", "Unable to read lighting model ambient attribute.\n"},
        {"1 1 201 x", "Unable to read lighting model local viewer attribute.\n"},
        {"1 1 202 1", "Unable to read lighting model attenuation attribute.\n"},
        {"1 1 9 0", "Unknown lighting model attribute type 9.\n"},
    };
    for (const Case& c : cases) {
        ZaLightingModel bad;
        EXPECT_FALSE(readV1Record(bad, c.text, &messages)) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST_F(ZaLightTest, WriteFailuresAreReported) {
    ZaLight light;
    light.addAttribute(ZaLightPosAttr(0, 0, 1, 0));
    ZaLightingModel lm;
    lm.addAttribute(ZaLightAttenuationAttr(1, 0, 0));
    // The limit is the number of characters accepted before the stream fails. The head line takes
    // 10, so 12 breaks off inside the attribute line. That line is 48 long for a position, so 58
    // lets it through and fails on the closing "0".
    struct Case {
        bool light;
        size_t limit;
        const char* messages;
    };
    const Case cases[] = {
        {true, 0, "Unable to write id and flag indicating whether the light is on or off.\n"},
        {true, 12, "Unable to write position attribute data.\n"},
        {true, 58, "Unable to write file.\n"},
        {false, 0,
         "Unable to write id and flag indicating whether the lighting model is on or off.\n"},
        {false, 12, "Unable to write attenuation attribute data.\n"},
    };
    for (const Case& c : cases) {
        vtest::FailingBuf buf(c.limit);
        std::ostream os(&buf);
        EXPECT_FALSE(c.light ? light.writeV1(os) : lm.writeV1(os)) << c.limit;
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.light << ' ' << c.limit;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaLightTest, CopiesKeepTheirClassesKinds) {
    ZaLight light;
    light.id = 3;
    light.on = true;
    light.castsShadows = true;
    light.sceneFlag = true;
    light.fixedToViewer = true;
    light.addAttribute(ZaLightDiffuseAttr(1, 0, 0));
    // A second diffuse attribute is kept beside the first, and a lookup by type must then return
    // the one added first.
    light.addAttribute(ZaLightDiffuseAttr(0, 1, 0));
    light.addAttribute(ZaLightAttenuationAttr(1, 2, 3));
    light.addAttribute(ZaLightLocalViewerAttr(1));
    light.addAttribute(UnknownAttr());
    light.addAttribute(ZaLightSpotLightAttr(5, 45));
    // The local viewer and the unknown kind were refused by addAttribute(), while attenuation was
    // accepted.
    EXPECT_EQ(typeIdsOf(light.attributes), "0057");
    EXPECT_EQ(light.findAttr(0), light.attributes.items[0]);
    EXPECT_EQ(light.attenuationAttr()->quadratic, 3);

    ZaLight copy(light);
    EXPECT_EQ(copy.id, 3);
    EXPECT_TRUE(copy.on);
    EXPECT_TRUE(copy.fixedToViewer);
    // The shadow flags were once dropped by the copy.
    EXPECT_TRUE(copy.castsShadows);
    EXPECT_TRUE(copy.sceneFlag);
    // Copying is stricter than adding: the attenuation held by the original is left out of the
    // copy.
    EXPECT_EQ(typeIdsOf(copy.attributes), "007");
    // The copy has attributes of its own, so clearing the original below cannot touch them.
    EXPECT_NE(copy.attributes.items[0], light.attributes.items[0]);
    EXPECT_EQ(copy.diffuseAttr()->red, 1);
    EXPECT_EQ(copy.spotLightAttr()->cutoff, 45);

    light.clear();
    EXPECT_EQ(light.id, 0);
    EXPECT_EQ(light.attributes.count, 0);
    // clear() resets the id and empties the attributes but leaves the shadow flag as it was.
    EXPECT_TRUE(light.castsShadows);

    ZaLightingModel lm;
    lm.id = 4;
    // The list type is spelled out because the elements are pointers to different classes, from
    // which no common type can be deduced.
    for (const Za_LightAttr* a : std::initializer_list<const Za_LightAttr*>{
             new ZaLightDiffuseAttr, new ZaLightAmbientAttr(0.1f, 0.2f, 0.3f), new ZaLightSpecularAttr,
             new ZaLightPosAttr, new ZaLightLocalViewerAttr(1), new ZaLightAttenuationAttr(1, 2, 3),
             new ZaLightSpotDirectionAttr, new ZaLightSpotLightAttr, new UnknownAttr}) {
        lm.addAttribute(*a);
        // Deleting the attribute right after adding it is correct only because addAttribute()
        // stores a clone; the ids are read from the model afterwards.
        delete a;
    }
    EXPECT_EQ(typeIdsOf(lm.attributes), "01234567");
    ZaLightingModel lmCopy(lm);
    EXPECT_EQ(lmCopy.id, 4);
    // The copy keeps just the kinds that a "G" record can hold: ambient, local viewer and
    // attenuation.
    EXPECT_EQ(typeIdsOf(lmCopy.attributes), "145");
    EXPECT_EQ(lmCopy.ambientAttr()->blue, 0.3f);
}

TEST_F(ZaLightTest, PresetsAndFlattenedValues) {
    struct Case {
        void (ZaLight::*preset)();
        // Type ids in the order the preset adds them: "102" means ambient, diffuse and specular,
        // not the file code 102.
        const char* typeIds;
    };
    const Case cases[] = {
        {&ZaLight::addAmbientLightAttrs, "102"},
        {&ZaLight::addSpotLightAttrs, "3671025"},
        {&ZaLight::addDirectionalLightAttrs, "10253"},
        {&ZaLight::addPointLightAttrs, "31025"},
    };
    for (const Case& c : cases) {
        ZaLight light;
        // Put in beforehand to show that a preset appends to the attributes already there and does
        // not replace them, hence the leading "0" in the expected text.
        light.addAttribute(ZaLightDiffuseAttr());
        (light.*c.preset)();
        EXPECT_EQ(typeIdsOf(light.attributes), std::string("0") + c.typeIds);
    }
    ZaLight spot;
    spot.addSpotLightAttrs();
    EXPECT_EQ(spot.spotDirectionAttr()->z, -1);
    EXPECT_EQ(spot.positionAttr()->w, 1);
    EXPECT_EQ(spot.spotLightAttr()->cutoff, 20);

    // The seven attributes below write 25 floats in all. flatten() is given no size, so the buffer
    // must be large enough for whatever is added to the list.
    float buffer[40];
    float* end = buffer;
    const Za_LightAttr* attrs[] = {
        new ZaLightDiffuseAttr(1, 2, 3), new ZaLightSpecularAttr(4, 5, 6), new ZaLightPosAttr(1, 2, 3, 4),
        new ZaLightLocalViewerAttr(7), new ZaLightAttenuationAttr(8, 9, 10),
        new ZaLightSpotDirectionAttr(0, 0, -1), new ZaLightSpotLightAttr(11, 12)};
    for (const Za_LightAttr* a : attrs) {
        // Each call returns the position after its last value, where the next one goes on writing.
        end = a->flatten(end);
        delete a;
    }
    std::ostringstream os;
    for (float* p = buffer; p != end; ++p)
        os << *p << ' ';
    // Each group starts with the file code. Specular shares code 101 with diffuse, and attenuation
    // gives only its constant and linear parts, so its 10 does not appear.
    EXPECT_EQ(os.str(), "101 1 2 3 101 4 5 6 102 1 2 3 4 201 7 202 8 9 103 0 0 -1 104 11 12 ");
}
