/*
 * Builds and owns a linked tree of plain body copies. Every way of filling it ends in assign,
 * which copies the bodies, links them by parent id and then rejects loops; the file readers go
 * through a temporary model and setFromModel. Parent ids serve as slot indexes, so each body must
 * keep its place in the array on the way in.
 */
#include "model/ZaBodyHierarchy.h"

#include "base/ZtDirLayout.h"
#include "base/ZtErrorState.h"
#include "model/ZaModel.h"

#include <utility>
#include <vector>

ZaBodyHierarchy::ZaBodyHierarchy(const ZtArray<ZaBodyObj*>& given) { assign(given); }

ZaBodyHierarchy::~ZaBodyHierarchy() { clear(); }

void ZaBodyHierarchy::clear() {
    // The order of deletion does not matter: a body's destructor drops its links without following
    // them.
    for (int i = 0; i < bodies.count; ++i)
        delete bodies.items[i];
    bodies.freeStorage();
}

void ZaBodyHierarchy::swap(ZaBodyHierarchy& other) {
    bodies.swapStorage(other.bodies);
    std::swap(numBodies, other.numBodies);
}

void ZaBodyHierarchy::recount() {
    numBodies = 0;
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            ++numBodies;
}

bool ZaBodyHierarchy::assign(const ZtArray<ZaBodyObj*>& given) {
    // Given its own array, assign would delete its input in clear before copying it.
    if (&given == &bodies)
        return true;
    clear();
    bodies.resize(given.count);
    for (int i = 0; i < given.count; ++i)
        if (given.items[i])
            bodies.items[i] = new ZaBodyObj(*given.items[i]);
    recount();

    // The copies are already counted here and clear leaves numBodies alone, so a failure has to
    // zero it as well.
    auto fail = [&] {
        clear();
        numBodies = 0;
        return false;
    };
    // All copies exist before linking starts, so a parent may stand in a later slot than its
    // child.
    for (int i = 1; i < bodies.count; ++i) {
        ZaBodyObj* body = bodies.items[i];
        if (!body)
            continue;
        const int parentId = body->parentId();
        if (parentId < 0) {
            ZtError("Body %d has an invalid parent id.", body->id());
            return fail();
        }
        ZaBodyObj* parent = parentId < bodies.count ? bodies.items[parentId] : nullptr;
        if (!parent) {
            ZtError("Could not find parent body %d for child body %d.", parentId, body->id());
            return fail();
        }
        body->setParent(parent);
        parent->appendChild(body);
    }

    // Every walk up the parents must reach slot 0 (or a body without
    // parent): a body that is its own ancestor would make the tree endless.
    enum : char { Unseen, OnWalk, Done };
    // With parents 1 to 2, 2 to 3 and 3 to 1, the walk from slot 1 marks all three OnWalk and
    // meets slot 1 again: a loop. Reaching a Done slot ends a walk early, so no slot is walked
    // twice.
    std::vector<char> state(static_cast<size_t>(bodies.count), Unseen);
    for (int i = 1; i < bodies.count; ++i) {
        std::vector<int> walk;
        int at = i;
        while (at != 0 && state[static_cast<size_t>(at)] == Unseen && bodies.items[at] &&
               bodies.items[at]->parent()) {
            state[static_cast<size_t>(at)] = OnWalk;
            walk.push_back(at);
            at = bodies.items[at]->parentId();
        }
        if (at != 0 && state[static_cast<size_t>(at)] == OnWalk) {
            // The message reads the body's id, so it must come before fail, which deletes the
            // body.
            ZtError("Body %d is its own ancestor: the parent ids form a loop.",
                    bodies.items[at]->id());
            return fail();
        }
        for (int k : walk)
            state[static_cast<size_t>(k)] = Done;
    }
    return true;
}

bool ZaBodyHierarchy::setFromModel(const ZaModel& model) {
    ZtDArray<ZaBodyObj*> copies;
    copies.resize(static_cast<int>(model.bodies.size()));
    for (size_t i = 0; i < model.bodies.size(); ++i)
        if (const ZaBody* body = model.bodies[i]) {
            copies.items[i] = new ZaBodyObj;
            copies.items[i]->setFrom(*body);
        }
    const bool ok = assign(copies);
    // assign made copies of its own, so these temporary ones go whether it succeeded or not.
    for (int i = 0; i < copies.count; ++i)
        delete copies.items[i];
    return ok;
}

bool ZaBodyHierarchy::readModelFile(const char* path) {
    ZtErrorMark mark;
    ZaModel model;
    model.read(path);
    // A failed read skips setFromModel and leaves the old bodies; a clean read whose parent ids
    // cannot be linked empties the hierarchy.
    return !mark.errorAdded() && setFromModel(model);
}

bool ZaBodyHierarchy::readModelFile(std::istream& is) {
    ZtErrorMark mark;
    ZaModel model;
    model.read(is, ZtModelDir(), ZtStr());
    return !mark.errorAdded() && setFromModel(model);
}

void ZaBodyHierarchy::print(std::ostream& os) const {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->print(os);
}
