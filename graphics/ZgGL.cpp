/*
 * Wraps fixed-function OpenGL behind small indexes and plain arguments. Indexes are turned into
 * OpenGL constants through bounds-checked tables, and a bad one ends in ZtFatal. File-level
 * variables hold what the layer must remember itself: the matrix mode, the push counts, model-view
 * matrices beyond OpenGL's stack, the colour override, the raster position and the text settings.
 * There is one set of them, not one per context, so pushes and pops must pair up within the same
 * context. Text goes through the installed callbacks, which read the size, scale and raster
 * position back from here.
 */
#include "graphics/ZgGL.h"

#include "base/ZtFatal.h"
#include "base/ZtMathConstants.h"
#include "base/ZtMatrix4x4.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

namespace {

// The callers' indexes are positions in these tables, so reordering one changes what existing
// calls mean. This one serves both the depth and the stencil comparison.
const GLenum depthFunctions[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum blendFactors[] = {GL_ZERO,
                               GL_ONE,
                               GL_DST_COLOR,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_SRC_ALPHA_SATURATE,
                               GL_CONSTANT_COLOR};
// In the same order as stackDepth and the depthQueries of ZgMatrixStackDepth, which use the same
// index.
const GLenum matrixModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};
const GLenum polygonModes[] = {GL_POINT, GL_LINE, GL_FILL};
const GLenum faces[] = {GL_FRONT, GL_BACK};
const GLenum stencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
const GLenum lightParams[] = {GL_AMBIENT,
                              GL_DIFFUSE,
                              GL_SPECULAR,
                              GL_POSITION,
                              GL_SPOT_DIRECTION,
                              GL_CONSTANT_ATTENUATION,
                              GL_LINEAR_ATTENUATION,
                              GL_SPOT_EXPONENT,
                              GL_SPOT_CUTOFF};
const GLenum materialParams[] = {GL_EMISSION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
const int lightCount = 8;

// The first push that OpenGL's model-view stack does not take.
const unsigned firstOverflowDepth = 32;

// One model-view matrix saved by a push beyond OpenGL's stack.
struct OverflowNode {
    // In the order glGetFloatv returns and glLoadMatrixf takes, so it is saved and restored
    // without conversion.
    float matrix[16];
    OverflowNode* next;
};

uint32_t matrixMode = ZgModelviewMode;  // remembered index of the current mode
// Pushes not yet popped, per mode: wider than the depth handed back, so
// that a body tree deeper than 65,535 pushes still finds its saved matrices.
uint32_t stackDepth[3] = {0, 0, 0};
OverflowNode* overflowHead = nullptr;  // newest saved matrix first

// Both 0 leave colours as they are; see ZgApplyColorOverride.
uint32_t overrideMask = 0;
uint32_t overrideValue = 0;
// Kept here as given, because OpenGL's own raster position can be read back only after
// transformation to window coordinates.
float rasterPos[3] = {0, 0, 0};
int insideBegin = 0;
ZgTextCallbacks textCallbacks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
int fontSize = 0;
float textScale = 1.0f;

template <size_t N>
GLenum tableValue(const GLenum (&table)[N], int index, const char* what) {
    // N comes from the table itself, so the limit follows when an entry is added. Index 3 into
    // polygonModes is reported as outside 0..2.
    if (index < 0 || static_cast<size_t>(index) >= N)
        ZtFatal("%s: index %d is outside 0..%d\n", what, index, static_cast<int>(N) - 1);
    return table[index];
}

GLenum lightOf(int index, const char* what) {
    if (index < 0 || index >= lightCount)
        ZtFatal("%s: light %d is outside 0..%d\n", what, index, lightCount - 1);
    // OpenGL numbers its lights consecutively from GL_LIGHT0 and guarantees at least 8, hence the
    // fixed limit.
    return GL_LIGHT0 + index;
}

void beginPrimitive(GLenum mode) {
    // The flag brackets the OpenGL calls: it is set before glBegin and cleared after glEnd, so
    // ZgInsideBegin answers 1 throughout the primitive.
    insideBegin = 1;
    glBegin(mode);
}

void endPrimitive() {
    glEnd();
    insideBegin = 0;
}

}  // namespace

int ZgTexEnv::state_ = 0;

// ---------------------------------------------------------------------------
// State and capabilities

void ZgSetBackFaceCulling(bool on) {
    // Switching on also selects the back faces, whereas ZgSetFaceCulling keeps whichever face
    // ZgCullFace chose.
    if (on) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void ZgSetTwoSidedLighting(bool on) { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0); }

void ZgSetDepthTest(bool on) {
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void ZgEnableDepthTest() { glEnable(GL_DEPTH_TEST); }
void ZgDisableDepthTest() { glDisable(GL_DEPTH_TEST); }
void ZgSetFlatShading(bool flat) { glShadeModel(flat ? GL_FLAT : GL_SMOOTH); }

void ZgSetDepthFunc(int index) { glDepthFunc(tableValue(depthFunctions, index, "ZgSetDepthFunc")); }

void ZgSetDepthMask(bool write) { glDepthMask(write ? GL_TRUE : GL_FALSE); }

void ZgColorMask(bool red, bool green, bool blue, bool alpha) { glColorMask(red, green, blue, alpha); }

void ZgSetBlendFunc(int sourceIndex, int destinationIndex) {
    // Both indexes are checked before any state changes. One and zero mean that the source simply
    // replaces the destination, so blending is switched off for that pair; the factors are still
    // set, so that OpenGL's state agrees with the last call.
    GLenum source = tableValue(blendFactors, sourceIndex, "ZgSetBlendFunc");
    GLenum destination = tableValue(blendFactors, destinationIndex, "ZgSetBlendFunc");
    if (sourceIndex == ZgBlendOne && destinationIndex == ZgBlendZero)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glBlendFunc(source, destination);
}

void ZgEnableLight(int light) { glEnable(lightOf(light, "ZgEnableLight")); }
void ZgDisableLight(int light) { glDisable(lightOf(light, "ZgDisableLight")); }
bool ZgIsLightEnabled(int light) { return glIsEnabled(lightOf(light, "ZgIsLightEnabled")) == GL_TRUE; }
int ZgLightEnumerant(int light) { return static_cast<int>(lightOf(light, "ZgLightEnumerant")); }

void ZgSetLineWidth(int pixels) { glLineWidth(static_cast<GLfloat>(pixels)); }

int ZgLineWidth() {
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // The fraction is cut off: a width of 1.5 set outside this layer reads as 1.
    return static_cast<int>(width);
}

void ZgSetLineStipple(int factor, uint16_t pattern) { glLineStipple(factor, pattern); }
void ZgEnableLineStipple() { glEnable(GL_LINE_STIPPLE); }
void ZgDisableLineStipple() { glDisable(GL_LINE_STIPPLE); }
void ZgPolygonOffset(float factor, float units) { glPolygonOffset(factor, units); }
void ZgEnablePolygonOffsetFill() { glEnable(GL_POLYGON_OFFSET_FILL); }
void ZgDisablePolygonOffsetFill() { glDisable(GL_POLYGON_OFFSET_FILL); }
void ZgEnablePolygonOffsetLine() { glEnable(GL_POLYGON_OFFSET_LINE); }
void ZgDisablePolygonOffsetLine() { glDisable(GL_POLYGON_OFFSET_LINE); }

void ZgSetPolygonMode(int index) {
    glPolygonMode(GL_FRONT_AND_BACK, tableValue(polygonModes, index, "ZgSetPolygonMode"));
}

int ZgPolygonMode() {
    // OpenGL returns the front mode and then the back mode. ZgSetPolygonMode sets both alike, so
    // the back one is enough; the result is an index that ZgSetPolygonMode accepts.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    if (modes[1] == GL_POINT) return 0;
    if (modes[1] == GL_LINE) return 1;
    return 2;
}

void ZgPixelZoom(float x, float y) { glPixelZoom(x, y); }

int ZgStencilBits() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits;
}

void ZgSetColorIndex(int index) { glIndexi(index); }
void ZgClearDepth() { glClear(GL_DEPTH_BUFFER_BIT); }
void ZgClearColorBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void ZgSetClearColor(uint32_t packed) {
    // Red is the lowest byte and alpha the highest: 0xff0000ff is opaque red.
    glClearColor((packed & 0xff) / 255.0f, ((packed >> 8) & 0xff) / 255.0f,
                 ((packed >> 16) & 0xff) / 255.0f, ((packed >> 24) & 0xff) / 255.0f);
}

void ZgClearIndex(unsigned index) { glClearIndex(static_cast<GLfloat>(index)); }

namespace {

void setCapability(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

GLbitfield attributeBitsOf(uint32_t bits) {
    // The full set is translated as a whole, because GL_ALL_ATTRIB_BITS covers groups that have no
    // bit of their own below. Other bits without a test are ignored.
    if (bits == ZgAttribAll)
        return GL_ALL_ATTRIB_BITS;
    GLbitfield gl = 0;
    if (bits & ZgAttribCurrent)
        gl |= GL_CURRENT_BIT;
    if (bits & ZgAttribDepth)
        gl |= GL_DEPTH_BUFFER_BIT;
    if (bits & ZgAttribEnable)
        gl |= GL_ENABLE_BIT;
    if (bits & ZgAttribStencil)
        gl |= GL_STENCIL_BUFFER_BIT;
    if (bits & ZgAttribPolygon)
        gl |= GL_POLYGON_BIT;
    return gl;
}

}  // namespace

void ZgSetLighting(bool on) { setCapability(GL_LIGHTING, on); }
void ZgSetTexturing(bool on) { setCapability(GL_TEXTURE_2D, on); }
void ZgSetRescaleNormal(bool on) { setCapability(GL_RESCALE_NORMAL, on); }
void ZgDisableBlending() { glDisable(GL_BLEND); }
void ZgSetFaceCulling(bool on) { setCapability(GL_CULL_FACE, on); }
void ZgCullFace(int faceIndex) { glCullFace(tableValue(faces, faceIndex, "ZgCullFace")); }
void ZgPushAttributes(uint32_t bits) { glPushAttrib(attributeBitsOf(bits)); }
void ZgPopAttributes() { glPopAttrib(); }

// ---------------------------------------------------------------------------
// Stencil

void ZgSetStencilTest(bool on) { setCapability(GL_STENCIL_TEST, on); }

void ZgStencilFunc(int comparisonIndex, int reference, uint32_t mask) {
    // The eight comparison constants are the same for stencil and depth, so the depth table is
    // reused.
    glStencilFunc(tableValue(depthFunctions, comparisonIndex, "ZgStencilFunc"), reference, mask);
}

void ZgStencilOp(int failIndex, int depthFailIndex, int passIndex) {
    glStencilOp(tableValue(stencilOps, failIndex, "ZgStencilOp"),
                tableValue(stencilOps, depthFailIndex, "ZgStencilOp"),
                tableValue(stencilOps, passIndex, "ZgStencilOp"));
}

void ZgStencilMask(uint32_t mask) { glStencilMask(mask); }
void ZgClearStencil() { glClear(GL_STENCIL_BUFFER_BIT); }

// ---------------------------------------------------------------------------
// Lights and fog

void ZgSetLightParam(int light, int paramIndex, const float* values) {
    // The number of values read depends on the parameter: four for the colours and the position,
    // three for the spot direction, one for the rest. Positions and directions are transformed by
    // the model-view matrix current at this call, so that matrix must be set first.
    glLightfv(lightOf(light, "ZgSetLightParam"),
              tableValue(lightParams, paramIndex, "ZgSetLightParam"), values);
}

void ZgSetLightModelAmbient(const float rgba[4]) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba); }
void ZgGetLightModelAmbient(float rgba[4]) { glGetFloatv(GL_LIGHT_MODEL_AMBIENT, rgba); }

