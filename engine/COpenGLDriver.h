#pragma once

// The OpenGL 1.2 video driver: 2D only, fixed-function pipeline, one texture unit, blending and
// alpha test, immediate-mode quads. The X11 device creates it once its GLX context is current;
// it draws into that context until the device drops it (while the context is still current).
// Texture cache, image services and the remaining 2D defaults are those of CNullDriver.

#include "engine/CMatrix4.h"
#include "engine/CNullDriver.h"
#include "engine/COpenGLExtensionHandler.h"
#include "engine/SEngineCreationParameters.h"
#include "engine/array.h"
#include "engine/engString.h"

namespace eng {

class IEngineDevice;

namespace video {

class COpenGLTexture;

class COpenGLDriver : public CNullDriver, public COpenGLExtensionHandler {
public:
    // Makes no OpenGL call; createOpenGLDriver takes over the current context afterwards.
    COpenGLDriver(const SEngineCreationParameters& parameters, io::IFileSystem* fileSystem, IEngineDevice* device);
    ~COpenGLDriver() override;

    // Takes over the current GLX context and sets the OpenGL state up; true.
    bool initDriver(const SEngineCreationParameters& parameters, IEngineDevice* device);
    bool genericDriverInit(const core::dimension2d<u32>& screenSize, bool stencilBuffer);

    bool beginScene(bool backBuffer, SColor color, const SExposedVideoData& videoData,
                    core::rect<s32>* sourceRect) override;
    bool endScene() override;
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& mat) override;
    const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const override;
    void setMaterial(const SMaterial& material) override;
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                     ECOLOR_FORMAT format) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(E_RENDER_TARGET target, bool clearTarget, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(const core::array<IRenderTarget>& targets, bool clearBackBuffer, bool clearZBuffer,
                         SColor color) override;
    void setViewPort(const core::rect<s32>& area) override;

    using CNullDriver::draw2DImage;
    using CNullDriver::draw2DImageBatch;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture) override;
    void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                          const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect,
                          SColor color, bool useAlphaChannelOfTexture) override;
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destRect, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect, const SColor* colors, bool useAlphaChannelOfTexture) override;
    void draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip) override;
    void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp, SColor colorLeftDown,
                         SColor colorRightDown, const core::rect<s32>* clip) override;
    void draw2DRectangleOutlineFast(const core::rect<s32>& pos, SColor color, const core::rect<s32>* clip) override;
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color) override;
    void drawPixel(u32 x, u32 y, const SColor& color) override;

    ECOLOR_FORMAT getColorFormat() const override;
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override;
    const wchar_t* getName() const override;
    void OnResize(const core::dimension2d<u32>& size) override;
    E_DRIVER_TYPE getDriverType() const override;
    // The picture the window shows, row 0 at the top, as a new CF_R8G8B8 image the caller owns.
    IImage* createScreenShot() override;
    void enableMaterial2D(bool enable) override;
    core::string<char> getVendorInfo() override;
    core::dimension2d<u32> getMaxTextureSize() const override;

    void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    ITexture* createDeviceDependentTexture(IImage* surface, const core::string<char>& name,
                                           void* mipmapData) override;

    // Draws one line of glyphs: each index picks a source rectangle, drawn at the running position,
    // which then moves right by that rectangle's width. An invalid rectangle ends the line.
    virtual void draw2DImage(const ITexture* texture, const core::vector2d<s32>& pos,
                             const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                             const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture);
    virtual IVideoDriver* getVideoDriver();

    // Binds texture on unit stage (null turns texturing off); false for a foreign texture.
    bool setActiveTexture(u32 stage, const ITexture* texture);
    // Turns texturing off on every unit from fromStage on.
    bool disableTextures(u32 fromStage = 0);
    // OpenGL errors are not queried: always false.
    bool testGLError();
    bool changeRenderContext(const SExposedVideoData& videoData, IEngineDevice* device);
    void clearBuffers(bool backBuffer, SColor color);
    void createMaterialRenderers();
    void createColorBuffer(const void* vertices, u32 vertexCount, u32 vertexType);

    // Projection, blending, alpha test and texture environment for a 2D call.
    void setRenderStates2DMode(bool alpha, bool texture, bool alphaChannel);
    // Forgets the OpenGL state the driver keeps track of (blending, alpha test and its function,
    // texture environment, current colour, texture matrix, the 2D texture parameters), so that the
    // next calls send it again. beginScene does so for every frame; code that changes OpenGL's
    // state itself within a frame calls it afterwards.
    void resetStateShadow();
    // The OpenGL wrap mode of a 4-bit wrap code of SMaterial.
    s32 getTextureWrapMode(u8 clamp) const;

private:
    // Clips a source rectangle drawn at targetPos against clipRect and the render target; false when
    // nothing is left. On success quad and texel rectangle are set.
    bool clipSourceRect(const core::vector2d<s32>& targetPos, const core::rect<s32>& sourceRect,
                        const core::rect<s32>* clipRect, core::rect<s32>& quad, core::rect<s32>& texels) const;
    // Binds texture on unit 0 for a 2D call; false for a foreign texture.
    bool bindTexture2D(const ITexture* texture);
    // Loads a texture matrix unless it is the one OpenGL already has.
    void loadTextureMatrix(const f32* matrix);
    void setWrapMode(const SMaterial& material);
    // glEnable or glDisable of capability unless known says it already is so (-1: not known).
    void setCapability(u32 capability, bool on, s8& known);
    // glColor4ub of the colour unless it is already the current colour.
    void sendColor(SColor color);
    // Texture parameters were set outside the 2D calls' record: no texture's record holds.
    void forget2DParameters();
    // Reads the window's picture through the X server; null when it cannot.
    IImage* grabWindow();

    core::string<wchar_t> m_name;
    core::CMatrix4<f32> m_matrices[7];
    core::array<u8> m_colorBuffer;
    enum ERenderMode { ERM_NONE = 0, ERM_2D = 1 };
    ERenderMode m_currentRenderMode = ERM_NONE;
    bool m_transformation3DChanged = true;
    // The texture matrix last given to OpenGL, valid once one was loaded.
    f32 m_loadedTextureMatrix[16] = {};
    bool m_textureMatrixLoaded = false;
    // What the driver last sent of the 2D states: each sent again only when it changes (see
    // resetStateShadow). -1: not known.
    s8 m_blendKnown = -1;
    s8 m_alphaTestKnown = -1;
    bool m_alphaFuncKnown = false;
    bool m_modulateKnown = false;
    bool m_colorKnown = false;
    u32 m_color = 0;
    // Counts the times texture parameters were set outside the 2D record (never 0).
    u32 m_2DParameterCount = 1;
    SMaterial m_material;
    SMaterial m_lastMaterial;
    ITexture* m_pRenderTargetTexture = nullptr;
    const ITexture* m_currentTexture[4] = {nullptr, nullptr, nullptr, nullptr};
    core::dimension2d<u32> m_currentRendertargetSize;
    core::string<char> m_vendorName;
    core::CMatrix4<f32> m_textureFlipMatrix;
    ECOLOR_FORMAT m_colorFormat = CF_R8G8B8;
    E_RENDER_TARGET m_currentTarget = RT_FRAME_BUFFER;
    bool m_doubleBuffered;
    bool m_stereoBuffer;
    unsigned long m_drawable = 0;
    void* m_pX11Display = nullptr;
};

// Creates the driver over the current GLX context; never null.
IVideoDriver* createOpenGLDriver(const SEngineCreationParameters& parameters, io::IFileSystem* fileSystem,
                                 IEngineDevice* device);

} // namespace video
} // namespace eng
