/*
 * Checks an ordered list of tag and value strings: editing it, writing it as text, reading it back
 * and combining two lists. Expectations go through plain vectors of string pairs, so the order is
 * compared along with the values. The text has two forms, with or without a colon before each tag,
 * and they treat a missing value differently. Several functions take a reference to a list pointer
 * and may make the list or set the pointer to null, so the tests delete what is left.
 */
#include "bodymap/ZaTagValueList.h"

#include "tests/bodymap/FrameSupport.h"
#include "tests/support/ErrorStateSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vtest::messagesOf;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A null list gives the same empty result as a list without pairs, so tests that must tell the two
// apart also check the pointer.
Pairs pairsOf(const ZaTagValueList* list) {
    Pairs out;
    if (list)
        for (ZaTagValuePair& p : list->items())
            out.emplace_back(p.tag.chars(), p.value.chars());
    return out;
}

// Pairs go in through set, so a tag repeated in the input ends up once, at its first place, with
// the last value. Real duplicates need appendPair.
ZaTagValueList listOf(const Pairs& pairs) {
    ZaTagValueList l;
    for (auto& p : pairs)
        l.set(p.first.c_str(), p.second.c_str());
    return l;
}

// The messages of a state, oldest first, one a line.

}  // namespace

TEST(ZaTagValueList, SetReplacesRemovesAndAppends) {
    ZaTagValueList l;
    l.set("a", "1");
    l.set("b", "2");
    l.set("a", "3");
    EXPECT_EQ(pairsOf(&l), (Pairs{{"a", "3"}, {"b", "2"}}));
    l.set("c", ZtStr());   // null value on a missing tag: nothing
    EXPECT_EQ(l.count(), 2);
    l.set("a", ZtStr());   // null value on an existing tag: removed
    EXPECT_EQ(pairsOf(&l), (Pairs{{"b", "2"}}));
    l.set("e", "");        // the empty value is a value
    EXPECT_EQ(pairsOf(&l), (Pairs{{"b", "2"}, {"e", ""}}));
    EXPECT_EQ(ZaTagValue(l, "e"), "");
    EXPECT_TRUE(ZaTagValue(l, "a").isNull());
    EXPECT_TRUE(ZaTagValue(l, "B").isNull());   // tags compare exactly
}

TEST(ZaTagValueList, FormatEscapesBackslashesThenQuotes) {
    EXPECT_EQ(ZaFormatTags(ZaTagValueList(), true), "");
    EXPECT_FALSE(ZaFormatTags(ZaTagValueList(), true).isNull());
    EXPECT_EQ(ZaFormatTags(nullptr, false), "");
    ZaTagValueList l = listOf({{"n", "1"}, {"m", "x y"}});
    EXPECT_EQ(ZaFormatTags(l, true), ":n \"1\"  :m \"x y\"");
    EXPECT_EQ(ZaFormatTags(&l, false), "n \"1\"  m \"x y\"");
    // The value is a backslash and a quote and comes out as three backslashes and a quote.
    // Escaping quotes first would double the backslash just added before the quote: four
    // backslashes, then a bare quote that ends the value early.
    EXPECT_EQ(ZaFormatTags(listOf({{"q", "\\\""}}), false), "q \"\\\\\\\"\"");
    EXPECT_EQ(ZaFormatTags(listOf({{"q", "a\"b\\c"}}), false), "q \"a\\\"b\\\\c\"");
}

TEST(ZaTagValueList, TextFormRoundTrips) {
    const std::vector<Pairs> cases = {
        {{"a", "a\"b\\c"}},
        {{"x", "\\"}, {"y", "\""}, {"z", "\\\\\"\""}},
        {{"note", "two  blanks and\ta tab"}, {"$$tc_edit", "01:00:00:00.5000"}, {"e", ""}},
        {{"colon", ":value"}, {"::", "x"}},
    };
    for (const Pairs& c : cases)
        for (bool colonForm : {true, false}) {
            ZaTagValueList l = listOf(c);
            ZtStr text = ZaFormatTags(l, colonForm);
            ZtErrorState es;
            ZaTagValueList* back = nullptr;
            ZaParseTags(text, back, colonForm, es);
            EXPECT_FALSE(es.hasMessages()) << messagesOf(es);
            EXPECT_EQ(pairsOf(back), c) << ZaFormatTags(l, colonForm);
            ZaDeleteTagList(back);
        }
}

