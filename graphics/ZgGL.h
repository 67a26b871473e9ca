// The OpenGL wrapper layer: the one road from drawing code to OpenGL. Most
// functions forward to a single OpenGL call; beyond that the layer
// - replaces OpenGL enumerants by small indices of its own (tables below),
// - counts matrix pushes per mode and lets the model-view stack grow past
//   the depth OpenGL guarantees (pushes from depth 32 on live on the heap),
// - applies a process-wide colour override to packed colours,
// - routes text through six replaceable text functions, so that code that
//   draws labels never knows which font machinery is installed.
// The GLX side of the layer (extension test, swap interval) is in ZgGLX.h.
//
// All state here is process-wide and used only from the thread of the Xt
// event loop; it belongs to no context. The matrix-depth counters are right
// only while every matrix-mode change goes through ZgSetMatrixMode or
// ZgOrtho2D, and every pop is paired with its push.
//
// A packed colour is a 32-bit word with red in bits 0-7, green in 8-15, blue
// in 16-23 and alpha in 24-31 (0xffff00 is cyan).
//
// Index tables (an index outside its table is a programming error and stops
// the process):
//   depth functions  0 NEVER 1 LESS 2 EQUAL 3 LEQUAL 4 GREATER 5 NOTEQUAL
//                    6 GEQUAL 7 ALWAYS
//   blend factors    0 ZERO 1 ONE 2 DST_COLOR 3 SRC_COLOR
//                    4 ONE_MINUS_DST_COLOR 5 ONE_MINUS_SRC_COLOR 6 SRC_ALPHA
//                    7 ONE_MINUS_SRC_ALPHA 8 DST_ALPHA 9 ONE_MINUS_DST_ALPHA
//                    10 SRC_ALPHA_SATURATE 11 CONSTANT_COLOR
//   lights           n (0..7) is LIGHT0 + n
//   matrix modes     0 MODELVIEW 1 PROJECTION 2 TEXTURE
//   polygon modes    0 POINT 1 LINE 2 FILL
//   faces            0 FRONT 1 BACK
//   stencil ops      0 KEEP 1 ZERO 2 REPLACE 3 INCR 4 DECR 5 INVERT
//   light params     0 AMBIENT 1 DIFFUSE 2 SPECULAR 3 POSITION
//                    4 SPOT_DIRECTION 5 CONSTANT_ATTENUATION
//                    6 LINEAR_ATTENUATION 7 SPOT_EXPONENT 8 SPOT_CUTOFF
//   material params  0 EMISSION 1 AMBIENT 2 DIFFUSE 3 SPECULAR
//
// Direct OpenGL calls outside this layer: the GLX widgets (glwidgets/)
// ask the context for its depth bits and flush it as part of their GLX
// set-up, next to the glX calls that make the context; graphics/ itself
// (textures, fonts, the drawing areas, extensions) is the layer. Code of
// drawing/, scene/ and app/ reaches OpenGL only through the functions
// here (drawing/ZagDisplayList.cpp asks GLX whether a context is current).
#pragma once

#include "base/ZtStr.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// [SECTION] Index tables, named
// The indices of the tables above; the functions take them as plain
// integers, so these convert where an int or uint32_t is expected.

enum ZgDepthFuncIndex : int {
    ZgDepthNever = 0,
    ZgDepthLess = 1,
    ZgDepthEqual = 2,
    ZgDepthLEqual = 3,
    ZgDepthGreater = 4,
    ZgDepthNotEqual = 5,
    ZgDepthGEqual = 6,
    ZgDepthAlways = 7,
};

enum ZgBlendFactorIndex : int {
    ZgBlendZero = 0,
    ZgBlendOne = 1,
    ZgBlendDstColor = 2,
    ZgBlendSrcColor = 3,
    ZgBlendOneMinusDstColor = 4,
    ZgBlendOneMinusSrcColor = 5,
    ZgBlendSrcAlpha = 6,
    ZgBlendOneMinusSrcAlpha = 7,
    ZgBlendDstAlpha = 8,
    ZgBlendOneMinusDstAlpha = 9,
    ZgBlendSrcAlphaSaturate = 10,
    ZgBlendConstantColor = 11,
};

enum ZgMatrixModeIndex : uint32_t {
    ZgModelviewMode = 0,
    ZgProjectionMode = 1,
    ZgTextureMode = 2,
};

enum ZgPolygonModeIndex : int {
    ZgPolygonPoint = 0,
    ZgPolygonLine = 1,
    ZgPolygonFill = 2,
};

// Faces (ZgCullFace).
enum ZgFaceIndex : int {
    ZgFaceFront = 0,
    ZgFaceBack = 1,
};