void ZgEnableFog(float density, const float rgba[4]) {
    glEnable(GL_FOG);
    // The fog mode is left alone. The density counts in the exponential modes, of which GL_EXP is
    // OpenGL's default.
    glFogf(GL_FOG_DENSITY, density);
    glFogfv(GL_FOG_COLOR, rgba);
}

void ZgDisableFog() { glDisable(GL_FOG); }

// ---------------------------------------------------------------------------
// Primitives

void ZgBeginPolygon() { beginPrimitive(GL_POLYGON); }
void ZgEndPolygon() { endPrimitive(); }
void ZgBeginLineStrip() { beginPrimitive(GL_LINE_STRIP); }
void ZgEndLineStrip() { endPrimitive(); }
void ZgBeginLineLoop() { beginPrimitive(GL_LINE_LOOP); }
void ZgEndLineLoop() { endPrimitive(); }
void ZgBeginPoints() { beginPrimitive(GL_POINTS); }
void ZgEndPoints() { endPrimitive(); }
void ZgBeginTriangles() { beginPrimitive(GL_TRIANGLES); }
void ZgEndTriangles() { endPrimitive(); }
void ZgBeginTriangleStrip() { beginPrimitive(GL_TRIANGLE_STRIP); }
void ZgEndTriangleStrip() { endPrimitive(); }
int ZgInsideBegin() { return insideBegin; }
void ZgNormal3fv(const float n[3]) { glNormal3fv(n); }
void ZgNormal3f(float x, float y, float z) { glNormal3f(x, y, z); }
void ZgTexCoord2fv(const float st[2]) { glTexCoord2fv(st); }
void ZgTexCoord2f(float s, float t) { glTexCoord2f(s, t); }
void ZgVertex2iv(const int v[2]) { glVertex2iv(v); }
void ZgVertex2fv(const float v[2]) { glVertex2fv(v); }
void ZgVertex2f(float x, float y) { glVertex2f(x, y); }
void ZgVertex3fv(const float v[3]) { glVertex3fv(v); }
void ZgVertex3f(float x, float y, float z) { glVertex3f(x, y, z); }
void ZgVertex4f(float x, float y, float z, float w) { glVertex4f(x, y, z, w); }

