// A generated humanoid model file: 21 bodies from the pelvis to the toes,
// each with its vertex set (a tube of rings around the bone), quad polygons
// between the rings, bones, FLEX effects to the parent (flex) and to the
// grandparent (flex2), BLEND effects on the head and chest, one textured
// body (the chest: texture coordinates, textured polygons and a textured
// strip), triangle strips closing the head, and lines for the fingers on
// both hands.
//
// The text is written in a hand-made style (comments, indentation, keys in
// mixed case, four decimals), so that what the model writer writes back
// differs from it while holding the same data. Its size grows with the
// number of ring segments and rings: 21 x segments x rings vertices. The
// committed fixture tests/data/model/humanoid.mdl is humanoidModelText()
// with the defaults; benchmarks ask for large variants.
#pragma once

#include "base/ZtMathConstants.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vtest {

struct HumanoidBody {
    const char* name;
    const char* parent;
    float x, y, z;      // offset from the parent
    float length;       // bone length along -Z (along X for the arms)
    float radius;
    bool alongX;        // arms point sideways
};

inline const std::vector<HumanoidBody>& humanoidBodies() {
    static const std::vector<HumanoidBody> bodies = {
        {"pelvis", "GLOBAL", 0, 0, 38, 4, 6, false},
        {"spine", "pelvis", 0, 0, 4, -8, 5, false},
        {"chest", "spine", 0, 0, 8, -8, 6.5f, false},
        {"neck", "chest", 0, 0, 8, -3, 2, false},
        {"head", "neck", 0, 0, 3, -8, 4, false},
        {"clavicle_L", "chest", 1.5f, 0, 6, 5, 1.2f, true},
        {"upperarm_L", "clavicle_L", 5, 0, 0, 11, 2, true},
        {"forearm_L", "upperarm_L", 11, 0, 0, 10, 1.6f, true},
        {"hand_L", "forearm_L", 10, 0, 0, 4, 1.2f, true},
        {"clavicle_R", "chest", -1.5f, 0, 6, -5, 1.2f, true},
        {"upperarm_R", "clavicle_R", -5, 0, 0, -11, 2, true},
        {"forearm_R", "upperarm_R", -11, 0, 0, -10, 1.6f, true},
        {"hand_R", "forearm_R", -10, 0, 0, -4, 1.2f, true},
        {"thigh_L", "pelvis", 3.5f, 0, -2, 17, 3, false},
        {"shin_L", "thigh_L", 0, 0, -17, 16, 2.2f, false},
        {"foot_L", "shin_L", 0, 0, -16, 3, 1.8f, false},
        {"toes_L", "foot_L", 0, 3, -3, 2, 1, false},
        {"thigh_R", "pelvis", -3.5f, 0, -2, 17, 3, false},
        {"shin_R", "thigh_R", 0, 0, -17, 16, 2.2f, false},
        {"foot_R", "shin_R", 0, 0, -16, 3, 1.8f, false},
        {"toes_R", "foot_R", 0, 3, -3, 2, 1, false},
    };
    return bodies;
}