// Stencil operations (ZgStencilOp).
enum ZgStencilOpIndex : int {
    ZgStencilKeep = 0,
    ZgStencilZero = 1,
    ZgStencilReplace = 2,
    ZgStencilIncr = 3,
    ZgStencilDecr = 4,
    ZgStencilInvert = 5,
};

// Light parameters (ZgSetLightParam): the first five take four values (the
// spot direction three), the others one.
enum ZgLightParamIndex : int {
    ZgLightAmbient = 0,
    ZgLightDiffuse = 1,
    ZgLightSpecular = 2,
    ZgLightPosition = 3,
    ZgLightSpotDirection = 4,
    ZgLightConstantAttenuation = 5,
    ZgLightLinearAttenuation = 6,
    ZgLightSpotExponent = 7,
    ZgLightSpotCutoff = 8,
};

// Material colours (ZgSetMaterialColor), four values each.
enum ZgMaterialParamIndex : int {
    ZgMaterialEmission = 0,
    ZgMaterialAmbient = 1,
    ZgMaterialDiffuse = 2,
    ZgMaterialSpecular = 3,
};

// Groups of the attribute stack (ZgPushAttributes), OR-ed together.
enum ZgAttributeBits : uint32_t {
    ZgAttribCurrent = 1u << 0,  // current colour, normal, texture coordinate
    ZgAttribDepth = 1u << 1,    // depth test, function, mask
    ZgAttribEnable = 1u << 2,   // every enable flag
    ZgAttribStencil = 1u << 3,  // stencil test, function, operations, mask
    ZgAttribPolygon = 1u << 4,  // polygon mode, culling, offset
    ZgAttribAll = 0xffffffffu,  // every group OpenGL keeps
};

// ---------------------------------------------------------------------------
// [SECTION] State and capabilities

void ZgSetBackFaceCulling(bool on);       // cull back faces, or no culling
void ZgSetTwoSidedLighting(bool on);
void ZgSetDepthTest(bool on);
void ZgEnableDepthTest();
void ZgDisableDepthTest();
void ZgSetFlatShading(bool flat);         // flat or smooth shading
void ZgSetDepthFunc(int index);
void ZgSetDepthMask(bool write);
void ZgColorMask(bool red, bool green, bool blue, bool alpha);
// Blending is switched off by the pair (1, 0), one and zero, and on for
// every other pair; the blend function is set in both cases. Additive
// blending is (1, 1), ordinary transparency (6, 7).
void ZgSetBlendFunc(int sourceIndex, int destinationIndex);
void ZgEnableLight(int light);
void ZgDisableLight(int light);
bool ZgIsLightEnabled(int light);
int ZgLightEnumerant(int light);  // GL_LIGHT0 + light, for light 0..7
void ZgSetLineWidth(int pixels);
int ZgLineWidth();                        // truncated to an integer
void ZgSetLineStipple(int factor, uint16_t pattern);
void ZgEnableLineStipple();
void ZgDisableLineStipple();
void ZgPolygonOffset(float factor, float units);
void ZgEnablePolygonOffsetFill();
void ZgDisablePolygonOffsetFill();
void ZgEnablePolygonOffsetLine();
void ZgDisablePolygonOffsetLine();
void ZgSetPolygonMode(int index);         // of front and back faces
// The index of the back faces' polygon mode; an unknown mode reads as 2.
int ZgPolygonMode();
void ZgPixelZoom(float x, float y);
int ZgStencilBits();
void ZgSetColorIndex(int index);
void ZgClearDepth();                      // clears the depth buffer only
void ZgClearColorBuffer();                // clears the colour buffer only
// Each byte divided by 255, alpha included.
void ZgSetClearColor(uint32_t packed);
void ZgClearIndex(unsigned index);
void ZgSetLighting(bool on);       // GL_LIGHTING
void ZgSetTexturing(bool on);      // GL_TEXTURE_2D
void ZgSetRescaleNormal(bool on);  // GL_RESCALE_NORMAL
// Blending off; the blend function stays as it was (ZgSetBlendFunc sets
// both).
void ZgDisableBlending();
void ZgSetFaceCulling(bool on);  // GL_CULL_FACE, the culled face unchanged
void ZgCullFace(int faceIndex);  // which faces culling removes
// The attribute stack: a push saves the groups named by the bits
// (ZgAttributeBits), the pop restores the newest push.
void ZgPushAttributes(uint32_t bits);
void ZgPopAttributes();

// ---------------------------------------------------------------------------
// [SECTION] Stencil

void ZgSetStencilTest(bool on);
// The comparison is an index of the depth-function table.
void ZgStencilFunc(int comparisonIndex, int reference, uint32_t mask);
void ZgStencilOp(int failIndex, int depthFailIndex, int passIndex);
void ZgStencilMask(uint32_t mask);
void ZgClearStencil();  // clears the stencil buffer only

// ---------------------------------------------------------------------------
// [SECTION] Lights and fog

