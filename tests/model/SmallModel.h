// The small body-level model the model tests share, built by hand with
// every kind of thing a model holds, and the little helpers that build it.
#pragma once

#include "model/ZaModel.h"
#include "tests/support/GeometrySupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <type_traits>

namespace vtest {

inline ZtDArray<ZaVertex> corners(std::initializer_list<ZtPoint> points) {
    ZtDArray<ZaVertex> v;
    for (const ZtPoint& p : points)
        v.append(ZaVertex(p));
    return v;
}

inline ZaMaterial material(int id, const char* name) {
    ZaMaterial m;
    m.id = id;
    m.name = name;
    return m;
}

template <class B>
std::string childIds(const B* body) {
    std::string s;
    for (int i = 0; i < body->numChildren(); ++i)
        s += std::to_string(body->child(i)->id());
    return s;
}

// A flexible polygon of n corners at the origin, stored in the model and
// listed by its body (the model has no add operation for the kind).
inline ZaFlexiblePolygon* addFlexiblePolygon(ZaModel& model, int bodyId, int materialId, int n) {
    auto* flexible = new ZaFlexiblePolygon;
    flexible->bodyId = bodyId;
    flexible->materialId = materialId;
    flexible->vertices.resize(n);
    model.flexiblePolygons.push_back(flexible);
    model.body(bodyId)->addFlexiblePolygon(flexible);
    return flexible;
}

// Bodies: 0 reference; 1 hips (parent 0, at y 10); 3 left leg and 2 right
// leg (parent 1, added in that order). Materials 1 skin, 2 bone, 4 cloth
// (textured), 5 tendon (used by the muscle only). Elements:
//   body 2: a polygon (skin; corners with a flex effect and a flex2 effect
//           naming body 3) and a bone (bone);
//   body 3: a textured polygon (cloth), a line (bone), a flexible polygon;
//   body 1: a triangle mesh (skin; a flex2 effect naming body 0) and a
//           textured triangle mesh (cloth).
inline void buildSmallModel(ZaModel& model) {
    model.addReferenceBody();
    model.createBody(1, 0, "hips", translation(0, 10, 0));
    model.createBody(3, 1, "leftLeg", translation(1, 0, 0));
    model.createBody(2, 1, "rightLeg", translation(-1, 0, 0));

    model.addMaterial(material(1, "skin"));
    model.addMaterial(material(2, "bone"));
    ZaMaterial cloth = material(4, "cloth");
    ZaTexture texture;
    texture.fileName = "tex/cloth.tif";
    cloth.textures.append(texture);
    model.addMaterial(cloth);
    model.addMaterial(material(5, "tendon"));

    ZaLight light;
    light.id = 1;
    light.addPointLightAttrs();
    model.addLight(light);
    ZaLightingModel lm;
    lm.addAttribute(ZaLightAmbientAttr(0.2f, 0.2f, 0.2f));
    model.addLightingModel(lm);

    ZaPolygon polygon;
    polygon.bodyId = 2;
    polygon.materialId = 1;
    polygon.setVertices(corners({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    polygon.vertices.items[0].addEffect(new ZaVertexFlexEffect(0.5f));
    polygon.vertices.items[1].addEffect(new ZaVertexFlex2Effect(0.25f, 3));
    model.addPolygon(2, polygon);
    ZaBone bone;
    bone.bodyId = 2;
    bone.materialId = 2;
    bone.second = ZtPoint(0, -5, 0);
    model.addBone(bone);

    ZaTexturedPolygon textured;
    textured.bodyId = 3;
    textured.materialId = 4;
    textured.setVertices(corners({{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}));
    textured.textureCoords.resize(4);
    model.addTexturedPolygon(3, textured);
    ZaLine line;
    line.bodyId = 3;
    line.materialId = 2;
    line.setVertices(corners({{0, 0, 0}, {0, -5, 0}}));
    model.addLine(3, line);
    addFlexiblePolygon(model, 3, 2, 3);

    ZaTMesh mesh;
    mesh.bodyId = 1;
    mesh.materialId = 1;
    mesh.vertices = corners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh.swapFlags.resize(4);
    mesh.vertices.items[3].addEffect(new ZaVertexFlex2Effect(0.5f, 0));
    model.addTMesh(1, mesh);
    ZaTexturedTMesh texturedMesh;
    texturedMesh.bodyId = 1;
    texturedMesh.materialId = 4;
    texturedMesh.vertices = corners({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    texturedMesh.swapFlags.resize(3);
    model.addTexturedTMesh(1, texturedMesh);

    ZaMuscle muscle;
    muscle.name = "biceps";
    muscle.materialId = 5;
    model.muscles.push_back(new ZaMuscle(muscle));
}

// "material@body", then "~id" for each flex2 effect of its corners (in
// corner order) and ">id" for a flexible polygon's other body.
template <class E>
std::string elementToken(const E& e) {
    std::string s = std::to_string(e.materialId) + "@" + std::to_string(e.bodyId);
    for (int k = 0; k < e.vertices.count; ++k)
        for (int i = 0; i < e.vertices.items[k].effects.count(); ++i)
            if (const ZaVertexFlex2Effect* f = ZaAsFlex2Effect(e.vertices.items[k].effects[i]))
                s += "~" + std::to_string(f->bodyId);
    if constexpr (std::is_same_v<E, ZaFlexiblePolygon>)
        s += ">" + std::to_string(e.otherBodyId);
    return s;
}
inline std::string elementToken(const ZaBone& b) {
    return std::to_string(b.materialId) + "@" + std::to_string(b.bodyId);
}

// " KIND token token", or nothing for an empty list.
template <class List>
std::string tokens(const char* kind, const List& list) {
    std::string s;
    for (const auto* e : list)
        s += " " + (e ? elementToken(*e) : std::string("null"));
    return s.empty() ? s : std::string(" | ") + kind + s;
}

// The structure of a model in lines: the slot count; each body with its
// parent id, its linked parent, its children and the elements it lists;
// the materials; the model's element lists in order; the muscles. Two
// models with the same dump have the same ids, links, lists and materials.
inline std::string dumpOf(const ZaModel& model) {
    std::ostringstream os;
    os << "slots " << model.bodies.size() << "\n";
    for (const ZaBody* b : model.bodies) {
        if (!b)
            continue;
        const ZaBodyObj* parent = b->ZaBodyObj::parent();
        os << "body " << b->id() << " " << (b->name().isNull() ? "<null>" : b->name().chars())
           << " parent " << b->parentId() << " linked "
           << (parent ? std::to_string(parent->id()) : std::string("none")) << " children";
        for (const ZaBodyObj* c : b->children())
            os << " " << c->id();
        os << tokens("P", b->polygons) << tokens("TP", b->texturedPolygons)
           << tokens("FP", b->flexiblePolygons) << tokens("T", b->tmeshes)
           << tokens("TT", b->texturedTMeshes) << tokens("L", b->lines) << tokens("B", b->bones)
           << "\n";
    }
    os << "materials";
    for (ZaMaterial*& m : model.materials.items())
        os << " " << m->id << ":" << (m->name.isNull() ? "<null>" : m->name.chars());
    os << "\nmodel" << tokens("P", model.polygons) << tokens("TP", model.texturedPolygons)
       << tokens("FP", model.flexiblePolygons) << tokens("T", model.tmeshes)
       << tokens("TT", model.texturedTMeshes) << tokens("L", model.lines)
       << tokens("B", model.bones) << "\n";
    for (const ZaMuscle* m : model.muscles) {
        os << "muscle " << m->name.chars() << " " << m->materialId << ":";
        for (int& id : m->bodyIds.items())
            os << " " << id;
        os << "\n";
    }
    return os.str();
}

// The model as version-1 records (bodies, materials, lights, lighting
// models, polygons, textured and flexible polygons, triangle meshes of both
// kinds, muscles), with what has no record written field by field (lines,
// bones, slider groups, units), then its dump: what a saved model keeps,
// and how its parts hang together.
inline std::string v1TextOf(const ZaModel& model) {
    std::ostringstream os;
    os << "version " << model.version << " combine " << model.combineVertexNormals << " units "
       << model.lengthUnits.chars() << " " << model.lengthScale << " " << model.angleUnits.chars()
       << " " << model.angleScale << "\n";
    auto records = [&](const auto& list) {
        for (const auto* e : list)
            EXPECT_TRUE(e->writeV1(os));
    };
    for (const ZaBody* b : model.bodies) {
        if (b) {
            EXPECT_TRUE(b->writeV1(os));
        }
    }
    for (ZaMaterial*& m : model.materials.items())
        EXPECT_TRUE(m->writeV1(os));
    for (ZaLight*& l : model.lights.items())
        EXPECT_TRUE(l->writeV1(os));
    for (ZaLightingModel*& l : model.lightingModels.items())
        EXPECT_TRUE(l->writeV1(os));
    records(model.polygons);
    records(model.texturedPolygons);
    records(model.flexiblePolygons);
    records(model.tmeshes);
    records(model.texturedTMeshes);
    records(model.muscles);
    for (const ZaLine* l : model.lines) {
        os << "line " << l->bodyId << " " << l->materialId << "\n";
        for (int k = 0; k < l->vertices.count; ++k)
            EXPECT_TRUE(l->vertices.items[k].writeV1(os));
    }
    for (const ZaBone* b : model.bones)
        os << "bone " << b->bodyId << " " << b->materialId << " " << b->first << " " << b->second
           << "\n";
    for (ZaMDSliderGroup*& g : model.sliderGroups.items()) {
        os << "sliders";
        if (g)
            g->write(os);
        os << "\n";
    }
    return os.str() + dumpOf(model);
}

}  // namespace vtest
