// The 2D drawing operations of the OpenGL driver: textured quads from source rectangles, corner-
// coloured quads, filled and outlined rectangles, lines and pixels, in pixels of the current render
// target with (0, 0) at the top-left.

#include "engine/COpenGLDriver.h"

#include "engine/os.h"

#include <GL/gl.h>

namespace eng {
namespace video {

namespace {

// One translucent corner is enough for the calls with several colours to pass alpha as true to
// setRenderStates2DMode.
bool IsTranslucent(SColor color)
{
    return color.getAlpha() < 255;
}

// Texture coordinates of a texel rectangle of a texture made from an image of the original size.
struct STexCoords {
    f32 left, top, right, bottom;
};

// Divides by the original size, not the power-of-two size of the texture object. The picture is
// stretched over the whole texture, so a fraction of the picture is the same fraction of the
// texture: with an image 100 texels wide stored 128 wide, texels 25 to 50 give 0.25 to 0.5.
STexCoords TexCoordsOf(const ITexture* texture, const core::rect<s32>& texels)
{
    const core::dimension2d<u32>& size = texture->getOriginalSize();
    const f32 invW = 1.0f / static_cast<f32>(size.width);
    const f32 invH = 1.0f / static_cast<f32>(size.height);
    STexCoords coords;
    coords.left = texels.upperLeft.x * invW;
    coords.right = texels.lowerRight.x * invW;
    coords.top = texels.upperLeft.y * invH;
    coords.bottom = texels.lowerRight.y * invH;
    if (texture->isRenderTarget()) {
        // A render target holds its picture upside down.
        const f32 swap = coords.top;
        coords.top = coords.bottom;
        coords.bottom = swap;
    }
    return coords;
}

// Four vertices, top-left, top-right, bottom-right, bottom-left, inside a glBegin(GL_QUADS).
void SendQuad(const core::rect<s32>& quad, const STexCoords& tc)
{
    // glVertex2f takes the texture coordinate that is current at that moment, so each glTexCoord2f
    // has to come before its vertex.
    glTexCoord2f(tc.left, tc.top);
    glVertex2f(static_cast<f32>(quad.upperLeft.x), static_cast<f32>(quad.upperLeft.y));
    glTexCoord2f(tc.right, tc.top);
    glVertex2f(static_cast<f32>(quad.lowerRight.x), static_cast<f32>(quad.upperLeft.y));
    glTexCoord2f(tc.right, tc.bottom);
    glVertex2f(static_cast<f32>(quad.lowerRight.x), static_cast<f32>(quad.lowerRight.y));
    glTexCoord2f(tc.left, tc.bottom);
    glVertex2f(static_cast<f32>(quad.upperLeft.x), static_cast<f32>(quad.lowerRight.y));
}

// Cuts r to the clip rectangle as filled rectangles are cut; r unchanged without one.
core::rect<s32> ClipRectangle(const core::rect<s32>& r, const core::rect<s32>* clip)
{
    // Works on a copy, so the caller's rectangle stays as it was. The rectangle calls test isValid
    // on the result before they draw.
    core::rect<s32> result = r;
    if (clip)
        result.clipTo(*clip);
    return result;
}

} // namespace

// Cuts in whole pixels on the CPU, first to clipRect and then to the render target. Source and
// quad are drawn one to one, so whatever is cut from the left or top of the quad moves the source
// origin by the same amount. quad and texels are written only on success.
bool COpenGLDriver::clipSourceRect(const core::vector2d<s32>& targetPos, const core::rect<s32>& sourceRect,
                                   const core::rect<s32>* clipRect, core::rect<s32>& quad,
                                   core::rect<s32>& texels) const
{
    if (!sourceRect.isValid())
        return false;
    s32 tx = targetPos.x, ty = targetPos.y;
    s32 sx = sourceRect.upperLeft.x, sy = sourceRect.upperLeft.y;
    s32 w = sourceRect.getWidth(), h = sourceRect.getHeight();

    if (clipRect) {
        // With tx 10, w 20 and a clip rectangle from 15 to 25, the left cut gives w 15, sx + 5 and
        // tx 15. The right cut then sees 15 + 15 > 25 and leaves w 10. The left side must go
        // first, because the right test uses the moved tx and the reduced w.
        if (tx < clipRect->upperLeft.x) {
            w -= clipRect->upperLeft.x - tx;
            sx += clipRect->upperLeft.x - tx;
            tx = clipRect->upperLeft.x;
        }
        if (tx + w > clipRect->lowerRight.x)
            w = clipRect->lowerRight.x - tx;
        if (ty < clipRect->upperLeft.y) {
            h -= clipRect->upperLeft.y - ty;
            sy += clipRect->upperLeft.y - ty;
            ty = clipRect->upperLeft.y;
        }
        if (ty + h > clipRect->lowerRight.y)
            h = clipRect->lowerRight.y - ty;
        // A rectangle wholly outside ends with a negative size: tx 0 and w 10 against a clip edge
        // at 50 give w -40.
        if (w <= 0 || h <= 0)
            return false;
    }

    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    const s32 targetW = static_cast<s32>(target.width), targetH = static_cast<s32>(target.height);
    // tx is negative here, so adding it shrinks w and subtracting it moves sx to the right: tx -4
    // with w 16 leaves w 12 and skips 4 texels.
    if (tx < 0) {
        w += tx;
        sx -= tx;
        tx = 0;
    }
    if (tx + w > targetW)
        w = targetW - tx;
    if (ty < 0) {
        h += ty;
        sy -= ty;
        ty = 0;
    }
    if (ty + h > targetH)
        h = targetH - ty;
    if (w <= 0 || h <= 0)
        return false;

    // Both rectangles get the same w and h, which keeps the drawing unscaled.
    quad = core::rect<s32>(tx, ty, tx + w, ty + h);
    texels = core::rect<s32>(sx, sy, sx + w, sy + h);
    return true;
}

// The units above 0 are turned off before the texture is set on unit 0, so that only this texture
// colours the quad.
bool COpenGLDriver::bindTexture2D(const ITexture* texture)
{
    disableTextures(1);
    return setActiveTexture(0, texture);
}

// Unscaled image in one colour. Clipping comes before any OpenGL state is touched, so an image
// that is entirely cut away costs no state change.
void COpenGLDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos,
                                const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color,
                                bool useAlphaChannelOfTexture)
{
    if (!texture)
        return;
    core::rect<s32> quad, texels;
    if (!clipSourceRect(destPos, sourceRect, clipRect, quad, texels))
        return;
    if (m_maxTextureUnits < 1 || !bindTexture2D(texture))
        return;
    // Binding and render states have to be settled before glBegin, since OpenGL accepts little
    // more than vertex data such as colours, coordinates and vertices until glEnd.
    setRenderStates2DMode(IsTranslucent(color), true, useAlphaChannelOfTexture);
    sendColor(color);
    glBegin(GL_QUADS);
    SendQuad(quad, TexCoordsOf(texture, texels));
    glEnd();
}

// Sends all quads in one glBegin and glEnd pair, which works because they share texture, colour
// and clip rectangle.
void COpenGLDriver::draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                     const core::array<core::rect<s32>>& sourceRects,
                                     const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture)
{
    if (!texture)
        return;
    // Positions and rectangles are paired by index; entries of the longer list without a partner
    // are ignored.
    const u32 count = positions.size() < sourceRects.size() ? positions.size() : sourceRects.size();
    if (m_maxTextureUnits < 1 || !bindTexture2D(texture))
        return;
    setRenderStates2DMode(IsTranslucent(color), true, useAlphaChannelOfTexture);
    sendColor(color);
    glBegin(GL_QUADS);
    for (u32 i = 0; i < count; ++i) {
        core::rect<s32> quad, texels;
        // An entry that is clipped away is skipped and the loop goes on with the next one.
        if (clipSourceRect(positions[i], sourceRects[i], clipRect, quad, texels))
            SendQuad(quad, TexCoordsOf(texture, texels));
    }
    glEnd();
}

