// The per-light preparation of a body's shadow description, without
// OpenGL: which faces face the light (on both sides of the boundary), which
// edges become silhouettes, when the flags are recomputed, faces of no area,
// and the test of whether the camera's near plane lies in a set's shadow.
#include "drawing/ZagShadowData.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagShadowState.h"
#include "drawing/ZagVertex.h"

#include "tests/drawing/BodyBuilder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class ShadowBody : public vtest::BodyBuilder {
public:
    ZagShadowData& build() {
        body.computeFaceNormals();
        body.buildShadowData();
        return *body.shadowData;
    }
};

const char* const FaceNames[6] = {"bottom", "top", "front", "back", "left", "right"};

std::string litFaces(const ZagShadowData& d) {
    std::string s;
    for (int f = 0; f < d.faces.count; ++f)
        if (d.faces.items[f]->lit)
            s += std::string(s.empty() ? "" : " ") + FaceNames[f];
    return s;
}

// The faces each open edge separates, as "lit/dark" names.
std::set<std::string> silhouette(const ZagShadowData& d) {
    std::set<std::string> out;
    for (int f = 0; f < d.faces.count; ++f) {
        const ZagShadowFace& face = *d.faces.items[f];
        for (int i = 0; i < face.edges.count; ++i) {
            const ZagShadowEdge& e = face.edges.items[i];
            if (!e.open)
                continue;
            int across = -1;
            for (int g = 0; g < d.faces.count; ++g)
                if (d.faces.items[g] == e.neighbour)
                    across = g;
            out.insert(std::string(FaceNames[f]) + "/" + (across < 0 ? "-" : FaceNames[across]));
        }
    }
    return out;
}

// A state with the light in eye coordinates and a frustum whose near
// plane is a 0.1 square at distance 0.1.
struct Light {
    ZaLightPosAttr eye;
    ZagShadowState state;
    explicit Light(float x, float y, float z, float w) : eye(x, y, z, w) {
        state.lightPosition = &eye;
        state.left = state.bottom = -0.05f;
        state.right = state.top = 0.05f;
        state.zNear = 0.1f;
        state.zFar = 100;
    }
    void prepare(ZagShadowData& d, const ZtCoordSystem& modelview = ZtCoordSystem()) {
        d.prepareForLight(state, modelview);
    }
};

TEST(ZagShadowPasses, FacesTowardsTheLightAreLitAndTheirBorderIsTheSilhouette) {
    struct Case {
        const char* what;
        float light[4];
        const char* lit;
        std::set<std::string> open;
    };
    const Case cases[] = {
        {"a point light above the top",
         {0.5f, 0.5f, 5, 1},
         "top",
         {"top/front", "top/back", "top/left", "top/right", "front/top", "back/top", "left/top",
          "right/top"}},
        {"a point light off an upper corner",
         {5, 5, 5, 1},
         "top back right",
         {"top/front", "top/left", "back/bottom", "back/left", "right/bottom", "right/front",
          "front/top", "left/top", "bottom/back", "left/back", "bottom/right", "front/right"}},
        // The sides face exactly at right angles to the light: they count
        // as lit.
        {"a directional light straight down from above",
         {0, 0, 1, 0},
         "top front back left right",
         {"front/bottom", "back/bottom", "left/bottom", "right/bottom", "bottom/front",
          "bottom/back", "bottom/left", "bottom/right"}},
        {"a point light in the bottom's plane",
         {0.5f, -5, 0, 1},
         "bottom front",
         {"bottom/back", "bottom/left", "bottom/right", "front/top", "front/left", "front/right",
          "back/bottom", "left/bottom", "right/bottom", "top/front", "left/front", "right/front"}},
    };
    for (const Case& c : cases) {
        ShadowBody b;
        b.cube();
        ZagShadowData& d = b.build();
        Light light(c.light[0], c.light[1], c.light[2], c.light[3]);
        light.prepare(d);
        EXPECT_EQ(litFaces(d), c.lit) << c.what;
        EXPECT_EQ(silhouette(d), c.open) << c.what;
        EXPECT_EQ(d.light.x, c.light[0]) << c.what;
        EXPECT_EQ(d.light.w, c.light[3]) << c.what;
    }
}

TEST(ZagShadowPasses, TheLightIsTakenIntoTheBodysFrame) {
    ShadowBody b;
    b.cube();
    ZagShadowData& d = b.build();
    // The body stands 10 along x and is turned a half turn about z: the
    // eye's light at (10.5, 0.5, 5) lies above the body's own (-0.5, -0.5).
    ZtCoordSystem modelview;
    modelview[0] = modelview[5] = -1;
    modelview[12] = 10;
    Light light(10.5f, 0.5f, 5, 1);
    light.prepare(d, modelview);
    EXPECT_FLOAT_EQ(d.light.x, -0.5f);
    EXPECT_FLOAT_EQ(d.light.y, -0.5f);
    EXPECT_FLOAT_EQ(d.light.z, 5);
    EXPECT_EQ(litFaces(d), "top front left");
}

