/*
 * Builds the row text and bullet pictures of the DOF tree's items and copies transform data into
 * them from a ZaUnlockedTransform. Labels are written anew on each call from the item's current
 * fields, so an edited field needs no stored text brought up to date. The list knows its rows as
 * ZwHListItem; run-time casts lead from there to the tree's own classes, up to the owning body and
 * down over a body's children. A combination keeps its terms twice, in its own arrays and in child
 * items, and its label reads the arrays, so syncFromChildren has to follow an edit of a child.
 */
#include "app/MotifListItem.h"

#include "base/ZtNumberWriter.h"
#include "bodymap/ZaUnlockedTransform.h"
#include "widgets/ZwXpm.h"

#include <Xm/Xm.h>

#include <charconv>
#include <cstdio>
#include <string>

namespace {

// Bullets of the body rows, 12 by 12 pixels, alike but for their
// colours; "none" takes the list's background.
// clang-format off
#define VARKO_BULLET_ROWS \
    "    oooo    ", \
    "  oo....oo  ", \
    " o........o ", \
    " o........o ", \
    "o..........o", \
    "o..........o", \
    "o..........o", \
    "o..........o", \
    " o........o ", \
    " o........o ", \
    "  oo....oo  ", \
    "    oooo    "
const char* const greenBullet[] = {
    "12 12 3 1", "  c none", ". c #00b000", "o c #006000", VARKO_BULLET_ROWS,
};
const char* const redBullet[] = {
    "12 12 3 1", "  c none", ". c #e00000", "o c #800000", VARKO_BULLET_ROWS,
};
// Defined with the others; no row shows it.
[[maybe_unused]] const char* const grayBullet[] = {
    "12 12 3 1", "  c none", ". c #a0a0a0", "o c #606060", VARKO_BULLET_ROWS,
};
#undef VARKO_BULLET_ROWS
// clang-format on

// Made the first time a body row asks, kept for the process.
ZwButtonPixmaps& greenPixmaps() {
    static ZwButtonPixmaps* p =
        new ZwButtonPixmaps(greenBullet, "green_bullet.xpm", nullptr, nullptr);
    return *p;
}
ZwButtonPixmaps& redPixmaps() {
    static ZwButtonPixmaps* p = new ZwButtonPixmaps(redBullet, "red_bullet.xpm", nullptr, nullptr);
    return *p;
}

// A label's text with its numbers as a stream in the "C" locale writes them
// by default (ints in decimal, floats as "%.6g"), gathered without a
// stream: a tree of many rows makes a label for every row, and a string
// stream set up for each cost more than the rest of the row.
class LabelText {
public:
    LabelText& operator<<(const char* s) {
        text_ += s;
        return *this;
    }
    LabelText& operator<<(int v) {
        char buf[ZtLongestNumberText];
        // to_chars writes no terminating null, so the length is taken from the end pointer it
        // returns.
        text_.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
        return *this;
    }
    LabelText& operator<<(float v) {
        char buf[ZtLongestNumberText];
        text_.append(buf, static_cast<size_t>(ZtFloatText(buf, v) - buf));
        return *this;
    }
    ZtStr text() const { return ZtStr(text_.c_str()); }

private:
    std::string text_;
};

const char* dofName(ZaDofType dof) {
    static const char* const names[] = {"RX", "RY", "RZ", "TX", "TY", "TZ"};
    // The table is indexed by the DOF type's value: rotations at 0 to 2, translations at 3 to 5. A
    // value outside that range reads "TZ" instead of running past the table.
    return dof >= 0 && dof <= 5 ? names[dof] : "TZ";
}

}  // namespace

// --- Interfaces

BodyItem* ListItemOwningBody(const BaseItem* item) {
    // The walk starts at the item itself, so a body item is its own owner, and in a nested tree a
    // transform gets the nearest body above it. A null item gives null. BaseItem and BodyItem are
    // separate bases of a body's item, so getting from one to the other takes a dynamic_cast.
    for (const BaseItem* i = item; i; i = i->parentItem()) {
        if (i->isBody())
            return dynamic_cast<BodyItem*>(const_cast<BaseItem*>(i));
    }
    return nullptr;
}

MotifBaseItem* DofItemOf(ZwHListItem* item) { return dynamic_cast<MotifBaseItem*>(item); }

MotifBodyItem* BodyItemOf(ZwHListItem* item) { return dynamic_cast<MotifBodyItem*>(item); }

// --- MotifBaseItem

ZtStr MotifBaseItem::label() const { return ZtStr(""); }

BaseItem* MotifBaseItem::parentItem() const { return parentBaseItem(); }

// A null parent stays null through the cast, which is what ends the walk in ListItemOwningBody.
MotifBaseItem* MotifBaseItem::parentBaseItem() const { return DofItemOf(parent()); }

// --- Terms and constants

CoefficientItem::CoefficientItem(int sysVarId, float coefficient)
    : sysVarId(sysVarId), coefficient(coefficient) {
    leaf = true;
}

ZtStr CoefficientItem::label() const {
    LabelText s;
    s << " SV Term: sv(" << sysVarId << ")*" << coefficient;
    return s.text();
}

ConstantItem::ConstantItem(float constant) : constant(constant) { leaf = true; }