// Stretches sourceRect over destRect with a colour for each corner. The quad is sent whole and the
// scissor test does the clipping, so neither texture coordinates nor corner colours have to be
// worked out again for a cut edge.
void COpenGLDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
                                const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect,
                                const SColor* colors, bool useAlphaChannelOfTexture)
{
    if (!texture)
        return;
    const SColor white[4] = {SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), SColor(0xFFFFFFFF)};
    // Without colours all corners are opaque white, so alpha below comes out false.
    const SColor* used = colors ? colors : white;
    const STexCoords tc = TexCoordsOf(texture, sourceRect);

    if (m_maxTextureUnits >= 1)
        bindTexture2D(texture);
    const bool alpha = IsTranslucent(used[0]) || IsTranslucent(used[1]) || IsTranslucent(used[2])
                       || IsTranslucent(used[3]);
    setRenderStates2DMode(alpha, true, useAlphaChannelOfTexture);

    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    if (clipRect) {
        // Leaves before the scissor test is turned on, so there is nothing to undo on this path.
        if (!clipRect->isValid())
            return;
        glEnable(GL_SCISSOR_TEST);
        // OpenGL measures the scissor box from the bottom-left, while clipRect counts from the
        // top. In a target 480 high, a clip rectangle from y 100 to 200 starts at 480 - 200 = 280
        // and is 100 high.
        glScissor(clipRect->upperLeft.x, static_cast<GLint>(target.height) - clipRect->lowerRight.y,
                  clipRect->getWidth(), clipRect->getHeight());
    }

    glBegin(GL_QUADS);
    // The vertices go round as top-left, top-right, bottom-right, bottom-left, but the colours
    // array runs top-left, bottom-left, bottom-right, top-right. That is why the indices are used
    // as 0, 3, 2, 1.
    sendColor(used[0]);
    glTexCoord2f(tc.left, tc.top);
    glVertex2f(static_cast<f32>(destRect.upperLeft.x), static_cast<f32>(destRect.upperLeft.y));
    sendColor(used[3]);
    glTexCoord2f(tc.right, tc.top);
    glVertex2f(static_cast<f32>(destRect.lowerRight.x), static_cast<f32>(destRect.upperLeft.y));
    sendColor(used[2]);
    glTexCoord2f(tc.right, tc.bottom);
    glVertex2f(static_cast<f32>(destRect.lowerRight.x), static_cast<f32>(destRect.lowerRight.y));
    sendColor(used[1]);
    glTexCoord2f(tc.left, tc.bottom);
    glVertex2f(static_cast<f32>(destRect.upperLeft.x), static_cast<f32>(destRect.lowerRight.y));
    glEnd();

    // The scissor test would otherwise go on cutting the drawing calls that follow.
    if (clipRect)
        glDisable(GL_SCISSOR_TEST);
}

void COpenGLDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& pos,
                                const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                                const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture)
{
    if (!texture)
        return;
    if (m_maxTextureUnits < 1 || !bindTexture2D(texture))
        return;
    setRenderStates2DMode(IsTranslucent(color), true, useAlphaChannelOfTexture);
    sendColor(color);

    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    if (clipRect) {
        if (!clipRect->isValid())
            return;
        // The glyph quads are not clipped one by one; the scissor box, flipped vertically as in
        // the stretched draw2DImage, cuts them all.
        glEnable(GL_SCISSOR_TEST);
        glScissor(clipRect->upperLeft.x, static_cast<GLint>(target.height) - clipRect->lowerRight.y,
                  clipRect->getWidth(), clipRect->getHeight());
    }

    core::vector2d<s32> position = pos;
    for (u32 i = 0; i < indices.size(); ++i) {
        const s32 index = indices[i];
        // An index outside the rectangle list ends the line as an invalid rectangle does.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            break;
        const core::rect<s32>& r = sourceRects[static_cast<u32>(index)];
        // Leaves the loop rather than the method, so that the scissor test is still turned off
        // below.
        if (!r.isValid())
            break;
        const core::rect<s32> quad(position.x, position.y, position.x + r.getWidth(), position.y + r.getHeight());
        glBegin(GL_QUADS);
        SendQuad(quad, TexCoordsOf(texture, r));
        glEnd();
        // Glyphs of widths 8, 5 and 6 starting at x 100 are drawn at 100, 108 and 113.
        position.x += r.getWidth();
    }

    if (clipRect)
        glDisable(GL_SCISSOR_TEST);
}