TEST(ZaTagValueList, ParseMessages) {
    struct Row {
        const char* text;
        bool colonForm;
        Pairs stored;
        const char* messages;
    };
    // In the colon form a tag without a value ends the reading silently: :a :b "2" stores nothing,
    // not even b. In the plain form the same gap is an error, and the messages run from the
    // innermost cause outwards. Pairs read before the stop are kept either way, as a is in "a 1
    // b".
    const Row rows[] = {
        {":a \"1\"  :b \"2\"", true, {{"a", "1"}, {"b", "2"}}, ""},
        {"    Value      #   Description", true, {}, ""},
        {":a :b \"2\"", true, {}, ""},
        {":a \"1\" :b", true, {{"a", "1"}}, ""},
        {":a \"1\" :a \"2\"", true, {{"a", "2"}}, ""},
        {"a 1 b", false, {{"a", "1"}},
         "No value exists for tag: \"b\"\nUnable to read tag value pair.\n"},
        {"a b c", false, {{"a", "b"}},
         "No value exists for tag: \"c\"\nUnable to read tag value pair.\n"},
        {"\"x\" 1", false, {}, "Invalid tag: \"\"x\"\"\nUnable to read tag value pair.\n"},
        {"a 1 b \"open", false, {{"a", "1"}},
         "No closing '\"' found.\nUnable to read value for tag \"b\".\n"
         "Unable to read tag value pair.\n"},
        {":", true, {}, "Expecting token.\nUnable to read tag.\nUnable to read tag value pair.\n"},
        {"", false, {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ZtStr text(r.text);
        ZaTagValueList* list = nullptr;
        ZtErrorState es;
        ZaParseTags(text, list, r.colonForm, es);
        EXPECT_EQ(pairsOf(list), r.stored);
        EXPECT_EQ(messagesOf(es), r.messages);
        // A list is only made when a pair is stored.
        EXPECT_EQ(list == nullptr, r.stored.empty());
        ZaDeleteTagList(list);
    }
}

TEST(ZaTagValueList, ParseAddsToAnExistingList) {
    ZaTagValueList* list = new ZaTagValueList(listOf({{"a", "0"}, {"k", "keep"}}));
    ZtStr text(":a \"1\"  :b \"2\"");
    ZtErrorState es;
    ZaParseColonTags(text, list, es);
    EXPECT_EQ(pairsOf(list), (Pairs{{"a", "1"}, {"k", "keep"}, {"b", "2"}}));
    ZaDeleteTagList(list);
}

// A long list keeps its pairs in the order of their first appearance, and a
// later pair of a tag replaces the value of the first (each pair was once
// looked up by a walk over the whole list).
TEST(ZaTagValueList, ParsesLongListsWithRepeatedTags) {
    const int n = 20000;
    std::string text;
    Pairs expected;
    for (int i = 0; i < n; ++i) {
        text += ":t" + std::to_string(i) + " v" + std::to_string(i) + " ";
        expected.push_back({"t" + std::to_string(i), "v" + std::to_string(i)});
    }
    text += ":t0 \"again\" :t" + std::to_string(n - 1) + " last";
    expected.front().second = "again";
    expected.back().second = "last";
    ZtStr rest(text.c_str());
    // t1 is already held, so the parse turns old into v1 at index 0 and appends t0 behind it.
    ZaTagValueList* list = new ZaTagValueList(listOf({{"t1", "old"}}));
    ZtErrorState es;
    ZaParseColonTags(rest, list, es);
    EXPECT_FALSE(es.hasMessages());
    std::swap(expected[0], expected[1]);   // t1 was in the list before
    EXPECT_EQ(pairsOf(list), expected);
    ZaDeleteTagList(list);
}

TEST(ZaTagValueList, OneLineCheck) {
    struct Row {
        Pairs pairs;
        const char* message;   // null when the list fits
    };
    // Blanks, quotes and backslashes in a value pass, because the written form quotes and escapes
    // them; a line break is refused. A tag is written bare, so an empty one, one with white space
    // or one that starts with a quote is refused, and the message names that tag.
    const Row rows[] = {
        {{{"a", "x y \"q\" \\"}, {"$$tc_a", "01:00:00:00"}}, nullptr},
        {{{"a", "line\nbreak"}},
         "Frame 3: The tag \"a\" has a value that holds a line break and cannot be written on "
         "one line."},
        {{{"a b", "1"}},
         "Frame 3: The tag \"a b\" is not a single word and cannot be written on one line."},
        {{{"ok", "1"}, {"", "1"}},
         "Frame 3: The tag \"\" is not a single word and cannot be written on one line."},
        {{{"\"q", "1"}},
         "Frame 3: The tag \"\"q\" is not a single word and cannot be written on one line."},
        {{{"t\nu", "1"}},
         "Frame 3: The tag \"t\nu\" is not a single word and cannot be written on one line."},
    };
    for (const Row& r : rows) {
        ZaTagValueList l = listOf(r.pairs);
        ZtErrorState es;
        EXPECT_EQ(ZaTagsFitOneLine(&l, "Frame 3", es), r.message == nullptr);
        EXPECT_EQ(messagesOf(es), r.message ? std::string(r.message) + "\n" : "");
    }
    ZtErrorState es;
    EXPECT_TRUE(ZaTagsFitOneLine(nullptr, ZtStr(), es));
}

// The list does not apply this rule itself: other tests store $$tc_edit and even an empty tag
// through set. A leading quote passes here although the one-line check refuses it.
TEST(ZaTagValueList, ValidTags) {
    for (const char* bad : {"", "$$x", "$$tc_edit", "a b", " a", "a\tb", "a\n", "a\r"})
        EXPECT_FALSE(ZaIsValidTag(bad)) << bad;
    for (const char* good : {"a:b", "a", "$x", "body12.visible", "\"q"})
        EXPECT_TRUE(ZaIsValidTag(good)) << good;
}

TEST(ZaTagValueList, AssignMergeAndAddMissing) {
    const ZaTagValueList source = listOf({{"$$tc_edit", "01:00:00:00"}, {"a", "new"}, {"c", "3"}});

    ZaTagValueList* target = new ZaTagValueList(listOf({{"a", "old"}, {"b", "2"}}));
    ZaTagValueList* src = new ZaTagValueList(source);
    // The last argument says whether timecode tags such as $$tc_edit take part. Here c alone is
    // added: a keeps old, and the timecode is left out.
    ZaAddMissingTags(target, src, false);
    EXPECT_EQ(pairsOf(target), (Pairs{{"a", "old"}, {"b", "2"}, {"c", "3"}}));
    ZaAddMissingTags(target, src, true);
    EXPECT_EQ(pairsOf(target),
              (Pairs{{"a", "old"}, {"b", "2"}, {"c", "3"}, {"$$tc_edit", "01:00:00:00"}}));

    // Merging lets the source win: a turns from old to new in its own place, and b, which the
    // source lacks, stays.
    ZaMergeTagList(target, src);
    EXPECT_EQ(pairsOf(target),
              (Pairs{{"a", "new"}, {"b", "2"}, {"c", "3"}, {"$$tc_edit", "01:00:00:00"}}));

    // Assigning replaces the whole content, so b goes, and without timecodes $$tc_edit goes as
    // well.
    ZaAssignTagList(target, src, false);
    EXPECT_EQ(pairsOf(target), (Pairs{{"a", "new"}, {"c", "3"}}));
    ZaAssignTagList(target, target, false);   // the same reference: nothing
    EXPECT_EQ(target->count(), 2);

    // Only a timecode tag, without timecodes: an empty list, not null.
    ZaTagValueList* onlyTimecode = new ZaTagValueList(listOf({{"$$tc_edit", "x"}}));
    ZaTagValueList* fresh = nullptr;
    ZaAssignTagList(fresh, onlyTimecode, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->count(), 0);

    // A null source sets the target to null, unlike the filtered source above, which still gives a
    // list.
    ZaTagValueList* none = nullptr;
    ZaAssignTagList(target, none, true);
    EXPECT_EQ(target, nullptr);
    ZaMergeTagList(target, none);
    EXPECT_EQ(target, nullptr);
    ZaMergeTagList(target, src);
    EXPECT_EQ(pairsOf(target), pairsOf(&source));
    ZaAddMissingTags(none, src, false);
    EXPECT_EQ(pairsOf(none), (Pairs{{"a", "new"}, {"c", "3"}}));

    for (ZaTagValueList* l : {target, src, onlyTimecode, fresh, none})
        ZaDeleteTagList(l);
}

// A null pointer stands for no tags: a null value does not make a list, the first real value does,
// and removing the last pair sets the pointer back to null.
TEST(ZaTagValueList, PointerSetKeepsNoEmptyList) {
    ZaTagValueList* list = nullptr;
    ZaSetTag(list, "a", ZtStr());
    EXPECT_EQ(list, nullptr);
    ZaSetTag(list, "a", "1");
    ASSERT_NE(list, nullptr);
    ZaSetTag(list, "a", ZtStr());
    EXPECT_EQ(list, nullptr);
}

TEST(ZaTagValueList, EqualityAndListEdits) {
    ZaTagValueList a = listOf({{"a", "1"}, {"b", "2"}});
    ZaTagValueList b = listOf({{"b", "2"}, {"a", "1"}});
    EXPECT_FALSE(a == b);   // order matters
    EXPECT_TRUE(ZaTagListsEqual(nullptr, nullptr));
    EXPECT_FALSE(ZaTagListsEqual(&a, nullptr));
    EXPECT_TRUE(ZaTagListsEqual(&a, &a));

    b.clear();
    b.appendList(a);
    EXPECT_TRUE(a == b);
    b.appendPair(ZaTagValuePair{"a", "dup"});   // appending does not check
    EXPECT_EQ(pairsOf(&b), (Pairs{{"a", "1"}, {"b", "2"}, {"a", "dup"}}));
    b.removeLast();
    EXPECT_TRUE(a == b);
    // c is a separate copy, so changing b there must leave the value in a alone.
    ZaTagValueList c(a, false);
    c.set("b", "3");
    EXPECT_FALSE(a == c);
    EXPECT_EQ(ZaTagValue(a, "b"), "2");
}
