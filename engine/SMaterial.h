#pragma once

// The material of a draw call: four texture layers, each with a texture (not counted), wrap
// modes, filter bits and an optional texture matrix that the layer owns.

#include "engine/CMatrix4.h"
#include "engine/engAllocator.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class ITexture;

class SMaterialLayer {
public:
    SMaterialLayer() = default;
    SMaterialLayer(const SMaterialLayer& other) { *this = other; }
    ~SMaterialLayer() { freeMatrix(); }

    // Copies the matrix into this layer's own storage; frees it when the other has none.
    SMaterialLayer& operator=(const SMaterialLayer& other)
    {
        if (this == &other)
            return *this;
        Texture = other.Texture;
        TextureWrap = other.TextureWrap;
        Filter = other.Filter;
        Extra[0] = other.Extra[0];
        Extra[1] = other.Extra[1];
        if (other.m_textureMatrix) {
            if (m_textureMatrix)
                *m_textureMatrix = *other.m_textureMatrix;
            else
                m_textureMatrix = newMatrix(*other.m_textureMatrix);
        } else {
            freeMatrix();
        }
        return *this;
    }

    // Wrap codes: the low four bits along U, the high four along V.
    u8 getWrapU() const { return TextureWrap & 0x0Fu; }
    u8 getWrapV() const { return static_cast<u8>(TextureWrap >> 4); }
    void setWrap(u8 u, u8 v) { TextureWrap = static_cast<u8>((u & 0x0Fu) | (v & 0x0Fu) << 4); }

    bool getBilinear() const { return (Filter & 1u) != 0; }
    bool getTrilinear() const { return (Filter & 2u) != 0; }
    void setBilinear(bool on) { Filter = static_cast<u8>(on ? (Filter | 1u) : (Filter & ~1u)); }
    void setTrilinear(bool on) { Filter = static_cast<u8>(on ? (Filter | 2u) : (Filter & ~2u)); }

    bool hasTextureMatrix() const { return m_textureMatrix != nullptr; }
    // The layer's matrix, made (as the identity) when the layer has none yet.
    core::CMatrix4<f32>& getTextureMatrix()
    {
        if (!m_textureMatrix)
            m_textureMatrix = newMatrix(core::CMatrix4<f32>());
        return *m_textureMatrix;
    }
    // The matrix, or null when the layer has none.
    const core::CMatrix4<f32>* findTextureMatrix() const { return m_textureMatrix; }
    void setTextureMatrix(const core::CMatrix4<f32>& m) { getTextureMatrix() = m; }

    ITexture* Texture = nullptr;
    u8 TextureWrap = 0;
    u8 Filter = 1; // bit 0 bilinear, bit 1 trilinear
    u8 Extra[2] = {0, 0}; // read by no drawing operation

private:
    core::CMatrix4<f32>* newMatrix(const core::CMatrix4<f32>& m)
    {
        core::CMatrix4<f32>* p = m_allocator.allocate(1);
        m_allocator.construct(p, m);
        return p;
    }
    void freeMatrix()
    {
        if (m_textureMatrix) {
            m_allocator.destruct(m_textureMatrix);
            m_allocator.deallocate(m_textureMatrix);
            m_textureMatrix = nullptr;
        }
    }

    core::CMatrix4<f32>* m_textureMatrix = nullptr;
    core::engAllocator<core::CMatrix4<f32>> m_allocator;
};

class SMaterial {
public:
    static const u32 MATERIAL_MAX_TEXTURES = 4;

    SMaterialLayer TextureLayer[MATERIAL_MAX_TEXTURES];
};

} // namespace video
} // namespace eng
