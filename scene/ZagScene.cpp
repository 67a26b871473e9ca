/*
 * Sets up and copies the scene, manages its lights, reads and writes its transform in view axes,
 * and builds or frees shadow data and GL resources over its tree. The view-axis methods reach the
 * transform through the floor's axis roles, so switching the floor changes what the same matrix
 * means to them. Scenes start on one global light table and share one global lighting model, so
 * changes to these show in the other scenes using them.
 */
#include "scene/ZagScene.h"

#include "base/ZtEuler.h"
#include "base/ZtMatrix3.h"
#include "base/ZtPoint.h"
#include "drawing/ZagBody.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagModel.h"
#include "graphics/ZgGL.h"
#include "scene/ZagSceneLights.h"

#include <cmath>

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// Folds an angle into -Pi..Pi by whole turns, keeping both ends: 4 becomes about -2.28.
float intoHalfTurn(float a) {
    while (a > Pi)
        a -= TwoPi;
    while (a < -Pi)
        a += TwoPi;
    return a;
}

// The animation and every descendant, depth first.
template <typename F>
void forTree(ZagAnim* a, const F& f) {
    // The visitor runs before the children are read, so it must not delete the animation it is
    // given.
    f(a);
    for (ZagAnim* child : a->children)
        forTree(child, f);
}

}  // namespace

// --- Life cycle

ZagScene::ZagScene() : lightTable(&ZagGlobalSceneLights) {
    name = "Scene";
    axes.hidden = true;
    initLighting();
}

void ZagScene::initLighting() {
    // Only the first scene of the process sets up the lighting model.
    if (ZagGlobalLightingModel.attributes.count > 0)
        return;
    ZagGlobalLightingModel.id = 1;
    ZagGlobalLightingModel.on = true;
    // These attributes are also the mark that the test above looks for, so a later scene skips the
    // whole setup, including the default light.
    ZagGlobalLightingModel.addAttribute(ZaLightAmbientAttr(0.2f, 0.2f, 0.2f));
    ZagGlobalLightingModel.addAttribute(ZaLightLocalViewerAttr(0));
    ZagGlobalLightingModel.addAttribute(ZaLightAttenuationAttr(1, 0, 0));
    ensureDefaultLight();
}

// The copy starts on the global light table even when other uses a different one.
ZagScene::ZagScene(const ZagScene& other) : ZagAnim(other), lightTable(&ZagGlobalSceneLights) {
    name = "Scene";
    axes.hidden = true;
    copyFrom(other);
}

ZagScene& ZagScene::operator=(const ZagScene& other) {
    if (this == &other)
        return *this;
    copyStateFrom(other);
    copyFrom(other);
    return *this;
}

ZagScene::~ZagScene() { resetSelection(); }

void ZagScene::copyFrom(const ZagScene& other) {
    // Without this check the loop below would add to the very list it is walking.
    if (this == &other)
        return;
    resetSelection();
    for (ZagAnim* child : other.children)
        addChild(child);
    floor = other.floor;
    axes.assign(other.axes);
    // Only the list is taken over; the pair selected last is not copied from other.
    selection = other.selection;
    preRenderCallback = other.preRenderCallback;
    preRenderData = other.preRenderData;
    postRenderCallback = other.postRenderCallback;
    postRenderData = other.postRenderData;
}

// --- Lights

ZagLight* ZagScene::light(int slot) const { return lightTable->light(slot); }

int ZagScene::lastLightSlot() const { return lightTable->count() - 1; }

void ZagScene::deleteLight(int slot) { delete lightTable->takeLight(slot); }

void ZagScene::setLightCastsShadows(int slot, bool on) {
    if (ZagLight* l = light(slot))
        l->castsShadows = on;
}

void ZagScene::setLightShowsShadowVolume(int slot, bool on) {
    if (ZagLight* l = light(slot))
        l->sceneFlag = on;
}

void ZagScene::setLights(ZagSceneLights* table) {
    // The previous table is not deleted, since the scene does not own it.
    lightTable = table;
    ensureDefaultLight();
}

void ZagScene::ensureDefaultLight() {
    if (!lightTable->light(0))
        addDefaultLight();
}

