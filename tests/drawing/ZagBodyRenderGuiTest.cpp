// A body drawn through its render elements from the client arrays gives the
// pixels of the same body drawn element by element in immediate mode:
// polygons of two materials, a textured polygon, a strip, a strip with a
// swap flag (whose immediate-mode twin is its triangles as polygons), a
// polygon and a strip with a moving vertex, smooth and flat, under one
// light. The skin batches, which draw the opaque skin smooth with one draw
// per run of one material, give exactly the pixels of the render elements
// drawn one by one, also after the moving vertices moved.
#include "tests/graphics/GLTestSupport.h"

#include "drawing/ZagBody.h"
#include "drawing/ZagBodyDraw.h"
#include "drawing/ZagMaterial.h"
#include "drawing/ZagPolygon.h"
#include "drawing/ZagTMesh.h"
#include "drawing/ZagVertex.h"
#include "drawing/Zag_BodyRenderElement.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ZagBodyRenderGuiTest : public vgl::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        vgl::pixelProjection(Width, Height);
        glClearColor(0, 0, 0, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        const GLfloat fromViewer[4] = {0, 0, 1, 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat black[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        // Faces wound either way are lit, so that every flat face shows.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        static_cast<ZtFColor&>(*green.addDiffuseAttr()) = ZtFColor(0, 1, 0);
        static_cast<ZtFColor&>(*red.addDiffuseAttr()) = ZtFColor(1, 0.5f, 0);
        green.makeGLResources();
        red.makeGLResources();
        buildBody();
    }
    void TearDown() override {
        ZagMaterial::unbindCurrent();
        ZgSetFlatShading(false);
        glDisable(GL_LIGHT0);
        glDisable(GL_NORMALIZE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        green.freeGLResources();
        red.freeGLResources();
        GLTest::TearDown();
    }

    // A vertex whose normal leans with x, so that smooth shading shows.
    ZagVertex* vertex(float x, float y) {
        auto* v = new ZagVertex(ZtPoint(x, y, 0));
        v->setNormal(ZtPoint((x - 100) / 60, (y - 75) / 90, 1));
        body.vertices.append(v);
        return v;
    }
    template <class P>
    P* polygon(P* p, std::vector<ZagVertex*> corners, ZagMaterial* m) {
        p->setVertices(corners.data(), static_cast<int>(corners.size()));
        p->material = m;
        body.addElement(p);
        return p;
    }
    ZagTMesh* strip(std::vector<ZagVertex*> order, std::vector<int> swaps, ZagMaterial* m) {
        ZtDArray<ZagVertex*> vs;
        ZtDArray<int> flags;
        for (ZagVertex* v : order)
            vs.append(v);
        for (int s : swaps)
            flags.append(s);
        auto* mesh = new ZagTMesh;
        mesh->setVertices(vs, flags);
        mesh->material = m;
        body.addElement(mesh);
        return mesh;
    }

    void buildBody() {
        ZagVertex* shared = vertex(60, 60);  // a corner of three elements
        polygon(new ZagPolygon, {vertex(10, 10), vertex(60, 10), shared, vertex(10, 60)}, &green);
        polygon(new ZagPolygon, {shared, vertex(110, 40), vertex(90, 70)}, &red);
        polygon(new ZagPolygon, {vertex(60, 70), shared, vertex(90, 70), vertex(75, 100)}, &green);
        auto* textured = polygon(new ZagTexturedPolygon,
                                 {vertex(120, 10), vertex(190, 10), vertex(190, 50)}, &red);
        ZtDArray<ZaTextureCoords> pairs;
        for (int k = 0; k < 3; ++k)
            pairs.append(ZaTextureCoords(0.5f * static_cast<float>(k), 1));
        textured->setTextureCoords(pairs);
        // A folded strip: its face normals differ from the vertices'.
        ZagTMesh* folded = strip(
            {vertex(10, 140), vertex(10, 110), vertex(50, 145), vertex(60, 105), vertex(90, 140)},
            {}, &red);
        folded->vertices.items[3]->z = 0.5f;  // inside the projection's depth range
        folded->computeNormals();
        // Two fan steps around the strip's second vertex.
        swapped = strip(
            {vertex(118, 92), vertex(150, 60), vertex(150, 105), vertex(182, 92), vertex(195, 60)},
            {0, 0, 0, 1, 1}, &green);
        // A moving corner keeps its polygon and its strip in immediate mode.
        movingCorner =
            polygon(new ZagPolygon,
                    {vertex(100, 110), vertex(130, 110), vertex(125, 130), vertex(115, 145)},
                    &green)
                ->vertices.items[0];
        movingCorner->addEffect(new ZagVertexFlexEffect(0.5f));
        ZagTMesh* moving = strip(
            {vertex(140, 112), vertex(140, 140), vertex(165, 115), vertex(170, 145)}, {}, &red);
        moving->vertices.items[2]->addEffect(new ZagVertexFlexEffect(0.5f));
        body.updateRenderElements();
    }

    // The render elements over the client arrays, as the body's drawing
    // loop uses them.
    void drawThroughRenderElements(bool flat) {
        glVertexPointer(3, GL_FLOAT, 0, body.vertexArray.items);
        glNormalPointer(GL_FLOAT, 0, body.normalArray.items);
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(2, GL_FLOAT, 0, body.texCoordArray.items);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (int i = 0; i < body.renderElementCount(); ++i) {
            Zag_BodyRenderElement* r = body.renderElement(i);
            if (r->usesTexCoords())
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            else
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            if (!flat || r->flatUsesNormalArray())
                glEnableClientState(GL_NORMAL_ARRAY);
            else
                glDisableClientState(GL_NORMAL_ARRAY);
            if (flat)
                r->drawFlat();
            else
                r->drawSmooth(true);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    void drawElementByElement(bool flat) {
        for (int i = 0; i < body.elementCount(); ++i) {
            Zag_BodyElement* e = body.element(i);
            if (e->material != ZagCurrentMaterial)
                e->material->bind();
            if (e == swapped) {
                ZtDArray<ZagPolygon> triangles;
                swapped->toPolygons(triangles);
                for (int t = 0; t < triangles.count; ++t)
                    flat ? triangles.items[t].drawFlat() : triangles.items[t].drawSmooth();
                triangles.setSize(0);
            } else {
                flat ? e->drawFlat() : e->drawSmooth();
            }
        }
    }

    // The body's own opaque pass: the skin batches.
    void drawSkin() {
        body.skinShown = true;
        ZagDrawContext context;
        ZagDrawBody(body, context);
        body.skinShown = false;
    }

    enum class Drawn { ElementByElement, RenderElements, SkinBatches };
    // flat: the elements' flat drawing (the skin batches draw smooth);
    // flatModel: the flat shade model.
    std::vector<unsigned char> frame(Drawn how, bool flat, bool flatModel) {
        glClear(GL_COLOR_BUFFER_BIT);
        ZagMaterial::unbindCurrent();
        ZgSetFlatShading(flatModel);
        switch (how) {
        case Drawn::ElementByElement: drawElementByElement(flat); break;
        case Drawn::RenderElements: drawThroughRenderElements(flat); break;
        case Drawn::SkinBatches: drawSkin(); break;
        }
        std::vector<unsigned char> rgba(4 * Width * Height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    ZagMaterial green, red;
    ZagBody body;
    ZagTMesh* swapped = nullptr;
    ZagVertex* movingCorner = nullptr;
};

int coveredPixels(const std::vector<unsigned char>& rgba) {
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        n += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    return n;
}

// The pixels that differ at all, and where the first is.
std::string differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                        int width) {
    int n = 0;
    size_t first = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 3) != 0 && n++ == 0)
            first = i / 4;
    if (n == 0)
        return "none";
    return std::to_string(n) + ", the first at " + std::to_string(first % width) + ", " +
           std::to_string(first / width);
}

}  // namespace

TEST_F(ZagBodyRenderGuiTest, ClientArraysDrawTheSamePixelsAsImmediateMode) {
    // The batching the comparison rests on: a run ends where the next
    // polygon of its kind has another material; the strips and the moving
    // polygon in list order; the open runs at the end.
    std::vector<int> kinds;
    for (int i = 0; i < body.renderElementCount(); ++i)
        kinds.push_back(body.renderElement(i)->kind);
    EXPECT_EQ(kinds,
              (std::vector<int>{Zag_BodyRenderElement::PolyGroup, Zag_BodyRenderElement::PolyGroup,
                                Zag_BodyRenderElement::TriangleMesh,
                                Zag_BodyRenderElement::TriangleMesh, Zag_BodyRenderElement::Basic,
                                Zag_BodyRenderElement::Basic, Zag_BodyRenderElement::PolyGroup,
                                Zag_BodyRenderElement::TexturedPolyGroup}));

    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "smooth");
        std::vector<unsigned char> batched = frame(Drawn::RenderElements, flat, flat);
        std::vector<unsigned char> immediate = frame(Drawn::ElementByElement, flat, flat);
        int covered = 0, differing = 0, firstX = -1, firstY = -1;
        for (int i = 0; i < Width * Height; ++i) {
            const unsigned char* a = &batched[4 * static_cast<size_t>(i)];
            const unsigned char* b = &immediate[4 * static_cast<size_t>(i)];
            covered += (b[0] | b[1] | b[2]) != 0;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(a[c] - b[c]) <= 1;
            if (!same && differing++ == 0) {
                firstX = i % Width;
                firstY = i / Width;
            }
        }
        EXPECT_GT(covered, 5000);  // the elements really drew
        EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY;
    }
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ZagBodyRenderGuiTest, SkinBatchesDrawExactlyTheRenderElementsPixels) {
    // One draw per run of render elements of one material and texture
    // state, in their order: the first green polygon; the red polygon and
    // the red strip; the green strip and the moving green polygon; the
    // moving red strip; the third green polygon; the textured red polygon.
    struct Run {
        ZagMaterial* material;
        bool texCoords;
    };
    const std::vector<Run> runs = {{&green, false}, {&red, false},   {&green, false},
                                   {&red, false},   {&green, false}, {&red, true}};
    ASSERT_EQ(body.skinBatchCount(), static_cast<int>(runs.size()));
    for (int i = 0; i < body.skinBatchCount(); ++i) {
        SCOPED_TRACE(i);
        const ZagBody_SkinBatch& b = body.skinBatch(i);
        EXPECT_EQ(b.element, nullptr) << "every element here is drawn from triangles";
        EXPECT_EQ(b.material, runs[static_cast<size_t>(i)].material);
        EXPECT_EQ(b.texCoords, runs[static_cast<size_t>(i)].texCoords);
        EXPECT_GT(b.count, 0);
        EXPECT_EQ(b.count % 3, 0);
    }

    // Both shade models, the render elements drawn smooth: under the flat
    // one each triangle takes the colour of the vertex OpenGL takes it
    // from, for a polygon its first corner.
    for (bool moved : {false, true}) {
        if (moved) {
            // The moving corner moves and turns; the batches read it anew.
            movingCorner->x += 6;
            movingCorner->y -= 4;
            movingCorner->setNormal(ZtPoint(0.6f, -0.3f, 1));
        }
        for (bool flatModel : {false, true}) {
            SCOPED_TRACE(std::string(moved ? "moved, " : "at rest, ") +
                         (flatModel ? "flat shade model" : "smooth shade model"));
            const std::vector<unsigned char> batches = frame(Drawn::SkinBatches, false, flatModel);
            const std::vector<unsigned char> elements =
                frame(Drawn::RenderElements, false, flatModel);
            EXPECT_GT(coveredPixels(elements), 5000);
            EXPECT_EQ(differences(batches, elements, Width), "none");
        }
    }
    ZgSetFlatShading(false);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
