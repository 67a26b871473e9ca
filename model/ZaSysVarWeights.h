// Sysvar weights: how much of a body-level model each sysvar of a mapping
// moves. Each body has a mass; a body map's sysvars move the mass of the
// body's whole sub-tree, scaled by a combination's coefficient.
#pragma once

#include "base/ZtArray.h"

class ZaGenericBody;
class ZaMapping;
class ZaModel;

struct ZaBodyMass {
    int bodyId = 0;
    float mass = 0;

    // Children first: the entry of each body of the sub-tree (the first
    // with its id) becomes its own mass plus its children's sub-tree sums,
    // so each ends as the mass of its whole sub-tree. Returns the sub-tree's
    // mass (a body without entry adds nothing of its own).
    static double accumulateSubtree(ZtDArray<ZaBodyMass>& masses, const ZaGenericBody& body);
};

// The weights grow to the mapping's sysvar count (new ones 0). For each
// body map, with x the mass entry of its body (0 for none): a simple
// transform with a sysvar id adds x to that sysvar's weight; a combination
// adds x times the size of each term's coefficient to the term's sysvar.
// Sums are formed in double precision. Ids outside 1 to the count add
// nothing.
void ZaAddSysVarWeights(ZtArray<float>& weights, const ZtDArray<ZaBodyMass>& masses,
                        const ZaMapping& mapping);

// Every sysvar of the mapping weighed by the mass it moves, into weights
// (grown as ZaAddSysVarWeights does). The mass of a body other than 0 is
// the volume of the box around its corners (polygons, textured polygons,
// triangle meshes of both kinds); for a body without such corners, the
// volume of the joined boxes around its bones' prisms (radius 0.15, four
// sides); for a body with neither, 1. Each body then weighs as its whole
// sub-tree below body 0 (a model without body 0 keeps the bodies' own
// masses).
void ZaSysVarWeights(ZtArray<float>& weights, const ZaModel& model, const ZaMapping& mapping);