TEST(ZagShadowPasses, LitFlagsAreRecomputedOnlyWhenTheLightMovesOrTheSetMoves) {
    struct Case {
        const char* what;
        bool movingVertex;
        float step;  // how far the light moves along x after the first frame
        bool recomputed;
    };
    const Case cases[] = {
        {"a rigid body, the light still", false, 0, false},
        {"a rigid body, the light moved by less than 0.001", false, 0.0005f, false},
        {"a rigid body, the light moved by more than 0.001", false, 0.002f, true},
        {"a body with a moving vertex, the light still", true, 0, true},
    };
    for (const Case& c : cases) {
        ShadowBody b;
        b.cube();
        if (c.movingVertex)
            b.body.vertices.items[0]->addEffect(new ZagVertexBulgeEffect);
        ZagShadowData& d = b.build();
        Light light(0.5f, 0.5f, 5, 1);
        light.prepare(d);
        ASSERT_EQ(litFaces(d), "top") << c.what;
        // A wrong flag left in place shows whether the faces were looked at.
        d.faces.items[0]->lit = true;
        light.eye.x += c.step;
        light.prepare(d);
        EXPECT_EQ(litFaces(d), c.recomputed ? "top" : "bottom top") << c.what;
    }
}

TEST(ZagShadowPasses, AFaceOfNoAreaMakesNoSilhouetteOfItsOwn) {
    // Three flat triangles facing +z around a sliver of no area between b
    // and c (m is their midpoint); the light goes above them, then below.
    ShadowBody b;
    ZagVertex* a = b.vertex(0, 0);
    ZagVertex* vb = b.vertex(2, 0);
    ZagVertex* vc = b.vertex(0, 2);
    ZagVertex* m = b.vertex(1, 1);
    ZagVertex* d = b.vertex(2, 2);
    ZagVertex* e = b.vertex(0, 3);
    b.polygon({a, vb, vc});  // its edge b-c runs along the sliver
    b.polygon({vc, vb, m});  // the sliver
    b.polygon({vb, d, m});   // beyond b-m
    b.polygon({m, e, vc});   // beyond m-c
    ZagShadowData& data = b.build();
    ASSERT_TRUE(data.faces.items[1]->degenerate);
    ASSERT_FALSE(data.faces.items[0]->degenerate);
    ASSERT_EQ(data.sets.count, 1);
    Light light(0.5f, 0.5f, 5, 1);
    for (bool above : {true, false}) {
        light.eye.z = above ? 5 : -5;
        light.prepare(data);
        for (int f = 0; f < data.faces.count; ++f) {
            const ZagShadowFace& face = *data.faces.items[f];
            EXPECT_EQ(face.lit, above) << "face " << f;
            for (int i = 0; i < face.edges.count; ++i)
                EXPECT_EQ(face.edges.items[i].open, face.edges.items[i].neighbour == nullptr)
                    << "face " << f << " edge " << i << (above ? ", light above" : ", below");
        }
    }
}

TEST(ZagShadowPasses, TheNearPlaneTestFindsTheCameraInsideTheShadow) {
    // The cube stands 1 to 2 in front of the eye, centred on the line of
    // sight.
    ZtCoordSystem modelview;
    modelview[12] = modelview[13] = -0.5f;
    modelview[14] = -2;
    struct Case {
        const char* what;
        float light[4];
        bool closed;
        bool inside;
    };
    const Case cases[] = {
        {"a point light beyond the cube", {0, 0, -10, 1}, true, true},
        {"a directional light from beyond the cube", {0, 0, -1, 0}, true, true},
        {"a point light behind the eye", {0, 0, 10, 1}, true, false},
        {"a point light far to the side", {10, 0, -1.5f, 1}, true, false},
        {"a point light beyond and off the line of sight", {3, 0, -3, 1}, true, false},
        {"an open set, any light", {0, 0, 10, 1}, false, true},
    };
    for (const Case& c : cases) {
        ShadowBody b;
        b.cube(0, c.closed);
        ZagShadowData& d = b.build();
        Light light(c.light[0], c.light[1], c.light[2], c.light[3]);
        light.prepare(d, modelview);
        for (int s = 0; s < d.sets.count; ++s)
            EXPECT_EQ(d.sets.items[s]->nearPlaneInside, c.inside) << c.what << ", set " << s;
    }
}

}  // namespace
