// The DOF tree's items: their row labels, the data they take from a
// transform and give back, and their type queries.
#include "tests/app/DofTestSupport.h"

#include "app/MotifListItem.h"

#include "bodymap/ZaUnlockedTransform.h"

#include <memory>

namespace {

using namespace doftest;

// Builds DOF tree items in memory, fills them from transform objects or through the helper here,
// and compares their label text, DOF fields and type queries with literals. The tests work on the
// items directly and create no widget. Combination items carry their terms in parallel arrays plus
// a constant, and can also have child rows; syncFromChildren copies the rows back into those
// fields. Children are allocated with plain new and attached by addChild, so tests that attach
// them end with deleteChildren, while the parent is freed by its own scope.
std::unique_ptr<CombinationTransformItem> combination(ZaDofType dof,
                                                      std::vector<std::pair<int, float>> terms,
                                                      float constant) {
    auto item = std::make_unique<CombinationTransformItem>();
    item->dofType = dof;
    for (const auto& term : terms)
        item->addTerm(term.first, term.second);
    item->constant = constant;
    return item;
}

TEST(MotifListItem, LabelsOfEveryKind) {
    struct Case {
        std::string expected;
        // A function rather than a ready string, so the item is built inside the checking loop and
        // lives only for that call.
        std::function<ZtStr()> label;
    };
    auto body = [](int id, const char* name) {
        MotifBodyItem item(id, true, nullptr);
        item.name = name;
        return item.label();
    };
    auto simple = [](const ZaUnlockedTransform& t) {
        MotifSimpleTransformItem item;
        item.setFromTransform(t);
        return item.label();
    };
    // The cases fix the number formats. Body ids are padded with zeros to three digits but not
    // cut, so 7 gives (007) and 1234 stays whole. Coefficients show six significant digits, so
    // 1.0f / 3 reads 0.333333. A constant of zero is left out of a combination, negative zero
    // included, while -1 is appended as "+ -1". A combination with neither terms nor constant
    // keeps just its prefix, "TX: ".
    const Case cases[] = {
        {"(007) Head", [&] { return body(7, "Head"); }},
        {"(012) ", [&] { return body(12, ""); }},
        {"(1234) Head", [&] { return body(1234, "Head"); }},
        {"TX: 12", [&] { return simple(ZaTranslation(0, 12)); }},
        {"TX: 0", [&] { return simple(ZaTranslation(0, 0)); }},
        {"RZ: 4", [&] { return simple(ZaRotation(2, 4)); }},
        {"RY: sv(3)*1 + sv(4)*-0.5 + 0.25",
         [] {
             return combination(ZaDofRY, {{3, 1}, {4, -0.5f}}, 0.25f)->label();
         }},
        {"RX: sv(3)*1 + sv(4)*2.5",
         [] {
             return combination(ZaDofRX, {{3, 1}, {4, 2.5f}}, 0)->label();
         }},
        {"RX: sv(3)*1 + sv(4)*2.5 + -1",
         [] {
             return combination(ZaDofRX, {{3, 1}, {4, 2.5f}}, -1)->label();
         }},
        {"RX: sv(3)*1",
         [] {
             return combination(ZaDofRX, {{3, 1}}, -0.0f)->label();
         }},
        {"TX: ", [] { return combination(ZaDofTX, {}, 0)->label(); }},
        {"TZ: sv(2)*1e-07",
         [] {
             return combination(ZaDofTZ, {{2, 1e-7f}}, 0)->label();
         }},
        {" SV Term: sv(3)*1", [] { return CoefficientItem(3, 1.0f).label(); }},
        {" SV Term: sv(-2)*0.333333", [] { return CoefficientItem(-2, 1.0f / 3).label(); }},
        {"Constant: 0", [] { return ConstantItem(0.0f).label(); }},
        {"Constant: 1000", [] { return ConstantItem(1e3f).label(); }},
    };
    // The label is copied into a std::string so that the text is compared, not two character
    // pointers.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.label().chars()), c.expected);
}

TEST(MotifListItem, TransformsGiveTheirDofAndDrivers) {
    MotifSimpleTransformItem simple;
    // Rotation about axis 1 becomes RY, and axis() turns that DOF type back into 1.
    simple.setFromTransform(ZaRotation(1, 9));
    EXPECT_EQ(simple.dofType, ZaDofRY);
    EXPECT_EQ(simple.sysVarId, 9);
    EXPECT_EQ(simple.axis(), 1);
    // An axis outside 0-2 keeps the DOF type but takes the id.
    simple.setDof(false, 7, 3);
    // Still RY from the rotation set above, while the id has moved from 9 to 3, so these two
    // checks depend on the earlier setFromTransform.
    EXPECT_EQ(simple.dofType, ZaDofRY);
    EXPECT_EQ(simple.sysVarId, 3);

    CombinationTransformItem comb;
    // Ids and coefficients pair up by index: 5 goes with 1 and 6 with 2, which the label below
    // shows as sv(5)*1 + sv(6)*2.
    ZtDArray<int> ids;
    ids.append(5);
    ids.append(6);
    ZtDArray<float> coefficients;
    coefficients.append(1);
    coefficients.append(2);
    comb.setFromTransform(ZaCombTranslation(2, coefficients, ids, 0.5f));
    EXPECT_EQ(comb.dofType, ZaDofTZ);
    EXPECT_EQ(comb.axis(), 2);
    EXPECT_EQ(std::string(comb.label().chars()), "TZ: sv(5)*1 + sv(6)*2 + 0.5");
    // A combination can have term and constant rows under it, so it is no leaf and starts
    // expanded; a simple transform is a leaf.
    EXPECT_FALSE(comb.leaf);
    EXPECT_TRUE(comb.isExpanded());
    EXPECT_TRUE(simple.leaf);
}

TEST(MotifListItem, SyncFromChildrenReadsTermsAndTheLastConstant) {
    // The starting term sv(1) and the constant 9 must both vanish: the sync replaces the fields
    // instead of adding to them. Terms follow child order even with a constant between them, and
    // of the constants 0.5 and -3 the later one wins.
    auto comb = combination(ZaDofRX, {{1, 1}}, 9);
    comb->addChild(new CoefficientItem(4, 2));
    comb->addChild(new ConstantItem(0.5f));
    comb->addChild(new CoefficientItem(7, -1));
    comb->addChild(new ConstantItem(-3));
    comb->syncFromChildren();
    EXPECT_EQ(std::string(comb->label().chars()), "RX: sv(4)*2 + sv(7)*-1 + -3");

    // With no term row among the children, the two old terms are dropped and both arrays end at
    // length zero, so ids and coefficients stay paired.
    auto empty = combination(ZaDofTY, {{1, 1}, {2, 2}}, 0);
    empty->addChild(new ConstantItem(0.25f));
    empty->syncFromChildren();
    EXPECT_EQ(empty->sysVarIds.count, 0);
    EXPECT_EQ(empty->coefficients.count, 0);
    EXPECT_EQ(empty->constant, 0.25f);
    comb->deleteChildren();
    empty->deleteChildren();
}

// The ids come out in child order: 5 from TX, then 5 and 6 from the combination, then 0 from TY. A
// caller that needs distinct or nonzero ids has to filter them itself. The nested body adds no
// entry.
TEST(MotifListItem, BodyUsedSysVarIdsKeepRepeatsAndZeros) {
    MotifBodyItem body(3, true, nullptr);
    auto* tx = new MotifSimpleTransformItem;
    tx->setFromTransform(ZaTranslation(0, 5));
    body.addChild(tx);
    auto rx = combination(ZaDofRX, {{5, 1}, {6, 2}}, 0);
    // release() gives up the unique_ptr's ownership, since deleteChildren at the end frees this
    // item with the others; keeping both would free it twice.
    body.addChild(rx.release());
    auto* ty = new MotifSimpleTransformItem;
    ty->setFromTransform(ZaTranslation(1, 0));
    body.addChild(ty);
    body.addChild(new MotifBodyItem(4, false, nullptr));
    ZtDArray<int> ids = body.usedSysVarIds();
    EXPECT_EQ(std::vector<int>(ids.items, ids.items + ids.count), (std::vector<int>{5, 5, 6, 0}));
    EXPECT_TRUE(body.hasTransform(ZaDofTX));
    EXPECT_TRUE(body.hasTransform(ZaDofRX));
    EXPECT_TRUE(body.hasTransform(ZaDofTY));
    EXPECT_FALSE(body.hasTransform(ZaDofRZ));
    body.deleteChildren();
}

// The owning body is found from any depth: the term and the constant sit two levels down under the
// combination, and the body answers with itself.
TEST(MotifListItem, TypeQueriesAndOwningBody) {
    MotifBodyItem body(3, false, nullptr);
    auto* comb = new CombinationTransformItem;
    auto* term = new CoefficientItem(1, 1);
    auto* constant = new ConstantItem(0);
    auto* simple = new MotifSimpleTransformItem;
    body.addChild(comb);
    body.addChild(simple);
    comb->addChild(term);
    comb->addChild(constant);
    struct Case {
        const MotifBaseItem* item;
        bool isBody, isCoefficient, isConstant, isTransform, isSimple, isCombination;
    };
    const Case cases[] = {
        {&body, true, false, false, false, false, false},
        {comb, false, false, false, true, false, true},
        {simple, false, false, false, true, true, false},
        {term, false, true, false, false, false, false},
        {constant, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        // Names the failing row by its label, as the six checks below read the same for every
        // case.
        SCOPED_TRACE(c.item->label().chars());
        EXPECT_EQ(c.item->isBody(), c.isBody);
        EXPECT_EQ(c.item->isCoefficient(), c.isCoefficient);
        EXPECT_EQ(c.item->isConstant(), c.isConstant);
        EXPECT_EQ(c.item->isTransform(), c.isTransform);
        EXPECT_EQ(c.item->isSimple(), c.isSimple);
        EXPECT_EQ(c.item->isCombination(), c.isCombination);
        // The cast gives both sides the same pointer type, so the comparison is made on the base
        // class pointer.
        EXPECT_EQ(ListItemOwningBody(c.item), static_cast<BodyItem*>(&body));
    }
    EXPECT_EQ(body.parentItem(), nullptr);
    EXPECT_EQ(term->parentItem(), static_cast<BaseItem*>(comb));
    body.deleteChildren();
}

}  // namespace