void ZgDrawCircle(float x, float y, float radius) {
    // Begins and ends within this function, so the insideBegin flag is left out. The 32 points are
    // pi / 16 apart: i = 8 gives pi / 2, the point (x, y + radius). The loop closes itself, so the
    // first point is not repeated.
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 32; ++i) {
        float a = static_cast<float>(i * ZtPiD / 16.0);
        glVertex2f(x + radius * std::cos(a), y + radius * std::sin(a));
    }
    glEnd();
}

// ---------------------------------------------------------------------------
// Vertex arrays

namespace {

void clientArray(GLenum array, bool on) {
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

}  // namespace

void ZgVertexArray(const float* xyz) {
    // A null pointer switches the array off. Otherwise OpenGL keeps the address and reads the data
    // at the draw call, so the array must stay alive and in place until then; the same holds for
    // the normals and texture coordinates.
    clientArray(GL_VERTEX_ARRAY, xyz);
    if (xyz)
        glVertexPointer(3, GL_FLOAT, 0, xyz);
}

void ZgNormalArray(const float* xyz) {
    clientArray(GL_NORMAL_ARRAY, xyz);
    if (xyz)
        glNormalPointer(GL_FLOAT, 0, xyz);
}

void ZgTexCoordArray(const float* st) {
    // The coordinate array belongs to the active client texture unit, so unit 0 is selected first;
    // it remains selected afterwards.
    glClientActiveTexture(GL_TEXTURE0);
    clientArray(GL_TEXTURE_COORD_ARRAY, st);
    if (st)
        glTexCoordPointer(2, GL_FLOAT, 0, st);
}

void ZgDrawIndexedTriangles(const unsigned* indices, int indexCount) {
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indices);
}

