// Argument lists, attachment letters and compound-string holders; no X
// server is needed for any of them.
#include <gtest/gtest.h>   // before the X headers, which define None

#include "widgets/ZwArgList.h"
#include "widgets/ZwXmStr.h"

#include "tests/support/TestSupport.h"

#include <Xm/Form.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds one name and value of an argument list. The name is a std::string, so the comparison goes
// by text; two Arg names with the same letters may well lie at different addresses.
struct Pair {
    std::string name;
    XtArgVal value;
    bool operator==(const Pair& o) const { return name == o.name && value == o.value; }
};

// gtest finds this operator through the namespace of Pair and prints a failed comparison as
// name=value; without it the message would show only the raw bytes.
std::ostream& operator<<(std::ostream& os, const Pair& p) { return os << p.name << "=" << p.value; }

// Reads the list only through count() and args(). An empty list never gets into the loop, so its
// args() may be null, as it is after resize(0) further down.
std::vector<Pair> pairsOf(const ZwArgList& list) {
    std::vector<Pair> pairs;
    for (int i = 0; i < list.count(); ++i) pairs.push_back({list.args()[i].name, list.args()[i].value});
    return pairs;
}

TEST(ZwArgList, SideLettersNameTheFourResourcesOfASide) {
    struct Case {
        char side;
        const char* attachment;
        const char* widget;
        const char* offset;
        const char* position;
    };
    const Case cases[] = {
        {'T', "topAttachment", "topWidget", "topOffset", "topPosition"},
        {'t', "topAttachment", "topWidget", "topOffset", "topPosition"},
        {'B', "bottomAttachment", "bottomWidget", "bottomOffset", "bottomPosition"},
        {'b', "bottomAttachment", "bottomWidget", "bottomOffset", "bottomPosition"},
        {'L', "leftAttachment", "leftWidget", "leftOffset", "leftPosition"},
        {'l', "leftAttachment", "leftWidget", "leftOffset", "leftPosition"},
        {'R', "rightAttachment", "rightWidget", "rightOffset", "rightPosition"},
        {'r', "rightAttachment", "rightWidget", "rightOffset", "rightPosition"},
    };
    for (const Case& c : cases) {
        // The pointers start as null, so a name the call fails to set shows up as a mismatch in
        // EXPECT_STREQ instead of a read through a wild pointer.
        const char *a = nullptr, *w = nullptr, *o = nullptr, *p = nullptr;
        ZwAttachmentResourceNames(c.side, &a, &w, &o, &p);
        EXPECT_STREQ(a, c.attachment) << c.side;
        EXPECT_STREQ(w, c.widget) << c.side;
        EXPECT_STREQ(o, c.offset) << c.side;
        EXPECT_STREQ(p, c.position) << c.side;
    }
    // There is nothing to compare here: the call passes by returning without writing through a
    // null pointer.
    ZwAttachmentResourceNames('R', nullptr, nullptr, nullptr, nullptr);   // every out may be null
}

TEST(ZwArgList, AnyOtherSideLetterAborts) {
    // "Lx" starts with a good letter, so it shows that the letters after the first are checked
    // too. The blank shows that spaces are not skipped.
    for (const char* sides : {"X", "Lx", " "}) {
        // The abort would end the whole test program, so it happens in a child process. The return
        // of 0 is reached only if attachForm accepts the letters, and then the signal check fails.
        auto r = vtest::runInChild([&] {
            ZwArgList args;
            args.attachForm(sides);
            return 0;
        });
        EXPECT_EQ(r.signal, SIGABRT) << sides;
        EXPECT_EQ(r.output, "invalid direction\n") << sides;
    }
}