// One parameter of light 0..7; values holds as many floats as the
// parameter takes.
void ZgSetLightParam(int light, int paramIndex, const float* values);
void ZgSetLightModelAmbient(const float rgba[4]);
void ZgGetLightModelAmbient(float rgba[4]);
// Fog on, OpenGL's exponential fog with this density and colour; off.
void ZgEnableFog(float density, const float rgba[4]);
void ZgDisableFog();

// ---------------------------------------------------------------------------
// [SECTION] Primitives
// The begin wrappers set the inside-begin flag before glBegin and the end
// wrappers clear it after glEnd; ZgInsideBegin reads it.

void ZgBeginPolygon();
void ZgEndPolygon();
void ZgBeginLineStrip();
void ZgEndLineStrip();
void ZgBeginLineLoop();
void ZgEndLineLoop();
void ZgBeginPoints();
void ZgEndPoints();
void ZgBeginTriangles();
void ZgEndTriangles();
void ZgBeginTriangleStrip();
void ZgEndTriangleStrip();
int ZgInsideBegin();
void ZgNormal3fv(const float n[3]);
void ZgNormal3f(float x, float y, float z);
void ZgTexCoord2fv(const float st[2]);
void ZgTexCoord2f(float s, float t);
void ZgVertex2iv(const int v[2]);
void ZgVertex2fv(const float v[2]);
void ZgVertex2f(float x, float y);
void ZgVertex3fv(const float v[3]);
void ZgVertex3f(float x, float y, float z);
void ZgVertex4f(float x, float y, float z, float w);  // w 0: a point at infinity
// A line loop of 32 vertices around (x, y), the first at angle 0, begun and
// ended directly (the inside-begin flag is not touched).
void ZgDrawCircle(float x, float y, float radius);

// ---------------------------------------------------------------------------
// [SECTION] Vertex arrays
// Client arrays of floats: three per vertex and per normal, two per texture
// coordinate (texture unit 0). A pointer switches the array on and points it
// there; null switches it off. The draws take unsigned indices into the
// arrays that are on.

void ZgVertexArray(const float* xyz);
void ZgNormalArray(const float* xyz);
void ZgTexCoordArray(const float* st);
void ZgDrawIndexedTriangles(const unsigned* indices, int indexCount);
void ZgDrawIndexedTriangleStrip(const unsigned* indices, int indexCount);
// The same as ZgDrawIndexedTriangles, telling OpenGL the least and the
// greatest index among them.
void ZgDrawIndexedTriangleRange(unsigned minIndex, unsigned maxIndex, const unsigned* indices,
                                int indexCount);

// ---------------------------------------------------------------------------
// [SECTION] Display lists and materials

// A new list name in the current context (0 when OpenGL has none left).
unsigned ZgNewList();
// Compiles the calls between the two into the list (without running them).
void ZgBeginList(unsigned list);
void ZgEndList();
void ZgCallList(unsigned list);
void ZgDeleteList(unsigned list);
// Material colours and shininess of both faces.
void ZgSetMaterialColor(int paramIndex, const float rgba[4]);
void ZgSetMaterialShininess(float shininess);

// ---------------------------------------------------------------------------
// [SECTION] Matrices
// Matrices are 16 floats, column by column as OpenGL stores them. Angles of
// the rotations are in radians; the look-at twist is in degrees.

void ZgSetMatrixMode(uint32_t index);
// Pushes the current mode's matrix and returns the new depth of that mode.
// Model-view pushes from depth 32 on save the matrix on the heap instead of
// OpenGL's stack (the current matrix is unchanged either way).
uint16_t ZgPushMatrix();
// Pops the current mode's matrix. The depth the matching push returned is
// carried for the caller's pairing only.
void ZgPopMatrix(uint16_t depth);
void ZgLoadMatrix(const float m[16]);
void ZgLoadMatrixd(const double m[16]);  // kept in double precision
void ZgMultMatrix(const float m[16]);
void ZgLoadIdentity();
// The model-view matrix when the remembered mode is 0, else the projection.
void ZgGetCurrentMatrix(float out[16]);
void ZgGetModelviewMatrix(float out[16]);
void ZgGetProjectionMatrix(float out[16]);
// Projection times model-view, multiplied by OpenGL on a pushed model-view
// matrix; model-view mode is selected afterwards.
void ZgGetModelviewProjectionMatrix(float out[16]);
// The depth OpenGL reports for the stack of a mode (0..2); another mode
// stops the process with "Invalid mode.".
int ZgMatrixStackDepth(uint32_t modeIndex);
void ZgTranslate(float x, float y, float z);
void ZgScale(float x, float y, float z);
void ZgRotateX(float radians);
void ZgRotateY(float radians);
void ZgRotateZ(float radians);
void ZgFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
void ZgOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
// Selects projection mode, loads the identity and a 2-D orthographic
// projection, then selects model-view mode.
void ZgOrtho2D(double left, double right, double bottom, double top);
// Rotates by minus the twist about z, then gluLookAt with the up vector
// (0, 1, 0).
void ZgLookAt(float eyeX, float eyeY, float eyeZ, float centerX, float centerY, float centerZ,
              float twistDegrees);