void ZgDrawIndexedTriangleStrip(const unsigned* indices, int indexCount) {
    glDrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_INT, indices);
}

void ZgDrawIndexedTriangleRange(unsigned minIndex, unsigned maxIndex, const unsigned* indices,
                                int indexCount) {
    // The caller promises that every index lies in minIndex..maxIndex; OpenGL may rely on this and
    // need not check it.
    glDrawRangeElements(GL_TRIANGLES, minIndex, maxIndex, indexCount, GL_UNSIGNED_INT, indices);
}

// ---------------------------------------------------------------------------
// Display lists and materials

unsigned ZgNewList() { return glGenLists(1); }
// GL_COMPILE records the commands without running them, so nothing is drawn until ZgCallList.
void ZgBeginList(unsigned list) { glNewList(list, GL_COMPILE); }
void ZgEndList() { glEndList(); }
void ZgCallList(unsigned list) { glCallList(list); }
void ZgDeleteList(unsigned list) { glDeleteLists(list, 1); }

void ZgSetMaterialColor(int paramIndex, const float rgba[4]) {
    glMaterialfv(GL_FRONT_AND_BACK, tableValue(materialParams, paramIndex, "ZgSetMaterialColor"),
                 rgba);
}

void ZgSetMaterialShininess(float shininess) {
    // OpenGL accepts 0..128; a value outside raises an error and leaves the old shininess.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

// ---------------------------------------------------------------------------
// Matrices

void ZgSetMatrixMode(uint32_t index) {
    if (index > 2) ZtFatal("ZgSetMatrixMode: index %u is outside 0..2\n", index);
    glMatrixMode(matrixModes[index]);
    // ZgPushMatrix, ZgPopMatrix and ZgGetCurrentMatrix go by this copy. A direct glMatrixMode call
    // that is not undone would make them pick the wrong stack.
    matrixMode = index;
}

uint16_t ZgPushMatrix() {
    const uint32_t depth = ++stackDepth[matrixMode];
    // OpenGL guarantees 32 model-view entries, one of them the current matrix, so 31 pushes fit
    // and the 32nd is the first to be saved here. The other modes have no such extension and use
    // OpenGL's stack alone.
    if (matrixMode == ZgModelviewMode && depth >= firstOverflowDepth) {
        auto* node = new OverflowNode;
        // Copying is all a push has to do: as with glPushMatrix, the current matrix stays
        // unchanged.
        glGetFloatv(GL_MODELVIEW_MATRIX, node->matrix);
        node->next = overflowHead;
        overflowHead = node;
    } else {
        glPushMatrix();
    }
    // The cast wraps, so push 65,536 returns 0. That does no harm to pairing, since ZgPopMatrix
    // ignores the value and uses the full counter.
    return static_cast<uint16_t>(depth);
}

void ZgPopMatrix(uint16_t) {
    // The overflow path is taken only while a saved matrix exists, and the
    // counter never wraps below zero, so that an unpaired pop cannot read a
    // node that is not there.
    if (matrixMode == ZgModelviewMode && stackDepth[ZgModelviewMode] >= firstOverflowDepth &&
        overflowHead) {
        // After 33 pushes two nodes exist; the pops at depths 33 and 32 load and free them, newest
        // first, and the pop at depth 31 goes back to glPopMatrix.
        OverflowNode* node = overflowHead;
        glLoadMatrixf(node->matrix);
        overflowHead = node->next;
        delete node;
    } else {
        glPopMatrix();
    }
    // Lowered only after the choice above, so that a pop tests the same depth its push had.
    if (stackDepth[matrixMode] > 0) --stackDepth[matrixMode];
}

void ZgLoadMatrix(const float m[16]) { glLoadMatrixf(m); }
void ZgLoadMatrixd(const double m[16]) { glLoadMatrixd(m); }
void ZgMultMatrix(const float m[16]) { glMultMatrixf(m); }
void ZgLoadIdentity() { glLoadIdentity(); }

void ZgGetCurrentMatrix(float out[16]) {
    glGetFloatv(matrixMode == ZgModelviewMode ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, out);
}

void ZgGetModelviewMatrix(float out[16]) { glGetFloatv(GL_MODELVIEW_MATRIX, out); }
void ZgGetProjectionMatrix(float out[16]) { glGetFloatv(GL_PROJECTION_MATRIX, out); }

void ZgGetModelviewProjectionMatrix(float out[16]) {
    float projection[16];
    float modelview[16];
    // OpenGL does the multiplication, with the model-view stack as scratch space: projection is
    // loaded, model-view multiplied onto it, and the product read back. ZgPushMatrix rather than
    // glPushMatrix keeps this working when the stack is already full. Model-view mode is current
    // afterwards, whatever it was before.
    ZgSetMatrixMode(ZgProjectionMode);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    ZgSetMatrixMode(ZgModelviewMode);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    uint16_t depth = ZgPushMatrix();
    glLoadMatrixf(projection);
    glMultMatrixf(modelview);
    glGetFloatv(GL_MODELVIEW_MATRIX, out);
    ZgPopMatrix(depth);
}

int ZgMatrixStackDepth(uint32_t modeIndex) {
    static const GLenum depthQueries[] = {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH,
                                          GL_TEXTURE_STACK_DEPTH};
    if (modeIndex > 2) ZtFatal("Invalid mode.\n");
    GLint depth = 0;
    // This is OpenGL's own count, which starts at 1: two pushes give 3. Matrices saved in the
    // overflow list are not part of it.
    glGetIntegerv(depthQueries[modeIndex], &depth);
    return depth;
}

void ZgTranslate(float x, float y, float z) { glTranslatef(x, y, z); }
void ZgScale(float x, float y, float z) { glScalef(x, y, z); }

// The angle in degrees, with the single-precision factor the layer has always used.
static float toDegrees(float radians) { return radians * 57.295776f; }

// glRotatef takes degrees, so pi / 2 is passed as about 90. The rotation is multiplied onto the
// current matrix and thus reaches vertices before the transformations set earlier.
void ZgRotateX(float radians) { glRotatef(toDegrees(radians), 1, 0, 0); }
void ZgRotateY(float radians) { glRotatef(toDegrees(radians), 0, 1, 0); }
void ZgRotateZ(float radians) { glRotatef(toDegrees(radians), 0, 0, 1); }

void ZgFrustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    glFrustum(left, right, bottom, top, zNear, zFar);
}

