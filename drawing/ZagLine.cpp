/*
 * Fills a polyline with vertices shared through a tree and draws it as a strip, or as a closed
 * loop for the outline. The draw methods pass the address of x as an array of three floats, so y
 * and z have to follow it directly in memory.
 */
#include "drawing/ZagLine.h"

#include "drawing/ZagMaterial.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexTree.h"
#include "graphics/ZgGL.h"
#include "model/ZaLine.h"

#include <algorithm>

void ZagLine::buildFrom(const ZaLine& line, ZagVertexTree& tree,
                        const ZtArray<ZagSliderGroup*>& groups) {
    vertices.setSize(0);
    vertices.setSize(line.vertices.count);
    // The line keeps whatever share() returns and deletes no vertex itself.
    for (int i = 0; i < line.vertices.count; ++i)
        vertices.items[i] = tree.share(new ZagVertex(line.vertices.items[i], groups));
}

void ZagLine::remapFlex2Target(int oldId, int newId) {
    remapFlex2Targets(vertices.items, vertices.count, oldId, newId);
}

bool ZagLine::hasEffects() const { return anyHasEffects(vertices.items, vertices.count); }

void ZagLine::drawSmooth() {
    ZgSetLineWidth(width);
    ZgBeginLineStrip();
    for (int i = 0; i < vertices.count; ++i) {
        ZgNormal3fv(&vertices.items[i]->normal.x);
        ZgVertex3fv(&vertices.items[i]->x);
    }
    ZgEndLineStrip();
}

void ZagLine::drawFlat() {
    ZgBeginLineStrip();
    for (int i = 0; i < vertices.count; ++i)
        ZgVertex3fv(&vertices.items[i]->x);
    ZgEndLineStrip();
}

void ZagLine::drawOutline() {
    // Also unbinds a current material, which turns lighting off, so the white comes out unshaded.
    ZagSetFlatColorPacked(0xffffff, 255);
    ZgBeginLineLoop();
    for (int i = 0; i < vertices.count; ++i)
        ZgVertex3fv(&vertices.items[i]->x);
    ZgEndLineLoop();
}

// Swaps only the pointers; the shared vertices and their normals stay as they are.
void ZagLine::reverse() { std::reverse(vertices.items, vertices.items + vertices.count); }
