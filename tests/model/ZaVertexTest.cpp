// Vertices and their effects: the version-1 vertex form read and written
// byte for byte, the merging of flex weights while reading, every read and
// write message, and the effect-list operations (ownership, removal,
// renumbering, normalising).
#include "model/ZaVertex.h"

#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using vtest::messagesOf;

using ZaVertexTest = vtest::ModelTest;

// Reads a vertex line; the messages (then cleared) in *messages.
bool readVertex(ZaVertex& v, const std::string& text, std::string* messages,
                int* merged = nullptr) {
    std::istringstream in(text);
    // The result is held while the global error state is copied out and cleared. Without the
    // clearing, a loop over a table would find the messages of earlier cases in front of its own.
    bool ok = v.readV1(in, merged);
    *messages = messagesOf(ZtGlobalErrorState);
    ZtGlobalErrorState.clear();
    return ok;
}

// The vertex written in fixed notation, as the element writers write it.
std::string written(const ZaVertex& v) {
    std::ostringstream os;
    os << std::fixed;
    // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion returns without a value and
    // so cannot stand in a function that returns a string. After a failure the caller gets
    // whatever was written up to then.
    EXPECT_TRUE(v.writeV1(os)) << messagesOf(ZtGlobalErrorState);
    return os.str();
}

// "type:values" for each effect, in order.
std::string effectsText(const ZaVertex& v) {
    // The stream keeps its default format of six significant digits, so a float sum such as 0.2 +
    // 0.1 prints as 0.3 and the expected texts can stay short. Differences beyond the sixth digit
    // do not show here.
    std::ostringstream os;
    for (int i = 0; i < v.effects.count(); ++i) {
        const Za_VertexEffect* e = v.effects[i];
        if (i)
            os << ' ';
        // Each cast yields null for another kind of effect, so the chain falls through to the
        // first kind that fits. An effect of none of these kinds still leaves its type number in
        // the text and cannot go unnoticed.
        if (const auto* f = ZaAsFlexEffect(e))
            os << "flex:" << f->weight;
        else if (const auto* f2 = ZaAsFlex2Effect(e))
            os << "flex2:" << f2->weight << '@' << f2->bodyId;
        else if (const auto* m = dynamic_cast<const ZaVertexMorphL1V2Effect*>(e))
            os << "morph:" << m->op.x << ',' << m->op.y << ',' << m->op.z << ',' << m->vn << ','
               << m->lv << ',' << m->uv;
        else if (const auto* b = dynamic_cast<const ZaVertexBulgeEffect*>(e))
            os << "bulge:" << b->bo.x << ',' << b->bo.y << ',' << b->bo.z << ',' << b->bc.x << ','
               << b->bc.y << ',' << b->bc.z << ',' << b->br << ',' << b->vn << ',' << b->fv;
        else
            os << "type" << e->type;
    }
    return os.str();
}

// One effect of each kind that has a file form, on a vertex at (1, 2, 3). The order matters to the
// callers: the flex effect must stay at index 2 for CopiesAreIndependent, and the byte limits in
// WriteFailuresAreReported count on the morph effect coming first and the bulge effect second.
ZaVertex allFourEffects() {
    ZaVertex v(1, 2, 3);
    auto* morph = new ZaVertexMorphL1V2Effect;
    morph->op = ZtPoint(0.1f, 0.2f, 0.3f);
    morph->vn = 4;
    morph->lv = 0.5f;
    morph->uv = 0.6f;
    // The vertex owns the effect from here on and deletes it, so nothing in this function frees
    // what it allocates.
    v.addEffect(morph);
    auto* bulge = new ZaVertexBulgeEffect;
    bulge->bo = ZtPoint(1, 2, 3);
    bulge->bc = ZtPoint(4, 5, 6);
    bulge->br = 7;
    bulge->vn = 8;
    bulge->fv = 9;
    v.addEffect(bulge);
    v.addEffect(new ZaVertexFlexEffect(0.25f));
    v.addEffect(new ZaVertexFlex2Effect(0.5f, 7));
    return v;
}

}  // namespace

