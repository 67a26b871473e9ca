// Loading a graphic model from a model file of either generation.
//
//   Zelk Graphic Model File
//   v1.30             versions 1.0 up to 2.0: the letter records, read into
//                     a body-level model (ZaModel::readV1) and converted
//                     into model data with equal corners merged
//   v2.00             keyword sections read into model data directly, the
//                     INCLUDE sections resolved against the file's directory
//
// The model data is then built: materials by 1-based position, bodies by
// id (a BODY without ID takes the id after the previous one, the first 1),
// linked under "ReferenceSystemZero" (id 0) in slot order, slider groups,
// the geometry of every GEOMETRY record (its body, the FLEX bodies of its
// vertex set and its materials must exist, as the body-level build
// requires), and the finishing steps (vertex normals summed per body,
// combined across bodies, normalised; textured elements over see-through
// texels marked transparent).
// Version-1 lights and lighting models do not reach the graphic model.
#include "drawing/ZagModel.h"

#include "base/ZtCompStream.h"
#include "base/ZtDataFileHeader.h"
#include "base/ZtErrorState.h"
#include "base/ZtFiles.h"
#include "base/ZtMemoryRefusal.h"
#include "base/ZtNameIndex.h"
#include "base/ZtStream.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagRebuildBatch.h"
#include "drawing/ZagSliderGroup.h"
#include "graphics/ZgTextureCache.h"
#include "model/ZaLine.h"
#include "model/ZaModel.h"
#include "model/ZaModelData.h"
#include "model/ZaModelFileOpen.h"
#include "model/ZaModelHeader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxBodyId = 1000000;
constexpr int kFirstBodySlots = 101;  // the root and ids 1 to 100
constexpr int kBodySlotStep = 11;     // a body past the table grows it to id + 11

// The numbers the build turns into geometry and matrices must be finite:
// no reader takes one that is not, but model data filled by other means
// may hold one.
bool checkFinite(const ZaModelData& data) {
    const char* what = nullptr;
    ZtStr name;
    if (!data.findNotFinite(&what, &name))
        return true;
    if (std::strcmp(what, "Units") == 0)
        ZtError("The units hold a number that is not finite.");
    else
        ZtError("%s \"%s\" holds a number that is not finite.", what,
                name.isNull() ? "" : name.chars());
    return false;
}