TEST(ZwArgList, AttachmentsAddTheirPairsInOrder) {
    // The made-up address only has to come back unchanged as an argument value, which is why no
    // widget and no X server are needed.
    Widget w = reinterpret_cast<Widget>(0x1234);   // never dereferenced
    const XtArgVal wv = reinterpret_cast<XtArgVal>(w);
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the widget reaches
        // them as a parameter and not from the enclosing test.
        void (*fill)(ZwArgList&, Widget);
        std::vector<Pair> pairs;
    };
    // The order of the pairs is part of what is checked. Each letter gets all its pairs before the
    // next letter starts: "lr" with offset 7 gives leftAttachment, leftOffset, rightAttachment,
    // rightOffset. A position comes before its offset, and so does a widget. An empty string adds
    // nothing.
    const Case cases[] = {
        {"form LRTB", [](ZwArgList& a, Widget) { a.attachForm("LRTB"); },
         {{"leftAttachment", XmATTACH_FORM}, {"rightAttachment", XmATTACH_FORM},
          {"topAttachment", XmATTACH_FORM}, {"bottomAttachment", XmATTACH_FORM}}},
        {"form tB", [](ZwArgList& a, Widget) { a.attachForm("tB"); },
         {{"topAttachment", XmATTACH_FORM}, {"bottomAttachment", XmATTACH_FORM}}},
        {"form empty", [](ZwArgList& a, Widget) { a.attachForm(""); }, {}},
        {"form offset", [](ZwArgList& a, Widget) { a.attachFormOffset("lr", 7); },
         {{"leftAttachment", XmATTACH_FORM}, {"leftOffset", 7},
          {"rightAttachment", XmATTACH_FORM}, {"rightOffset", 7}}},
        {"opposite form", [](ZwArgList& a, Widget) { a.attachOppositeForm("B"); },
         {{"bottomAttachment", XmATTACH_OPPOSITE_FORM}}},
        {"opposite form offset", [](ZwArgList& a, Widget) { a.attachOppositeFormOffset("T", -3); },
         {{"topAttachment", XmATTACH_OPPOSITE_FORM}, {"topOffset", -3}}},
        {"position", [](ZwArgList& a, Widget) { a.attachPosition("LR", 50); },
         {{"leftAttachment", XmATTACH_POSITION}, {"leftPosition", 50},
          {"rightAttachment", XmATTACH_POSITION}, {"rightPosition", 50}}},
        {"position offset", [](ZwArgList& a, Widget) { a.attachPositionOffset("t", 25, 4); },
         {{"topAttachment", XmATTACH_POSITION}, {"topPosition", 25}, {"topOffset", 4}}},
        // The widget forms read only the first letter.
        {"widget", [](ZwArgList& a, Widget x) { a.attachWidget("TB", x); },
         {{"topAttachment", XmATTACH_WIDGET}, {"topWidget", wv}}},
        {"opposite widget", [](ZwArgList& a, Widget x) { a.attachOppositeWidget("r", x); },
         {{"rightAttachment", XmATTACH_OPPOSITE_WIDGET}, {"rightWidget", wv}}},
        {"widget offset", [](ZwArgList& a, Widget x) { a.attachWidgetOffset("L", x, 5); },
         {{"leftAttachment", XmATTACH_WIDGET}, {"leftWidget", wv}, {"leftOffset", 5}}},
        {"opposite widget offset", [](ZwArgList& a, Widget x) { a.attachOppositeWidgetOffset("B", x, 2); },
         {{"bottomAttachment", XmATTACH_OPPOSITE_WIDGET}, {"bottomWidget", wv}, {"bottomOffset", 2}}},
    };
    for (const Case& c : cases) {
        ZwArgList args;
        c.fill(args, w);
        EXPECT_EQ(pairsOf(args), c.pairs) << c.what;
    }
}

TEST(ZwArgList, PairsAreFoundFirstCopiedAppendedAndResized) {
    // Values go in as XtArgVal words, which the list reads: an int passed
    // on the stack leaves the word's upper half undefined.
    ZwArgList args("width", XtArgVal{10}, "height", XtArgVal{20}, "width", XtArgVal{30}, nullptr);
    // The closing null ends the list and is not counted. Both "width" pairs are kept, since the
    // constructor does not merge names.
    EXPECT_EQ(args.count(), 3);
    XtArgVal v = 0;
    // The result says found or not found; it is no count, as "width" occurs twice and still gives
    // 1. The value pointer may be null when only the presence matters, as in the "height" call.
    EXPECT_EQ(args.find("width", &v), 1);
    EXPECT_EQ(v, 10) << "the first of two pairs with one name";
    EXPECT_EQ(args.find("height", nullptr), 1);
    EXPECT_EQ(args.find("x", &v), 0);
    EXPECT_EQ(args.lookupValue("height"), 20);
    // A missing name gives 0, the same as a stored 0 would. A caller who has to tell the two apart
    // needs find().
    EXPECT_EQ(args.lookupValue("x"), 0);

    ZwArgList more;
    more.add(XmNx, -5);
    // False is 0, and the pair must still be stored: a zero value does not mean an unset resource.
    more.add(XmNsensitive, False);
    args.append(more);
    EXPECT_EQ(pairsOf(args), (std::vector<Pair>{{"width", 10}, {"height", 20}, {"width", 30}, {"x", -5},
                                                {"sensitive", False}}));
    // Source and target are the same storage here. The five old pairs must be copied once each,
    // even if the array moves as it grows and although the count rises meanwhile. Index 9 is then
    // the copy of index 4, "sensitive".
    args.append(args);   // appending a list to itself doubles it
    EXPECT_EQ(args.count(), 10);
    EXPECT_EQ(std::string(args.args()[9].name), "sensitive");

    ZwArgList copy(more);
    EXPECT_EQ(pairsOf(copy), pairsOf(more));
    // The copy goes from two pairs to ten and, by the assignment below, back to two. Comparing all
    // the pairs shows that no old ones are left behind either time.
    copy.assign(args);
    EXPECT_EQ(pairsOf(copy), pairsOf(args));
    copy = more;
    EXPECT_EQ(pairsOf(copy), pairsOf(more));

    Arg raw[2];
    XtSetArg(raw[0], XmNwidth, 1);
    XtSetArg(raw[1], XmNheight, 2);
    ZwArgList fromRaw;
    fromRaw.addArgs(raw, 2);
    EXPECT_EQ(pairsOf(fromRaw), (std::vector<Pair>{{"width", 1}, {"height", 2}}));
    // Resizing to the present count changes nothing, and a smaller count drops pairs from the end.
    // At 0 the array itself is gone and args() is null.
    fromRaw.resize(2);
    EXPECT_EQ(fromRaw.count(), 2);
    fromRaw.resize(1);
    EXPECT_EQ(pairsOf(fromRaw), (std::vector<Pair>{{"width", 1}}));
    fromRaw.resize(0);
    EXPECT_EQ(fromRaw.count(), 0);
    EXPECT_EQ(fromRaw.args(), nullptr);

    std::ostringstream os;
    // The output has one line per pair, indented by two blanks, between the bracket lines, and it
    // ends with a newline.
    os << ZwArgList("width", XtArgVal{10}, nullptr);
    EXPECT_EQ(os.str(), "ZwArgList: [\n  width 10\n]\n");
}