TEST_F(ZaVertexTest, ReadsPositionsEffectsAndMergesFlexWeights) {
    struct Case {
        const char* text;
        const char* position;
        const char* effects;
        int merged;
    };
    // In the text 0 opens a bulge, 1 a morph, 2 a flex and 3 a flex2 effect, the latter with its
    // weight before its body id, and -1 ends the list. Flex2 weights merge per body: 0.2 on body
    // 4, 0.3 on body 5 and 0.1 on body 4 give 0.3 on each, with one effect counted as merged. A
    // flex effect merges with an earlier flex effect even when a flex2 effect stands between them.
    const Case cases[] = {
        {"1 2 3 -1", "1,2,3", "", 0},
        {"0 0 0\n2 0.25 2 0.5 -1", "0,0,0", "flex:0.75", 1},
        {"0 0 0 3 0.2 4 3 0.3 5 3 0.1 4 -1", "0,0,0", "flex2:0.3@4 flex2:0.3@5", 1},
        {"0 0 0 2 0.5 3 0.5 4 2 0.25 -1", "0,0,0", "flex:0.75 flex2:0.5@4", 1},
        {"-1.5 2e2 .25 0 1 2 3 4 5 6 7 8 9 -1", "-1.5,200,0.25", "bulge:1,2,3,4,5,6,7,8,9", 0},
        {"1 1 1 1 0.5 0.25 0.125 3 4 5 -1", "1,1,1", "morph:0.5,0.25,0.125,3,4,5", 0},
    };
    for (const Case& c : cases) {
        ZaVertex v;
        std::string messages;
        int merged = 0;
        EXPECT_TRUE(readVertex(v, c.text, &messages, &merged)) << c.text << '\n' << messages;
        std::ostringstream position;
        // Default formatting again, so the spellings 2e2 and .25 in the text come out as 200 and
        // 0.25.
        position << v.x << ',' << v.y << ',' << v.z;
        EXPECT_EQ(position.str(), c.position) << c.text;
        EXPECT_EQ(effectsText(v), c.effects) << c.text;
        EXPECT_EQ(merged, c.merged) << c.text;
    }

    // Reading stops right after the -1.
    std::istringstream in("1 2 3 -1 F rest");
    ZaVertex v;
    ASSERT_TRUE(v.readV1(in));
    std::string next;
    in >> next;
    EXPECT_EQ(next, "F");
}

TEST_F(ZaVertexTest, ReadErrorTable) {
    struct Case {
        const char* text;
        const char* messages;
        const char* effectsKept;
    };
    // A failure inside an effect gives two messages, the detail first and then the kind of effect.
    // A missing or unknown type gives one. Effects completed before the failure stay in the
    // vertex, as flex:0.5 does when the closing -1 is missing; the effect that failed is not
    // added.
    const Case cases[] = {
        {"1 2", "Unable to read x,y and z.\n", ""},
        {"1 2 3", "Unable to read effect type.\n", ""},
        {"1 2 3 2 0.5", "Unable to read effect type.\n", "flex:0.5"},
        {"1 2 3 7 -1", "Unknown vertex effect type - 7.\n", ""},
        {"1 2 3 2 0.5 -2", "Unknown vertex effect type - -2.\n", "flex:0.5"},
        {"1 2 3 2 x", "Unable to read weight for flex effect.\nUnable to read flex effect.\n", ""},
        {"1 2 3 3 x", "Unable to read weight for flex2 effect.\nUnable to read flex2 effect.\n",
         ""},
        {"1 2 3 3 0.5 x",
         "Unable to read body ID for flex2 effect.\nUnable to read flex2 effect.\n", ""},
        {"1 2 3 1 1 2",
         "Unable to read op x,y,z coords for morph effect.\nUnable to read morph effect.\n", ""},
        {"1 2 3 1 1 2 3 4 5",
         "Unable to read vn, lv and uv for morph effect.\nUnable to read morph effect.\n", ""},
        {"1 2 3 0 1 2 x",
         "Unable to read bo x,y,z coords for bulge effect.\nUnable to read bulge effect.\n", ""},
        {"1 2 3 0 1 2 3 4",
         "Unable to read bc x,y,z coords for bulge effect.\nUnable to read bulge effect.\n", ""},
        {"1 2 3 0 1 2 3 4 5 6 7 8 x",
         "Unable to read br, vn and fv for bulge effect.\nUnable to read bulge effect.\n", ""},
    };
    for (const Case& c : cases) {
        ZaVertex v;
        std::string messages;
        EXPECT_FALSE(readVertex(v, c.text, &messages)) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
        EXPECT_EQ(effectsText(v), c.effectsKept) << c.text;
    }
}

