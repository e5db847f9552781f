#pragma once

// The null video driver: every drawing operation is a neutral default. It owns what all
// drivers share (the texture cache, the image loaders and writers, the viewport, the screen
// size and the texture creation flags); the OpenGL driver derives from it and overrides the
// drawing and state operations. Created with one reference by createNullDriver or by a
// derived driver; lives until its last reference is dropped.

#include "engine/IVideoDriver.h"

namespace eng {
namespace io {
class IFileSystem;
}
namespace video {

class CNullDriver : public IVideoDriver {
public:
    CNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize);

    bool beginScene(bool backBuffer = true, SColor color = SColor(255, 0, 0, 0),
                    const SExposedVideoData& videoData = SExposedVideoData(),
                    core::rect<s32>* sourceRect = nullptr) override;
    bool endScene() override;
    bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const override;
    void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag = true) override;
    bool checkDriverReset() override;
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& mat) override;
    const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const override;
    u32 getImageLoaderCount() const override;
    IImageLoader* getImageLoader(u32 index) override;
    u32 getImageWriterCount() const override;
    IImageWriter* getImageWriter(u32 index) override;
    void setMaterial(const SMaterial& material) override;
    ITexture* getTexture(const core::string<char>& filename) override;
    ITexture* getTexture(io::IReadFile* file) override;
    ITexture* getTextureByIndex(u32 index) override;
    u32 getTextureCount() const override;
    void renameTexture(ITexture* texture, const core::string<char>& newName) override;
    ITexture* addTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                         ECOLOR_FORMAT format = CF_A8R8G8B8) override;
    ITexture* addTexture(const core::string<char>& name, IImage* image, void* mipmapData = nullptr) override;
    ITexture* addRenderTargetTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                     ECOLOR_FORMAT format = CF_A8R8G8B8) override;
    void removeTexture(ITexture* texture) override;
    void removeAllTextures() override;
    void makeColorKeyTexture(ITexture* texture, SColor color, bool zeroTexels = false) const override;
    void makeColorKeyTexture(ITexture* texture, core::vector2d<s32> colorKeyPixelPos,
                             bool zeroTexels = false) const override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                         SColor color = SColor(0, 0, 0, 0)) override;
    bool setRenderTarget(E_RENDER_TARGET target, bool clearTarget = true, bool clearZBuffer = true,
                         SColor color = SColor(0, 0, 0, 0)) override;
    bool setRenderTarget(const core::array<IRenderTarget>& texture, bool clearBackBuffer = true,
                         bool clearZBuffer = true, SColor color = SColor(0, 0, 0, 0)) override;
    void setViewPort(const core::rect<s32>& area) override;
    const core::rect<s32>& getViewPort() const override;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos) override;
    void draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect = nullptr, SColor color = SColor(255, 255, 255, 255),
                     bool useAlphaChannelOfTexture = false) override;
    void draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& pos,
                          const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                          s32 kerningWidth = 0, const core::rect<s32>* clipRect = nullptr,
                          SColor color = SColor(255, 255, 255, 255), bool useAlphaChannelOfTexture = false) override;
    void draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                          const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect = nullptr,
                          SColor color = SColor(255, 255, 255, 255), bool useAlphaChannelOfTexture = false) override;
    void draw2DImage(const ITexture* texture, const core::rect<s32>& destRect, const core::rect<s32>& sourceRect,
                     const core::rect<s32>* clipRect = nullptr, const SColor* const colors = nullptr,
                     bool useAlphaChannelOfTexture = false) override;
    void draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangleOutlineFast(const core::rect<s32>& pos, SColor color,
                                    const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp, SColor colorLeftDown,
                         SColor colorRightDown, const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangleOutline(const core::rect<s32>& pos, SColor color = SColor(255, 255, 255, 255)) override;
    void draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end,
                    SColor color = SColor(255, 255, 255, 255)) override;
    void drawPixel(u32 x, u32 y, const SColor& color) override;
    void draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color = SColor(100, 255, 255, 255),
                       s32 vertexCount = 10) override;
    ECOLOR_FORMAT getColorFormat() const override;
    const core::dimension2d<u32>& getScreenSize() const override;
    const core::dimension2d<u32>& getCurrentRenderTargetSize() const override;
    const wchar_t* getName() const override;
    void addExternalImageLoader(IImageLoader* loader) override;
    void addExternalImageWriter(IImageWriter* writer) override;
    void setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled = true) override;
    bool getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const override;
    IImage* createImageFromFile(const core::string<char>& filename) override;
    IImage* createImageFromFile(io::IReadFile* file) override;
    bool writeImageToFile(IImage* image, const core::string<char>& filename, u32 param = 0) override;
    bool writeImageToFile(IImage* image, io::IWriteFile* file, u32 param = 0) override;
    IImage* createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void* data,
                                bool ownForeignMemory = false, bool deleteMemory = true) override;
    IImage* createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) override;
    IImage* createImage(ITexture* texture, const core::vector2d<s32>& pos,
                        const core::dimension2d<u32>& size) override;
    void OnResize(const core::dimension2d<u32>& size) override;
    const SExposedVideoData& getExposedVideoData() override;
    E_DRIVER_TYPE getDriverType() const override;
    IImage* createScreenShot() override;
    ITexture* findTexture(const core::string<char>& filename) override;
    SMaterial& getMaterial2D() override;
    void enableMaterial2D(bool enable = true) override;
    core::string<char> getVendorInfo() override;
    core::dimension2d<u32> getMaxTextureSize() const override;

    ~CNullDriver() override;

    // Materials whose flag word overrides parts of every material given to the driver while
    // Enabled is set. Bits: 0x100 bilinear, 0x200 trilinear, 0x400 first extra byte, 0x2000
    // the wrap byte.
    struct SOverrideMaterial {
        SMaterial Material;
        u32 EnableFlags = 0;
        u16 EnablePasses = 0;
        bool Enabled = false;
    };

    virtual SOverrideMaterial& getOverrideMaterial();
    virtual void setBasicRenderStates(const SMaterial& material, const SMaterial& lastMaterial,
                                      bool resetAllRenderStates);
    // A new texture (one reference for the caller) made from the image.
    virtual ITexture* createDeviceDependentTexture(IImage* image, const core::string<char>& name,
                                                   void* mipmapData = nullptr);

    // Logs the renderer line "Using renderer: " and getName().
    void printVersion();

    // The texture of the null driver: names only, size (0, 0), nothing to lock.
    class SDummyTexture : public ITexture {
    public:
        explicit SDummyTexture(const core::string<char>& name) : ITexture(name) {}

        void* lock(bool = false, u32 = 0) override { return nullptr; }
        void unlock() override {}
        const core::dimension2d<u32>& getOriginalSize() const override { return m_size; }
        const core::dimension2d<u32>& getSize() const override { return m_size; }
        E_DRIVER_TYPE getDriverType() const override { return DT_NULL; }
        ECOLOR_FORMAT getColorFormat() const override { return CF_A1R5G5B5; }
        u32 getPitch() const override { return 0; }
        void regenerateMipMapLevels(void* = nullptr) override {}

    private:
        core::dimension2d<u32> m_size;
    };

