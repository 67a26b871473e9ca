/*
 * Turns model polygons into drawable ones, draws them smooth, flat or as an outline, flips them,
 * and decides whether a textured one lies over see-through texels. Corners pass through a
 * ZagVertexTree on the way in, and the face normal is computed from the pointers the tree hands
 * back. The corner list, the face normal and, for textured polygons, the list of texture pairs
 * describe one shape and must change together. Corners therefore have to be set before the texture
 * pairs, and both, along with the material, before the transparency update.
 */
#include "drawing/ZagPolygon.h"

#include "base/ZtPolygon.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagVertex.h"
#include "drawing/ZagVertexTree.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgImage.h"
#include "graphics/ZgTexture.h"
#include "model/ZaPolygon.h"

#include <algorithm>
#include <cmath>
#include <new>

// The face normal is taken over, not computed again.
ZagPolygon::ZagPolygon(const ZagPolygon& other, int typeValue)
    : Zag_BodyElement(other, typeValue),
      vertices(other.vertices),
      faceNormal(other.faceNormal),
      sFlag(other.sFlag) {}

void ZagPolygon::buildFrom(const ZaPolygon& polygon, ZagVertexTree& tree,
                           const ZtArray<ZagSliderGroup*>& groups) {
    vertices.setSize(polygon.vertices.count);
    // What share returns is stored, not the vertex just made, so nothing here may rely on the two
    // being the same object.
    for (int i = 0; i < polygon.vertices.count; ++i)
        vertices.items[i] = tree.share(new ZagVertex(polygon.vertices.items[i], groups));
    computeNormal();
}

void ZagPolygon::buildFromFlexible(const ZaFlexiblePolygon& polygon, ZagVertexTree& tree,
                                   const ZtArray<ZagSliderGroup*>& groups) {
    vertices.setSize(polygon.vertices.count);
    for (int i = 0; i < polygon.vertices.count; ++i) {
        const ZaFlexibleVertex& corner = polygon.vertices.items[i];
        auto* v = new ZagVertex(corner, groups);
        // The effect is added before the vertex goes to the tree, so that share is given the
        // finished corner.
        if (corner.mode < 0)
            v->addEffect(new ZagVertexFlexEffect(1.0f));
        vertices.items[i] = tree.share(v);
    }
    computeNormal();
}

// Texture pairs are left alone here; on a textured polygon, call setTextureCoords afterwards, as
// it sizes its list by the new corner count.
void ZagPolygon::setVertices(ZagVertex* const* from, int n) {
    vertices.assign(from, n);
    computeNormal();
}

void ZagPolygon::computeNormal() { ZagPolygonNormal(faceNormal, vertices.items, vertices.count); }

void ZagPolygon::remapFlex2Target(int oldId, int newId) {
    remapFlex2Targets(vertices.items, vertices.count, oldId, newId);
}

bool ZagPolygon::hasEffects() const { return anyHasEffects(vertices.items, vertices.count); }

void ZagPolygon::drawSmooth() {
    ZgBeginPolygon();
    for (int i = 0; i < vertices.count; ++i) {
        ZgNormal3fv(&vertices.items[i]->normal.x);
        ZgVertex3fv(&vertices.items[i]->x);
    }
    ZgEndPolygon();
}

void ZagPolygon::drawFlat() {
    ZgBeginPolygon();
    // One normal serves the whole polygon: it stays current for the corners that follow.
    ZgNormal3fv(&faceNormal.x);
    for (int i = 0; i < vertices.count; ++i)
        ZgVertex3fv(&vertices.items[i]->x);
    ZgEndPolygon();
}

void ZagPolygon::drawOutline() {
    ZagSetFlatColorPacked(0xffffff, 255);
    ZgBeginLineLoop();
    for (int i = 0; i < vertices.count; ++i)
        ZgVertex3fv(&vertices.items[i]->x);
    ZgEndLineLoop();
}

// Corners 0 1 2 3 become 3 2 1 0, which turns the winding, so the face normal is negated to match.
// The normals stored in the vertices stay as they are.
void ZagPolygon::reverse() {
    std::reverse(vertices.items, vertices.items + vertices.count);
    faceNormal = -faceNormal;
}

// ---------------------------------------------------------------------------
// Textured polygon

void ZagTexturedPolygon::buildFrom(const ZaTexturedPolygon& polygon, ZagVertexTree& tree,
                                   const ZtArray<ZagSliderGroup*>& groups) {
    ZagPolygon::buildFrom(polygon, tree, groups);
    sFlag = polygon.smooth;
    setTextureCoords(polygon.textureCoords);
}

void ZagTexturedPolygon::setTextureCoords(const ZtArray<ZaTextureCoords>& pairs) {
    texCoords.setSize(0);
    texCoords.setSize(vertices.count);
    // The list ends up with one pair per corner: with 4 corners, a fifth pair is dropped and a
    // missing fourth becomes a default one.
    for (int i = 0; i < vertices.count; ++i)
        new (texCoords.items + i)
            ZaTextureCoords(i < pairs.count ? pairs.items[i] : ZaTextureCoords());
}

namespace {

// The rotation part of a column-major matrix times p.
ZtPoint rotate(const float m[16], const ZtPoint& p) {
    return ZtPoint(m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
                   m[2] * p.x + m[6] * p.y + m[10] * p.z);
}

ZtPoint unit(const ZtPoint& p) {
    // A vector of length zero is returned unchanged, which avoids dividing by zero.
    float length = p.length();
    return length != 0 ? p * (1 / length) : p;
}

}  // namespace

