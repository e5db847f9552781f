/*
 * Drives the screen through OpenGL on a GLX window: frames, matrices, textures, 2D render states,
 * render targets and screenshots. The GLX context has to be current before the driver is
 * initialised, because initialisation reads context, display and drawable from GLX. Much of the
 * OpenGL state is mirrored in members so that repeated settings are not sent again; code that
 * changes such state directly must make the matching record unknown. A shared flag,
 * m_transformation3DChanged, tells the 2D path that its projection must be loaded anew.
 * Screenshots are read from the X server first and from the front buffer otherwise.
 */
#include "engine/COpenGLDriver.h"

#include "engine/CImage.h"
#include "engine/COpenGLTexture.h"
#include "engine/os.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace eng {
namespace video {

namespace {

// A power of two has a single bit set, and subtracting 1 clears it while setting the bits below: 8
// & 7 is 0, but 12 & 11 is 8. Zero would pass that test, so it is ruled out first.
bool IsPowerOfTwo(u32 value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Doubles from 1 while the next step still fits, so 800 gives 512; 0 and 1 both give 1.
u32 LargestPowerOfTwoNotAbove(u32 value)
{
    if (value <= 1)
        return 1;
    u32 result = 1;
    // For values of 2^31 and above, the next doubling overflows to 0, which is not above value;
    // without the second test the loop would go on with 0 forever.
    while ((result << 1) <= value && (result << 1) != 0)
        result <<= 1;
    return result;
}

// In a 4x4 matrix stored as 16 numbers the diagonal sits at 0, 5, 10 and 15, hence the test for
// multiples of 5. The small tolerance lets rounding residue still count as identity.
bool IsIdentity(const core::CMatrix4<f32>& m)
{
    for (int i = 0; i < 16; ++i) {
        const f32 expected = (i % 5 == 0) ? 1.0f : 0.0f;
        if (std::fabs(m[i] - expected) > 0.000001f)
            return false;
    }
    return true;
}

// The bits of a channel mask: shift to its lowest bit and its width.
void MaskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (!mask)
        return;
    // A mask of 0xFF0000 gives shift 16 and bits 8; 0x7E0 gives shift 5 and bits 6. An empty mask
    // has to return earlier, as this loop would never meet a set bit.
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1ul) {
        mask >>= 1;
        ++bits;
    }
}

// Scales a channel of any width to 8 bits by shifting. A 5-bit 31 becomes 31 << 3 = 248, and a
// 10-bit 1023 becomes 1023 >> 2 = 255. The shift and width come from MaskShape; a width of 0, from
// an empty mask, yields 0.
u8 Channel(unsigned long pixel, int shift, int bits)
{
    if (bits <= 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1ul);
    if (bits >= 8)
        return static_cast<u8>(value >> (bits - 8));
    return static_cast<u8>(value << (8 - bits));
}

} // namespace

// Makes no OpenGL call itself; the driver is usable only after initDriver, which
// createOpenGLDriver calls right after construction.
COpenGLDriver::COpenGLDriver(const SEngineCreationParameters& parameters, io::IFileSystem* fileSystem,
                             IEngineDevice*)
    : CNullDriver(fileSystem, parameters.WindowSize)
    , m_doubleBuffered(parameters.DoubleBuffer)
    , m_stereoBuffer(parameters.StereoBuffer)
{
}

COpenGLDriver::~COpenGLDriver()
{
    // Textures are created with a pointer to this driver, so they are released here, while the
    // members of the class still exist.
    deleteAllTextures();
}

IVideoDriver* createOpenGLDriver(const SEngineCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 IEngineDevice* device)
{
    COpenGLDriver* driver = new COpenGLDriver(parameters, fileSystem, device);
    driver->initDriver(parameters, device);
    return driver;
}

// Takes over whatever context is current on this thread. ExposedData keeps these first handles as
// the home that changeRenderContext returns to, while m_drawable and m_pX11Display follow the
// context in use.
bool COpenGLDriver::initDriver(const SEngineCreationParameters& parameters, IEngineDevice*)
{
    ExposedData.X11Context = glXGetCurrentContext();
    ExposedData.X11Display = glXGetCurrentDisplay();
    ExposedData.X11Window = reinterpret_cast<unsigned long>(parameters.WindowId);
    m_drawable = glXGetCurrentDrawable();
    m_pX11Display = ExposedData.X11Display;
    genericDriverInit(parameters.WindowSize, parameters.Stencil);
    return true;
}