// The matrix ZgLookAt multiplies by, computed without OpenGL.
void ZgLookAtMatrix(float out[16], const float eye[3], const float center[3], float twistDegrees);

// ---------------------------------------------------------------------------
// [SECTION] Viewport and pixels (bounds are inclusive pixel coordinates)

void ZgGetViewport(int& left, int& right, int& bottom, int& top);
void ZgSetViewport(int left, int right, int bottom, int top);
void ZgViewportSize(int64_t& width, int64_t& height);
// Depth values of the rectangle as floats, row by row from the bottom.
void ZgReadDepth(float* out, int left, int right, int bottom, int top);

// ---------------------------------------------------------------------------
// [SECTION] Selection names

void ZgInitNames();
void ZgPushName(unsigned name);
void ZgPopName();
void ZgLoadName(unsigned name);
// Selection mode into the buffer of size entries, and back: the end
// returns the hit count (negative when the buffer overflowed).
void ZgBeginSelection(unsigned* buffer, int size);
int ZgEndSelection();
// Multiplies the current matrix by the pick matrix of the region of
// width by height pixels centred on (x, y) in the current viewport.
void ZgPickMatrix(double x, double y, double width, double height);

// ---------------------------------------------------------------------------
// [SECTION] Colours

// Every packed colour set through the layer becomes
// (colour AND NOT mask) OR value.
void ZgSetColorOverride(uint32_t mask, uint32_t value);
void ZgGetColorOverride(uint32_t& mask, uint32_t& value);
uint32_t ZgApplyColorOverride(uint32_t packed);
// Turns lighting off and sets the colour (packed RGB plus alpha 0..255,
// through the override) as four unsigned bytes.
void ZgSetFlatColor(uint32_t packedRGB, unsigned alpha);
void ZgSetOpaqueFlatColor(uint32_t packedRGB);

// ---------------------------------------------------------------------------
// [SECTION] Raster position
// The layer remembers the last position set through it; the font module
// places glyph textures there.

void ZgRasterPos3(float x, float y, float z);
void ZgRasterPos2(float x, float y);     // remembers z = 0
void ZgGetRasterPos(float& x, float& y, float& z);

// ---------------------------------------------------------------------------
// [SECTION] Text
// Six replaceable functions draw and measure text in the current font size
// index and text scale. The OpenGL widget installs the font module's set;
// ZgxFont.h offers a set built on X fonts. Until a set is installed the
// forwarders draw nothing and measure 0.

struct ZgTextCallbacks {
    void (*drawText)(const char* text);        // at the current raster position
    int (*textHeight)();                       // ascent plus descent, pixels
    int (*textWidth)(const char* text);        // pixels
    int (*textMaxAscent)();                    // ascent of the font
    int (*textAscent)();                       // ascent used to place text
    int (*textDescent)();
};

void ZgSetTextCallbacks(const ZgTextCallbacks& callbacks);
ZgTextCallbacks ZgGetTextCallbacks();
void ZgDrawText(const char* text);
int ZgTextHeight();
int ZgTextWidth(const char* text);
int ZgTextMaxAscent();
int ZgTextAscent();
int ZgTextDescent();

// Index 0..6 stands for 12, 18, 24, 30, 36, 48 and 64 pixels (times the
// text scale); a value outside is taken as the nearest end.
void ZgSetFontSize(int index);
int ZgFontSize();
void ZgSetTextScale(float scale);
float ZgTextScale();

// ---------------------------------------------------------------------------
// [SECTION] Errors

// Reads one OpenGL error; whether there was one.
bool ZgCheckGLError();
// Reads every pending error and prints "<message>: (<code>) <text>" for each
// on standard error; whether any was printed.
bool ZgReportGLErrors(const char* message);
// Reads every pending error and returns those lines, each ended by a line
// feed, as one text ("" when there was none): for a report that must be
// part of another message.
ZtStr ZgTakeGLErrors(const char* message);

// ---------------------------------------------------------------------------
// [SECTION] Texture environment
// Whether the scene has selected modulate texturing: 1 after set, 0 after
// clear (0 at start-up).

class ZgTexEnv {
public:
    static void set() { state_ = 1; }
    static void clear() { state_ = 0; }
    static int state() { return state_; }

private:
    static int state_;
};

// GL_TEXTURE_ENV_MODE of GL_TEXTURE_ENV becomes GL_MODULATE.
void ZgSetTexEnvModulate();
