// The world axes of the scene: three solid arrows 12 units long from the
// origin along x, y and z, each in a dark material of its own colour (red,
// green, blue) and labelled "X", "Y", "Z" at the tip unless labels are off.
// The materials belong to the axes object; their display lists are
// compiled at the first draw with a current OpenGL context.
#pragma once

#include "scene/ZagDrawable.h"

class ZagMaterial;

class ZagAxes : public ZagDrawable {
public:
    // Labels on, three new materials.
    ZagAxes();
    // The name, hidden flag and labels; three new materials of its own.
    ZagAxes(const ZagAxes& other);
    ZagAxes& operator=(const ZagAxes&) = delete;
    // Deletes the three materials.
    ~ZagAxes() override;

    // The name, hidden flag and labels of the other; detached; keeps its
    // own materials.
    void assign(const ZagAxes& other);

    void draw(bool pushMatrix) override;
    // The materials' display lists deleted (a context is current); the
    // next draw compiles them again.
    void freeGLResources();

    ZagMaterial* xMaterial;  // owned
    ZagMaterial* yMaterial;  // owned
    ZagMaterial* zMaterial;  // owned
    int labels = 1;          // 1: the letters at the tips
};