void ZagTexturedPolygon::drawSmooth() {
    uint16_t depth = 0;
    if (sFlag != 0) {
        // Keep the polygon's y axis and turn the others so that it faces the
        // eye, with its centre where it was on the screen.
        ZtPoint centre;
        for (int i = 0; i < vertices.count; ++i)
            centre += *vertices.items[i];
        if (vertices.count > 0)
            centre *= 1.0f / static_cast<float>(vertices.count);
        // The depth is handed back to ZgPopMatrix at the end, so both tests of sFlag must agree.
        depth = ZgPushMatrix();
        float m[16];
        ZgGetModelviewMatrix(m);
        // Taken before the axes change. The translation is left out because it would cancel in the
        // difference below.
        ZtPoint before = rotate(m, centre);
        ZtPoint y(m[4], m[5], m[6]);
        // z is perpendicular to y and of unit length, so x gets the length of y and width scales
        // with height. For y = (0, 2, 0), z is (0, 0, 1) and x is (2, 0, 0).
        ZtPoint z = unit(ZtPoint(1, 0, 0).cross(y));
        ZtPoint x = y.cross(z);
        m[0] = x.x, m[1] = x.y, m[2] = x.z;
        m[8] = z.x, m[9] = z.y, m[10] = z.z;
        ZtPoint after = rotate(m, centre);
        // Moves the translation by as much as the new axes shifted the centre: if it went from (0,
        // 0, -1) to (1, 0, 0), the shift is (-1, 0, -1).
        m[12] += before.x - after.x;
        m[13] += before.y - after.y;
        m[14] += before.z - after.z;
        ZgLoadMatrix(m);
    }
    ZgBeginPolygon();
    for (int i = 0; i < vertices.count; ++i) {
        ZgNormal3fv(&vertices.items[i]->normal.x);
        // Must precede the vertex call, which picks up the current normal and texture coordinates.
        if (i < texCoords.count)
            ZgTexCoord2f(texCoords.items[i].s, texCoords.items[i].t);
        ZgVertex3fv(&vertices.items[i]->x);
    }
    ZgEndPolygon();
    if (sFlag != 0)
        ZgPopMatrix(depth);
}

void ZagTexturedPolygon::drawFlat() {
    ZgBeginPolygon();
    ZgNormal3fv(&faceNormal.x);
    for (int i = 0; i < vertices.count; ++i) {
        if (i < texCoords.count)
            ZgTexCoord2f(texCoords.items[i].s, texCoords.items[i].t);
        ZgVertex3fv(&vertices.items[i]->x);
    }
    ZgEndPolygon();
}

void ZagTexturedPolygon::reverse() {
    ZagPolygon::reverse();
    // Reversed along with the corners, so that pair i still belongs to corner i.
    if (texCoords.count >= 2)
        std::reverse(texCoords.items, texCoords.items + texCoords.count);
}

// ---------------------------------------------------------------------------
// Texture transparency

namespace {

// A polygon whose scaled box holds more texels than this is tested against
// the texture's transparency as a whole instead of texel by texel, so that
// coordinates spanning a huge number of repeats cannot stall the test.
constexpr double kMaxTexelsTested = 16.0 * 1024 * 1024;

// Whether a texel of the 2-D texture with alpha below 255 lies under the
// polygon (the texture repeats outside 0..1).
bool seesThrough(const ZgImageTexture& texture, const ZtArray<ZaTextureCoords>& pairs) {
    int w = texture.width(), h = texture.height();
    const unsigned char* pixels = texture.pixels();
    if (!pixels || w <= 0 || h <= 0 || pairs.count == 0)
        return false;
    ZtDArray<ZtPoint2D> scaled;
    float minS = INFINITY, maxS = -INFINITY, minT = INFINITY, maxT = -INFINITY;
    for (int i = 0; i < pairs.count; ++i) {
        ZtPoint2D p(pairs.items[i].s * static_cast<float>(w),
                    pairs.items[i].t * static_cast<float>(h));
        // Such a coordinate would leave the loops below without usable bounds.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        scaled.append(p);
        minS = std::min(minS, p.x);
        maxS = std::max(maxS, p.x);
        minT = std::min(minT, p.y);
        maxT = std::max(maxT, p.y);
    }
    // Whole texels around the polygon, upper ends excluded: s from 3.2 to 5.1 gives columns 3, 4
    // and 5.
    double j0 = std::floor(minT), j1 = std::ceil(maxT);
    double k0 = std::floor(minS), k1 = std::ceil(maxS);
    if ((j1 - j0) * (k1 - k0) > kMaxTexelsTested)
        return texture.hasTransparency();
    for (double j = j0; j < j1; ++j) {
        // The second fmod brings the result into 0 to h - 1 for either sign: with h = 4, row -1
        // gives 3 and row 5 gives 1.
        int row = static_cast<int>(std::fmod(std::fmod(j, h) + h, h));
        for (double k = k0; k < k1; ++k) {
            int column = static_cast<int>(std::fmod(std::fmod(k, w) + w, w));
            if (ZgImageAlpha(pixels, w, h, texture.components(), column, row) == 255)
                continue;
            // Tested at the texel's centre and with the unwrapped k and j, since the scaled
            // corners are not wrapped either.
            if (ZtPointInPolygon2D(scaled, static_cast<float>(k + 0.5),
                                   static_cast<float>(j + 0.5)))
                return true;
        }
    }
    return false;
}

}  // namespace

void ZagTexturedPolygon::updateTextureTransparency() {
    textureTransparent = false;
    if (!material || material->textures.count == 0 || !material->texturesTransparent)
        return;
    for (int i = 0; i < material->textures.count && !textureTransparent; ++i) {
        const ZgTexture* t = material->textures.items[i];
        // The type test is what permits the cast; textures of other types do not count.
        if (t && t->type() == ZgTexture::Type2d)
            textureTransparent = seesThrough(static_cast<const ZgImageTexture&>(*t), texCoords);
    }
}