TEST_F(ZaVertexTest, WrittenByteForByteAndReadBack) {
    ZaVertex v = allFourEffects();
    // Three spaces follow each coordinate, z included. The morph and bulge effects end their own
    // data with a newline and the vertex then puts its separating space, which is why the next two
    // lines begin with a space. The integers vn and body id carry no decimals even in fixed
    // notation.
    const std::string text =
        "1.000000   2.000000   3.000000   "
        "1 0.100000   0.200000   0.300000   4   0.500000   0.600000\n "
        "0 1.000000   2.000000   3.000000   4.000000   5.000000   6.000000   7.000000   8   9.000000\n "
        "2 0.250000 3 0.500000 7 -1\n";
    EXPECT_EQ(written(v), text);

    // Reading back must accept the line breaks inside the vertex, and writing the result again
    // must give the same bytes.
    ZaVertex back;
    std::string messages;
    ASSERT_TRUE(readVertex(back, text, &messages)) << messages;
    EXPECT_EQ(effectsText(back), effectsText(v));
    EXPECT_EQ(written(back), text);

    // Without fixed notation the stream's own number format is used.
    std::ostringstream plain;
    ASSERT_TRUE(ZaVertex(1, 0.5f, -2).writeV1(plain));
    EXPECT_EQ(plain.str(), "1   0.5   -2   -1\n");

    // A blend effect has no file form: it is left out, with a note on
    // standard output, and the line still reads back.
    ZaVertex blended(1, 2, 3);
    blended.addEffect(new ZaVertexBlendEffect);
    blended.addEffect(new ZaVertexFlexEffect(0.5f));
    // The capture has to begin before the vertex is written and end before the line is compared,
    // so that it holds the note of this one write and nothing else.
    testing::internal::CaptureStdout();
    std::string line = written(blended);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown effect type\n");
    EXPECT_EQ(line, "1.000000   2.000000   3.000000   2 0.500000 -1\n");
}

// The line is put together in memory where the stream's settings allow:
// whatever they are, the bytes must be those the stream writes number by
// number.
TEST_F(ZaVertexTest, WrittenAsTheStreamWritesEachNumberWhateverItsSettings) {
    // The flex2 effect comes before the flex effect here, the reverse of allFourEffects, so an
    // order fixed by kind would show. The body id 12 has two digits and differs in hexadecimal.
    ZaVertex flexOnly(-1.5f, 0, 2.25f);
    flexOnly.addEffect(new ZaVertexFlex2Effect(0.125f, 12));
    flexOnly.addEffect(new ZaVertexFlexEffect(0.75f));
    const ZaVertex vertices[] = {allFourEffects(), flexOnly, ZaVertex(1, 2, 3)};
    // std::hex touches integers only: a body id of 12 is written as c while the floats stay as
    // they are. A width is spent on the next item written, so setw(11) pads x alone and the
    // numbers after it come out unpadded.
    const std::function<void(std::ostream&)> settings[] = {
        [](std::ostream& os) { os << std::fixed; },
        [](std::ostream&) {},
        [](std::ostream& os) { os << std::fixed << std::setprecision(2); },
        [](std::ostream& os) { os << std::fixed << std::hex; },
        [](std::ostream& os) { os << std::fixed << std::showpos; },
        [](std::ostream& os) { os << std::fixed << std::setw(11); },
    };
    for (size_t k = 0; k < std::size(settings); ++k)
        for (const ZaVertex& v : vertices) {
            std::ostringstream ours, stream;
            // Each stream is given the setting afresh for every vertex, since a width is used up
            // by the first output and would be gone for the second vertex.
            settings[k](ours);
            settings[k](stream);
            ASSERT_TRUE(v.writeV1(ours));
            stream << v.x << "   " << v.y << "   " << v.z << "   ";
            for (int i = 0; i < v.effects.count(); ++i) {
                // The reference line is built piece by piece: file code, space, the effect's own
                // data, space. The closing -1 goes out as text, so hex or showpos cannot alter it.
                stream << ZaVertexEffectFileCode(v.effects[i]->type) << ' ';
                v.effects[i]->write(stream);
                stream << ' ';
            }
            stream << "-1\n";
            EXPECT_EQ(ours.str(), stream.str()) << "setting " << k;
        }
}