ZtStr ConstantItem::label() const {
    LabelText s;
    s << "Constant: " << constant;
    return s.text();
}

// --- Transforms

int MotifTransformItem::axis() const {
    switch (dofType) {
    case ZaDofRY:
    case ZaDofTY: return 1;
    case ZaDofRZ:
    case ZaDofTZ: return 2;
    default: return 0;
    }
}

MotifSimpleTransformItem::MotifSimpleTransformItem() { leaf = true; }

ZtStr MotifSimpleTransformItem::label() const {
    LabelText s;
    s << dofName(dofType) << ": " << sysVarId;
    return s.text();
}

void MotifSimpleTransformItem::setFromTransform(const ZaUnlockedTransform& transform) {
    setDof(transform.isRotation(), transform.axis, transform.simpleSysVarId());
}

void MotifSimpleTransformItem::setDof(bool rotation, int axis, int id) {
    // Translations follow the three rotations: axis 1 gives 1 (RY) for a rotation and 1 + 3 = 4
    // (TY) for a translation.
    if (axis >= 0 && axis <= 2)
        dofType = static_cast<ZaDofType>(rotation ? axis : axis + 3);
    sysVarId = id;
}

CombinationTransformItem::CombinationTransformItem() { setExpanded(true); }

ZtStr CombinationTransformItem::label() const {
    LabelText s;
    s << dofName(dofType) << ": ";
    for (int i = 0; i < coefficients.count; ++i) {
        if (i > 0)
            s << " + ";
        // The loop goes by the coefficients; one without an id beside it is written as sv(0)
        // rather than read past the end of the ids.
        s << "sv(" << (i < sysVarIds.count ? sysVarIds.items[i] : 0) << ")*"
          << coefficients.items[i];
    }
    if (constant != 0.0f)
        s << " + " << constant;
    return s.text();
}

void CombinationTransformItem::setFromTransform(const ZaUnlockedTransform& transform) {
    // A transform of another class changes nothing here, neither the DOF type nor the terms.
    if (!transform.isCombination())
        return;
    if (transform.axis >= 0 && transform.axis <= 2)
        dofType =
            static_cast<ZaDofType>(transform.isRotation() ? transform.axis : transform.axis + 3);
    // Only the combination part of the item is assigned. The child items are not touched, so
    // whoever calls this has to see that they match the new terms.
    static_cast<ZaSysVarComb&>(*this) = transform.combination();
}

void CombinationTransformItem::syncFromChildren() {
    ZtDArray<int> ids;
    ZtDArray<float> coefficientsFound;
    float constantFound = 0.0f;
    // Ids and coefficients are appended in pairs, so equal indexes belong to one term. Children
    // sv(3)*1, sv(5)*2 and the constant 0.5 give ids 3, 5, coefficients 1, 2 and constant 0.5; a
    // term whose child was removed drops out.
    for (ZwHListItem* child : children().items()) {
        if (auto* term = dynamic_cast<CoefficientItem*>(child)) {
            ids.append(term->sysVarId);
            coefficientsFound.append(term->coefficient);
        } else if (auto* c = dynamic_cast<ConstantItem*>(child)) {
            constantFound = c->constant;
        }
    }
    sysVarIds = ids;
    coefficients = coefficientsFound;
    constant = constantFound;
}

// --- Bodies

MotifBodyItem::MotifBodyItem(int bodyId, bool mapped, Widget listWidget)
    : mapped(mapped), bodyId(bodyId), listWidget(listWidget) {
    setExpanded(true);
}

ZtStr MotifBodyItem::label() const {
    char id[24];
    // Three digits are the least, not the most: 7 gives "(007) " and 1234 gives "(1234) ".
    std::snprintf(id, sizeof id, "(%03d) ", bodyId);
    return ZtStr(id) + name;
}

Pixmap MotifBodyItem::pixmap() const {
    if (!listWidget)
        return XmUNSPECIFIED_PIXMAP;
    ZwButtonPixmaps& p = mapped ? greenPixmaps() : redPixmaps();
    p.makeIfNeeded(listWidget, false);
    return p.labelPixmap ? p.labelPixmap : XmUNSPECIFIED_PIXMAP;
}

// The ids come in child order with repeats and zeros kept. A combination's ids are read from its
// arrays, not its term items, and nested child bodies add nothing, as they match neither cast.
ZtDArray<int> MotifBodyItem::usedSysVarIds() const {
    ZtDArray<int> ids;
    for (ZwHListItem* child : constChildren().items()) {
        if (auto* simple = dynamic_cast<MotifSimpleTransformItem*>(child)) {
            ids.append(simple->sysVarId);
        } else if (auto* comb = dynamic_cast<CombinationTransformItem*>(child)) {
            for (int i = 0; i < comb->sysVarIds.count; ++i)
                ids.append(comb->sysVarIds.items[i]);
        }
    }
    return ids;
}

// Looks at direct children only, so a transform of a nested child body does not count as this
// body's.
bool MotifBodyItem::hasTransform(ZaDofType dof) const {
    for (ZwHListItem* child : constChildren().items()) {
        auto* t = dynamic_cast<MotifTransformItem*>(child);
        if (t && t->dofType == dof)
            return true;
    }
    return false;
}