int ZagScene::addDefaultLight() {
    // Tested before the light is allocated, so that a full table leaves no light without an owner.
    if (lightTable->isFull())
        return -1;
    auto* l = new ZagLight();
    l->on = true;
    l->fixedToViewer = true;
    l->intensity = 1;
    l->addAttribute(ZaLightAmbientAttr(0, 0, 0));
    l->addAttribute(ZaLightDiffuseAttr(1, 1, 1));
    l->addAttribute(ZaLightSpecularAttr(1, 1, 1));
    // A fourth coordinate of 0 makes this a direction, not a place, as is usual in GL.
    l->addAttribute(ZaLightPosAttr(0, 0, 1, 0));
    l->addAttribute(ZaLightSpotDirectionAttr(0, 0, -1));
    // Exponent 0 with a cutoff of 180 degrees is GL's setting for a light without a cone.
    l->addAttribute(ZaLightSpotLightAttr(0, 180));
    l->addAttribute(ZaLightAttenuationAttr(1, 0, 0));
    return lightTable->addLight(l);
}

void ZagScene::applyLighting(bool worldFixed, bool forShadowPass) {
    ZagGlobalLightingModel.applyAmbient();
    // With shadows off the flag is dropped, so that shadow-casting lights are still applied.
    lightTable->applyLights(worldFixed, forShadowPass && shadowMode != 0);
}

// --- The transform in view axes

void ZagScene::position(float& h, float& u, float& d) const {
    // Elements 12 to 14 hold the translation. With y up, h, u and d read x, y and z; with z up
    // they read y, z and x.
    const float t[3] = {transform[12], transform[13], transform[14]};
    h = t[floor.firstAxis];
    u = t[floor.upAxis];
    d = t[floor.secondAxis];
}

void ZagScene::setPosition(float h, float u, float d) {
    transform[12 + floor.firstAxis] = h;
    transform[12 + floor.upAxis] = u;
    transform[12 + floor.secondAxis] = d;
}

void ZagScene::axisOrder(int order[3]) const {
    // Axis numbers here count from 1: y up gives 3, 1, 2 and z up gives 1, 2, 3. Reading and
    // setting the orientation must share this order to undo each other.
    order[0] = floor.secondAxis + 1;
    order[1] = floor.firstAxis + 1;
    order[2] = floor.upAxis + 1;
}

void ZagScene::setOrientation(float h, float u, float d) {
    float angles[3];
    // The angles are stored by the axis they turn about, not by their place in the order.
    angles[floor.firstAxis] = h;
    angles[floor.upAxis] = u;
    angles[floor.secondAxis] = d;
    int order[3];
    axisOrder(order);
    ZtMatrix3 r;
    ZtEulerToMatrix3(r, ZtPoint(angles[0], angles[1], angles[2]), order);
    transform.setRotation(r);
}

void ZagScene::orientation(float& h, float& u, float& d) const {
    int order[3];
    axisOrder(order);
    ZtMatrix3 r;
    transform.getRotation(r);
    float angles[3] = {0, 0, 0};
    ZtMatrix3ToEuler(angles, order, r);
    h = angles[floor.firstAxis];
    u = angles[floor.upAxis];
    d = intoHalfTurn(angles[floor.secondAxis]);
    // The same rotation turned the other way round about the depth axis;
    // the smaller depth angle wins.
    const float altH = Pi - h;
    const float altU = u + Pi;
    const float altD = intoHalfTurn(d + Pi);
    // A depth angle of 3 has the alternative of about -0.14, which wins. Only the depth angles are
    // folded, so h and u may then exceed half a turn.
    if (std::fabs(d) > std::fabs(altD)) {
        h = altH;
        u = altU;
        d = altD;
    }
}

void ZagScene::changeUpAxis(bool zUp) {
    // Both must be read before the floor switches, because the roles decide which elements they
    // mean. A position of (1, 2, 3) with y up is written back as (3, 1, 2) with z up.
    float oh, ou, od, ph, pu, pd;
    orientation(oh, ou, od);
    position(ph, pu, pd);
    if (zUp)
        floor.setZUp();
    else
        floor.setYUp();
    setOrientation(oh, ou, od);
    setPosition(ph, pu, pd);
    // The lights follow the depth axis, which is x with z up and z with y up.
    if (zUp)
        lightTable->aimAlongX();
    else
        lightTable->aimAlongZ();
}

void ZagScene::setZUp() { changeUpAxis(true); }
void ZagScene::setYUp() { changeUpAxis(false); }

void ZagScene::centerOnAxes(const ZtPoint& point) {
    const float p[3] = {point.x, point.y, point.z};
    // The depth coordinate is left alone, so centring does not change how far away the model lies.
    transform[12 + floor.firstAxis] -= p[floor.firstAxis];
    transform[12 + floor.upAxis] -= p[floor.upAxis];
}

void ZagScene::centerAt(const ZtPoint& point) {
    ZtPoint world;
    ZtCoordSystem::transformPoint(world, point, transform);
    centerOnAxes(world);
}