TEST_F(ZaVertexTest, WriteFailuresAreReported) {
    ZaVertex v = allFourEffects();
    const std::string full = written(v);
    // Cut the output at every byte: the write must fail with a message.
    for (size_t limit = 0; limit < full.size(); ++limit) {
        // The limit runs up to full.size() - 1, so at least the last byte is refused each time. A
        // limit of full.size() would let the whole line through.
        vtest::FailingBuf buf(limit);
        std::ostream os(&buf);
        os << std::fixed;
        EXPECT_FALSE(v.writeV1(os)) << limit;
        EXPECT_TRUE(ZtGlobalErrorState.isError()) << limit;
        // Cleared in each round, or the error of the round before would satisfy the isError check
        // of the next.
        ZtGlobalErrorState.clear();
    }
    struct Case {
        size_t limit;
        const char* messages;
    };
    // The limits follow from the layout of the full line. The coordinates take 3 x 11 = 33 bytes,
    // so byte 40 lies in the first number of the morph effect. The bulge effect's data starts at
    // byte 95, so 120 falls in its third number. The last limit loses only the closing newline. A
    // change to allFourEffects or to the spacing moves these places.
    const Case cases[] = {
        {0, "Unable to write x,y and z.\n"},
        {40, "Unable to write morph effect data.\nUnable to write effect.\n"},
        {120, "Unable to write effect data.\nUnable to write effect.\n"},
        {full.size() - 1, "Unable to write file.\n"},
    };
    for (const Case& c : cases) {
        vtest::FailingBuf buf(c.limit);
        std::ostream os(&buf);
        os << std::fixed;
        v.writeV1(os);
        EXPECT_EQ(messagesOf(ZtGlobalErrorState), c.messages) << c.limit;
        ZtGlobalErrorState.clear();
    }
}

TEST_F(ZaVertexTest, CopiesAreIndependent) {
    ZaVertex original = allFourEffects();
    {
        ZaVertex copy(original);
        EXPECT_EQ(effectsText(copy), effectsText(original));
        // edit() is the way to an effect that may be changed; reading through the index operator
        // leaves the list shared. Index 2 is the flex effect.
        ZaAsFlexEffect(copy.effects.edit(2))->weight = 1;
        EXPECT_EQ(effectsText(copy),
                  "morph:0.1,0.2,0.3,4,0.5,0.6 bulge:1,2,3,4,5,6,7,8,9 flex:1 flex2:0.5@7");
        ZaVertex assigned(9, 9, 9);
        // The target already holds an effect of its own, which the assignment must replace rather
        // than add to.
        assigned.addEffect(new ZaVertexFlexEffect(1));
        assigned = original;
        EXPECT_EQ(effectsText(assigned), effectsText(original));
        // Self-assignment: letting go of the target's effects before taking over the source's
        // would lose them here.
        assigned = *&assigned;
        EXPECT_EQ(effectsText(assigned), effectsText(original));
    }
    // The copies are gone; the original's effects are intact.
    EXPECT_EQ(effectsText(original),
              "morph:0.1,0.2,0.3,4,0.5,0.6 bulge:1,2,3,4,5,6,7,8,9 flex:0.25 flex2:0.5@7");
    for (int i = 0; i < original.effects.count(); ++i)
        EXPECT_EQ(original.effects[i]->magic, Za_VertexEffect::kMagic);

    // Arrays of vertices copy independently as well.
    ZtDArray<ZaVertex> a;
    a.append(original);
    ZtDArray<ZaVertex> b(a);
    b.items[0].renumberFlex2Body(7, 8);
    EXPECT_EQ(effectsText(a.items[0]), effectsText(original));
    EXPECT_EQ(effectsText(b.items[0]),
              "morph:0.1,0.2,0.3,4,0.5,0.6 bulge:1,2,3,4,5,6,7,8,9 flex:0.25 flex2:0.5@8");

    // Clearing resets the position along with the effects: x was 1.
    original.clear();
    EXPECT_EQ(original.effects.count(), 0);
    EXPECT_EQ(original.x, 0);
}