bool COpenGLDriver::genericDriverInit(const core::dimension2d<u32>& screenSize, bool)
{
    m_name = L"OpenGL ";
    // glGetString returns null when no context is current; the name then stays at its prefix.
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION))) {
        for (const char* c = version; *c; ++c)
            m_name.append(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    // The prefix "OpenGL " fills positions 0 to 6, so the search starts at the version itself. A
    // version string "2.1 abc" thus leaves the name "OpenGL 2.1"; without a further space the
    // whole string is kept.
    const s32 space = m_name.findFrom(L' ', 7);
    if (space != -1)
        m_name = m_name.subString(0, space);
    printVersion();

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (renderer && vendor) {
        os::Printer::log(renderer, vendor, LL_INFORMATION);
        m_vendorName = vendor;
    }

    for (const ITexture*& texture : m_currentTexture)
        texture = nullptr;
    m_textureMatrixLoaded = false;
    initExtensions();

    // Rows read back are packed without padding: five RGB pixels take 15 bytes, where an alignment
    // of 4 would make it 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Texture images have packed rows too: a 1-wide 16-bit or a 2-wide 24-bit row is not 4-byte
    // aligned, and OpenGL would read past the image with its default of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, static_cast<GLsizei>(screenSize.width), static_cast<GLsizei>(screenSize.height));
    // Fills every matrix slot with the default matrix and, through setTransform, leaves
    // m_transformation3DChanged set, so the first 2D call loads its projection.
    for (int state = 0; state < ETS_COUNT; ++state)
        setTransform(static_cast<E_TRANSFORMATION_STATE>(state), core::CMatrix4<f32>());
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    // With the depth cleared to the far value 1.0, LEQUAL lets nearer fragments through and also
    // those at equal depth, so a later pass over the same geometry still draws.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glAlphaFunc(GL_GREATER, 0);

    // Turns the texture's v coordinate upside down: element 5 scales it by -1 and element 9 adds
    // 1, so v = 0.25 becomes 0.75. The offset sits in the third row because texture matrices are
    // kept here in 2D form; setTransform moves it to where OpenGL expects it.
    const f32 flip[16] = {1, -0.0f, 0, 0, -0.0f, -1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        m_textureFlipMatrix[i] = flip[i];
    return true;
}

// Switches only when display, context and window are all given. Otherwise it goes back to the
// driver's own context if another display was in use, and does nothing if not. After a failed
// switch the records still name the previous drawable and display.
bool COpenGLDriver::changeRenderContext(const SExposedVideoData& videoData, IEngineDevice*)
{
    Display* display = static_cast<Display*>(videoData.X11Display);
    if (videoData.X11Display && videoData.X11Context && videoData.X11Window) {
        if (!glXMakeCurrent(display, videoData.X11Window, static_cast<GLXContext>(videoData.X11Context))) {
            os::Printer::log("Render Context switch failed.", LL_INFORMATION);
            return false;
        }
        m_drawable = videoData.X11Window;
        m_pX11Display = videoData.X11Display;
        // The texture matrix belongs to the context, so the copy remembered from the previous one
        // says nothing about this one.
        m_textureMatrixLoaded = false;
        return true;
    }
    if (m_pX11Display != ExposedData.X11Display) {
        if (!glXMakeCurrent(static_cast<Display*>(ExposedData.X11Display), ExposedData.X11Window,
                            static_cast<GLXContext>(ExposedData.X11Context))) {
            os::Printer::log("Render Context switch failed.", LL_INFORMATION);
            return false;
        }
        m_drawable = ExposedData.X11Window;
        m_pX11Display = ExposedData.X11Display;
        m_textureMatrixLoaded = false;
    }
    return true;
}

// Touches the colour buffer alone, and only if the flag is set. Channels of 0 to 255 are scaled to
// the 0 to 1 range of OpenGL: 51 becomes 0.2.
void COpenGLDriver::clearBuffers(bool backBuffer, SColor color)
{
    if (!backBuffer)
        return;
    const f32 inv = 1.0f / 255.0f;
    glClearColor(color.getRed() * inv, color.getGreen() * inv, color.getBlue() * inv, color.getAlpha() * inv);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool COpenGLDriver::beginScene(bool backBuffer, SColor color, const SExposedVideoData& videoData,
                               core::rect<s32>* sourceRect)
{
    CNullDriver::beginScene(backBuffer, color, videoData, sourceRect);
    // The switch comes before the reset and the clear, since both must concern the context this
    // frame is drawn with.
    changeRenderContext(videoData, nullptr);
    // Whatever happened between the frames (another context, OpenGL calls of others) is not known.
    resetStateShadow();
    clearBuffers(backBuffer, color);
    return true;
}

bool COpenGLDriver::endScene()
{
    CNullDriver::endScene();
    glFlush();
    // Swaps the drawable that was last recorded as current, so a frame begun with another window's
    // videoData is shown in that window.
    glXSwapBuffers(static_cast<Display*>(m_pX11Display), m_drawable);
    return true;
}

// Stores the matrix as given and sends OpenGL an adapted form. getTransform therefore returns the
// caller's matrix, without the sign change, the flip or the rearrangement made below. States
// outside the range are ignored.
void COpenGLDriver::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& mat)
{
    if (state < 0 || state >= ETS_COUNT)
        return;
    m_matrices[state] = mat;
    m_transformation3DChanged = true;

    switch (state) {
    case ETS_VIEW:
    case ETS_WORLD: {
        glMatrixMode(GL_MODELVIEW);
        // OpenGL has a single modelview matrix for view and world, so a change of either one
        // reloads the product of both stored matrices.
        const core::CMatrix4<f32> product = m_matrices[ETS_VIEW] * m_matrices[ETS_WORLD];
        glLoadMatrixf(&product[0]);
        break;
    }
    case ETS_PROJECTION: {
        core::CMatrix4<f32> projection = mat;
        projection[12] = -projection[12];
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection[0]);
        break;
    }
    default: {
        const u32 unit = static_cast<u32>(state) - ETS_TEXTURE_0;
        // The layer is looked up in m_material, not among the bound textures, so m_material must
        // be up to date before a texture matrix is set.
        const ITexture* layerTexture = m_material.TextureLayer[unit].Texture;
        core::CMatrix4<f32> used;
        if (layerTexture && layerTexture->isRenderTarget()) {
            used = mat * m_textureFlipMatrix;
        } else if (IsIdentity(mat)) {
            // Sending exact constants instead of the nearly identical input gives the same bytes
            // each time, so the bytewise comparison in loadTextureMatrix recognises them and skips
            // the load.
            static const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            loadTextureMatrix(identity);
            break;
        } else {
            used = mat;
        }
        // Rebuilds the 2D texture matrix as a 4x4 one: the offsets move from elements 8 and 9 to
        // 12 and 13, where OpenGL applies them to a coordinate (s, t, 0, 1). For the flip matrix,
        // the 1 at element 9 ends up at 13.
        const GLfloat m[16] = {used[0], used[1], 0, 0, used[4], used[5], 0, 0,
                               0,       0,       1, 0, used[8], used[9], 0, 1};
        loadTextureMatrix(m);
        break;
    }
    }
}

// Leaves the matrix mode alone when nothing is loaded, so code that loads a matrix must choose its
// mode itself. The comparison is by bytes: 0.0 and -0.0 differ, which costs one extra load and
// nothing more.
void COpenGLDriver::loadTextureMatrix(const f32* matrix)
{
    // Every 2D call sets the texture matrix; OpenGL is only told when it changes.
    if (m_textureMatrixLoaded && std::memcmp(m_loadedTextureMatrix, matrix, sizeof(m_loadedTextureMatrix)) == 0)
        return;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(matrix);
    std::memcpy(m_loadedTextureMatrix, matrix, sizeof(m_loadedTextureMatrix));
    m_textureMatrixLoaded = true;
}

const core::CMatrix4<f32>& COpenGLDriver::getTransform(E_TRANSFORMATION_STATE state) const
{
    // A reference has to be returned, so an invalid state gets the first slot.
    if (state < 0 || state >= ETS_COUNT)
        return m_matrices[0];
    return m_matrices[state];
}

// Binds a texture unless the record for this stage already names it; null switches texturing off.
// Stages from 4 up, or beyond the available units, are refused.
bool COpenGLDriver::setActiveTexture(u32 stage, const ITexture* texture)
{
    if (stage >= m_maxTextureUnits || stage >= 4)
        return false;
    if (m_currentTexture[stage] == texture)
        return true;
    m_currentTexture[stage] = texture;
    if (!texture) {
        glDisable(GL_TEXTURE_2D);
        return true;
    }
    // The cast further down is valid only for this driver's own textures, so the type is tested
    // first.
    if (texture->getDriverType() != DT_OPENGL) {
        glDisable(GL_TEXTURE_2D);
        os::Printer::log("Fatal Error: Tried to set a texture not owned by this driver.", LL_ERROR);
        return false;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<const COpenGLTexture*>(texture)->getOpenGLTextureName());
    return true;
}

bool COpenGLDriver::disableTextures(u32 fromStage)
{
    for (u32 i = fromStage; i < m_maxTextureUnits && i < 4; ++i) {
        if (m_currentTexture[i]) {
            // Clearing the record matters as much as the disable: otherwise setActiveTexture with
            // the same texture would return early and texturing would stay off.
            m_currentTexture[i] = nullptr;
            glDisable(GL_TEXTURE_2D);
        }
    }
    return true;
}

bool COpenGLDriver::testGLError()
{
    return false;
}

void COpenGLDriver::createMaterialRenderers()
{
}

// Unpacks vertex colours into R, G, B, A byte order, four bytes for each vertex. The buffer is
// sized exactly even when the vertex type is not 0 or there are no vertices; in that case its
// contents are not filled from anything.
void COpenGLDriver::createColorBuffer(const void* vertices, u32 vertexCount, u32 vertexType)
{
    const u32 bytes = vertexCount * 4;
    while (m_colorBuffer.size() < bytes)
        m_colorBuffer.pushBack(0);
    while (m_colorBuffer.size() > bytes)
        m_colorBuffer.erase(m_colorBuffer.size() - 1);
    if (vertexType != 0 || !vertices)
        return;
    const u8* vertex = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < vertexCount; ++i) {
        u32 value;
        // Vertices of type 0 are 36 bytes apart with the colour at byte 24, so vertex 2 has its
        // colour at 2 * 36 + 24 = 96. Copying the bytes avoids any demand on the alignment of the
        // caller's data.
        std::memcpy(&value, vertex + static_cast<size_t>(i) * 36 + 24, sizeof(value));
        const SColor color(value);
        m_colorBuffer[i * 4 + 0] = static_cast<u8>(color.getRed());
        m_colorBuffer[i * 4 + 1] = static_cast<u8>(color.getGreen());
        m_colorBuffer[i * 4 + 2] = static_cast<u8>(color.getBlue());
        m_colorBuffer[i * 4 + 3] = static_cast<u8>(color.getAlpha());
    }
}

