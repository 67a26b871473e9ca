// Helpers on the body-level model: the names of the two built-in materials,
// rest and posed world matrices of the bodies, a body's body map applied to
// a matrix, and the corner arrays of the geometry grouped by body for the
// walks over every body's vertices. The model's own utilities (built-in
// materials, bone generation, vertex walks, localising and posing) are
// members of ZaModel, defined in ZaModelUtil.cpp.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtCoordSystem.h"
#include "base/ZtStr.h"

#include <vector>

class ZaFrame;
class ZaGenericBody;
class ZaMapping;
class ZaModel;
class ZaVertex;

// "default_material" and "bone_material".
ZtStr ZaDefaultMaterialName();
ZtStr ZaBoneMaterialName();

// out = the identity for body 0; else the body's local transform
// premultiplied by each ancestor's up to (not including) body 0: the
// body's frame in body 0's frame. A parent loop ends the walk after each
// body of the chain was applied once.
void ZaRestGlobalTransform(ZtCoordSystem& out, const ZaGenericBody& body);

// M = M x T for each transform T of the mapping's body map for the id, in
// list order, at its value for the frame; M unchanged when the mapping has
// no body map for the id.
void ZaApplyBodyMap(ZtCoordSystem& m, const ZaMapping& mapping, const ZaFrame& frame, int bodyId);

// World matrices by body id for the body with the id and its sub-tree
// (children in child order). The array grows to the model's body array
// when shorter; other slots keep what they hold. Rest: world = parent's
// world x local transform (the identity for a body whose parent id is
// negative). Posed: world = parent's world x local transform x A, A the
// body map for the frame applied to the identity. Nothing happens when no
// body has the id.
void ZaRestWorldMatrices(ZtArray<ZtCoordSystem>& matrices, const ZaModel& model, int bodyId);
void ZaPosedWorldMatrices(ZtArray<ZtCoordSystem>& matrices, const ZaModel& model,
                          const ZaMapping& mapping, const ZaFrame& frame, int bodyId);

// For each body id (the model's body array's size), the corner arrays of
// the model's polygons, textured polygons, triangle meshes and textured
// triangle meshes whose own body id it is: each kind in the model's list
// order, the kinds in that order. Elements with a body id outside the body
// array are left out. Flexible polygons, lines and bones have none here.
std::vector<std::vector<ZtDArray<ZaVertex>*>> ZaCornerArraysByBody(const ZaModel& model);