// A copy shares the effects of the vertex it was copied from until one of
// the two is edited: each edit reaches the edited vertex only, in either
// direction, and every vertex deletes what it holds exactly once.
TEST_F(ZaVertexTest, AnEditReachesOnlyTheEditedCopy) {
    // The weights are chosen so that the flex2 sum, 0.75 + 0.5 = 1.25, is over 1 and normalising
    // has something to change.
    const char* const base = "flex:0.25 flex2:0.75@4 flex2:0.5@5";
    auto made = [] {
        ZaVertex v(1, 2, 3);
        v.addEffect(new ZaVertexFlexEffect(0.25f));
        v.addEffect(new ZaVertexFlex2Effect(0.75f, 4));
        v.addEffect(new ZaVertexFlex2Effect(0.5f, 5));
        return v;
    };
    // Normalising divides each flex2 weight by their sum of 1.25, giving 0.6 and 0.4, and leaves
    // the flex weight out of it.
    const struct {
        const char* name;
        std::function<void(ZaVertex&)> edit;
        const char* after;
    } cases[] = {
        {"addEffect", [](ZaVertex& v) { v.addEffect(new ZaVertexFlex2Effect(0.125f, 6)); },
         "flex:0.25 flex2:0.75@4 flex2:0.5@5 flex2:0.125@6"},
        {"addFlexEffectMerges",
         [](ZaVertex& v) {
             // A local object will do because a merge only adds its weight, 0.25 + 0.5 = 0.75, and
             // returns false, leaving the object with the caller. Were it appended, the vertex
             // would later delete something on the stack.
             ZaVertexFlexEffect more(0.5f);
             EXPECT_FALSE(v.addFlexEffect(&more));
         },
         "flex:0.75 flex2:0.75@4 flex2:0.5@5"},
        {"addFlex2EffectMerges",
         [](ZaVertex& v) {
             ZaVertexFlex2Effect more(0.25f, 5);
             EXPECT_FALSE(v.addFlex2Effect(&more));
         },
         "flex:0.25 flex2:0.75@4 flex2:0.75@5"},
        {"readV1Merges",
         [](ZaVertex& v) {
             // Reading into a vertex that has effects does not drop them: the 0.25 read for body 4
             // joins the 0.75 already there and makes 1.
             std::istringstream in("1 2 3 3 0.25 4 -1");
             EXPECT_TRUE(v.readV1(in));
         },
         "flex:0.25 flex2:1@4 flex2:0.5@5"},
        {"renumberFlex2Body", [](ZaVertex& v) { v.renumberFlex2Body(5, 9); },
         "flex:0.25 flex2:0.75@4 flex2:0.5@9"},
        {"normalizeFlex2Weights", [](ZaVertex& v) { v.normalizeFlex2Weights(); },
         "flex:0.25 flex2:0.6@4 flex2:0.4@5"},
        {"deleteFlex2Effects",
         [](ZaVertex& v) { EXPECT_TRUE(v.deleteFlex2Effects([](int id) { return id == 4; })); },
         "flex:0.25 flex2:0.5@5"},
        {"removeFlex2Effects", [](ZaVertex& v) { v.removeFlex2Effects(5); },
         "flex:0.25 flex2:0.75@4"},
        {"removeEffectOfItsOwn",
         [](ZaVertex& v) {
             // The pointer is taken through edit(), so it is this vertex's own effect and not one
             // the other copies still use. After removeEffect it belongs to the caller, who
             // deletes it. The last effect moves into the gap, which puts body 5 before body 4.
             Za_VertexEffect* e = v.effects.edit(0);
             v.removeEffect(e);
             delete e;
         },
         "flex2:0.5@5 flex2:0.75@4"},
        {"editInPlace", [](ZaVertex& v) { ZaAsFlex2Effect(v.effects.edit(1))->weight = 0; },
         "flex:0.25 flex2:0@4 flex2:0.5@5"},
        {"take", [](ZaVertex& v) { delete v.effects.take(1); }, "flex:0.25 flex2:0.5@5"},
        {"clear", [](ZaVertex& v) { v.clear(); }, ""},
        {"assignAnother", [](ZaVertex& v) { v = ZaVertex(); }, ""},
        {"swapWithAnother",
         [](ZaVertex& v) {
             // After the swap the old effects belong to other, which goes out of scope at the end
             // of the lambda while the remaining copies still need them.
             ZaVertex other;
             other.addEffect(new ZaVertexFlexEffect(1));
             v.swap(other);
         },
         "flex:1"},
    };
    for (const auto& c : cases)
        for (bool editTheOriginal : {false, true}) {
            // Four vertices start from the same effects: the original, a constructed copy, an
            // assigned one and an array element. One is edited and the other three must still show
            // the base text.
            ZaVertex original = made();
            ZaVertex copy(original);
            ZaVertex assigned;
            assigned = original;
            ZtDArray<ZaVertex> array;
            array.append(original);
            ZaVertex& edited = editTheOriginal ? original : copy;
            c.edit(edited);
            EXPECT_EQ(effectsText(edited), c.after) << c.name << ' ' << editTheOriginal;
            EXPECT_EQ(effectsText(editTheOriginal ? copy : original), base) << c.name;
            EXPECT_EQ(effectsText(assigned), base) << c.name;
            EXPECT_EQ(effectsText(array.items[0]), base) << c.name;
            // Later edits of the vertex, once its effects are its own, stay
            // its own as well.
            edited.renumberFlex2Body(4, 8);
            EXPECT_EQ(effectsText(assigned), base) << c.name;
            EXPECT_EQ(effectsText(array.items[0]), base) << c.name;
        }
}

