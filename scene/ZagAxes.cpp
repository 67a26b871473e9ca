/*
 * Builds three coloured materials along with the object and draws one arrow per axis with them.
 * The constructors allocate the materials and the destructor deletes them; copying and assigning
 * carry settings over but leave each object its own three. Drawing compiles the display lists when
 * they are absent, and freeing them lets a later draw start over.
 */
#include "scene/ZagAxes.h"

#include "drawing/ZagMaterial.h"
#include "graphics/ZgArrow.h"

namespace {

constexpr float AxisLength = 12;
constexpr float ShaftHalfWidth = 0.15f;

// The caller owns the result. Diffuse, specular and ambient get the same colour; the casts bring
// the three attributes to one type for the loop.
ZagMaterial* axisMaterial(float red, float green, float blue) {
    auto* m = new ZagMaterial();
    for (Za_MatRGBAttr* a : {static_cast<Za_MatRGBAttr*>(m->addDiffuseAttr()),
                             static_cast<Za_MatRGBAttr*>(m->addSpecularAttr()),
                             static_cast<Za_MatRGBAttr*>(m->addAmbientAttr())}) {
        a->red = red;
        a->green = green;
        a->blue = blue;
    }
    return m;
}

}  // namespace

ZagAxes::ZagAxes()
    : xMaterial(axisMaterial(0.5f, 0, 0)),
      yMaterial(axisMaterial(0, 0.5f, 0)),
      zMaterial(axisMaterial(0, 0, 0.5f)) {}

// Delegating to the default constructor gives the copy new materials; with shared pointers both
// destructors would delete the same ones.
ZagAxes::ZagAxes(const ZagAxes& other) : ZagAxes() {
    setRelativeBody(other.relativeBody);
    relativeMode = other.relativeMode;
    name = other.name;
    hidden = other.hidden;
    labels = other.labels;
}

ZagAxes::~ZagAxes() {
    delete xMaterial;
    delete yMaterial;
    delete zMaterial;
}

void ZagAxes::assign(const ZagAxes& other) {
    if (this == &other)
        return;
    // The base assignment only detaches: unlike the copy constructor, this leaves the relative
    // body and mode as they were.
    ZagDrawable::operator=(other);
    name = other.name;
    hidden = other.hidden;
    labels = other.labels;
}

void ZagAxes::freeGLResources() {
    for (ZagMaterial* m : {xMaterial, yMaterial, zMaterial})
        m->freeGLResources();
}

void ZagAxes::draw(bool) {
    // The x material answers for all three, since they are compiled and freed together.
    if (xMaterial->displayList < 1) {
        xMaterial->makeGLResources();
        yMaterial->makeGLResources();
        zMaterial->makeGLResources();
    }
    struct Axis {
        ZagMaterial* material;
        ZtPoint direction;
        const char* label;
    };
    const Axis axes[3] = {{xMaterial, ZtPoint(AxisLength, 0, 0), "X"},
                          {yMaterial, ZtPoint(0, AxisLength, 0), "Y"},
                          {zMaterial, ZtPoint(0, 0, AxisLength), "Z"}};
    for (const Axis& axis : axes) {
        ZagMaterial::unbindCurrent();
        if (ZagCurrentMaterial != axis.material)
            axis.material->bind();
        ZgArrow arrow;
        arrow.tail = ZtPoint(0, 0, 0);
        arrow.direction = axis.direction;
        arrow.length = axis.direction.length();
        arrow.halfThickness = ShaftHalfWidth;
        arrow.head = 1;
        arrow.lineWidth = 0;
        arrow.label = labels == 1 ? axis.label : nullptr;
        arrow.labelPosition = axis.direction;
        arrow.draw();
    }
    ZagMaterial::unbindCurrent();
}