void ZgOrtho(float left, float right, float bottom, float top, float zNear, float zFar) {
    glOrtho(left, right, bottom, top, zNear, zFar);
}

void ZgOrtho2D(double left, double right, double bottom, double top) {
    ZgSetMatrixMode(ZgProjectionMode);
    // gluOrtho2D multiplies onto the current matrix, so without the identity the old projection
    // would remain in the product. The function leaves model-view mode current.
    glLoadIdentity();
    gluOrtho2D(left, right, bottom, top);
    ZgSetMatrixMode(ZgModelviewMode);
}

void ZgLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
              float twistDegrees) {
    // Issued before the look-at and so applied to vertices after it: the finished view is rolled
    // about the line of sight. Up is fixed at +y, so the view direction must not be parallel to
    // the y axis.
    glRotatef(-twistDegrees, 0, 0, 1);
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, 0, 1, 0);
}

static void normalize3(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by zero when eye and center coincide.
    if (length == 0) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void ZgLookAtMatrix(float out[16], const float eye[3], const float center[3], float twistDegrees) {
    // Builds by hand the matrix ZgLookAt has OpenGL multiply in, without needing a context. With
    // the eye at (0, 0, 5) looking at the origin, f is (0, 0, -1), s is (1, 0, 0) and u is (0, 1,
    // 0); the last column holds 0, 0, -5, so the origin lands 5 units in front of the viewer.
    float f[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
    normalize3(f);
    float s[3] = {-f[2], 0, f[0]};   // f x (0, 1, 0)
    normalize3(s);
    // s and f are perpendicular unit vectors here, so their cross product already has length 1 and
    // needs no normalizing.
    float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};

    // Rows (s, -s.eye), (u, -u.eye), (-f, f.eye), (0, 0, 0, 1), stored by column.
    float look[16] = {s[0], u[0], -f[0], 0,
                      s[1], u[1], -f[1], 0,
                      s[2], u[2], -f[2], 0,
                      -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]),
                      -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]),
                      f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2],
                      1};
    float twist[16];
    // The same negated twist as in ZgLookAt, converted from degrees to radians.
    ZtSetRotateZ4x4(twist, static_cast<float>(-twistDegrees / 180.0 * ZtPiD));
    ZtMultiplyMatrix4x4(out, look, twist);   // twist applied after the look-at
}