TEST_F(ZaVertexTest, EffectListOperations) {
    ZaVertex v;
    // The raw pointers stay usable after addEffect because this vertex is never copied: its list
    // holds these very objects, and weights set through a and b are seen by the vertex.
    auto* a = new ZaVertexFlex2Effect(0.6f, 4);
    auto* b = new ZaVertexFlex2Effect(0.6f, 5);
    auto* c = new ZaVertexFlexEffect(0.9f);
    v.addEffect(a);
    v.addEffect(b);
    v.addEffect(c);
    // 0.6 + 0.6 = 1.2 is over 1, so each weight becomes 0.5. The later 0.3 + 0.4 = 0.7 is below 1
    // and is not scaled up.
    v.normalizeFlex2Weights();
    EXPECT_EQ(effectsText(v), "flex2:0.5@4 flex2:0.5@5 flex:0.9");
    a->weight = 0.3f;
    b->weight = 0.4f;
    v.normalizeFlex2Weights();
    EXPECT_EQ(effectsText(v), "flex2:0.3@4 flex2:0.4@5 flex:0.9");

    EXPECT_TRUE(v.hasDistinctFlex2Bodies());
    // Renumbering does not merge: both flex2 effects now name body 4 and remain two entries.
    v.renumberFlex2Body(5, 4);
    EXPECT_FALSE(v.hasDistinctFlex2Bodies());
    ZtList<int> ids;
    // The 9 put in beforehand shows that collecting appends to the list and does not reset it.
    // Body 4 is added once although two effects name it.
    ids.append(9);
    v.collectFlex2BodyIds(ids);
    ASSERT_EQ(ids.count(), 2);
    EXPECT_EQ(*ids[1], 4);

    // Removing the first of A, B, C leaves C, B; the caller owns A.
    v.removeEffect(a);
    EXPECT_EQ(v.effects.count(), 2);
    EXPECT_EQ(v.effects[0], c);
    EXPECT_EQ(v.effects[1], b);
    // Removing an effect the vertex no longer holds changes nothing.
    v.removeEffect(a);
    EXPECT_EQ(v.effects.count(), 2);
    delete a;

    // A merged effect stays the caller's; an appended one is the vertex's.
    auto* extra = new ZaVertexFlexEffect(0.25f);
    // The sum 0.9 + 0.25 = 1.15 is kept as it is; merging does not limit a flex weight to 1.
    EXPECT_FALSE(v.addFlexEffect(extra));
    delete extra;
    EXPECT_TRUE(v.addFlex2Effect(new ZaVertexFlex2Effect(0.2f, 6)));
    EXPECT_EQ(effectsText(v), "flex:1.15 flex2:0.4@4 flex2:0.2@6");
}

