// The small model file the graphic-model tests share: Torso (id 1,
// magenta) holds a quad from (-3, -1) to (-1, 1); Head (id 2, cyan) sits 2
// along x under it with a quad from (-1, -1) to (1, 1), which is (1, -1) to
// (3, 1) in the world. Both face +z.
#pragma once

#include <string>

namespace vtest {

inline std::string bodySection(const char* name, const char* idLine, const char* translation,
                               const char* parent) {
    return std::string("BODY {\n  NAME: ") + name + "\n" + idLine +
           "  COORDINATE_SYSTEM {\n    TRANSLATION: " + translation +
           "\n    ROTATION: 0 0 0 Z Y X\n  }\n  PARENT_NAME: " + parent + "\n}\n";
}

// headAlpha: the ALPHA of the cyan material, none when null.
inline std::string twoQuadsSections(const char* headAlpha = nullptr) {
    return "MATERIAL {\n  NAME: magenta\n  DIFFUSE: 1 0 1\n}\n"
           "MATERIAL {\n  NAME: cyan\n  DIFFUSE: 0 1 1\n" +
           std::string(headAlpha ? std::string("  ALPHA: ") + headAlpha + "\n" : "") + "}\n" +
           bodySection("Torso", "  ID: 1\n", "0 0 0", "GLOBAL") +
           bodySection("Head", "  ID: 2\n", "2 0 0", "Torso") +
           "VERTICES {\n  NAME: Torso_vertices\n  COORDINATES {\n"
           "    -3 -1 0\n    -1 -1 0\n    -1 1 0\n    -3 1 0\n  }\n}\n"
           "VERTICES {\n  NAME: Head_vertices\n  COORDINATES {\n"
           "    -1 -1 0\n    1 -1 0\n    1 1 0\n    -1 1 0\n  }\n}\n"
           "GEOMETRY {\n  BODY: Torso\n  VERTICES: Torso_vertices\n"
           "  MATERIAL_GROUP {\n    MATERIAL: magenta\n    POLYGONS {\n      1 2 3 4\n    }\n  }\n}\n"
           "GEOMETRY {\n  BODY: Head\n  VERTICES: Head_vertices\n"
           "  MATERIAL_GROUP {\n    MATERIAL: cyan\n    POLYGONS {\n      1 2 3 4\n    }\n  }\n}\n";
}

inline std::string twoQuadsText(const char* headAlpha = nullptr) {
    return "Zelk Graphic Model File\nv2.00\n" + twoQuadsSections(headAlpha);
}

}  // namespace vtest
