// The image region of a view: the aspect fitted into a window, a region
// size used as it is, the image shift, and the drawing area's region for a
// camera.
#include "graphics/ZgFitRegion.h"

#include "graphics/ZgDrawingArea.h"
#include "graphics/ZgGLConfig.h"

#include <gtest/gtest.h>

namespace {

struct FitRegion {
    float left, right, bottom, top;
};

FitRegion fit(const ZgPixelRect& rect, float rw, float rh, float aspect, float sx, float sy) {
    FitRegion r{};
    ZgFitRegion(rect, rw, rh, aspect, sx, sy, r.left, r.right, r.bottom, r.top);
    return r;
}

ZgPixelRect window(int w, int h) {
    ZgPixelRect r;
    r.left = 0;
    r.right = w - 1;
    r.top = h - 1;
    r.bottom = 0;
    return r;
}

TEST(ZgFitRegion, Table) {
    struct Case {
        ZgPixelRect rect;
        float regionWidth, regionHeight, aspect, shiftX, shiftY;
        FitRegion expected;
    };
    ZgPixelRect offset;  // a rectangle not at the origin: 101 x 51 pixels
    offset.left = 10;
    offset.right = 110;
    offset.top = 70;
    offset.bottom = 20;
    const Case cases[] = {
        // 400 x 300 at aspect 1: 300 x 300 around (199.5, 149.5).
        {window(400, 300), 0, 0, 1, 0, 0, {49.5f, 349.5f, -0.5f, 299.5f}},
        // At aspect 2: 400 x 200.
        {window(400, 300), 0, 0, 2, 0, 0, {-0.5f, 399.5f, 49.5f, 249.5f}},
        // The window's own aspect fills it.
        {window(400, 300), 0, 0, 4.0f / 3, 0, 0, {-0.5f, 399.5f, -0.5f, 299.5f}},
        // A region size of 100 x 0 is used unchanged; the aspect plays no part.
        {window(400, 300), 100, 0, 2, 0, 0, {149.5f, 249.5f, 149.5f, 149.5f}},
        {window(400, 300), 50, 20, 7, 0, 0, {174.5f, 224.5f, 139.5f, 159.5f}},
        // The shift moves the region.
        {window(400, 300), 0, 0, 1, 10, -5, {59.5f, 359.5f, -5.5f, 294.5f}},
        {offset, 0, 0, 1, 0, 0, {34.5f, 85.5f, 19.5f, 70.5f}},
    };
    for (const Case& c : cases) {
        FitRegion r = fit(c.rect, c.regionWidth, c.regionHeight, c.aspect, c.shiftX, c.shiftY);
        EXPECT_FLOAT_EQ(r.left, c.expected.left);
        EXPECT_FLOAT_EQ(r.right, c.expected.right);
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom);
        EXPECT_FLOAT_EQ(r.top, c.expected.top);
    }
}

TEST(ZgFitRegion, SizeStepAlone) {
    float w = 0, h = 0;
    ZgFitAspect(w, h, 0, 399, 0, 299, 2);
    EXPECT_FLOAT_EQ(w, 400);
    EXPECT_FLOAT_EQ(h, 200);
    ZgGLConfig camera;
    camera.aspectRatio = 0.5f;
    ZgFitConfigAspect(w, h, camera, 0, 399, 0, 299);
    EXPECT_FLOAT_EQ(w, 150);
    EXPECT_FLOAT_EQ(h, 300);
}

// A drawing area with nothing behind it, for its arithmetic.
class PlainArea : public ZgDrawingArea {
public:
    bool isInitialized() const override { return false; }
    bool hasSavedContext() const override { return false; }
    void saveContext() override {}
    void makeContextCurrent() override {}
    void restoreSavedContext() override {}
};

TEST(ZgFitRegion, DrawingAreaRegionOfACamera) {
    PlainArea area;
    area.width = 400;
    area.height = 300;
    ZgGLConfig camera;
    camera.aspectRatio = 1;
    camera.imageShift[0] = 2;
    camera.imageShift[1] = 3;
    FitRegion r{};
    area.imageRegion(camera, r.left, r.right, r.bottom, r.top);
    EXPECT_FLOAT_EQ(r.left, 51.5f);
    EXPECT_FLOAT_EQ(r.right, 351.5f);
    EXPECT_FLOAT_EQ(r.bottom, 2.5f);
    EXPECT_FLOAT_EQ(r.top, 302.5f);

    camera.regionSize[0] = 120;
    camera.regionSize[1] = 80;
    area.imageRegion(camera, r.left, r.right, r.bottom, r.top);
    EXPECT_FLOAT_EQ(r.left, 141.5f);
    EXPECT_FLOAT_EQ(r.right, 261.5f);
    EXPECT_FLOAT_EQ(r.bottom, 112.5f);
    EXPECT_FLOAT_EQ(r.top, 192.5f);
}

}  // namespace