// Edge clamping, border clamping and mirrored repeat entered core OpenGL with 1.2, 1.3 and 1.4,
// matching the limits 102, 103 and 104. Below these the nearest older mode is used, and unknown
// values repeat.
s32 COpenGLDriver::getTextureWrapMode(u8 clamp) const
{
    switch (clamp) {
    case 0:
        return GL_REPEAT;
    case 1:
        return GL_CLAMP;
    case 2:
        return m_version >= 102 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    case 3:
        return m_version >= 103 ? GL_CLAMP_TO_BORDER : GL_CLAMP;
    case 4:
        return m_version >= 104 ? GL_MIRRORED_REPEAT : GL_REPEAT;
    case 5:
    case 6:
    case 7:
        return GL_CLAMP;
    default:
        return GL_REPEAT;
    }
}

// Marks the mirrored states as unknown without touching OpenGL, so the next request for each is
// sent for certain. The value -1 equals neither 0 nor 1, which is what makes setCapability act.
void COpenGLDriver::resetStateShadow()
{
    m_blendKnown = -1;
    m_alphaTestKnown = -1;
    m_alphaFuncKnown = false;
    m_modulateKnown = false;
    m_colorKnown = false;
    m_textureMatrixLoaded = false;
    forget2DParameters();
}

// Outdates the 2D parameter records of all textures at once: each record holds the count at which
// it was made, and raising the count makes it stale. On wraparound the count goes to 1, so this
// method never leaves it at 0.
void COpenGLDriver::forget2DParameters()
{
    if (++m_2DParameterCount == 0)
        m_2DParameterCount = 1;
}