TEST(ZwArgList, OwnedStringsDieWithTheirListButNotWithACopy) {
    auto* list = new ZwArgList;
    // addXmString makes a string that the list owns but adds no pair for it. The pair comes from
    // the separate add() below, which stores just the pointer.
    XmString s = list->addXmString("Apply");
    list->add(XmNlabelString, s);
    {
        // The copy holds the same pointer as the original. It is destroyed at the end of this
        // block, so if it took over ownership, the string would be freed here and once more by the
        // original.
        ZwArgList copy(*list);
        EXPECT_EQ(copy.lookupValue(XmNlabelString), reinterpret_cast<XtArgVal>(s));
    }
    // The copy owned nothing, so the string is still readable.
    EXPECT_EQ(ZwXmStr(s).text(), "Apply");
    // From here on s must not be used, as its owner is being emptied. The delete that follows must
    // cope with a list that has already been cleared.
    list->clear();
    EXPECT_EQ(list->count(), 0);
    delete list;

    ZwXmStr label("Help...");
    ZwArgList labelled(label);
    // The value is the label's own pointer and not a copy, so the label has to live as long as the
    // list is in use.
    EXPECT_EQ(pairsOf(labelled), (std::vector<Pair>{{"labelString", reinterpret_cast<XtArgVal>(label.xmString())}}));
}

TEST(ZwVarArgList, PushesAppendsAndAbortsOnceDestroyed) {
    ZwVarArgList list;
    list.push(XmNwidth, 3);
    Arg raw[1];
    XtSetArg(raw[0], XmNheight, 4);
    list.append(raw, 1);
    // Appending the list to itself turns width, height into width, height, width, height, so index
    // 3 is "height" again.
    list.append(list);
    ASSERT_EQ(list.count(), 4);
    EXPECT_STREQ(list.args()[3].name, XmNheight);
    list.clear();
    EXPECT_EQ(list.count(), 0);

    auto r = vtest::runInChild([] {
        ZwVarArgList dead;
        // destroy() leaves the object in scope but marks it as dead. The push must notice that
        // from the magic number and abort before it touches the released list.
        dead.destroy();
        dead.push(XmNwidth, 1);
        return 0;
    });
    EXPECT_EQ(r.signal, SIGABRT);
    EXPECT_EQ(r.output, "ArgList has invalid magic number\n");
}

TEST(ZwXmStr, HoldsCopiesAndKeepsItsOwnStringOnSelfAssignment) {
    ZwXmStr none;
    EXPECT_TRUE(none.isNull());
    // Asking an empty holder for its text gives a null string back. A null char pointer and a null
    // ZtStr also make an empty holder, not one with an empty text.
    EXPECT_TRUE(none.text().isNull());
    EXPECT_TRUE(ZwXmStr(static_cast<const char*>(nullptr)).isNull());
    EXPECT_TRUE(ZwXmStr(ZtStr()).isNull());

    // Motif shares copies by reference count: a handle that is the only
    // holder of its string must copy before it frees.
    ZwXmStr solo("Solo");
    // The holder is given its own string twice: first as a holder, then as the bare XmString. In
    // the second case no comparison of holder addresses can reveal the self-assignment, so the
    // copy has to come first.
    ZwXmStr& same = solo;
    solo = same;
    EXPECT_EQ(solo.text(), "Solo");
    solo = solo.xmString();
    EXPECT_EQ(solo.text(), "Solo");

    ZwXmStr a("Cancel");
    EXPECT_EQ(a.text(), "Cancel");
    ZwXmStr b(a);
    EXPECT_EQ(b.text(), "Cancel");

    a = "OK";
    EXPECT_EQ(a.text(), "OK");
    a = ZtStr("Apply");
    EXPECT_EQ(a.text(), "Apply");
    a = b.xmString();
    b = "Other";   // a holds a copy, which outlives b's string
    EXPECT_EQ(a.text(), "Cancel");
    // Building a holder from a bare XmString takes a copy as well. Both b and fromXm release their
    // strings at the end of the test, which would free one string twice if they shared it without
    // a count.
    ZwXmStr fromXm(b.xmString());
    EXPECT_EQ(fromXm.text(), "Other");
    a.clear();
    EXPECT_TRUE(a.isNull());
}

}  // namespace