// --- Matrices

void ZagScene::clipMatrix(ZtCoordSystem& out) const {
    // The context must be current and its model-view matrix must not yet contain the scene's
    // transform, or that would be applied twice.
    float projection[16], modelview[16];
    ZgGetProjectionMatrix(projection);
    ZgGetModelviewMatrix(modelview);
    ZtCoordSystem view(modelview);
    // Points pass through the scene's transform first, then the model-view, then the projection.
    // The result overwrites one of its own inputs, so setConcatenation has to allow that.
    view.setConcatenation(transform, view);
    out.setConcatenation(view, ZtCoordSystem(projection));
}

void ZagScene::inverseClipMatrix(ZtCoordSystem& out) const {
    clipMatrix(out);
    out.invert();
}

void ZagScene::unproject(float x, float y, ZtPoint& nearPoint, ZtPoint& farPoint) const {
    ZtCoordSystem inverse;
    inverseClipMatrix(inverse);
    // In GL's device coordinates z is -1 on the near plane and 1 on the far one.
    ZtCoordSystem::transformPoint(nearPoint, ZtPoint(x, y, -1), inverse);
    ZtCoordSystem::transformPoint(farPoint, ZtPoint(x, y, 1), inverse);
}

namespace {
// The starting animation must not be null; one without a parent is its own top.
const ZagAnim* topOf(const ZagAnim* a) {
    while (a->parentAnim)
        a = a->parentAnim;
    return a;
}
}  // namespace

void ZagScene::worldMatrixOf(ZtCoordSystem& out, const ZagAnim* anim, int frame) {
    relativeMatrix(topOf(anim), out, anim, frame, nullptr);
}

void ZagScene::worldMatrixOf(ZtCoordSystem& out, const ZagAnim* anim) {
    relativeCurrentMatrix(topOf(anim), out, anim);
}

void ZagScene::bodyPointIn(const ZagAnim* ancestor, ZtPoint& point, const ZagAnim* anim,
                           ZagBody* body, bool& found) {
    // Cleared before the early returns, which leave point untouched, so callers must test found
    // first.
    found = false;
    if (!anim || !body)
        return;
    ZtPoint centre;
    bool ok = false;
    anim->currentBodyCentre(centre, body, ok);
    if (!ok)
        return;
    currentAncestorPoint(ancestor, point, anim, centre);
    found = true;
}

// --- Shadows, axes and GL resources

void ZagScene::setShadowMode(int mode) {
    // Only turning shadows on or off matters here: going from mode 1 to 2 keeps the data already
    // built. The new mode has to be stored before the update, which reads it.
    const bool changed = (shadowMode != 0) != (mode != 0);
    shadowMode = mode;
    if (changed)
        updateShadowData();
}

void ZagScene::updateShadowData() {
    const bool on = shadowMode != 0;
    forTree(this, [on](ZagAnim* a) {
        ZagModel* m = a->model();
        // This return skips only the one animation; the walk still goes on to its children.
        if (!m || a->occluderOnly)
            return;
        for (int i = 0; i < m->bodies.count; ++i) {
            ZagBody* b = m->bodies.items[i];
            if (!b)
                continue;
            if (on)
                b->buildShadowData();
            else
                b->freeShadowData();
        }
    });
}

void ZagScene::showAxes() {
    axes.hidden = false;
    for (ZagAnim* child : children)
        child->setAllBodyAxesShown(true);
}

void ZagScene::hideAxes() {
    axes.hidden = true;
    for (ZagAnim* child : children)
        child->setAllBodyAxesShown(false);
}

void ZagScene::createGLResources() {
    if (!ZgTexEnv::state())
        ZgTexEnv::set();
    ZgSetTexEnvModulate();
    ZagAnim::createGLResources(true);
}

void ZagScene::freeGLResources() {
    if (ZgTexEnv::state())
        ZgTexEnv::clear();
    // Unbound first, so that no material stays current while the tree's resources are freed.
    ZagMaterial::unbindCurrent();
    ZagAnim::freeGLResources(true);
    // The axes are a member, not a child animation, so the tree walk does not reach them.
    axes.freeGLResources();
}

void ZagScene::createTreeGLResources() { ZagAnim::createGLResources(true); }

void ZagScene::freeTreeGLResources() {
    ZagMaterial::unbindCurrent();
    ZagAnim::freeGLResources(true);
}

bool ZagScene::framesValid() {
    // The children's answers are not used; the scene reports true whatever they return.
    for (ZagAnim* child : children)
        child->framesValid();
    return true;
}
