/*
 * Checks the image element and the image list by drawing them on a real widget device and reading
 * pixels back from a screenshot. MakeSheet paints a texture whose cells differ in colour, and
 * CellColour then tells which pixel of the sheet should appear at a given place. The grid
 * arithmetic of the image list is tested apart from drawing, with cell sizes that do not fit the
 * sheet.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/gui/CGUIImage.h"
#include "engine/gui/CGUIImageList.h"
#include "engine/gui/IGUIImageList.h"

#include "common/WidgetTestDevice.h"

namespace {

using eng::s32;
using eng::u32;
using eng::core::dimension2d;
using eng::core::rect;
using eng::core::vector2d;

// A texture whose every 16 x 16 cell has its own colour: 0xFF000000 | (cell column << 20) |
// (cell row << 12) | 0x80, so a drawn cell can be told by its pixels.
unsigned CellColour(u32 x, u32 y)
{
    // Column and row are counted from 1 here: pixel (16, 16) gives 2 * 0x300000 and 2 * 0x3000, so
    // 0xFF606080. Up to five cells a side stay within their own colour byte (5 * 0x30 = 0xF0); a
    // sixth would spill into the next one.
    return 0xFF000000u | ((x / 16 + 1) * 0x300000u) | ((y / 16 + 1) * 0x3000u) | 0x80u;
}

eng::video::ITexture* MakeSheet(eng::video::IVideoDriver* driver, const char* name, u32 w, u32 h)
{
    eng::video::IImage* image = driver->createImage(eng::video::CF_A8R8G8B8, dimension2d<u32>(w, h));
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            image->setPixel(x, y, eng::video::SColor(CellColour(x, y)));
    eng::video::ITexture* texture = driver->addTexture(name, image);
    // The texture has been made from the image, so the local reference can go. The tests use the
    // returned texture without dropping it.
    image->drop();
    return texture;
}

TEST(CGUIImageTest, ElementTakesTheTextureSizeAndDrawsItUnscaled)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    eng::video::ITexture* sheet = MakeSheet(dev.driver, "sheet32x16", 32, 16);
    ASSERT_NE(sheet, nullptr);

    // Without a texture there is no size to take, and no element is made.
    EXPECT_EQ(dev.env->addImage(nullptr, vector2d<s32>(10, 20)), nullptr);
    eng::gui::IGUIImage* image = dev.env->addImage(sheet, vector2d<s32>(10, 20), false, nullptr, 5, L"pic");
    ASSERT_NE(image, nullptr);
    // The rectangle is the position plus the texture size: 10 + 32 = 42 and 20 + 16 = 36.
    EXPECT_EQ(image->getRelativePosition(), rect<s32>(10, 20, 42, 36));
    EXPECT_STREQ(image->getText(), L"pic");
    // An empty image element of its own size, and one too small for the texture.
    dev.env->addImage(rect<s32>(100, 100, 140, 130));
    // Only 10 x 10, so the element shows just the upper-left part of the 32 x 16 sheet.
    eng::gui::IGUIImage* cut = dev.env->addImage(rect<s32>(200, 20, 210, 30));
    cut->setImage(sheet);

    eng::video::IImage* shot = dev.frame("gui_image");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(dev.rgb(shot, 10, 20), CellColour(0, 0) & 0xFFFFFFu);
    // Right and bottom edges are exclusive, so (41, 35) shows the last pixel of the sheet, (31,
    // 15).
    EXPECT_EQ(dev.rgb(shot, 41, 35), CellColour(31, 15) & 0xFFFFFFu);
    EXPECT_EQ(dev.rgb(shot, 42, 20), 0u) << "nothing right of the texture";
    // The middle of the element without a picture, which is filled with a skin colour.
    EXPECT_TRUE(dev.near(dev.rgb(shot, 120, 115), dev.skinRgb(eng::gui::EGDC_3D_DARK_SHADOW)));
    EXPECT_EQ(dev.rgb(shot, 209, 29), CellColour(9, 9) & 0xFFFFFFu);
    // x = 212 would still be inside the unscaled texture, but the element ends at 210.
    EXPECT_EQ(dev.rgb(shot, 212, 25), 0u) << "cut by the element's clipping rectangle";
    shot->drop();
}

TEST(CGUIImageTest, ImageListGrid)
{
    struct Row {
        u32 w, h;
        s32 cellW, cellH;
        s32 count, perRow;
    };
    // Images per row is the sheet width divided by the cell width, and the count is per row *
    // sheet height / cell height, both in whole numbers. A cell wider than the sheet, or a zero
    // size, gives a count of 0 without a division by zero, and creation still succeeds.
    const Row rows[] = {
        {64, 64, 16, 16, 16, 4},
        {64, 64, 16, 24, 10, 4}, // (4 * 64) / 24: cells 8 and 9 reach below the sheet
        {64, 64, 80, 16, 0, 0},
        {64, 64, 0, 16, 0, 0},
        {64, 64, 16, 0, 0, 4},
    };
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(n);
        // A different name for each sheet keeps the textures of the rows apart.
        const std::string name = "grid" + std::to_string(n++);
        eng::video::ITexture* sheet = MakeSheet(dev.driver, name.c_str(), r.w, r.h);
        // The expected counts are worked out from this size, so the test stops if the texture has
        // another one.
        ASSERT_EQ(sheet->getSize(), dimension2d<u32>(r.w, r.h));
        eng::gui::CGUIImageList list(dev.driver);
        ASSERT_TRUE(list.createImageList(sheet, dimension2d<s32>(r.cellW, r.cellH), false));
        EXPECT_EQ(list.getImageCount(), r.count);
        EXPECT_EQ(list.getImagesPerRow(), r.perRow);
    }
    EXPECT_EQ(dev.env->createImageList(nullptr, dimension2d<s32>(16, 16), false), nullptr);
}

TEST(CGUIImageTest, ImageListDrawsOneCellByIndex)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    eng::video::ITexture* sheet = MakeSheet(dev.driver, "sheet64", 64, 64);
    eng::gui::IGUIImageList* list = dev.env->createImageList(sheet, dimension2d<s32>(16, 16), false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getImageCount(), 16);
    EXPECT_EQ(list->getImageSize(), dimension2d<s32>(16, 16));

    // Half a cell each way, so that a 16 x 16 cell drawn at the same corner is cut at 308.
    const rect<s32> clip(300, 300, 308, 308);
    dev.device->run();
    // The black background makes an rgb value of 0 mean that nothing was drawn there.
    dev.driver->beginScene(true, eng::video::SColor(0xFF000000u));
    // With four cells a row, index 5 is row 1, column 1, and index 15 is row 3, column 3.
    list->draw(5, vector2d<s32>(100, 100));  // cell (16, 16)
    list->draw(15, vector2d<s32>(200, 100)); // cell (48, 48)
    // The indices just outside 0 to 15 have to be ignored.
    list->draw(-1, vector2d<s32>(100, 200));
    list->draw(16, vector2d<s32>(200, 200));
    list->draw(0, vector2d<s32>(300, 300), &clip);
    dev.driver->endScene();
    eng::video::IImage* shot = dev.driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    dev.save(shot, "gui_image_list");

    EXPECT_EQ(dev.rgb(shot, 100, 100), CellColour(16, 16) & 0xFFFFFFu);
    EXPECT_EQ(dev.rgb(shot, 115, 115), CellColour(31, 31) & 0xFFFFFFu);
    EXPECT_EQ(dev.rgb(shot, 116, 100), 0u) << "one cell only";
    EXPECT_EQ(dev.rgb(shot, 200, 100), CellColour(48, 48) & 0xFFFFFFu);
    EXPECT_EQ(dev.rgb(shot, 105, 205), 0u) << "index -1 draws nothing";
    EXPECT_EQ(dev.rgb(shot, 205, 205), 0u) << "index = count draws nothing";
    EXPECT_EQ(dev.rgb(shot, 307, 307), CellColour(7, 7) & 0xFFFFFFu);
    EXPECT_EQ(dev.rgb(shot, 309, 309), 0u) << "clipped";
    shot->drop();
    // The list came from createImageList with a reference that belongs to the caller.
    list->drop();
}

} // namespace
