#pragma once

// A texture made by a video driver. It keeps its name exactly as given and a normalised copy
// ('\' turned into '/', ASCII letters lowered), which is the texture cache's key. Only the
// driver's renameTexture changes the names after construction. Textures handed out by the
// driver are owned by its cache.

#include "engine/ECOLOR_FORMAT.h"
#include "engine/EDriverTypes.h"
#include "engine/IReferenceCounted.h"
#include "engine/dimension2d.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class CNullDriver;

// Texture creation flags, one bit each. The first four exclude one another.
enum E_TEXTURE_CREATION_FLAG {
    TCF_FORCE_16_BIT = 0x00000001,   // 24- and 32-bit images give A1R5G5B5 textures
    TCF_FORCE_32_BIT = 0x00000002,   // 16-bit images give A8R8G8B8 textures
    TCF_PREFER_QUALITY = 0x00000004, // no effect beyond excluding the other three
    TCF_PREFER_SPEED = 0x00000008,   // 24- and 32-bit images give A1R5G5B5 textures
    TCF_MIP_MAPS = 0x00000010,       // textures get mip-map levels
    TCF_DROP_ALPHA = 0x00000020,     // textures use the format without alpha
};

class ITexture : public virtual IReferenceCounted {
public:
    explicit ITexture(const core::string<char>& name) { setNames(name); }

    // The pixels, or null when the texture cannot be locked.
    virtual void* lock(bool readOnly = false, u32 mipmapLevel = 0) = 0;
    virtual void unlock() = 0;
    // Size of the image the texture was made from.
    virtual const core::dimension2d<u32>& getOriginalSize() const = 0;
    // Size of the stored pixels.
    virtual const core::dimension2d<u32>& getSize() const = 0;
    virtual E_DRIVER_TYPE getDriverType() const = 0;
    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    // Bytes per row of the stored pixels.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipMaps() const { return false; }
    virtual bool hasAlpha() const
    {
        const ECOLOR_FORMAT f = getColorFormat();
        return f == CF_A8R8G8B8 || f == CF_A1R5G5B5;
    }
    virtual void regenerateMipMapLevels(void* mipmapData = nullptr) = 0;
    virtual bool isRenderTarget() const { return false; }
    virtual ~ITexture() = default;

    // The name as given, and the cache key.
    const core::string<char>& getName() const { return m_name; }
    const core::string<char>& getNormalizedName() const { return m_normalizedName; }

    // The cache order: the normalised names compared as strings.
    bool operator<(const ITexture& other) const { return m_normalizedName < other.m_normalizedName; }

    static core::string<char> normalizeName(const core::string<char>& name)
    {
        core::string<char> key(name);
        key.replaceChar('\\', '/');
        key.toLowerAscii();
        return key;
    }

private:
    friend class CNullDriver;

    void setNames(const core::string<char>& name)
    {
        m_name = name;
        m_normalizedName = normalizeName(name);
    }

    core::string<char> m_name;
    core::string<char> m_normalizedName;
};

} // namespace video
} // namespace eng
