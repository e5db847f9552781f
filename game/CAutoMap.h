#pragma once

// The mini-map of the HUD column: the current location shrunk into a 120 x 60 pixel picture in the
// box (660, 515, 129 x 75), with the hero's view as a white outline, the hero as an orange mark
// and the window frame around it. The picture is one 256 x 256 texture of the video driver's list,
// made by the first SetUp and kept for the run: each later SetUp clears its pixels, so entering
// locations adds no textures. Within a location the picture keeps the colours of the cells once
// seen. The driver owns the texture; the game object owns the mini-map.

#include "QVLib/CPoint.h"
#include "QVLib/CSize.h"

#include <cstdint>
#include <vector>

namespace eng {
namespace video {
class ITexture;
}
} // namespace eng

class CAutoMap {
public:
    static constexpr int MapWidth = 120;
    static constexpr int MapHeight = 60;
    static constexpr uint32_t TextureSize = 256;

    CAutoMap() = default;
    ~CAutoMap() = default;
    CAutoMap(const CAutoMap&) = delete;
    CAutoMap& operator=(const CAutoMap&) = delete;

    // Prepares the picture for a location of that size (the hero's mark is larger on the small
    // standard sizes) and clears it. Needs CBitmap::Init's driver; without one no picture is made.
    void SetUp(uint16_t width, uint16_t height);
    // Refreshes the picture from the current location and draws it with the view, the hero and
    // the frame. Nothing before the first SetUp, or without a current location of some size.
    void Draw();

    const qv::CSize& GetMarkerSize() const { return m_MarkerSize; }
    const qv::CSize& GetMapSize() const { return m_MapSize; }
    const qv::CPoint& GetOrigin() const { return m_Origin; }
    bool IsSetUp() const { return m_bSetUp; }
    eng::video::ITexture* GetTexture() const { return m_pTexture; }

private:
    void CreateTexture();
    void ClearTexture();
    // Writes the picture's known cells; true when a word changed.
    bool Refresh(uint32_t* pixels, uint32_t wordsPerRow);

    qv::CSize m_MarkerSize;
    qv::CSize m_MapSize;
    qv::CPoint m_Origin;
    bool m_bSetUp = false;
    eng::video::ITexture* m_pTexture = nullptr; // the driver's list holds it
    // The picture as the texture holds it (MapWidth x MapHeight words): refreshed here every
    // frame, given to the texture only when it changed.
    std::vector<uint32_t> m_Picture;
    bool m_bPictureStale = false; // a change not yet in the texture
};
