#pragma once

// The one drawing interface of the program. The device creates exactly one driver (OpenGL or
// the null driver); the GUI, the game's bitmaps and the HUD draw through it. Textures it hands
// out are owned by its cache; images it creates belong to the caller (one reference).

#include "engine/CMatrix4.h"
#include "engine/ECOLOR_FORMAT.h"
#include "engine/EDriverTypes.h"
#include "engine/IReferenceCounted.h"
#include "engine/ITexture.h"
#include "engine/SColor.h"
#include "engine/SMaterial.h"
#include "engine/array.h"
#include "engine/dimension2d.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {
namespace io {
class IReadFile;
class IWriteFile;
} // namespace io

namespace video {

class IImage;
class IImageLoader;
class IImageWriter;

// Driver features, indexed 0 to EVDF_COUNT - 1. No driver reports any of them.
enum E_VIDEO_DRIVER_FEATURE {
    EVDF_COUNT = 28,
};

// Transformation slots: view and world together make the model-view matrix; the texture
// slots belong to the texture units 0 to 3.
enum E_TRANSFORMATION_STATE {
    ETS_VIEW = 0,
    ETS_WORLD,
    ETS_PROJECTION,
    ETS_TEXTURE_0,
    ETS_TEXTURE_1,
    ETS_TEXTURE_2,
    ETS_TEXTURE_3,
    ETS_COUNT,
};

enum E_RENDER_TARGET {
    RT_FRAME_BUFFER = 0,
    RT_RENDER_TEXTURE,
    RT_MULTI_TEXTURE,
    RT_STEREO_LEFT,
    RT_STEREO_RIGHT,
    RT_STEREO_BOTH,
    RT_AUX_BUFFER0, // and on: the auxiliary colour buffers 0, 1, ...
};

// Platform handles of the driver: the X display, the GLX context and the X window.
struct SExposedVideoData {
    void* X11Display = nullptr;
    void* X11Context = nullptr;
    unsigned long X11Window = 0;
};

// One entry of the multiple-target form of setRenderTarget.
struct IRenderTarget {
    IRenderTarget() = default;
    explicit IRenderTarget(ITexture* texture) : RenderTexture(texture), TargetType(RT_RENDER_TEXTURE) {}
    explicit IRenderTarget(E_RENDER_TARGET target) : TargetType(target) {}