// Room in each body's bone, element and vertex arrays for what all its
// GEOMETRY records can make, made before the first one is built: grown
// record by record, a body of many records (or material groups) would copy
// its arrays once for each, and each body's first element would take the
// room of many. A group makes at most one element per primitive and one
// vertex per index, and no more vertices than its set has.
void reserveRoom(const ZaModelData& data, const ZaBodyNameIndex<ZagBody>& byName,
                 const ZtNameIndex<ZaMDVertices>& sets, const ZtArray<ZagBody*>& bodies) {
    struct Room {
        long long bones = 0, elements = 0, vertices = 0;
    };
    std::vector<Room> room(static_cast<size_t>(bodies.count));
    for (int i = 0; i < data.geometries.count; ++i) {
        const ZaMDGeometry& g = *data.geometries.items[i];
        const ZagBody* b = byName.find(g.body);
        if (!b)
            continue;
        const ZaMDVertices* set = sets.find(g.vertices);
        const long long setSize = set ? set->coordinates.count : 0;
        Room& r = room[static_cast<size_t>(b->id())];
        for (int k = 0; k < g.materialGroups.count; ++k) {
            const ZaMDMaterialGroup& group = *g.materialGroups.items[k];
            r.bones += group.bones.count;
            r.elements +=
                group.polygons.primitiveCount() + group.texturedPolygons.primitiveCount() +
                group.triangleStrips.primitiveCount() +
                group.texturedTriangleStrips.primitiveCount() + group.lines.primitiveCount();
            const long long indices =
                group.polygons.indices.count + group.texturedPolygons.indices.count +
                group.triangleStrips.indices.count + group.texturedTriangleStrips.indices.count +
                group.lines.indices.count;
            r.vertices += std::min(indices, setSize);
        }
    }
    const auto checked = [](long long n, int held, size_t size) {
        if (n > INT_MAX - held)
            ZtArrayAllocFailure(n, n * static_cast<long long>(size));
        return static_cast<int>(n);
    };
    for (int i = 0; i < bodies.count; ++i) {
        const Room& r = room[static_cast<size_t>(i)];
        ZagBody* b = bodies.items[i];
        if (!b)
            continue;
        if (r.bones > 0)
            b->reserveBones(checked(r.bones, b->bones.count, sizeof(ZagBone)));
        if (r.elements > 0)
            b->reserveElements(checked(r.elements, b->elementCount(), sizeof(Zag_BodyElement*)));
        if (r.vertices > 0)
            b->reserveVertices(checked(r.vertices, b->vertices.count, sizeof(ZagVertex*)));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

void ZagModel::load(const char* path) {
    if (!path)
        path = "";
    // What the name leads to is told before the memory is judged: with no
    // room left, a name that has no file would be refused for memory.
    if (!ZtCheckCompReadable(path, &ZtGlobalErrorState))
        return;
    // Memory that runs out while the file is read or the model built refuses
    // the file; the model then goes as after any failed read.
    if (!ZtReadRefusingMemory(
            path, ZtGlobalErrorState, [&] { loadFile(path); }, [&] { clear(); }))
        ZtAddUnableToRead(path);
}

void ZagModel::loadFile(const char* path) {
    ZtErrorMark mark;
    ZtCompIFStream in(path, &ZtGlobalErrorState);
    if (mark.errorAdded())
        return;
    if (!in) {
        ZtError("Unable to open \"%s\".", path);
        return;
    }
    ZtStr directory = ZtDirName(path);
    if (directory.isNull())
        directory = ".";
    const ZtStr opened = ZtCompOpenedName(path);
    if (in.isCompressed()) {
        // Read as it is decoded, never whole: a small file can decode to
        // gigabytes. The text decoded, with what is built from it, is
        // bounded by the memory available.
        in.limitDecodedText(ZaModelTextBuiltPerByte);
        readModel(in, directory, opened);
    } else {
        // A plain file is read whole first, so that its large sections are
        // read where they stand instead of being copied out line by line;
        // its text goes before the model is built. Its header is judged
        // before, and its size against the memory available.
        struct stat st;
        ZtWholeTextPlan plan;
        plan.sizeHint = ::stat(opened.chars(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
        plan.builtPerByte = ZaModelTextBuiltPerByte;
        plan.judgeStart = [](std::istream& start) {
            return ZaReadModelStart(start, ZaModelHeaderKind::AnyVersion, nullptr);
        };
        ZtReadWhole(in, plan, ZtGlobalErrorState,
                    [&](std::istream& text, const std::function<void()>& textDone) {
                        readModel(text, directory, opened, textDone);
                    });
    }
    // Closing reports damaged compressed data, which fails the read too; a
    // file that gave no text to judge is reported alone.
    const ZtReadOutcome outcome = in.closeRead(mark);
    if (outcome == ZtReadOutcome::Refused)
        ZtAddUnableToRead(path);
    if (outcome != ZtReadOutcome::Read)
        clear();
}

void ZagModel::readModel(std::istream& is, const ZtStr& directory, const ZtStr& path,
                         const std::function<void()>& textDone) {
    float version = 0;
    if (!ZaReadModelStart(is, ZaModelHeaderKind::AnyVersion, &version))
        return;
    ZtErrorMark mark;
    if (version < 2.0f) {
        ZaModel v1;
        v1.version = version;
        v1.readV1(is);
        if (textDone)
            textDone();
        if (!mark.errorAdded())
            buildFromModel(v1);
    } else {
        ZaModelData data;
        data.readToBuild(is, directory, path);
        if (textDone)
            textDone();
        if (!mark.errorAdded())
            build(data);
    }
}

bool ZagModel::buildFromModel(const ZaModel& model) {
    ZtErrorMark mark;
    ZaModelData data;
    if (!data.setFromModel(model, true) || mark.errorAdded())
        return false;
    return build(data);
}

// ---------------------------------------------------------------------------
// Building

void ZagModel::makeBase() {
    auto* root = new ZagBody;
    root->setId(0);
    root->setName("ReferenceSystemZero");
    root->setRestLocal(ZtCoordSystem());
    bodies.setSizeFill(kFirstBodySlots, nullptr);
    bodies.items[0] = root;

    const ZtFColor pure[3] = {ZtFColor(1, 0, 0), ZtFColor(0, 1, 0), ZtFColor(0, 0, 1)};
    defaultMaterials.setSizeFill(3, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* m = new ZagMaterial;
        ZtFColor& diffuse = *m->addDiffuseAttr();
        diffuse = pure[i];
        m->updateTransparency();
        defaultMaterials.items[i] = m;
    }
    linkBody(root, nullptr);
}

bool ZagModel::buildBodies(const ZaModelData& data, ZaBodyNameIndex<ZagBody>& byName) {
    // A parent is found among the bodies built before its child, the first
    // of its name in slot order, as bodyByName would find it then.
    byName.reserve(static_cast<size_t>(data.bodies.count) + 1);
    byName.add(bodies.items[0]);
    int largestExplicit = 0;
    for (int i = 0; i < data.bodies.count; ++i)
        if (!data.bodies.items[i]->id.isEmpty() &&
            data.bodies.items[i]->id.value() > largestExplicit)
            largestExplicit = data.bodies.items[i]->id.value();
    if (largestExplicit > kMaxBodyId)
        largestExplicit = kMaxBodyId;
    bodies.setSizeFill(std::max(bodies.count, largestExplicit + 1), nullptr);

    long runningId = 1;
    int largest = 0;
    for (int i = 0; i < data.bodies.count; ++i) {
        const ZaMDBody& record = *data.bodies.items[i];
        if (!record.id.isEmpty())
            runningId = record.id.value();
        // The readers refuse explicit ids outside the range; a running id
        // can still pass its end, and ids must never reach the root's slot.
        if (runningId < 1 || runningId > kMaxBodyId) {
            ZtError("Invalid body id %ld: body ids must lie between 1 and %d.", runningId,
                    kMaxBodyId);
            return false;
        }
        const int id = static_cast<int>(runningId);
        if (id < bodies.count && bodies.items[id]) {
            ZtError("Duplicate body id %d.", id);
            return false;
        }
        int parentId = -1;
        if (record.parentName == "GLOBAL") {
            parentId = 0;
        } else if (const ZagBody* parent = byName.find(record.parentName)) {
            parentId = parent->id();
        } else {
            ZtError("Body \"%s\" specifies a parent body, \"%s\", that does not exist.",
                    record.name.isNull() ? "" : record.name.chars(),
                    record.parentName.isNull() ? "" : record.parentName.chars());
            return false;
        }

        auto* b = new ZagBody;
        b->setId(id);
        b->setStoredParentId(parentId);
        ZtStr name = record.name.isNull() ? ZtStr("") : record.name;
        name.stripLeading();
        name.stripTrailing();
        b->setName(name);
        ZtCoordSystem local;
        record.getCoordSystem(local);
        b->setRestLocal(local);
        b->updateRestWorld();
        // Grown by half at least, so that a long run of ids past the table
        // costs few moves; trimmed to the largest id below.
        if (id >= bodies.count)
            bodies.setSizeFill(std::max(id + kBodySlotStep, bodies.count + bodies.count / 2),
                               nullptr);
        bodies.items[id] = b;
        byName.add(b);
        largest = std::max(largest, id);
        ++runningId;
        ++bodyCount;
    }
    bodies.setSize(largest + 1);

    // Linked in slot order, then every rest matrix from the root down in
    // one walk: a parent with a larger id than its child, linked after it,
    // still passes its matrix down, and no subtree is walked twice.
    for (int i = 1; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i])
            attachBody(b, bodies.items[b->storedParentId]);
    bodies.items[0]->updateRestWorld();
    return true;
}

bool ZagModel::build(const ZaModelData& data) {
    if (data.bodiesExternal) {
        ZtError("A skin file cannot be loaded as a model.");
        return false;
    }
    clear();
    if (!checkFinite(data))
        return false;
    ZtErrorMark mark;
    makeBase();
    combineVertexNormals = data.combineVertexNormals;

    materials.setSizeFill(data.materials.count, nullptr);
    // A texture file that cannot be read is tried and said once, however
    // many materials name it.
    const ZgTextureFailureScope textureFailures;
    for (int i = 0; i < data.materials.count; ++i) {
        materials.items[i] = new ZagMaterial(*data.materials.items[i], i + 1);
        if (mark.errorAdded()) {
            clear();
            return false;
        }
    }

    ZaBodyNameIndex<ZagBody> byName;
    if (!buildBodies(data, byName)) {
        clear();
        return false;
    }

    sliderGroups.setSizeFill(data.sliderGroups.count, nullptr);
    for (int i = 0; i < data.sliderGroups.count; ++i) {
        auto* group = new ZagSliderGroup(*data.sliderGroups.items[i]);
        group->id = i + 1;
        sliderGroups.items[i] = group;
    }

    // The names the body-level build refuses are refused here with its
    // messages (ZaModelData's build checks).
    const ZaModelData::BodyIds bodyIds = [&byName](const ZtStr& name) {
        const ZagBody* b = byName.find(name);
        return b ? b->id() : -1;
    };
    // The names of the records are looked up by map, not by a search of
    // the lists per record: the first material, vertex set (without a name,
    // the first unnamed set) and slider group of each name.
    const ZtNameIndex<ZagMaterial> materialsByName(materials);
    const ZtNameIndex<ZaMDVertices> setsByName(data.vertices);
    const ZtNameIndex<ZagSliderGroup> groupsByName(sliderGroups);
    reserveRoom(data, byName, setsByName, bodies);
    std::vector<int> flexTargets;
    for (int i = 0; i < data.geometries.count; ++i) {
        const ZaMDGeometry& g = *data.geometries.items[i];
        ZagBody* b = byName.find(g.body);
        const ZaMDVertices* set = setsByName.find(g.vertices);
        flexTargets.clear();
        bool refused = !b ? !ZaModelData::refuseGeometryBody(g)
                          : set && !ZaModelData::flexTargets(g, *set, bodyIds, flexTargets);
        for (int k = 0; k < g.materialGroups.count && !refused; ++k)
            if (!materialsByName.find(g.materialGroups.items[k]->material))
                refused = !ZaModelData::refuseGroupMaterial(*g.materialGroups.items[k]);
        if (refused) {
            clear();
            return false;
        }
        b->buildGeometry(g.materialGroups, set, flexTargets, g.textureCoords, materialsByName,
                         groupsByName);
    }

    // Every body rebuilds its render elements once, at the end.
    ZagRebuildBatch batch;
    batch.setDeferred(true);
    finishGeometry(batch);
    updateBodyBounds(batch);
    rebuildRenderElements(batch);
    batch.setDeferred(false);
    empty = false;
    return true;
}

void ZagModel::finishGeometry() {
    ZagRebuildBatch batch;
    finishGeometry(batch);
}

void ZagModel::finishGeometry(ZagRebuildBatch& batch) {
    trimBodyTable();
    materials.trimTrailingNulls();
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->trimElementArray();

    int withVertices = 0;
    for (int i = 1; i < bodies.count; ++i) {
        ZagBody* b = bodies.items[i];
        if (!b)
            continue;
        b->rebuildEffectVertices();
        b->computeFaceNormals();
        b->accumulateVertexNormals();
        b->groupElementsByMaterial(batch);
        withVertices += b->vertices.count > 0;
    }
    // On the summed face normals, before they are made unit length.
    if (combineVertexNormals && withVertices >= 2)
        combineNormals();
    for (int i = 1; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i]) {
            b->normalizeVertexNormals();
            b->captureEffectVertexBases();
            b->normalsComputed = 1;
        }
    for (int i = 0; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i]) {
            b->defaultMaterials = defaultMaterials.items;
            b->updateDominantMaterial();
        }
    // Textured elements over texels that are not fully opaque draw in the
    // transparent pass; a mesh only partly over them becomes triangles.
    for (int i = 0; i < bodies.count; ++i)
        if (ZagBody* b = bodies.items[i])
            b->splitTransparentMeshes();
}

void ZagModel::addGeometryFromModel(const ZaModel& model) {
    combineVertexNormals = model.combineVertexNormals;
    const int offset = maxMaterialId();
    ZtErrorMark mark;
    const ZgTextureFailureScope textureFailures;
    for (ZaMaterial*& source : model.materials.items()) {
        const int id = offset + source->id;
        if (id < 1)
            continue;
        if (id > materials.count)
            materials.setSizeFill(id, nullptr);
        delete materials.items[id - 1];
        materials.items[id - 1] = new ZagMaterial(*source);
        materials.items[id - 1]->id = id;
        if (mark.errorAdded()) {
            clear();
            return;
        }
    }
    auto target = [&](int bodyId, int materialId, ZagMaterial*& m) {
        m = material(offset + materialId);
        return body(bodyId);
    };
    ZagMaterial* m = nullptr;
    for (const ZaPolygon* p : model.polygons)
        if (ZagBody* b = target(p->bodyId, p->materialId, m))
            b->newPolygon(*p, m, sliderGroups);
    for (const ZaFlexiblePolygon* p : model.flexiblePolygons)
        if (ZagBody* b = target(p->bodyId, p->materialId, m))
            b->newPolygonFromFlexible(*p, m, sliderGroups);
    for (const ZaTexturedPolygon* p : model.texturedPolygons)
        if (ZagBody* b = target(p->bodyId, p->materialId, m))
            b->newTexturedPolygon(*p, m, sliderGroups);
    for (const ZaTMesh* t : model.tmeshes)
        if (ZagBody* b = target(t->bodyId, t->materialId, m))
            b->newTMesh(*t, m, sliderGroups);
    for (const ZaTexturedTMesh* t : model.texturedTMeshes)
        if (ZagBody* b = target(t->bodyId, t->materialId, m))
            b->newTexturedTMesh(*t, m, sliderGroups);
    for (const ZaLine* l : model.lines)
        if (ZagBody* b = target(l->bodyId, l->materialId, m))
            b->newLine(*l, m, sliderGroups);
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i])
            bodies.items[i]->adoptVertexTree();
    ZagRebuildBatch batch;
    batch.setDeferred(true);
    finishGeometry(batch);
    updateBodyBounds(batch);
    rebuildRenderElements(batch);
    batch.setDeferred(false);
    empty = false;
}
