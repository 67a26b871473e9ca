// The example files the run command opens (examples/example.mdl and
// examples/example.dof): a humanoid model of 21 bodies and about 30,000
// triangles, and a DOF file mapping every body of it. MakeExampleFiles.cpp
// writes them; tests/app/ExampleFilesTest.cpp holds the committed files to
// this text byte for byte.
//
// The model is the test humanoid (tests/model/HumanoidModel.h) with more
// rings and segments and without its texture: the chest's material keeps
// its colours but names no image, so that opening the example shows no
// warning about a missing file. It stands y-up facing +Z, so that the 3-D
// view's camera (y up, looking along -Z) sees it from the front, and every
// face winds outward, so that every body is lit from where it is seen.
//
// The DOF file: the pelvis (the root, body 1) translated by sysvars 1 to 3
// and rotated by 4 to 6; every other body rotated about Z, Y and X by
// three sysvars of its own, in file order; the spine's Y rotation a
// combination of its own sysvar and half the pelvis's.
#pragma once

#include "tests/model/HumanoidModel.h"

#include "base/ZtArray.h"
#include "bodymap/ZaMapping.h"
#include "bodymap/ZaUnlockedBodyMap.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace vexamples {

// A generator whose input no longer looks as expected writes nothing.
inline std::string failed(const char* what) {
    std::fprintf(stderr, "example files: %s\n", what);
    return std::string();
}

constexpr int kSegments = 24;  // around each bone
constexpr int kRings = 31;     // along it: 21 x 24 x 30 quads, 30,240 triangles

inline std::string exampleModelText() {
    vtest::HumanoidStyle style;
    style.yUp = true;
    style.outwardFaces = true;
    std::string text = vtest::humanoidModelText(kSegments, kRings, style);
    const std::string texture =
        "    TEXTURE {\n        NAME: tex/shirt.tif\n        UNIT: 1\n    }\n";
    const size_t at = text.find(texture);
    if (at == std::string::npos || text.find(texture, at + 1) != std::string::npos)
        return failed("the humanoid's texture section changed");
    text.erase(at, texture.size());
    const std::string comment = "COMMENT: made by tests/model/HumanoidModel.h\n";
    const size_t c = text.find(comment);
    if (c == std::string::npos)
        return failed("the humanoid's comment changed");
    text.replace(c, comment.size(),
                 "COMMENT: Varko's example model, made by tests/app/examples/MakeExampleFiles\n");
    return text;
}

inline std::string exampleDofText() {
    enum { TX = 1, TY = 2, TZ = 3, RX = 4, RY = 5, RZ = 6 };
    ZaMapping mapping;
    int next = 1;
    const int bodies = static_cast<int>(vtest::humanoidBodies().size());
    for (int id = 1; id <= bodies; ++id) {
        ZaUnlockedBodyMap map;
        map.bodyId = id;
        if (id == 1) {
            map.appendSimple(TX, next++);
            map.appendSimple(TY, next++);
            map.appendSimple(TZ, next++);
        }
        const int rz = next++, ry = next++, rx = next++;
        map.appendSimple(RZ, rz);
        if (id == 2) {
            // The spine follows half the pelvis's Y rotation besides its own.
            ZtDArray<int> ids;
            ZtDArray<float> coefficients;
            ids.append(ry);
            coefficients.append(1.0f);
            ids.append(5);
            coefficients.append(0.5f);
            map.appendCombination(RY, ids, coefficients, 0.0f);
        } else {
            map.appendSimple(RY, ry);
        }
        map.appendSimple(RX, rx);
        map.fillMissingDofs();
        if (!mapping.addBodyMap(map))
            return failed("a body map was refused");
    }
    std::ostringstream os;
    if (!mapping.write(os))
        return failed("the DOF text was not written");
    return os.str();
}

}  // namespace vexamples
