// The animated model's OpenGL resources in a real context: the palette,
// the model's materials, the selection and override materials, made and
// freed through the tree of child animations.
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagMaterial.h"
#include "model/ZaMaterial.h"
#include "scene/ZagAnim.h"
#include "tests/scene/AnimFixtures.h"

#include <GL/gl.h>

namespace {

// Returns a new material that the caller must take over: the test puts one in the model's list and
// the others in unique_ptrs.
ZagMaterial* newMaterial(float r, float g, float b) {
    auto* m = new ZagMaterial;
    ZaMatDiffuseAttr* diffuse = m->addDiffuseAttr();
    diffuse->red = r;
    diffuse->green = g;
    diffuse->blue = b;
    return m;
}

// Built on the GL fixture because display lists and glIsList need a current OpenGL context.
class ZagAnimGuiTest : public vgl::GLTest {};

TEST_F(ZagAnimGuiTest, GLResourcesAreMadeAndFreedThroughTheTree) {
    vtest::FourBodyModel fb, childModel;
    fb.model.materials.append(newMaterial(1, 0, 0));
    fb.model.materials.items[0]->id = 1;
    std::unique_ptr<ZagMaterial> selection(newMaterial(0, 1, 1));
    std::unique_ptr<ZagMaterial> current(newMaterial(1, 1, 0));
    std::unique_ptr<ZagMaterial> override(newMaterial(0, 0, 1));
    ZagAnim::selectionMaterial = selection.get();
    ZagAnim::currentSelectionMaterial = current.get();

    ZagAnim parent, child;
    parent.setModel(&fb.model);
    parent.display.material = override.get();
    child.setModel(&childModel.model);
    parent.addChild(&child);
    // An assertion that stops the test, since the loops below index entries 0 to 7.
    ASSERT_EQ(parent.paletteMaterials.count, 8);

    // With false only the parent's own resources are made. A displayList of 0 means that no list
    // exists, as the child's palette shows.
    parent.createGLResources(false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_GT(parent.paletteMaterials.items[i]->displayList, 0) << i;
        EXPECT_TRUE(glIsList(static_cast<GLuint>(parent.paletteMaterials.items[i]->displayList)));
        EXPECT_EQ(child.paletteMaterials.items[i]->displayList, 0) << i;
    }
    EXPECT_GT(fb.model.materials.items[0]->displayList, 0);
    EXPECT_GT(selection->displayList, 0);
    EXPECT_GT(current->displayList, 0);
    EXPECT_GT(override->displayList, 0);

    // A material with a list keeps it; the children follow only when asked.
    const int selectionList = selection->displayList;
    parent.createGLResources(true);
    EXPECT_EQ(selection->displayList, selectionList);
    EXPECT_GT(child.paletteMaterials.items[7]->displayList, 0);
    EXPECT_TRUE(parent.materialsValid(true));

    // Freeing sets the field back to 0, so the list number is kept here to ask OpenGL afterwards
    // whether the list itself is gone.
    const int paletteList = parent.paletteMaterials.items[0]->displayList;
    parent.freeGLResources(true);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(parent.paletteMaterials.items[i]->displayList, 0) << i;
        EXPECT_EQ(child.paletteMaterials.items[i]->displayList, 0) << i;
    }
    EXPECT_FALSE(glIsList(static_cast<GLuint>(paletteList)));
    EXPECT_FALSE(glIsList(static_cast<GLuint>(selectionList)));
    // Freeing also reaches the two static selection materials and the override material, not just
    // the palette and the model's materials.
    EXPECT_EQ(selection->displayList, 0);
    EXPECT_EQ(current->displayList, 0);
    EXPECT_EQ(override->displayList, 0);
    EXPECT_EQ(fb.model.materials.items[0]->displayList, 0);

    // These pointers are static and outlast the test, while the unique_ptrs delete their materials
    // at its end, so they are cleared here.
    ZagAnim::selectionMaterial = nullptr;
    ZagAnim::currentSelectionMaterial = nullptr;
}

}  // namespace