// The caller passes the record that belongs to this capability: 1 for on, 0 for off, -1 for
// unknown. Mixing up the records would suppress calls that are needed.
void COpenGLDriver::setCapability(u32 capability, bool on, s8& known)
{
    if (known == (on ? 1 : 0))
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    known = on ? 1 : 0;
}

void COpenGLDriver::sendColor(SColor color)
{
    // A separate flag is needed because every 32-bit value is a possible colour, leaving none to
    // mean unknown.
    if (m_colorKnown && m_color == color.color)
        return;
    glColor4ub(static_cast<GLubyte>(color.getRed()), static_cast<GLubyte>(color.getGreen()),
               static_cast<GLubyte>(color.getBlue()), static_cast<GLubyte>(color.getAlpha()));
    m_color = color.color;
    m_colorKnown = true;
}

void COpenGLDriver::setWrapMode(const SMaterial& material)
{
    if (m_maxTextureUnits < 1)
        return;
    // The parameters below are written into the bound texture and may replace its 2D settings, so
    // the records of those settings must not be believed any longer.
    forget2DParameters();
    const u8 wrap = material.TextureLayer[0].TextureWrap;
    // One byte holds both directions, the low four bits for S and the high four for T: 0x20
    // repeats horizontally and clamps to the edge vertically.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, getTextureWrapMode(static_cast<u8>(wrap & 0x0F)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, getTextureWrapMode(static_cast<u8>(wrap >> 4)));
}

// Sets filter and wrap of the bound texture from layer 0 of the material; the last material and
// the reset flag are not looked at. The texture has to be bound beforehand, because OpenGL stores
// these parameters with it.
void COpenGLDriver::setBasicRenderStates(const SMaterial& material, const SMaterial&, bool)
{
    if (m_maxTextureUnits < 1)
        return;
    forget2DParameters();
    const SMaterialLayer& layer = material.TextureLayer[0];
    const bool bilinear = layer.getBilinear();
    const bool trilinear = layer.getTrilinear();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (bilinear || trilinear) ? GL_LINEAR : GL_NEAREST);
    GLint minFilter;
    // A mipmap filter on a texture without its mipmaps makes it incomplete, and OpenGL then draws
    // as if texturing were off. Hence the plain filters for such textures. Where both are set,
    // trilinear wins over bilinear.
    if (layer.Texture && layer.Texture->hasMipMaps())
        minFilter = trilinear ? GL_LINEAR_MIPMAP_LINEAR : (bilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    else
        minFilter = (bilinear || trilinear) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    setWrapMode(material);
}