    ITexture* RenderTexture = nullptr;
    E_RENDER_TARGET TargetType = RT_RENDER_TEXTURE;
};

class IVideoDriver : public virtual IReferenceCounted {
public:
    virtual bool beginScene(bool backBuffer = true, SColor color = SColor(255, 0, 0, 0),
                            const SExposedVideoData& videoData = SExposedVideoData(),
                            core::rect<s32>* sourceRect = nullptr) = 0;
    virtual bool endScene() = 0;
    virtual bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const = 0;
    // feature must be below EVDF_COUNT.
    virtual void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag = true) = 0;
    virtual bool checkDriverReset() = 0;
    virtual void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& mat) = 0;
    virtual const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const = 0;
    virtual u32 getImageLoaderCount() const = 0;
    // Null when index is not below the count.
    virtual IImageLoader* getImageLoader(u32 index) = 0;
    virtual u32 getImageWriterCount() const = 0;
    virtual IImageWriter* getImageWriter(u32 index) = 0;
    virtual void setMaterial(const SMaterial& material) = 0;
    // The cached texture of that path, loading it on a miss; null when it cannot be loaded.
    virtual ITexture* getTexture(const core::string<char>& filename) = 0;
    virtual ITexture* getTexture(io::IReadFile* file) = 0;
    // Null when index is not below the count; indexes change whenever the cache is sorted.
    virtual ITexture* getTextureByIndex(u32 index) = 0;
    virtual u32 getTextureCount() const = 0;
    virtual void renameTexture(ITexture* texture, const core::string<char>& newName) = 0;
    // A blank texture of that size; null for a float format or an empty name.
    virtual ITexture* addTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                 ECOLOR_FORMAT format = CF_A8R8G8B8) = 0;
    // A texture made from the image, which stays the caller's.
    virtual ITexture* addTexture(const core::string<char>& name, IImage* image, void* mipmapData = nullptr) = 0;
    virtual ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                             ECOLOR_FORMAT format = CF_A8R8G8B8) = 0;
    // Erases every cache entry of the texture, dropping it once for each.
    virtual void removeTexture(ITexture* texture) = 0;
    virtual void removeAllTextures() = 0;
    // Makes the texels of one colour transparent (or zero).
    virtual void makeColorKeyTexture(ITexture* texture, SColor color, bool zeroTexels = false) const = 0;
    // The same with the colour of the texel at a position inside the texture.
    virtual void makeColorKeyTexture(ITexture* texture, core::vector2d<s32> colorKeyPixelPos,
                                     bool zeroTexels = false) const = 0;
    virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                                 SColor color = SColor(0, 0, 0, 0)) = 0;
    virtual bool setRenderTarget(E_RENDER_TARGET target, bool clearTarget = true, bool clearZBuffer = true,
                                 SColor color = SColor(0, 0, 0, 0)) = 0;
    virtual bool setRenderTarget(const core::array<IRenderTarget>& texture, bool clearBackBuffer = true,
                                 bool clearZBuffer = true, SColor color = SColor(0, 0, 0, 0)) = 0;
    virtual void setViewPort(const core::rect<s32>& area) = 0;
    virtual const core::rect<s32>& getViewPort() const = 0;
    virtual void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos) = 0;
    virtual void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos,
                             const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect = nullptr,
                             SColor color = SColor(255, 255, 255, 255), bool useAlphaChannelOfTexture = false) = 0;
    // Draws the source rectangles named by indices side by side from pos, each kerningWidth
    // pixels after the one before.
    virtual void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& pos,
                                  const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                                  s32 kerningWidth = 0, const core::rect<s32>* clipRect = nullptr,
                                  SColor color = SColor(255, 255, 255, 255),
                                  bool useAlphaChannelOfTexture = false) = 0;
    virtual void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                  const core::array<core::rect<s32>>& sourceRects,
                                  const core::rect<s32>* clipRect = nullptr,
                                  SColor color = SColor(255, 255, 255, 255),
                                  bool useAlphaChannelOfTexture = false) = 0;
    // colors is null or four colours.
    virtual void draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
                             const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect = nullptr,
                             const SColor* const colors = nullptr, bool useAlphaChannelOfTexture = false) = 0;
    virtual void draw2DRectangle(SColor color, const core::rect<s32>& pos,
                                 const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw2DRectangleOutlineFast(const core::rect<s32>& pos, SColor color,
                                            const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp,
                                 SColor colorLeftDown, SColor colorRightDown,
                                 const core::rect<s32>* clip = nullptr) = 0;
    virtual void draw2DRectangleOutline(const core::rect<s32>& pos, SColor color = SColor(255, 255, 255, 255)) = 0;
    virtual void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end,
                            SColor color = SColor(255, 255, 255, 255)) = 0;
    virtual void drawPixel(u32 x, u32 y, const SColor& color) = 0;
    virtual void draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color = SColor(100, 255, 255, 255),
                               s32 vertexCount = 10) = 0;
    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    virtual const core::dimension2d<u32>& getScreenSize() const = 0;
    virtual const core::dimension2d<u32>& getCurrentRenderTargetSize() const = 0;
    virtual const wchar_t* getName() const = 0;
    // Null is ignored; the driver grabs what it keeps.
    virtual void addExternalImageLoader(IImageLoader* loader) = 0;
    virtual void addExternalImageWriter(IImageWriter* writer) = 0;
    virtual void setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled = true) = 0;
    virtual bool getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const = 0;
    // New images (one reference for the caller) or null.
    virtual IImage* createImageFromFile(const core::string<char>& filename) = 0;
    virtual IImage* createImageFromFile(io::IReadFile* file) = 0;
    virtual bool writeImageToFile(IImage* image, const core::string<char>& filename, u32 param = 0) = 0;
    virtual bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 param = 0) = 0;
    virtual IImage* createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void* data,
                                        bool ownForeignMemory = false, bool deleteMemory = true) = 0;
    virtual IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) = 0;
    virtual IImage* createImage(ITexture* texture, const core::vector2d<s32>& pos,
                                const core::dimension2d<u32>& size) = 0;
    virtual void OnResize(const core::dimension2d<u32>& size) = 0;
    virtual const SExposedVideoData& getExposedVideoData() = 0;
    virtual E_DRIVER_TYPE getDriverType() const = 0;
    virtual IImage* createScreenShot() = 0;
    // The cached texture of that name, or null; never loads.
    virtual ITexture* findTexture(const core::string<char>& filename) = 0;
    virtual SMaterial& getMaterial2D() = 0;
    virtual void enableMaterial2D(bool enable = true) = 0;
    virtual core::string<char> getVendorInfo() = 0;
    virtual core::dimension2d<u32> getMaxTextureSize() const = 0;
    virtual ~IVideoDriver() = default;
};

} // namespace video
} // namespace eng