// Texturing is turned off first, or the fill would pick up colour from the texture bound last.
void COpenGLDriver::draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip)
{
    disableTextures(0);
    setRenderStates2DMode(IsTranslucent(color), false, false);
    const core::rect<s32> r = ClipRectangle(pos, clip);
    if (!r.isValid())
        return;
    sendColor(color);
    glRectf(static_cast<f32>(r.upperLeft.x), static_cast<f32>(r.upperLeft.y), static_cast<f32>(r.lowerRight.x),
            static_cast<f32>(r.lowerRight.y));
}

void COpenGLDriver::draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp,
                                    SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip)
{
    // Clipping comes first, so an empty result returns without touching OpenGL state.
    const core::rect<s32> r = ClipRectangle(pos, clip);
    if (!r.isValid())
        return;
    disableTextures(0);
    setRenderStates2DMode(IsTranslucent(colorLeftUp) || IsTranslucent(colorRightUp) || IsTranslucent(colorLeftDown)
                              || IsTranslucent(colorRightDown),
                          false, false);
    glBegin(GL_QUADS);
    // OpenGL blends the colours between the vertices. The corners are those of the clipped
    // rectangle, so the full gradient is spread over what is left of it.
    sendColor(colorLeftUp);
    glVertex2f(static_cast<f32>(r.upperLeft.x), static_cast<f32>(r.upperLeft.y));
    sendColor(colorRightUp);
    glVertex2f(static_cast<f32>(r.lowerRight.x), static_cast<f32>(r.upperLeft.y));
    sendColor(colorRightDown);
    glVertex2f(static_cast<f32>(r.lowerRight.x), static_cast<f32>(r.lowerRight.y));
    sendColor(colorLeftDown);
    glVertex2f(static_cast<f32>(r.upperLeft.x), static_cast<f32>(r.lowerRight.y));
    glEnd();
}

// The outline follows the clipped rectangle: where clip cuts a side, the line is drawn along the
// cut.
void COpenGLDriver::draw2DRectangleOutlineFast(const core::rect<s32>& pos, SColor color, const core::rect<s32>* clip)
{
    const core::rect<s32> r = ClipRectangle(pos, clip);
    if (!r.isValid())
        return;
    disableTextures(0);
    setRenderStates2DMode(IsTranslucent(color), false, false);
    const f32 x0 = static_cast<f32>(r.upperLeft.x), y0 = static_cast<f32>(r.upperLeft.y);
    // The lower right corner lies just outside the filled area, so the lines run one pixel inside
    // it: a rectangle from 10 to 20 has its right edge at x 19.
    const f32 x1 = static_cast<f32>(r.lowerRight.x - 1), y1 = static_cast<f32>(r.lowerRight.y - 1);
    sendColor(color);
    glBegin(GL_LINES);
    // Each line starts where the one before ended, so a last pixel that OpenGL leaves out of a
    // line is drawn by the next.
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y1);
    glVertex2f(x0, y0);
    glEnd();
}

// Does no clipping of its own; the ends go to OpenGL as given.
void COpenGLDriver::draw2DLine(const core::vector2d<s32>& start, const core::vector2d<s32>& end, SColor color)
{
    disableTextures(0);
    setRenderStates2DMode(IsTranslucent(color), false, false);
    glBegin(GL_LINES);
    sendColor(color);
    glVertex2f(static_cast<f32>(start.x), static_cast<f32>(start.y));
    glVertex2f(static_cast<f32>(end.x), static_cast<f32>(end.y));
    glEnd();
}

void COpenGLDriver::drawPixel(u32 x, u32 y, const SColor& color)
{
    const core::dimension2d<u32>& target = getCurrentRenderTargetSize();
    // The coordinates are unsigned, so a negative value converted by the caller arrives as a huge
    // one (-1 becomes 4294967295) and is rejected here too.
    if (x >= target.width || y >= target.height)
        return;
    disableTextures(0);
    setRenderStates2DMode(IsTranslucent(color), false, false);
    glBegin(GL_POINTS);
    sendColor(color);
    glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
    glEnd();
}

} // namespace video
} // namespace eng
