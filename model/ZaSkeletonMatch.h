// Skeleton matching: whether two body-level models, each driven by its
// mapping, have the same skeleton, with their bodies paired by name; and
// the topmost driven bodies below a body. Bodies are compared by their
// rest frames (within 0.001 per element) and by their body maps.
#pragma once

#include "base/ZtList.h"
#include "base/ZtStr.h"
#include "bodymap/ZaMapping.h"

#include <map>
#include <set>

class ZaBody;
class ZaGenericBody;
class ZaModel;

// A mapping with the flag and body id set that the 3-D view keeps beside
// it; they take part only in the comparison of two such sets.
struct ZaMappingWithBodySet {
    ZaMapping mapping;
    bool flag = false;
    std::set<int> bodyIds;

    // Both id sets empty, or the same ids and equal flags.
    bool sameExtras(const ZaMappingWithBodySet& other) const;
};

// The nine rotation elements, or the three translation coordinates, of
// the two bodies' local frames differ by no more than 0.001.
bool ZaSameRotation(const ZaGenericBody& a, const ZaGenericBody& b);
bool ZaSameTranslation(const ZaGenericBody& a, const ZaGenericBody& b);

// Some descendant of the body (not the body itself) has a body map with an
// active translation or rotation.
bool ZaAnyDescendantDriven(const ZaGenericBody& body, const ZaMapping& mapping);

// Whether the skeletons match from the bodies 0 of both models down (see
// ZaSkeletonMatch.cpp). On success the name map, when given, becomes the
// pairs found (name in a, name in b). freeTranslations waives the
// translation check for bodies of a whose body map drives a translation.
// A model without a body 0 does not match.
bool ZaMatchSkeletons(const ZaModel& a, const ZaMappingWithBodySet& mappingA, const ZaModel& b,
                      const ZaMappingWithBodySet& mappingB, std::map<ZtStr, ZtStr>* names,
                      bool freeTranslations);
// The step for one pair of bodies: pairs their children and adds the pairs
// of the chosen matches' sub-trees to names.
bool ZaMatchSkeletonChildren(const ZaGenericBody& a, const ZaGenericBody& b,
                             const ZaMappingWithBodySet& mappingA,
                             const ZaMappingWithBodySet& mappingB, std::map<ZtStr, ZtStr>& names,
                             bool freeTranslations);

// Appends the topmost driven bodies below the body: each child whose body
// map has an active translation or rotation, else the same search among
// its children (child order throughout).
void ZaCollectDrivenBodies(ZtList<ZaGenericBody*>& list, const ZaGenericBody& body,
                           const ZaMapping& mapping);
// The same from the model's body 0 (nothing when it has none).
void ZaCollectModelDrivenBodies(ZtList<ZaGenericBody*>& list, const ZaModel& model,
                                const ZaMapping& mapping);