void COpenGLDriver::setMaterial(const SMaterial& material)
{
    // Overrides are applied to this copy, so the caller's material stays as it was. The copy must
    // also precede the loop below, since setTransform reads the layer textures from m_material.
    m_material = material;
    const SOverrideMaterial& overrideMaterial = getOverrideMaterial();
    if (overrideMaterial.Enabled) {
        SMaterialLayer& layer = m_material.TextureLayer[0];
        const SMaterialLayer& source = overrideMaterial.Material.TextureLayer[0];
        if (overrideMaterial.EnableFlags & 0x100)
            layer.setBilinear(source.getBilinear());
        if (overrideMaterial.EnableFlags & 0x200)
            layer.setTrilinear(source.getTrilinear());
        if (overrideMaterial.EnableFlags & 0x400)
            layer.Extra[0] = source.Extra[0];
        if (overrideMaterial.EnableFlags & 0x2000)
            layer.TextureWrap = source.TextureWrap;
    }
    // The counter is signed so that the loop can end below 0; with no texture units it starts at
    // -1 and does not run.
    for (s32 unit = static_cast<s32>(m_maxTextureUnits) - 1; unit >= 0; --unit) {
        const ITexture* texture = unit < 4 ? m_material.TextureLayer[unit].Texture : nullptr;
        setActiveTexture(static_cast<u32>(unit), texture);
        if (unit < 4) {
            const core::CMatrix4<f32> matrix = m_material.TextureLayer[unit].getTextureMatrix();
            setTransform(static_cast<E_TRANSFORMATION_STATE>(ETS_TEXTURE_0 + unit), matrix);
        }
    }
}

// Prepares OpenGL for 2D drawing in pixel coordinates. The projection is loaded only after a
// transform or target change, the entry states also on coming from another mode, and the rest
// whenever its record does not match. The texture to draw with should be bound before the call,
// because filter and wrap go to the bound one.
void COpenGLDriver::setRenderStates2DMode(bool alpha, bool texture, bool alphaChannel)
{
    if (m_currentRenderMode != ERM_2D || m_transformation3DChanged) {
        if (m_transformation3DChanged) {
            const core::dimension2d<u32>& size = getCurrentRenderTargetSize();
            GLfloat m[16] = {0};
            // Maps pixels to the -1 to 1 range with y pointing down. On an 800x600 target, x = 800
            // gives 800 * 0.0025 - 1 = 1 and y = 600 gives 1 - 2 = -1. The height is made signed
            // before it is negated; negating the unsigned value would wrap to a huge number.
            m[0] = 2.0f / static_cast<f32>(size.width);
            m[5] = 2.0f / static_cast<f32>(-static_cast<s32>(size.height));
            m[10] = 0.5f;
            m[12] = -1.0f;
            m[13] = 1.0f;
            m[15] = 1.0f;
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(m);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // The usual shift for 2D work in OpenGL: it keeps whole-number coordinates away from
            // pixel edges and centres, where rounding could move a line or a fill by a pixel.
            glTranslatef(0.375f, 0.375f, 0.0f);
            m_transformation3DChanged = false;
        }
        if (!Material2DEnabled) {
            // This also raises the 2D parameter count, so the nearest and repeat settings further
            // down are written again for the bound texture.
            setBasicRenderStates(InitMaterial2D, m_lastMaterial, true);
            m_lastMaterial = InitMaterial2D;
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (Material2DEnabled) {
        setBasicRenderStates(getMaterial2D(), m_lastMaterial, false);
        m_lastMaterial = getMaterial2D();
    }
    // The states below are sent only when they change (resetStateShadow says when they are no
    // longer known); the state OpenGL is left with is the same.
    const bool blend = alpha || alphaChannel;
    setCapability(GL_BLEND, blend, m_blendKnown);
    setCapability(GL_ALPHA_TEST, blend, m_alphaTestKnown);
    // With GREATER 0, fully transparent fragments are dropped before blending. The function needs
    // no resend when only the test is switched off and on.
    if (blend && !m_alphaFuncKnown) {
        glAlphaFunc(GL_GREATER, 0.0f);
        m_alphaFuncKnown = true;
    }
    if (texture) {
        // The 2D parameters belong to the bound texture: its record says whether they are set.
        const COpenGLTexture* bound = m_currentTexture[0] && m_currentTexture[0]->getDriverType() == DT_OPENGL
                                          ? static_cast<const COpenGLTexture*>(m_currentTexture[0])
                                          : nullptr;
        // Without a bound COpenGLTexture there is no record to consult, so the four parameters are
        // then sent each time. While a 2D material is enabled its own filter and wrap apply
        // instead.
        if (!Material2DEnabled && !(bound && bound->has2DParameters(m_2DParameterCount))) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (bound)
                bound->set2DParameters(m_2DParameterCount);
        }
        // The texture matrix leaves the 2D projection as it is: it is not loaded again for it.
        const bool projectionChanged = m_transformation3DChanged;
        // Identity does not always mean an unchanged image: if layer 0 of m_material holds a
        // render target, setTransform still adds the vertical flip.
        setTransform(ETS_TEXTURE_0, core::CMatrix4<f32>());
        m_transformation3DChanged = projectionChanged;
        if (!m_modulateKnown) {
            if (alphaChannel)
                glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
            else
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            m_modulateKnown = true;
        }
    }
    m_currentRenderMode = ERM_2D;
}

// Leaving material mode also forgets the render mode, so the next 2D call takes the entry branch
// and puts the filters of InitMaterial2D back.
void COpenGLDriver::enableMaterial2D(bool enable)
{
    if (!enable)
        m_currentRenderMode = ERM_NONE;
    resetStateShadow();
    CNullDriver::enableMaterial2D(enable);
}

// Limits the texture to the screen size and always uses CF_A8R8G8B8, whatever format is asked for.
// Mipmaps are switched off just for this creation, and the caller's setting comes back even if no
// texture could be made.
ITexture* COpenGLDriver::addRenderTargetTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                                ECOLOR_FORMAT)
{
    const bool mipMaps = getTextureCreationFlag(TCF_MIP_MAPS);
    setTextureCreationFlag(TCF_MIP_MAPS, false);

    const core::dimension2d<u32>& screen = getScreenSize();
    core::dimension2d<u32> destination(size.width < screen.width ? size.width : screen.width,
                                       size.height < screen.height ? size.height : screen.height);
    // Limiting to the screen can spoil a power-of-two request, so it is rounded down again:
    // 1024x1024 on an 800x600 screen becomes 800x600 and then 512x512. Other requests keep the
    // limited size.
    if (IsPowerOfTwo(size.width) && IsPowerOfTwo(size.height)) {
        destination.width = LargestPowerOfTwoNotAbove(destination.width);
        destination.height = LargestPowerOfTwoNotAbove(destination.height);
    }
    ITexture* texture = addTexture(destination, name, CF_A8R8G8B8);
    if (texture)
        static_cast<COpenGLTexture*>(texture)->setIsRenderTarget(true);

    setTextureCreationFlag(TCF_MIP_MAPS, mipMaps);
    return texture;
}

bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool, SColor color)
{
    // Refused before anything is changed, so the current target stays in force.
    if (texture && texture->getDriverType() != DT_OPENGL) {
        os::Printer::log("Fatal Error: Tried to set a texture not owned by this driver.", LL_ERROR);
        return false;
    }
    // The new target may be the texture bound for drawing, and reading from a texture while
    // rendering into it gives undefined results.
    setActiveTexture(0, nullptr);

    // The old target is released before the new one is bound; the other way round, its unbinding
    // could undo the new binding.
    if (m_pRenderTargetTexture)
        static_cast<COpenGLTexture*>(m_pRenderTargetTexture)->unbindRTT();

    if (texture) {
        const core::dimension2d<u32>& size = texture->getSize();
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        m_pRenderTargetTexture = texture;
        static_cast<COpenGLTexture*>(texture)->bindRTT();
        m_currentRendertargetSize = size;
        m_currentTarget = RT_RENDER_TEXTURE;
    } else {
        const core::dimension2d<u32>& screen = getScreenSize();
        glViewport(0, 0, static_cast<GLsizei>(screen.width), static_cast<GLsizei>(screen.height));
        m_pRenderTargetTexture = nullptr;
        // A size of zero means the window: getCurrentRenderTargetSize then answers with the screen
        // size.
        m_currentRendertargetSize = core::dimension2d<u32>(0, 0);
        m_currentTarget = RT_FRAME_BUFFER;
        glDrawBuffer(m_doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT);
    }
    // The 2D projection follows the target's size, so the next 2D call must set it again.
    m_transformation3DChanged = true;
    clearBuffers(clearBackBuffer, color);
    return true;
}

// Selects a buffer of the window. A change of target first goes through the texture overload with
// null, which releases a bound render texture and restores the full viewport.
bool COpenGLDriver::setRenderTarget(E_RENDER_TARGET target, bool clearTarget, bool, SColor color)
{
    if (target != m_currentTarget)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, SColor(0));

    if (target == RT_RENDER_TEXTURE) {
        os::Printer::log("Fatal Error: For render textures call setRenderTarget with the actual texture as first "
                         "parameter.",
                         LL_ERROR);
        return false;
    }
    if (m_stereoBuffer && target == RT_STEREO_RIGHT) {
        glDrawBuffer(m_doubleBuffered ? GL_BACK_RIGHT : GL_FRONT_RIGHT);
    } else if (m_stereoBuffer && target == RT_STEREO_BOTH) {
        glDrawBuffer(m_doubleBuffered ? GL_BACK : GL_FRONT);
    } else if (target >= RT_AUX_BUFFER0 && static_cast<u32>(target - RT_AUX_BUFFER0) < m_maxAuxBuffers) {
        // The GL_AUX constants are consecutive, so the offset within the enumeration picks the
        // buffer; it must be below the number of buffers available.
        glDrawBuffer(static_cast<GLenum>(GL_AUX0 + (target - RT_AUX_BUFFER0)));
    } else {
        // Targets that cannot be served end here too: the ordinary left buffer is selected, and
        // false is returned before the record is changed or anything is cleared.
        glDrawBuffer(m_doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT);
        if (target != RT_FRAME_BUFFER)
            return false;
    }
    m_currentTarget = target;
    clearBuffers(clearTarget, color);
    return true;
}

