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
//
// The default figure stands along +Z, faces +Y, and its tubes keep the
// winding in which they are generated (inward on the bones that point
// down or to the right). HumanoidStyle turns it y-up, facing +Z with its
// left side at +X (the 3-D view's camera looks along -Z with Y up), and
// winds every face outward, with the chest and head closed by caps: the
// run command's example model is written so.
#pragma once

#include "base/ZtMathConstants.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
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

struct HumanoidStyle {
    bool yUp = false;           // Y up, facing +Z; else Z up, facing +Y
    bool outwardFaces = false;  // every face's counter-clockwise side outside
};

// The model file's text; segments >= 3 and rings >= 2.
inline std::string humanoidModelText(int segments = 6, int rings = 3, HumanoidStyle style = {}) {
    std::string out;
    out.reserve(static_cast<size_t>(21) * segments * rings * 160 + 8192);
    char buf[256];
    auto add = [&](const char* format, auto... args) {
        std::snprintf(buf, sizeof buf, format, args...);
        out += buf;
    };
    // A point of a body's own frame as the file holds it: y and z trade
    // places for the y-up figure (a mirror, which puts the left side at +X
    // once the figure faces +Z).
    struct Point {
        double x, y, z;
    };
    auto placed = [&](double x, double y, double z) {
        return style.yUp ? Point{x, z, y} : Point{x, y, z};
    };
    // A point of a body's tube: along the bone, and u, v around it.
    auto onTube = [&](const HumanoidBody& b, double along, double u, double v) {
        return b.alongX ? placed(along, u, v) : placed(u, v, -along);
    };
    auto ringPoint = [&](const HumanoidBody& b, int r, int s) {
        const double a = ZtTwoPiD * s / segments;
        return onTube(b, b.length * r / (rings - 1), b.radius * std::cos(a),
                      b.radius * std::sin(a));
    };
    auto normalDot = [](Point p0, Point p1, Point p2, Point towards) {
        const Point e{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Point f{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        return (e.y * f.z - e.z * f.y) * towards.x + (e.z * f.x - e.x * f.z) * towards.y +
               (e.x * f.y - e.y * f.x) * towards.z;
    };
    // The tube's quads turn inward when their first one's normal points
    // towards the bone (the first ring's points lie around the origin).
    auto quadsInward = [&](const HumanoidBody& b) {
        return normalDot(ringPoint(b, 0, 0), ringPoint(b, 0, 1), ringPoint(b, 1, 1),
                         ringPoint(b, 0, 0)) < 0;
    };
    // The cap over the last ring, a strip of pairs from the two sides of
    // the ring that meet at its far side; facing back along the bone unless
    // each pair is turned round.
    auto capFacesBack = [&](const HumanoidBody& b) {
        const Point axis = onTube(b, b.length, 0, 0);
        return normalDot(ringPoint(b, rings - 1, 0), ringPoint(b, rings - 1, segments - 1),
                         ringPoint(b, rings - 1, 1), axis) < 0;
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
        const Point t = placed(b.x, b.y, b.z);
        add("    COORDINATE_SYSTEM {\n        TRANSLATION: %.4f %.4f %.4f\n", t.x, t.y, t.z);
        add("        ROTATION: 0 0 0 Z Y X\n    }\n    PARENT_NAME: %s\n}\n", b.parent);
    }

    for (const HumanoidBody& b : humanoidBodies()) {
        const int n = segments * rings;
        add("VERTICES {\n    NAME: %s_vertices\n    COORDINATES {\n", b.name);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const Point p = ringPoint(b, r, s);
                add("        %.4f %.4f %.4f\n", p.x, p.y, p.z);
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
                const double lift = head ? 0.125 : -0.0625;
                for (int i = n - segments + 1; i <= n; ++i)
                    if (style.yUp)
                        add("                0 %.4f 0.2500 %d\n", lift, i);
                    else
                        add("                0 0.2500 %.4f %d\n", lift, i);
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
        else if (style.yUp)
            add("        BONES {\n            0 0 0 0 %.4f 0\n        }\n", -b.length);
        else
            add("        BONES {\n            0 0 0 0 0 %.4f\n        }\n", -b.length);
        out += textured ? "        TEXTURED_POLYGONS {\n" : "        POLYGONS {\n";
        const bool turnQuads = style.outwardFaces && quadsInward(b);
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                int a = r * segments + s + 1, c = r * segments + (s + 1) % segments + 1;
                int corners[4] = {a, c, c + segments, a + segments};
                if (turnQuads)
                    std::swap(corners[1], corners[3]);
                if (textured)
                    add("            %d/%d %d/%d %d/%d %d/%d\n", corners[0], corners[0], corners[1],
                        corners[1], corners[2], corners[2], corners[3], corners[3]);
                else
                    add("            %d %d %d %d\n", corners[0], corners[1], corners[2],
                        corners[3]);
            }
        out += "        }\n";
        // The cap's pairs, turned round where it would face into the tube.
        const bool turnCap = style.outwardFaces && capFacesBack(b);
        auto capPair = [&](int s, int* first, int* second) {
            *first = n - segments + s + 1;
            *second = n - s;
            if (turnCap)
                std::swap(*first, *second);
        };
        if (textured && style.outwardFaces) {
            // The top of the chest closed by a textured cap.
            out += "        TEXTURED_TRIANGLE_STRIPS {\n            ";
            for (int s = 0; s < segments / 2; ++s) {
                int first, second;
                capPair(s, &first, &second);
                add("%d,%d %d,%d ", first, first, second, second);
            }
            out += "\n        }\n";
        } else if (textured) {
            // A strip across the last ring, textured.
            out += "        TEXTURED_TRIANGLE_STRIPS {\n            ";
            for (int s = 0; s < segments; ++s)
                add("%d,%d ", n - segments + s + 1, n - segments + s + 1);
            out += "\n        }\n";
        }
        if (name == "head") {
            // The top of the head closed by a strip over the last ring.
            out += "        TRIANGLE_STRIPS {\n            ";
            for (int s = 0; s < segments / 2; ++s) {
                int first, second;
                capPair(s, &first, &second);
                add("%d %d ", first, second);
            }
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
