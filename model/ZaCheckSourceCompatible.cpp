#include "model/ZaCheckSourceCompatible.h"

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"
#include "model/ZaModel.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

// The body named by the model when it has it, else by its id.
void reportBody(bool extra, const ZaModel* model, int bodyId) {
    const ZaBody* body = model ? model->body(bodyId) : nullptr;
    if (body && !body->name().isNull())
        ZtError(extra ? "The source model has extra transformations for body \"%s\"."
                      : "The transformations do not match for body \"%s\".",
                body->name().chars());
    else
        ZtError(extra ? "The source model has extra transformations for body with id of %d."
                      : "The transformations do not match for body with id of %d.",
                bodyId);
}

}  // namespace

bool ZaCheckSourceCompatible(const ZaMapping& mapping, const ZaMapping& source,
                             const ZaModel* model) {
    // Body ids are unique in a document, so the source's body map of an id
    // is its only counterpart.
    std::vector<bool> marked(static_cast<size_t>(source.numBodyMaps()), false);
    std::unordered_map<const ZaUnlockedBodyMap*, size_t> position;
    size_t n = 0;
    for (ZaUnlockedBodyMap*& y : source.bodyMaps.items())
        position.emplace(y, n++);
    for (ZaUnlockedBodyMap*& x : mapping.bodyMaps.items()) {
        const ZaUnlockedBodyMap* y = source.bodyMap(x->bodyId);
        if (!y)
            continue;
        if (!(*x == *y)) {
            reportBody(false, model, x->bodyId);
            return false;
        }
        marked[position[y]] = true;
    }
    n = 0;
    for (ZaUnlockedBodyMap*& y : source.bodyMaps.items()) {
        if (!marked[n++]) {
            reportBody(true, model, y->bodyId);
            return false;
        }
    }
    return true;
}