bool COpenGLDriver::setRenderTarget(const core::array<IRenderTarget>& targets, bool clearBackBuffer, bool,
                                    SColor color)
{
    if (targets.size() == 0)
        return setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, false, color);

    const u32 count = targets.size() < m_maxMultipleRenderTargets ? targets.size() : m_maxMultipleRenderTargets;
    if (targets[0].TargetType == RT_RENDER_TEXTURE && !targets[0].RenderTexture) {
        os::Printer::log("Missing render texture for MRT.", LL_ERROR);
        return false;
    }
    u32 valid = 0;
    // Counts the usable entries from the front and stops at the first bad one: a fault at index 2
    // leaves valid at 2, a fault at index 0 leaves it at 0 and the call fails. The checks run in
    // this order because each relies on the one before, the cast in particular on the driver type.
    for (; valid < count; ++valid) {
        const IRenderTarget& entry = targets[valid];
        if (entry.TargetType != RT_RENDER_TEXTURE)
            continue;
        const char* fault = nullptr;
        if (!entry.RenderTexture)
            fault = "Missing render texture for MRT.";
        else if (entry.RenderTexture->getDriverType() != DT_OPENGL)
            fault = "Tried to set a texture not owned by this driver.";
        else if (!entry.RenderTexture->isRenderTarget()
                 || !static_cast<COpenGLTexture*>(entry.RenderTexture)->isFrameBufferObject())
            fault = "Tried to set a non FBO-RTT as render target.";
        else if (targets[0].RenderTexture && !(entry.RenderTexture->getSize() == targets[0].RenderTexture->getSize()))
            fault = "Render target texture has wrong size.";
        if (fault) {
            os::Printer::log(fault, LL_WARNING);
            break;
        }
    }
    if (valid == 0) {
        os::Printer::log("No valid MRTs.", LL_ERROR);
        return false;
    }
    // Both calls pass false for clearing, so the requested clear happens once, below, with the
    // caller's colour.
    if (targets[0].TargetType == RT_RENDER_TEXTURE)
        setRenderTarget(targets[0].RenderTexture, false, false, SColor(0));
    else
        setRenderTarget(targets[0].TargetType, false, false, SColor(0));
    clearBuffers(clearBackBuffer, color);
    return true;
}

void COpenGLDriver::setViewPort(const core::rect<s32>& area)
{
    core::rect<s32> viewPort = area;
    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    viewPort.clipTo(core::rect<s32>(0, 0, static_cast<s32>(target.width), static_cast<s32>(target.height)));
    if (viewPort.getHeight() > 0 && viewPort.getWidth() > 0) {
        // OpenGL counts y from the bottom edge: on a target 600 high, an area from 100 to 300
        // starts at 600 - 300 = 300. An area that is empty after clipping leaves the OpenGL
        // viewport alone, though ViewPort still records it.
        glViewport(viewPort.upperLeft.x, static_cast<GLint>(target.height) - viewPort.lowerRight.y,
                   viewPort.getWidth(), viewPort.getHeight());
    }
    ViewPort = viewPort;
}

void COpenGLDriver::OnResize(const core::dimension2d<u32>& size)
{
    CNullDriver::OnResize(size);
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    m_transformation3DChanged = true;
}

// Returns a reference to a member, not a snapshot; a later change of target can alter what it
// shows.
const core::dimension2d<u32>& COpenGLDriver::getCurrentRenderTargetSize() const
{
    if (m_currentRendertargetSize.width == 0)
        return getScreenSize();
    return m_currentRendertargetSize;
}

ECOLOR_FORMAT COpenGLDriver::getColorFormat() const
{
    return m_colorFormat;
}

const wchar_t* COpenGLDriver::getName() const
{
    return m_name.c_str();
}

E_DRIVER_TYPE COpenGLDriver::getDriverType() const
{
    return DT_OPENGL;
}

core::string<char> COpenGLDriver::getVendorInfo()
{
    return m_vendorName;
}

core::dimension2d<u32> COpenGLDriver::getMaxTextureSize() const
{
    return core::dimension2d<u32>(m_maxTextureSize, m_maxTextureSize);
}

// Textures made here are COpenGLTexture objects reporting to this driver, which the casts
// elsewhere in this class depend on.
ITexture* COpenGLDriver::createDeviceDependentTexture(IImage* surface, const core::string<char>& name,
                                                      void* mipmapData)
{
    return new COpenGLTexture(surface, name, mipmapData, this);
}

IVideoDriver* COpenGLDriver::getVideoDriver()
{
    return this;
}

namespace {

// Xlib takes a plain function without user data as its error handler, so the result has to travel
// through a variable outside the class.
bool GrabFailed = false;

// The default Xlib handler ends the program on a protocol error; this one only notes it, so a
// failed grab costs no more than the picture.
int OnGrabError(Display*, XErrorEvent*)
{
    GrabFailed = true;
    return 0;
}

} // namespace

