// The version-1 body record. The model-file reader has read the letter "X"
// and skipped the rest of its line:
//
//    X                                   the letter (written "   X")
//    Pelvis                              the name: the whole line, trimmed
//    4                                   the id
//    <NOT_YET_ASSIGNED>                  the parent's name; never read back
//    2                                   the parent id
//     1.000000  0.000000  0.000000      four rows of three numbers: the
//     0.000000  1.000000  0.000000        X, Y and Z axes and the
//     0.000000  0.000000  1.000000        translation (row r fills elements
//     0.000000  10.000000  0.000000       4(r-1) .. 4(r-1)+2 of the
//                                          column-major matrix)
//
// Lines other than the letter's begin with one blank; the numbers are
// written in fixed notation with six decimals, two blanks before each. On
// reading, the rest of the id's line and the parent-name line are skipped
// (at most 80 characters each), and a matrix row is stored only when all
// three of its numbers were read.
#include "model/ZaBodyObj.h"

#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "model/ZaV1Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>

ZaBodyObj::ZaBodyObj(const ZaBodyObj& other)
    : ZaGenericBody(other),
      id_(other.id_),
      parentId_(other.parentId_),
      name_(other.name_),
      transform_(other.transform_),
      scale_(other.scale_) {}

ZaBodyObj::~ZaBodyObj() {
    id_ = -1;
    parentId_ = -1;
    parent_ = nullptr;
    transform_ = ZtCoordSystem();
    scale_ = 1;
    std::vector<ZaBodyObj*>().swap(children_);
    name_ = nullptr;
    magic = 0;
}

ZaBodyObj* ZaBodyObj::child(int i) const {
    return i >= 0 && i < numChildren() ? children_[static_cast<size_t>(i)] : nullptr;
}

ZtCoordSystem& ZaBodyObj::getCoordSystem(ZtCoordSystem& out) const {
    out = transform_;
    return out;
}

void ZaBodyObj::setId(int newId) {
    id_ = newId;
    for (ZaBodyObj* c : children_)
        c->parentId_ = newId;
}

void ZaBodyObj::setFrom(const ZaGenericBody& source) {
    ZtStr name = source.name().isNull() ? ZtStr() : ZtStr(source.name().chars());
    ZtCoordSystem m;
    source.getCoordSystem(m);
    parentId_ = source.parentId();
    setId(source.id());
    name_ = name;
    transform_ = m;
}

void ZaBodyObj::appendChild(ZaBodyObj* child) {
    if (child)
        children_.push_back(child);
}

void ZaBodyObj::removeChild(ZaBodyObj* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
}

bool ZaBodyObj::isDescendantOf(const ZaGenericBody& other) const {
    if (id_ == 0 || &other == this)
        return false;
    if (other.id() == 0)
        return true;
    const ZaGenericBody* body = this;
    for (int steps = ZaAncestorChainLength(this) - 1; steps > 0; --steps) {
        body = body->parent();
        if (body == &other)
            return true;
        if (body->id() == 0)
            return false;
    }
    return false;
}

int ZaAncestorChainLength(const ZaGenericBody* body) {
    if (!body)
        return 0;
    // Brent's cycle finding: the hare walks up, the tortoise jumps to it at
    // every power of two; a loop shows as the hare meeting the tortoise.
    const ZaGenericBody* tortoise = body;
    const ZaGenericBody* hare = body->parent();
    int counted = 1, power = 1, loopLength = 1;
    while (hare && hare != tortoise) {
        if (power == loopLength) {
            tortoise = hare;
            power *= 2;
            loopLength = 0;
        }
        hare = hare->parent();
        ++loopLength;
        ++counted;
    }
    if (!hare)
        return counted;
    // The bodies before the loop: walk two pointers loopLength apart until
    // they meet at the loop's first body.
    const ZaGenericBody* a = body;
    const ZaGenericBody* b = body;
    for (int i = 0; i < loopLength; ++i)
        b = b->parent();
    int before = 0;
    while (a != b) {
        a = a->parent();
        b = b->parent();
        ++before;
    }
    return before + loopLength;
}

// ---------------------------------------------------------------------------
// Version-1 record

bool ZaBodyObj::readV1(std::istream& is, ZtStreamPlace* idPlace, ZtStreamPlace* parentIdPlace) {
    ZtStr line;
    line.getLine(is);
    if (line.isNull()) {
        ZtError("Unable to read name.");
        return false;
    }
    line.stripLeading();
    line.stripTrailing();
    name_ = line;

    // The place of a number, as its reading would find it.
    const auto note = [&is](ZtStreamPlace* place) {
        if (place) {
            is >> std::ws;
            place->note(is);
        }
    };
    note(idPlace);
    if (!ZaReadInt(is, id_)) {
        ZtError("Unable to read id.");
        return false;
    }
    is.ignore(80, '\n');
    is.ignore(80, '\n');
    note(parentIdPlace);
    if (!ZaReadInt(is, parentId_)) {
        ZtError("Unable to read parent id.");
        return false;
    }

    transform_ = ZtCoordSystem();
    for (int row = 0; row < 4; ++row) {
        if (!ZaReadFloats(is, transform_.s + 4 * row, 3)) {
            ZtError("Unable to read matrix.");
            return false;
        }
    }
    return true;
}

bool ZaBodyObj::writeV1(std::ostream& os) const {
    os << "   X\n " << name_ << "\n " << id_ << '\n';
    if (!os) {
        ZtError("Unable to write name and id.");
        return false;
    }
    if (parent_) {
        // The reader skips the parent's name line with at most 80
        // characters, blank and line end among them: a longer name, or one
        // holding a line end, is written only that far, or the parent id
        // would not be found.
        const ZtStr& parentName = parent_->name();
        int64_t shown = std::min<int64_t>(parentName.length(), 78);
        if (const void* lineEnd = std::memchr(parentName.chars(), '\n', static_cast<size_t>(shown)))
            shown = static_cast<const char*>(lineEnd) - parentName.chars();
        os << ' ';
        os.write(parentName.chars(), shown);
        os << '\n';
        if (!os) {
            ZtError("Unable to write parent name.");
            return false;
        }
        os << ' ' << parent_->id() << '\n';
        if (!os) {
            ZtError("Unable to write parent id.");
            return false;
        }
    } else {
        os << " <NOT_YET_ASSIGNED>\n " << parentId_ << '\n';
    }
    std::streamsize precision = os.precision(6);
    os << std::fixed;
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 3; ++k)
            os << "  " << ZaV1Float{transform_.s[4 * row + k]};
        os << '\n';
        if (!os) {
            os.precision(precision);
            ZtError("Unable to write transformation row %d.", row + 1);
            return false;
        }
    }
    os.precision(precision);
    return true;
}

void ZaBodyObj::print(std::ostream& os) const {
    auto nameOf = [](const ZtStr& s) { return s.isNull() ? "NULL" : s.chars(); };
    os << "---\nName:\t" << nameOf(name_) << '\n';
    os << "Id:\t" << id_ << '\n';
    os << "Parent Id:\t" << parentId_ << '\n';
    os << "Parent Name:\t" << (parent_ ? nameOf(parent_->name()) : "[parent unassigned]") << '\n';
    os << "Num Children:\t" << numChildren() << '\n';
    for (size_t i = 0; i < children_.size(); ++i)
        os << (i ? "," : "") << nameOf(children_[i]->name());
    os << '\n' << transform_ << '\n';
}