// ---------------------------------------------------------------------------
// Viewport and pixels

void ZgGetViewport(int& left, int& right, int& bottom, int& top) {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    left = v[0];
    // OpenGL stores a corner and a size, the layer inclusive bounds: x = 0 and width 640 give
    // right = 639. ZgSetViewport adds the 1 back.
    right = v[0] + v[2] - 1;
    bottom = v[1];
    top = v[1] + v[3] - 1;
}

void ZgSetViewport(int left, int right, int bottom, int top) {
    glViewport(left, bottom, right - left + 1, top - bottom + 1);
}

void ZgViewportSize(int64_t& width, int64_t& height) {
    int left, right, bottom, top;
    ZgGetViewport(left, right, bottom, top);
    // Widened before the subtraction, so that extreme bounds cannot overflow an int.
    width = static_cast<int64_t>(right) - left + 1;
    height = static_cast<int64_t>(top) - bottom + 1;
}

void ZgReadDepth(float* out, int left, int right, int bottom, int top) {
    // The caller's buffer needs one float per pixel of the inclusive rectangle; 0..9 by 0..4 takes
    // 50. Rows arrive from the bottom up.
    glReadPixels(left, bottom, right - left + 1, top - bottom + 1, GL_DEPTH_COMPONENT, GL_FLOAT, out);
}