// Returns a new image that the caller must drop, or null whenever the window cannot be read, in
// which case createScreenShot falls back to the front buffer.
IImage* COpenGLDriver::grabWindow()
{
    Display* display = static_cast<Display*>(ExposedData.X11Display);
    const Window window = ExposedData.X11Window;
    const core::dimension2d<u32>& screen = getScreenSize();
    if (!display || !window || !screen.width || !screen.height)
        return nullptr;

    // The server answers only for a viewable window lying wholly on the screen.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
        || static_cast<u32>(attributes.width) < screen.width || static_cast<u32>(attributes.height) < screen.height)
        return nullptr;
    int rootX = 0, rootY = 0;
    Window child;
    // Finds the window's origin on the root window. At x = 1200, a window 800 wide reaches 2000
    // and would be refused on a screen 1920 wide.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child);
    const Screen* xScreen = attributes.screen;
    if (rootX < 0 || rootY < 0 || rootX + static_cast<int>(screen.width) > WidthOfScreen(xScreen)
        || rootY + static_cast<int>(screen.height) > HeightOfScreen(xScreen))
        return nullptr;

    // Drawing must be finished before the server is asked for the picture. The first XSync
    // delivers errors of earlier requests to the old handler, so they are not mistaken for a
    // failed grab; the second makes sure errors of the grab arrive before that handler is
    // restored.
    glFinish();
    XSync(display, False);
    GrabFailed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnGrabError);
    XImage* grabbed = XGetImage(display, window, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!grabbed || GrabFailed) {
        if (grabbed)
            XDestroyImage(grabbed);
        return nullptr;
    }

    CImage* image = new CImage(CF_R8G8B8, screen);
    u8* pixels = static_cast<u8*>(image->lock());
    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    MaskShape(grabbed->red_mask, redShift, redBits);
    MaskShape(grabbed->green_mask, greenShift, greenBits);
    MaskShape(grabbed->blue_mask, blueShift, blueBits);
    const u32 pitch = image->getPitch();
    // For 32-bit pixels stored lowest byte first, a little-endian machine gets the pixel value by
    // copying four bytes, which saves an XGetPixel call for each pixel.
    const bool fast32 = grabbed->bits_per_pixel == 32 && grabbed->byte_order == LSBFirst;
    for (u32 y = 0; y < screen.height; ++y) {
        // Image and grab each have their own row length, since either may pad its rows. Both start
        // with the top row, so no flip is needed here, unlike after glReadPixels.
        u8* row = pixels + static_cast<size_t>(y) * pitch;
        const u8* source = reinterpret_cast<const u8*>(grabbed->data) + static_cast<size_t>(y) * grabbed->bytes_per_line;
        for (u32 x = 0; x < screen.width; ++x) {
            unsigned long pixel;
            if (fast32) {
                u32 value;
                std::memcpy(&value, source + x * 4, 4);
                pixel = value;
            } else {
                pixel = XGetPixel(grabbed, static_cast<int>(x), static_cast<int>(y));
            }
            row[x * 3 + 0] = Channel(pixel, redShift, redBits);
            row[x * 3 + 1] = Channel(pixel, greenShift, greenBits);
            row[x * 3 + 2] = Channel(pixel, blueShift, blueBits);
        }
    }
    image->unlock();
    XDestroyImage(grabbed);
    return image;
}

IImage* COpenGLDriver::createScreenShot()
{
    // The front buffer of a software rasteriser may read back empty after the swap, so the picture is
    // taken from the X server, which holds what the window shows; the front-buffer read remains for
    // a driver that does not know its window.
    if (IImage* grabbed = grabWindow())
        return grabbed;

    const core::dimension2d<u32>& screen = getScreenSize();
    CImage* image = new CImage(CF_R8G8B8, screen);
    u8* pixels = static_cast<u8*>(image->lock());
    if (!pixels) {
        // The image was created here and nobody else holds it, so it must be released before
        // giving up.
        image->drop();
        return nullptr;
    }
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, static_cast<GLsizei>(screen.width), static_cast<GLsizei>(screen.height), GL_RGB,
                 GL_UNSIGNED_BYTE, pixels);
    glReadBuffer(GL_BACK);

    const u32 pitch = image->getPitch();
    std::vector<u8> row(pitch);
    // OpenGL delivers the bottom row first, so rows are swapped in pairs around the middle. With a
    // height of 5, rows 0 and 4 and rows 1 and 3 change places, and row 2 stays.
    for (u32 k = 0; k < screen.height / 2; ++k) {
        u8* top = pixels + static_cast<size_t>(k) * pitch;
        u8* bottom = pixels + static_cast<size_t>(screen.height - 1 - k) * pitch;
        std::memcpy(row.data(), top, pitch);
        std::memcpy(top, bottom, pitch);
        std::memcpy(bottom, row.data(), pitch);
    }
    image->unlock();
    return image;
}

} // namespace video
} // namespace eng
