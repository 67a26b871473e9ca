// What the benchmarks of the animated humanoid share: the generated
// humanoid (tests/model/HumanoidModel.h) at about 30,000 triangles in a
// model file of its own, a mapping that turns every body about x and z by
// sysvars of its own, and the plain drawing program they are measured
// against: the same triangles at rest, one glDrawElements per body from
// client arrays of positions and normals, each body in its rest matrix and
// its dominant material. No posing and no effects.
#pragma once

#include "base/ZtErrorState.h"
#include "bodymap/ZaMapping.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagBodyFaceIterator.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "drawing/ZagVertex.h"
#include "graphics/ZgGL.h"
#include "tests/model/HumanoidModel.h"

#include <GL/gl.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// 21 bodies x 2 x 24 x 30 = 30,240 triangles of quads between the rings.
constexpr int kHumanoidSegments = 24;
constexpr int kHumanoidRings = 31;

// The humanoid's model file in a folder of its own, removed with it.
class HumanoidFile {
public:
    HumanoidFile() {
        char pattern[] = "/tmp/varko-humanoid-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        dir_ = pattern;
        path_ = dir_ + "/humanoid.mdl";
        std::ofstream(path_) << vtest::humanoidModelText(kHumanoidSegments, kHumanoidRings);
    }
    HumanoidFile(const HumanoidFile&) = delete;
    HumanoidFile& operator=(const HumanoidFile&) = delete;
    ~HumanoidFile() {
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    const std::string& path() const { return path_; }

    // Loads the file into model; aborts when it fails (the humanoid's
    // texture file is missing: a warning, not an error).
    void load(ZagModel& model) const {
        model.load(path_.c_str());
        if (ZtGlobalErrorState.isError() || model.isEmpty())
            std::abort();
        ZtGlobalErrorState.clear();
    }

private:
    std::string dir_, path_;
};

// Maps every body of the model but the root: a rotation about x and one
// about z, each by a sysvar of its own (1, 2 for the first body, and so
// on). The number of sysvars.
inline int mapEveryBody(ZagModel& model, ZaMapping& mapping) {
    int sysvars = 0;
    for (int id = 1; id < model.bodies.count; ++id) {
        if (!model.body(id))
            continue;
        ZaUnlockedBodyMap map;
        map.bodyId = id;
        map.appendSimple(4, ++sysvars);  // about x
        map.appendSimple(6, ++sysvars);  // about z
        mapping.addBodyMap(map);
    }
    return sysvars;
}

// The plain drawing program: the model's triangles at rest.
class PlainModelDraw {
public:
    explicit PlainModelDraw(ZagModel& model) {
        for (int id = 0; id < model.bodies.count; ++id)
            if (ZagBody* body = model.body(id))
                addBody(*body);
    }

    int triangles() const { return triangles_; }

    // One frame's bodies, with the culling, shading and two-sided
    // lighting given (as the animated model leaves them); no clear, no
    // swap.
    void draw(bool culling, bool flatShading, bool twoSidedLighting) const {
        ZgSetBackFaceCulling(culling);
        ZgSetFlatShading(flatShading);
        ZgSetTwoSidedLighting(twoSidedLighting);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (const Body& b : bodies_) {
            glPushMatrix();
            glMultMatrixf(b.matrix.s);
            ZagBindMaterial(b.material);
            glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
            glNormalPointer(GL_FLOAT, 0, b.normals.data());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT,
                           b.indices.data());
            glPopMatrix();
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

private:
    struct Body {
        ZtCoordSystem matrix;  // the body's rest world matrix
        ZagMaterial* material = nullptr;
        std::vector<float> positions, normals;
        std::vector<unsigned> indices;
    };

    void addBody(ZagBody& body) {
        Body b;
        b.matrix = body.restWorld;
        b.material = body.dominantMaterial;
        for (ZagBodyFaceIterator faces(body); !faces.atEnd();) {
            int count = 0;
            ZagVertex* const* face = faces.next(count);
            // Each face as the fan of triangles (0, k - 1, k).
            const auto first = static_cast<unsigned>(b.positions.size() / 3);
            for (int k = 0; k < count; ++k) {
                const ZagVertex& v = *face[k];
                b.positions.insert(b.positions.end(), {v.x, v.y, v.z});
                b.normals.insert(b.normals.end(), {v.normal.x, v.normal.y, v.normal.z});
            }
            for (int k = 2; k < count; ++k) {
                b.indices.insert(b.indices.end(), {first, first + k - 1, first + k});
                ++triangles_;
            }
        }
        if (!b.indices.empty())
            bodies_.push_back(std::move(b));
    }

    std::vector<Body> bodies_;
    int triangles_ = 0;
};

}  // namespace bench