// ---------------------------------------------------------------------------
// Selection names

void ZgInitNames() { glInitNames(); }
void ZgPushName(unsigned name) { glPushName(name); }
void ZgPopName() { glPopName(); }
void ZgLoadName(unsigned name) { glLoadName(name); }

void ZgBeginSelection(unsigned* buffer, int size) {
    // The buffer has to be set before selection mode is entered, and must stay valid until
    // ZgEndSelection, as OpenGL writes the hits into it. Name calls are ignored outside this mode,
    // so ZgInitNames belongs after this.
    glSelectBuffer(size, buffer);
    glRenderMode(GL_SELECT);
}

// Leaving selection mode returns the number of hit records, or -1 when they did not fit the
// buffer.
int ZgEndSelection() { return glRenderMode(GL_RENDER); }

void ZgPickMatrix(double x, double y, double width, double height) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Multiplies onto the current matrix, so it has to come in projection mode before ZgFrustum or
    // ZgOrtho. x and y are window coordinates, counted from the bottom.
    gluPickMatrix(x, y, width, height, viewport);
}

// ---------------------------------------------------------------------------
// Colours

void ZgSetColorOverride(uint32_t mask, uint32_t value) {
    overrideMask = mask;
    overrideValue = value;
}

void ZgGetColorOverride(uint32_t& mask, uint32_t& value) {
    mask = overrideMask;
    value = overrideValue;
}

// Bits under the mask are cleared and the value is then put in: mask 0xff000000 with value
// 0x80000000 turns 0xff0000ff into 0x800000ff, the same red at alpha 128. Value bits outside the
// mask are set as well.
uint32_t ZgApplyColorOverride(uint32_t packed) { return (packed & ~overrideMask) | overrideValue; }

