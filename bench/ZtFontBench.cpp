// OpenGL text with the embedded faces: what the first text at a new size
// costs, and what every later string costs.
//
// - DecodeEmbeddedFace: a face decoded from its uuencoded table (the bytes
//   FreeType opens), against reading the same file from Debian's fonts
//   folder (warm in the page cache).
// - BuildFont: the 96 glyphs of one size rendered by FreeType, decoding
//   included, against the decoding alone.
// - DrawLine: a line of 40 characters drawn 100 times through the glyph
//   display lists, against the same line through the lists glXUseXFont
//   makes of an X server font (the other text set of the wrapper layer).
//   Both end with glFinish. This one needs an X server ($DISPLAY, e.g.
//   through scripts/with-xvfb.sh) and is skipped without one.
#include "base/ZtByteBuffer.h"
#include "bench/BenchGLWindow.h"
#include "bench/BenchRatio.h"
#include "graphics/ZgFontText.h"
#include "graphics/ZgGL.h"
#include "graphics/ZgxFont.h"
#include "graphics/ZgxGLContext.h"
#include "graphics/ZtFont.h"
#include "graphics/ZtFontData.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

namespace {

const char* const DebianMonoRegular =
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
const char* const Line = "Pelvis (12)  TX sysvar 31  RZ 0.25 * 32 ";

void BM_DecodeEmbeddedFace(benchmark::State& state) {
    bench::runAgainstBaseline(
        state,
        [] {
            ZtByteBuffer bytes;
            ZtFontData(0, true, bytes);
            benchmark::DoNotOptimize(bytes.begin);
        },
        [] {
            ZtByteBuffer bytes;
            bytes.loadFile(DebianMonoRegular);
            benchmark::DoNotOptimize(bytes.begin);
        });
}
BENCHMARK(BM_DecodeEmbeddedFace)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BuildFont(benchmark::State& state) {
    const int pixels = static_cast<int>(state.range(0));
    bench::runAgainstBaseline(
        state,
        [pixels] {
            ZtFont font(true, 0, pixels, true);
            benchmark::DoNotOptimize(font.build());
        },
        [] {
            ZtByteBuffer bytes;
            ZtFontData(0, true, bytes);
            benchmark::DoNotOptimize(bytes.begin);
        });
}
BENCHMARK(BM_BuildFont)->Arg(12)->Arg(24)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

// One window and display connection for the whole program (the X fonts of
// the baseline stay loaded on the connection they were loaded on), with a
// pixel projection.
bench::GLWindow& glWindow() {
    static bench::GLWindow window(400, 100);
    static const bool projected = [] {
        if (window.ok()) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, 400, 0, 100, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        return true;
    }();
    (void)projected;
    return window;
}

void drawLines(const ZgTextCallbacks& set) {
    ZgSetTextCallbacks(set);
    for (int i = 0; i < 100; ++i) {
        ZgRasterPos2(4, static_cast<float>(10 + i % 80));
        ZgDrawText(Line);
    }
    glFinish();
}

void BM_DrawLine(benchmark::State& state) {
    bench::GLWindow& window = glWindow();
    if (!window.ok()) {
        state.SkipWithError("no X server with GLX ($DISPLAY)");
        return;
    }
    ZgSetFontSize(static_cast<int>(state.range(0)));
    // The lists of both sets are made before timing starts.
    drawLines(ZgBitmapTextCallbacks());
    drawLines(ZgxTextCallbacks());
    // Mesa raises GL_OUT_OF_MEMORY once when it cannot pack the X font's
    // lists into one texture; it draws them one by one instead.
    while (glGetError() != GL_NO_ERROR) {}
    bench::runAgainstBaseline(
        state, [] { drawLines(ZgBitmapTextCallbacks()); }, [] { drawLines(ZgxTextCallbacks()); });
    ZgSetFontSize(0);
}
BENCHMARK(BM_DrawLine)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