protected:
    // One cache entry; holds one reference to its texture. Ordered by normalised name.
    struct SSurface {
        ITexture* Surface = nullptr;
        bool operator<(const SSurface& other) const { return *Surface < *other.Surface; }
    };

    // Grabs the texture and adds it to the cache (null is ignored).
    void addTexture(ITexture* texture);
    // Loads an image from the file and makes a texture of it, named hashName or, when that is
    // empty, after the file. The texture is not yet in the cache.
    ITexture* loadTextureFromFile(io::IReadFile* file, const core::string<char>& hashName = "");
    // Unbinds every texture, drops every cached texture and empties the cache.
    void deleteAllTextures();
    // Sorts the cache when it is marked unsorted.
    void sortTextures();

    core::array<SSurface> Textures;
    core::array<IImageLoader*> SurfaceLoader;
    core::array<IImageWriter*> SurfaceWriter;
    io::IFileSystem* FileSystem = nullptr;
    core::rect<s32> ViewPort;
    core::dimension2d<u32> ScreenSize;
    core::CMatrix4<f32> TransformationMatrix;
    u32 TextureCreationFlags = 0;
    SExposedVideoData ExposedData;
    SOverrideMaterial OverrideMaterial;
    SMaterial Material2D;
    SMaterial InitMaterial2D;
    bool Material2DEnabled = false;
    bool FeatureEnabled[EVDF_COUNT];
};

// A new null driver with one reference.
IVideoDriver* createNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize);

} // namespace video
} // namespace eng
