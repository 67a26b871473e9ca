// The body hierarchy from arbitrary bytes. The first byte picks the case:
//   even  the rest as a model file of either generation read from a stream
//         (ZaBodyHierarchy::readModelFile)
//   odd   the rest as bodies given directly: each pair of bytes a body's
//         slot (0 .. 63) and parent id (-2 .. 61), a later pair for the
//         same slot replacing the earlier one (ZaBodyHierarchy::assign)
// Every input must end in a hierarchy or messages, never a crash or a hang
// (parent ids that loop included). A failed assign leaves no bodies; in a
// hierarchy that was made every body from slot 1 on is linked to the body
// in the slot of its parent id and is listed among that body's children,
// and every walk up the parents reaches slot 0.
#include "base/ZtErrorState.h"
#include "base/ZtStream.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ModelFuzz.h"
#include "model/ZaBodyHierarchy.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkLinks(const ZaBodyHierarchy& h) {
    int counted = 0;
    for (int i = 0; i < h.bodies.count; ++i) {
        const ZaBodyObj* body = h.bodies.items[i];
        if (!body)
            continue;
        ++counted;
        if (i == 0)
            continue;
        const ZaBodyObj* parent = body->parent();
        if (!parent || body->parentId() >= h.bodies.count ||
            parent != h.bodies.items[body->parentId()])
            vfuzz::fail("a body is not linked to the body of its parent id");
        bool listed = false;
        for (int c = 0; c < parent->numChildren() && !listed; ++c)
            listed = parent->child(c) == body;
        if (!listed)
            vfuzz::fail("a body is missing from its parent's children");
        int steps = 0;
        for (const ZaBodyObj* b = body; b->parent(); b = b->parent())
            if (++steps > h.bodies.count)
                vfuzz::fail("the parents of a body form a loop");
    }
    if (counted != h.numBodies)
        vfuzz::fail("the number of bodies is not the number of slots held");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    ZtGlobalErrorState.clear();
    ZaBodyHierarchy hierarchy;
    bool ok = false;
    if (data[0] % 2 == 0) {
        const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
        if (vfuzz::namesFilesElsewhere(bytes))
            return 0;
        ZtISStream in(bytes.data(), bytes.size());
        ok = vfuzz::inScratchDir([&] { return hierarchy.readModelFile(in); });
    } else {
        ZtDArray<ZaBodyObj*> given;
        given.setSizeFill(64, nullptr);
        int used = 0;
        for (size_t i = 1; i + 1 < size; i += 2) {
            const int slot = data[i] % 64;
            if (!given.items[slot])
                given.items[slot] = new ZaBodyObj;
            given.items[slot]->setId(slot);
            given.items[slot]->setParentId(static_cast<int>(data[i + 1] % 64) - 2);
            used = slot + 1 > used ? slot + 1 : used;
        }
        for (int i = used; i < given.count; ++i)
            delete given.items[i];
        given.setSize(used);
        ok = hierarchy.assign(given);
        for (int i = 0; i < given.count; ++i)
            delete given.items[i];
        if (!ok && (hierarchy.bodies.count != 0 || hierarchy.numBodies != 0))
            vfuzz::fail("a failed assign left bodies");
    }
    if (ok == ZtGlobalErrorState.isError())
        vfuzz::fail("the hierarchy's result and the error state disagree");
    ZtGlobalErrorState.clear();
    if (ok)
        checkLinks(hierarchy);
    return 0;
}