// The model file's text; segments >= 3 and rings >= 2.
inline std::string humanoidModelText(int segments = 6, int rings = 3) {
    std::string out;
    out.reserve(static_cast<size_t>(21) * segments * rings * 160 + 8192);
    char buf[256];
    auto add = [&](const char* format, auto... args) {
        std::snprintf(buf, sizeof buf, format, args...);
        out += buf;
    };
    auto grandparentOf = [](const HumanoidBody& b) -> const char* {
        for (const HumanoidBody& p : humanoidBodies())
            if (std::string(p.name) == b.parent)
                return p.parent;
        return "GLOBAL";
    };

    out += "Zelk Graphic Model File, generated humanoid\nv2.00\n"
           "# 21 bodies, tubes of rings around each bone\n"
           "COMMENT: made by tests/model/HumanoidModel.h\n"
           "units {\n    length: 1 inches\n    Angle: 1 radians\n}\n";
    out += "MATERIAL {\n    NAME: skin\n    DIFFUSE: 0.8000 0.6000 0.5000\n"
           "    SPECULAR: 0.1000 0.1000 0.1000\n    SHININESS: 10.0\n}\n"
           "MATERIAL {\n    NAME: shirt\n    EMISSION: 0 0 0\n    AMBIENT: 0.2000 0.2000 0.2500\n"
           "    DIFFUSE: 0.3000 0.3000 0.7000\n    ALPHA: 1.0\n"
           "    TEXTURE {\n        NAME: tex/shirt.tif\n        UNIT: 1\n    }\n}\n"
           "MATERIAL {\n    NAME: nail\n    DIFFUSE: 0.9000 0.8500 0.8000\n    ALPHA: 0.7500\n}\n"
           "slider_group {\n    NAME: face\n    SLIDERS {\n        smile\n        blink\n    }\n}\n"
           "SLIDER_GROUP {\n    NAME: body\n    SLIDERS: breathe\n}\n";

    for (const HumanoidBody& b : humanoidBodies()) {
        add("BODY {\n    NAME: %s\n", b.name);
        add("    COORDINATE_SYSTEM {\n        TRANSLATION: %.4f %.4f %.4f\n", b.x, b.y, b.z);
        add("        ROTATION: 0 0 0 Z Y X\n    }\n    PARENT_NAME: %s\n}\n", b.parent);
    }

    for (const HumanoidBody& b : humanoidBodies()) {
        const int n = segments * rings;
        add("VERTICES {\n    NAME: %s_vertices\n    COORDINATES {\n", b.name);
        for (int r = 0; r < rings; ++r) {
            double along = b.length * r / (rings - 1);
            for (int s = 0; s < segments; ++s) {
                double a = ZtTwoPiD * s / segments;
                double u = b.radius * std::cos(a), v = b.radius * std::sin(a);
                if (b.alongX)
                    add("        %.4f %.4f %.4f\n", along, u, v);
                else
                    add("        %.4f %.4f %.4f\n", u, v, -along);
            }
        }
        out += "    }\n    EFFECTS {\n";
        // The first ring follows the parent half-way (flex), the second the
        // grandparent a little (flex2).
        if (std::string(b.parent) != "GLOBAL") {
            add("        FLEX {\n            BODY: %s\n            WEIGHTS {\n", b.parent);
            for (int s = 1; s <= segments; ++s)
                add("                0.5000 %d\n", s);
            out += "            }\n        }\n";
            const char* grand = grandparentOf(b);
            if (std::string(grand) != "GLOBAL") {
                add("        flex {\n            BODY: %s\n            WEIGHTS {\n", grand);
                for (int s = segments + 1; s <= 2 * segments; ++s)
                    add("                0.1250 %d\n", s);
                out += "            }\n        }\n";
            }
        }
        if (std::string(b.name) == "head" || std::string(b.name) == "chest") {
            bool head = std::string(b.name) == "head";
            const char* sliders[2] = {head ? "smile" : "breathe", head ? "blink" : nullptr};
            for (const char* slider : sliders) {
                if (!slider)
                    continue;
                add("        BLEND {\n            SLIDER_GROUP: %s\n            SLIDER_NAME: %s\n"
                    "            VECTORS {\n", head ? "face" : "body", slider);
                for (int i = n - segments + 1; i <= n; ++i)
                    add("                0 0.2500 %.4f %d\n", head ? 0.125 : -0.0625, i);
                out += "            }\n        }\n";
            }
        }
        out += "    }\n}\n";
    }

    for (const HumanoidBody& b : humanoidBodies()) {
        const std::string name = b.name;
        const bool textured = name == "chest";
        const int n = segments * rings;
        add("GEOMETRY {\n    BODY: %s\n    VERTICES: %s_vertices\n", b.name, b.name);
        if (textured) {
            out += "    TEXTURE_COORDINATES {\n";
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < segments; ++s)
                    add("        %.4f %.4f\n", static_cast<double>(s) / segments,
                        static_cast<double>(r) / (rings - 1));
            out += "    }\n";
        }
        add("    MATERIAL_GROUP {\n        MATERIAL: %s\n", textured ? "shirt" : "skin");
        if (b.alongX)
            add("        BONES: 0 0 0 %.4f 0 0\n", b.length);
        else
            add("        BONES {\n            0 0 0 0 0 %.4f\n        }\n", -b.length);
        out += textured ? "        TEXTURED_POLYGONS {\n" : "        POLYGONS {\n";
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                int a = r * segments + s + 1, c = r * segments + (s + 1) % segments + 1;
                if (textured)
                    add("            %d/%d %d/%d %d/%d %d/%d\n", a, a, c, c, c + segments,
                        c + segments, a + segments, a + segments);
                else
                    add("            %d %d %d %d\n", a, c, c + segments, a + segments);
            }
        out += "        }\n";
        if (textured) {
            // A strip across the last ring, textured.
            out += "        TEXTURED_TRIANGLE_STRIPS {\n            ";
            for (int s = 0; s < segments; ++s)
                add("%d,%d ", n - segments + s + 1, n - segments + s + 1);
            out += "\n        }\n";
        }
        if (name == "head") {
            // The top of the head closed by a strip over the last ring.
            out += "        TRIANGLE_STRIPS {\n            ";
            for (int s = 0; s < segments / 2; ++s)
                add("%d %d ", n - segments + s + 1, n - s);
            out += "\n        }\n";
        }
        out += "    }\n";
        if (name == "hand_L" || name == "hand_R") {
            // Fingers: lines from the last ring, in the nail material.
            out += "    MATERIAL_GROUP {\n        MATERIAL: nail\n        LINES {\n";
            for (int s = 0; s < segments; s += 2)
                add("            %d %d\n", n - segments + s + 1, n - segments + (s + 1) % segments + 1);
            out += "        }\n        LINE_WIDTH: 2\n    }\n";
        }
        out += "}\n";
    }
    return out;
}

}  // namespace vtest