TEST_F(ZaVertexTest, TransformIgnoresTheFourthRowAndNormals) {
    // Column-major: translation (10, 20, 30), axes scaled by 2; the fourth
    // row (elements 3, 7, 11, 15) would divide by 5 if it were used.
    const float m[16] = {2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 10, 20, 30, 2};
    ZaVertex v(1, 2, 3);
    v.addEffect(new ZaVertexFlexEffect(0.5f));
    v.transform(m);
    // Each coordinate is doubled and then shifted: 2 x 1 + 10 = 12, 2 x 2 + 20 = 24, 2 x 3 + 30 =
    // 36.
    EXPECT_EQ(static_cast<const ZtPoint&>(v), ZtPoint(12, 24, 36));
    EXPECT_EQ(v.effects.count(), 1);

    // The corners run counter-clockwise seen from positive z, which gives a normal of length 1
    // along +z; the reverse order would point it the other way. An empty array gives a default
    // point.
    ZtDArray<ZaVertex> square;
    square.append(ZaVertex(0, 0, 0));
    square.append(ZaVertex(1, 0, 0));
    square.append(ZaVertex(1, 1, 0));
    square.append(ZaVertex(0, 1, 0));
    EXPECT_EQ(ZaVertexArrayNormal(square), ZtPoint(0, 0, 1));
    EXPECT_EQ(ZaVertexArrayNormal(ZtDArray<ZaVertex>()), ZtPoint());
}

TEST_F(ZaVertexTest, FlexibleVertexTakesTwoLines) {
    ZaFlexibleVertex v;
    // The mode stands on a line of its own before the vertex. Writing puts a space in front of it,
    // which reading does not need.
    std::istringstream in("3\n1 2 3 2 0.5 -1\n");
    ASSERT_TRUE(v.readV1(in)) << messagesOf(ZtGlobalErrorState);
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(effectsText(v), "flex:0.5");
    std::ostringstream os;
    os << std::fixed;
    ASSERT_TRUE(v.writeV1(os));
    EXPECT_EQ(os.str(), " 3\n1.000000   2.000000   3.000000   2 0.500000 -1\n");

    ZaFlexibleVertex copy(v);
    EXPECT_EQ(copy.mode, 3);
    ZaAsFlexEffect(copy.effects.edit(0))->weight = 1;
    EXPECT_EQ(effectsText(v), "flex:0.5");
    EXPECT_EQ(effectsText(copy), "flex:1");

    // The read stops at the mode, so no message about the vertex itself follows.
    std::istringstream bad("x");
    EXPECT_FALSE(v.readV1(bad));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to read mode.\n");
    ZtGlobalErrorState.clear();
    // One byte lets the leading space through and refuses the digit of the mode.
    vtest::FailingBuf buf(1);
    std::ostream failing(&buf);
    EXPECT_FALSE(v.writeV1(failing));
    EXPECT_EQ(messagesOf(ZtGlobalErrorState), "Unable to write mode.\n");
}
