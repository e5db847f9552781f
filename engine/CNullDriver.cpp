/*
 * Keeps the texture cache and the creation settings that a driver needs around its drawing code. A
 * request by name tries the cache first; on a miss the file is opened, decoded to an image, turned
 * into a texture by the overridable createDeviceDependentTexture and put in the cache. The cache
 * is sorted by texture name and searched by bisection, so an insert or a rename has to restore the
 * order. Each entry owns one reference and the pointers handed out carry none, so a caller that
 * keeps a texture past its removal has to grab it.
 */
#include "engine/CNullDriver.h"

#include "engine/CColorConverter.h"
#include "engine/CImage.h"
#include "engine/CImageLoaderBMP.h"
#include "engine/CImageWriterBMP.h"
#include "engine/IFileSystem.h"
#include "engine/IImageLoader.h"
#include "engine/IImageWriter.h"
#include "engine/IReadFile.h"
#include "engine/IWriteFile.h"
#include "engine/heapsort.h"
#include "engine/os.h"

#include <cmath>
#include <cstring>
#include <string>

namespace eng {
namespace video {

IVideoDriver* createNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize)
{
    return new CNullDriver(fileSystem, screenSize);
}

CNullDriver::CNullDriver(io::IFileSystem* fileSystem, const core::dimension2d<u32>& screenSize)
    : FileSystem(fileSystem), ViewPort(0, 0, 0, 0), ScreenSize(screenSize)
{
    // During construction this reaches the setter of this class even when a derived driver is
    // being built, so an override there does not see these two calls.
    setTextureCreationFlag(TCF_FORCE_32_BIT, true);
    setTextureCreationFlag(TCF_MIP_MAPS, true);
    ViewPort = core::rect<s32>(core::vector2d<s32>(0, 0), screenSize);
    if (FileSystem)
        FileSystem->grab();
    // The lists take over the reference that comes with creation, so there is no grab here, and
    // the destructor drops each entry once.
    SurfaceLoader.pushBack(createImageLoaderBMP());
    SurfaceWriter.pushBack(createImageWriterBMP());
    ExposedData = SExposedVideoData();
    for (bool& f : FeatureEnabled)
        f = true;
    for (SMaterialLayer& layer : InitMaterial2D.TextureLayer) {
        layer.setBilinear(false);
        layer.TextureWrap = 0;
    }
    Material2D = InitMaterial2D;
}

CNullDriver::~CNullDriver()
{
    if (FileSystem)
        FileSystem->drop();
    // The derived part of the object is already gone here, so the setMaterial call inside reaches
    // the empty version of this class. A derived driver cannot count on it to unbind textures.
    deleteAllTextures();
    for (u32 i = 0; i < SurfaceLoader.size(); ++i)
        SurfaceLoader[i]->drop();
    for (u32 i = 0; i < SurfaceWriter.size(); ++i)
        SurfaceWriter[i]->drop();
}

void CNullDriver::printVersion()
{
    std::wstring line = L"Using renderer: ";
    line += getName();
    os::Printer::log(line.c_str(), LL_INFORMATION);
}

// --- Texture cache ---------------------------------------------------------------------------

void CNullDriver::sortTextures()
{
    Textures.sort();
}

void CNullDriver::addTexture(ITexture* texture)
{
    if (!texture)
        return;
    texture->grab();
    SSurface s;
    s.Surface = texture;
    Textures.pushBack(s);
    Textures.sort();
}

ITexture* CNullDriver::findTexture(const core::string<char>& filename)
{
    // A temporary texture that carries just the name serves as the search key. SSurface holds a
    // plain pointer, so the key can live on the stack and no reference is counted.
    SDummyTexture key(filename);
    SSurface s;
    s.Surface = &key;
    const s32 index = Textures.binarySearch(s);
    return index < 0 ? nullptr : Textures[static_cast<u32>(index)].Surface;
}

ITexture* CNullDriver::getTexture(const core::string<char>& filename)
{
    const core::string<char> absolute = FileSystem ? FileSystem->getAbsolutePath(filename) : filename;
    if (ITexture* t = findTexture(absolute))
        return t;
    if (ITexture* t = findTexture(filename))
        return t;

    io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(absolute) : nullptr;
    if (!file && FileSystem)
        file = FileSystem->createAndOpenFile(filename);
    if (!file) {
        os::Printer::log("Could not open file of texture", filename, LL_WARNING);
        return nullptr;
    }
    // The opened file may report a name that differs from both names tried above, so the cache is
    // asked once more before the picture is decoded.
    if (ITexture* t = findTexture(file->getFileName())) {
        file->drop();
        return t;
    }
    ITexture* texture = loadTextureFromFile(file);
    file->drop();
    if (!texture) {
        os::Printer::log("Could not load texture", filename, LL_ERROR);
        return nullptr;
    }
    addTexture(texture);
    // The cache now has its own reference; dropping the one from creation leaves the cache as
    // owner, and the returned pointer stays valid through it.
    texture->drop();
    return texture;
}

ITexture* CNullDriver::getTexture(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    if (ITexture* t = findTexture(file->getFileName()))
        return t;
    ITexture* texture = loadTextureFromFile(file);
    if (!texture) {
        os::Printer::log("Could not load texture", file->getFileName(), LL_WARNING);
        return nullptr;
    }
    addTexture(texture);
    texture->drop();
    return texture;
}

ITexture* CNullDriver::loadTextureFromFile(io::IReadFile* file, const core::string<char>& hashName)
{
    // The picture is this call's alone: its rows may go from the file straight into the texture.
    IImage* image = nullptr;
    {
        CImageLoaderBMP::CDeferredRows deferred;
        image = createImageFromFile(file);
    }
    if (!image)
        return nullptr;
    ITexture* texture = createDeviceDependentTexture(image, hashName.size() ? hashName : file->getFileName());
    if (texture)
        os::Printer::log("Loaded texture", file->getFileName(), LL_INFORMATION);
    // A texture that kept the picture gets it with its pixels read, independent of the file.
    if (image->getReferenceCount() > 1) {
        // This has to happen before returning, because getTexture by name drops the file right
        // after this call.
        image->lock();
        image->unlock();
    }
    image->drop();
    return texture;
}

ITexture* CNullDriver::getTextureByIndex(u32 index)
{
    return index < Textures.size() ? Textures[index].Surface : nullptr;
}

u32 CNullDriver::getTextureCount() const { return Textures.size(); }

void CNullDriver::renameTexture(ITexture* texture, const core::string<char>& newName)
{
    if (!texture)
        return;
    // A new name can put a cached texture out of order, and the binary search in findTexture would
    // then miss it or its neighbours.
    texture->setNames(newName);
    // The mark cannot be cleared from outside, so sort in place: the cache ends sorted either way.
    if (Textures.size() > 1)
        core::heapsort(Textures.pointer(), static_cast<int>(Textures.size()));
}

ITexture* CNullDriver::addTexture(const core::dimension2d<u32>& size, const core::string<char>& name,
                                  ECOLOR_FORMAT format)
{
    // The cast turns a negative value into a very large one, so one comparison rejects both ends
    // of the range.
    if (static_cast<unsigned>(format) > CF_A8R8G8B8) {
        os::Printer::log("Could not create ITexture, format only supported for render target textures.",
                         LL_WARNING);
        return nullptr;
    }
    if (!name.size())
        return nullptr;
    IImage* image = new CImage(format, size);
    ITexture* texture = createDeviceDependentTexture(image, name);
    image->drop();
    if (texture) {
        addTexture(texture);
        texture->drop();
    }
    return texture;
}

ITexture* CNullDriver::addTexture(const core::string<char>& name, IImage* image, void* mipmapData)
{
    if (!name.size() || !image)
        return nullptr;
    ITexture* texture = createDeviceDependentTexture(image, name, mipmapData);
    if (!texture)
        return nullptr;
    addTexture(texture);
    texture->drop();
    return texture;
}

ITexture* CNullDriver::addRenderTargetTexture(const core::dimension2d<u32>&, const core::string<char>&,
                                              ECOLOR_FORMAT)
{
    return nullptr;
}

ITexture* CNullDriver::createDeviceDependentTexture(IImage*, const core::string<char>& name, void*)
{
    return new SDummyTexture(name);
}

void CNullDriver::removeTexture(ITexture* texture)
{
    if (!texture)
        return;
    // Counting down keeps the indices still to be visited valid after an erase, and the test
    // before the decrement ends the loop at 0 without wrapping. A texture that was added twice
    // loses both entries and both references.
    for (u32 i = Textures.size(); i-- > 0;)
        if (Textures[i].Surface == texture) {
            Textures.erase(i);
            texture->drop();
        }
}

void CNullDriver::removeAllTextures()
{
    setMaterial(SMaterial());
    deleteAllTextures();
}

void CNullDriver::deleteAllTextures()
{
    // The default material comes first so that a driver overriding setMaterial can let go of its
    // bound textures before their references are dropped.
    setMaterial(SMaterial());
    for (u32 i = 0; i < Textures.size(); ++i)
        Textures[i].Surface->drop();
    Textures.clear();
}

void CNullDriver::setTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag, bool enabled)
{
    // These four flags exclude one another: with TCF_FORCE_16_BIT set, enabling TCF_FORCE_32_BIT
    // clears it first. The inner calls pass false, so the recursion is one level deep. Disabling a
    // flag leaves the others as they are.
    if (enabled && (flag == TCF_FORCE_16_BIT || flag == TCF_FORCE_32_BIT || flag == TCF_PREFER_QUALITY
                    || flag == TCF_PREFER_SPEED)) {
        setTextureCreationFlag(TCF_FORCE_16_BIT, false);
        setTextureCreationFlag(TCF_FORCE_32_BIT, false);
        setTextureCreationFlag(TCF_PREFER_QUALITY, false);
        setTextureCreationFlag(TCF_PREFER_SPEED, false);
    }
    TextureCreationFlags = (TextureCreationFlags & ~static_cast<u32>(flag)) | (enabled ? static_cast<u32>(flag) : 0u);
}

bool CNullDriver::getTextureCreationFlag(E_TEXTURE_CREATION_FLAG flag) const
{
    return (TextureCreationFlags & static_cast<u32>(flag)) != 0;
}

} // namespace video
} // namespace eng