void ZgSetFlatColor(uint32_t packedRGB, unsigned alpha) {
    // With lighting on, OpenGL would compute the colour from the material instead; lighting stays
    // off after the call.
    glDisable(GL_LIGHTING);
    // The top byte of packedRGB should be 0, because alpha is combined with it by OR and does not
    // replace it.
    uint32_t c = ZgApplyColorOverride(packedRGB | (alpha << 24));
    glColor4ub(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, (c >> 24) & 0xff);
}

void ZgSetOpaqueFlatColor(uint32_t packedRGB) { ZgSetFlatColor(packedRGB, 255); }

// ---------------------------------------------------------------------------
// Raster position

void ZgRasterPos3(float x, float y, float z) {
    glRasterPos3f(x, y, z);
    rasterPos[0] = x;
    rasterPos[1] = y;
    rasterPos[2] = z;
}

void ZgRasterPos2(float x, float y) {
    glRasterPos2f(x, y);
    rasterPos[0] = x;
    rasterPos[1] = y;
    // glRasterPos2f implies z = 0, so the remembered position must drop the z of an earlier
    // three-value call.
    rasterPos[2] = 0;
}

void ZgGetRasterPos(float& x, float& y, float& z) {
    x = rasterPos[0];
    y = rasterPos[1];
    z = rasterPos[2];
}

// ---------------------------------------------------------------------------
// Text

void ZgSetTextCallbacks(const ZgTextCallbacks& callbacks) { textCallbacks = callbacks; }
ZgTextCallbacks ZgGetTextCallbacks() { return textCallbacks; }

void ZgDrawText(const char* text) {
    // A callback that is not set makes drawing do nothing and the measurements below return 0, so
    // the layer can be used before a font set is installed.
    if (textCallbacks.drawText) textCallbacks.drawText(text);
}

int ZgTextHeight() { return textCallbacks.textHeight ? textCallbacks.textHeight() : 0; }
int ZgTextWidth(const char* text) { return textCallbacks.textWidth ? textCallbacks.textWidth(text) : 0; }
int ZgTextMaxAscent() { return textCallbacks.textMaxAscent ? textCallbacks.textMaxAscent() : 0; }
int ZgTextAscent() { return textCallbacks.textAscent ? textCallbacks.textAscent() : 0; }
int ZgTextDescent() { return textCallbacks.textDescent ? textCallbacks.textDescent() : 0; }

// Out-of-range sizes are clamped to 0..6, not rejected: -1 gives 0 and 9 gives 6.
void ZgSetFontSize(int index) { fontSize = index < 0 ? 0 : (index > 6 ? 6 : index); }
int ZgFontSize() { return fontSize; }
void ZgSetTextScale(float scale) { textScale = scale; }
float ZgTextScale() { return textScale; }

// ---------------------------------------------------------------------------
// Errors and texture environment

bool ZgCheckGLError() { return glGetError() != GL_NO_ERROR; }

ZtStr ZgTakeGLErrors(const char* message) {
    ZtStr lines("");
    // Each glGetError call returns one pending error and clears it, so the loop empties them all;
    // a second call right after returns an empty string. One pass yields a line such as "message:
    // (1280) invalid enumerant".
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        const GLubyte* text = gluErrorString(error);
        char code[24];
        std::snprintf(code, sizeof code, ": (%d) ", static_cast<int>(error));
        lines += message;
        lines += code;
        lines += text ? reinterpret_cast<const char*>(text) : "unknown error";
        lines += "\n";
    }
    return lines;
}

bool ZgReportGLErrors(const char* message) {
    const ZtStr lines = ZgTakeGLErrors(message);
    std::fputs(lines.chars(), stderr);
    // True when at least one error was pending; they are cleared by now, so a following
    // ZgCheckGLError sees only newer ones.
    return lines.length() > 0;
}

// In this mode the texture's colour is multiplied by the fragment's own, so lighting and the
// current colour still show through.
void ZgSetTexEnvModulate() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }
