// Flex weights for the skin of a body-level model: corners of different
// bodies that coincide within a tolerance get shared weights (a flex effect
// toward the body's parent, a flex2 effect toward any other body), weights
// spread from weighted corners to unweighted neighbours one ring at a time
// (ZaModel::propagateFlexWeights), and polygons move to the body their
// weights favour (ZaModel::rehomePolygons). Positions are grouped into
// cells one tolerance wide, so only corners in the same or neighbouring
// cells are ever compared.
#pragma once

#include "base/ZtArray.h"
#include "base/ZtList.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class ZaBody;
class ZaModel;
class ZaVertex;

// The tolerance of the last flexing or propagation call (0.001 at start);
// the cell computations read it.
extern float ZaFlexTolerance;

// A cell of the grid: per coordinate, position / tolerance + 0.5 truncated
// toward zero (values beyond the range of the coordinates clamp to it, and
// a coordinate that is not a number falls into cell 0). Ordered by x, y, z.
struct ZaFlexCell {
    int64_t x = 0, y = 0, z = 0;

    bool operator<(const ZaFlexCell& o) const {
        return x != o.x ? x < o.x : (y != o.y ? y < o.y : z < o.z);
    }
    bool operator==(const ZaFlexCell& o) const { return x == o.x && y == o.y && z == o.z; }
};
ZaFlexCell ZaFlexCellOf(float x, float y, float z);

// Flexes the bodies of the sub-tree from startBody: corners of different
// bodies whose world positions lie within the tolerance of each other end
// with weight 1/k toward each of the other k - 1 bodies (flex toward the
// parent, flex2 toward others), replacing their effects. With a non-empty
// list a pair of bodies is flexed only when one of the two is listed. Close
// pairs in neighbouring cells are first snapped together: each pass that
// snapped some adds the warning "%d close pairs unflexed, the tolerance is
// too high."; a pass that snaps as many as the one before fails with
// "Unable to flex vertices, tolerance is too high." and creates no effect.
// A tolerance that is not a positive number is refused with an error. False
// when an error was added.
bool ZaFlexVertices(ZaModel& model, ZaBody* startBody, const ZtList<int>& bodyIds, float tolerance);

// A flex effect of the weight when target is the parent id, else a flex2
// effect toward target; appended after the effects the vertex has.
void ZaAddFlexEffect(ZaVertex& vertex, int targetBodyId, int parentId, float weight);

// The cells of one body's corners and which cells are joined by an edge of
// a polygon or a triangle of a strip; what ZaBody::propagateFlexWeights
// spreads weights over.
class ZaFlexGraph {
public:
    struct Node {
        bool flagged = false;             // the first corner had effects
        std::vector<ZaVertex*> vertices;  // one entry per corner added
        std::set<ZaFlexCell> neighbours;  // cells joined to it; may hold its own
    };

    // Each corner into its cell's node; consecutive corners (and the last
    // and the first) join their cells.
    void addPolygon(ZtArray<ZaVertex>& vertices);
    // Each triangle of the strip (see model/ZaTMesh.h for the swap flags)
    // into the cells of its corners, which are joined; fewer than three
    // corners add nothing.
    void addTriangleStrip(ZtArray<ZaVertex>& vertices, const ZtArray<int>& swapFlags);

    std::map<ZaFlexCell, Node> nodes;

private:
    // The cell of the corner, its node created when missing, the corner
    // appended to its list.
    ZaFlexCell add(ZaVertex& v);
    void join(const ZaFlexCell& a, const ZaFlexCell& b);
};

// The body that the flex weights of a polygon of `body` favour: each
// corner without effects gives 1 to the body; otherwise each flex2 weight
// goes to its body and each flex weight to the body's parent (weights
// naming -1 or the body itself count for nothing) and the body gets 1 minus
// the weights counted. The id with the largest sum (the smallest id of a
// tie) and the sum in weight; -1 and 0 when no sum is above 0.
int ZaDominantBody(const ZtArray<ZaVertex>& vertices, const ZaBody& body, float& weight);
