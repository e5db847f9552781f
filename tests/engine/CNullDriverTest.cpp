/*
 * Exercises the video driver that draws nothing: its creation flags, texture cache, image loading
 * and writing, pixel copies, colour keys and the way it breaks 2D shapes down into simpler calls.
 * RecordingDriver catches those calls in lists, ImageTexture gives the driver real pixels to lock,
 * and KeepingDriver holds on to the pictures that textures are made from. Input files are written
 * to a scratch directory or served from memory, and captured log messages tell one failure from
 * another. Objects are reference counted, so the tests read the counts to see who still holds
 * what.
 */
#include "engine/CNullDriver.h"

#include "common/BmpBuilder.h"
#include "common/CaptureLogger.h"
#include "common/ScratchDir.h"
#include "engine/CImage.h"
#include "engine/IFileSystem.h"
#include "engine/IImageLoader.h"
#include "engine/IImageWriter.h"
#include "engine/IReadFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;
using core::dimension2d;
using core::rect;
using core::vector2d;

// Records the drawing primitives the defaults break down into, and opens the protected parts.
class RecordingDriver : public CNullDriver {
public:
    explicit RecordingDriver(io::IFileSystem* fs = nullptr) : CNullDriver(fs, dimension2d<u32>(800, 600)) {}

    using CNullDriver::addTexture;

    // The end points are flattened to x1, y1, x2, y2 so that a whole drawing can be compared with
    // a nested list in one check; the colour is not recorded.
    void draw2DLine(const vector2d<s32>& a, const vector2d<s32>& b, SColor) override
    {
        lines.push_back({a.x, a.y, b.x, b.y});
    }
    void draw2DImage(const ITexture*, const vector2d<s32>& pos, const rect<s32>& src, const rect<s32>*, SColor color,
                     bool alpha) override
    {
        images.push_back({pos, src, color.color, alpha});
    }
    using CNullDriver::draw2DImage;

    struct Image {
        vector2d<s32> pos;
        rect<s32> src;
        u32 color;
        bool alpha;
    };
    std::vector<std::vector<s32>> lines;
    std::vector<Image> images;
};

// A texture over a software image, with an optional refusal to lock.
class ImageTexture : public ITexture {
public:
    // The new image starts with one reference, which belongs to this texture and is given back in
    // the destructor.
    ImageTexture(ECOLOR_FORMAT f, u32 w, u32 h) : ITexture("image"), m_image(new CImage(f, dimension2d<u32>(w, h))) {}
    ~ImageTexture() override { m_image->drop(); }
    // Hands out the image's own memory, so what the driver writes while the texture is locked can
    // be read back with image()->getPixel(). The mode and level arguments are ignored. With
    // lockable set to false it returns null, which lets a test reach the failure paths.
    void* lock(bool, u32) override { return lockable ? m_image->lock() : nullptr; }
    void unlock() override {}
    const dimension2d<u32>& getOriginalSize() const override { return m_image->getDimension(); }
    const dimension2d<u32>& getSize() const override { return m_image->getDimension(); }
    E_DRIVER_TYPE getDriverType() const override { return DT_NULL; }
    ECOLOR_FORMAT getColorFormat() const override { return m_image->getColorFormat(); }
    u32 getPitch() const override { return m_image->getPitch(); }
    void regenerateMipMapLevels(void*) override {}
    CImage* image() { return m_image; }
    bool lockable = true;

private:
    CImage* m_image;
};

// BMP stores blue, green, red, so the bytes 0, 0, FF are a red pixel and FF, 0, 0 a blue one. The
// last two zeros pad the row from 2 * 3 = 6 bytes to 8, since BMP rows are a multiple of four
// bytes long.
std::string bmp2x1()
{
    ktest::BmpFields b;
    b.width = 2;
    b.pixels = ktest::bytes({0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    return ktest::makeBmp(b);
}

// compare() gives 0 when the message starts with the prefix, and that comparison adds 1 or 0 to
// the count. Matching the start alone lets a message carry further text after it.
int countMessages(const ktest::CaptureLogger& log, const std::string& prefix)
{
    int n = 0;
    for (const auto& m : log.messages)
        n += m.first.compare(0, prefix.size(), prefix) == 0;
    return n;
}

TEST(CNullDriverTest, FreshDriver)
{
    IVideoDriver* d = createNullDriver(nullptr, dimension2d<u32>(640, 480));
    EXPECT_EQ(d->getReferenceCount(), 1);
    EXPECT_TRUE(d->getTextureCreationFlag(TCF_FORCE_32_BIT));
    EXPECT_TRUE(d->getTextureCreationFlag(TCF_MIP_MAPS));
    for (E_TEXTURE_CREATION_FLAG f : {TCF_FORCE_16_BIT, TCF_PREFER_QUALITY, TCF_PREFER_SPEED, TCF_DROP_ALPHA})
        EXPECT_FALSE(d->getTextureCreationFlag(f)) << f;
    EXPECT_EQ(d->getViewPort(), rect<s32>(0, 0, 640, 480));
    EXPECT_EQ(d->getScreenSize(), dimension2d<u32>(640, 480));
    EXPECT_EQ(d->getCurrentRenderTargetSize(), dimension2d<u32>(640, 480));
    EXPECT_EQ(d->getImageLoaderCount(), 1u);
    EXPECT_EQ(d->getImageWriterCount(), 1u);
    EXPECT_TRUE(d->getImageLoader(0));
    EXPECT_EQ(d->getImageLoader(1), nullptr);
    EXPECT_EQ(d->getImageWriter(1), nullptr);
    EXPECT_STREQ(d->getName(), L"Engine NullDevice");
    EXPECT_TRUE(d->getVendorInfo() == "Not available on this driver.");
    EXPECT_EQ(d->getColorFormat(), CF_R5G6B5);
    EXPECT_EQ(d->getDriverType(), DT_NULL);
    EXPECT_EQ(d->getMaxTextureSize(), dimension2d<u32>(65536, 65536));
    EXPECT_FALSE(d->queryFeature(E_VIDEO_DRIVER_FEATURE(3)));
    d->disableFeature(E_VIDEO_DRIVER_FEATURE(3), true);
    d->disableFeature(E_VIDEO_DRIVER_FEATURE(99), true); // out of range: ignored
    EXPECT_FALSE(d->checkDriverReset());
    EXPECT_EQ(d->createScreenShot(), nullptr);
    EXPECT_TRUE(d->beginScene());
    EXPECT_TRUE(d->endScene());
    EXPECT_EQ(d->getExposedVideoData().X11Display, nullptr);
    EXPECT_EQ(d->getTransform(ETS_PROJECTION), core::CMatrix4<f32>());
    EXPECT_FALSE(d->setRenderTarget(RT_FRAME_BUFFER));
    EXPECT_FALSE(d->setRenderTarget(RT_STEREO_LEFT));
    EXPECT_FALSE(d->getMaterial2D().TextureLayer[0].getBilinear());
    EXPECT_EQ(d->addRenderTargetTexture(dimension2d<u32>(4, 4), "rt"), nullptr);
    {
        ktest::CaptureLogger log;
        static_cast<CNullDriver*>(d)->printVersion();
        EXPECT_TRUE(log.has("Using renderer: Engine NullDevice", LL_INFORMATION));
    }
    d->drop();
}

TEST(CNullDriverTest, TextureCreationFlags)
{
    // The driver lives on the heap because drop() deletes it once the last reference goes; the
    // reference variable just saves writing arrows.
    RecordingDriver& d = *new RecordingDriver();
    // The bit depth and preference flags exclude one another: switching this one on clears
    // TCF_FORCE_32_BIT, which a fresh driver has set. Switching it off again further down does not
    // bring the 32-bit flag back, so the whole group ends up clear.
    d.setTextureCreationFlag(TCF_PREFER_SPEED, true);
    EXPECT_FALSE(d.getTextureCreationFlag(TCF_FORCE_32_BIT));
    EXPECT_TRUE(d.getTextureCreationFlag(TCF_PREFER_SPEED));
    d.setTextureCreationFlag(TCF_MIP_MAPS, false);
    d.setTextureCreationFlag(TCF_PREFER_SPEED, false);
    for (E_TEXTURE_CREATION_FLAG f : {TCF_FORCE_16_BIT, TCF_FORCE_32_BIT, TCF_PREFER_QUALITY, TCF_PREFER_SPEED,
                                      TCF_MIP_MAPS})
        EXPECT_FALSE(d.getTextureCreationFlag(f)) << f;
    // TCF_DROP_ALPHA stands outside that exclusive group, so it survives TCF_FORCE_16_BIT being
    // switched on after it.
    d.setTextureCreationFlag(TCF_DROP_ALPHA, true);
    d.setTextureCreationFlag(TCF_FORCE_16_BIT, true);
    EXPECT_TRUE(d.getTextureCreationFlag(TCF_DROP_ALPHA));
    // A combined mask is answered with true as soon as one of its bits is set: the 16-bit flag is
    // on here, while mipmaps were switched off above.
    EXPECT_TRUE(d.getTextureCreationFlag(E_TEXTURE_CREATION_FLAG(TCF_FORCE_16_BIT | TCF_MIP_MAPS)));
    d.drop();
}

TEST(CNullDriverTest, CacheLoadsOnceAndNormalisesNames)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(mkdir("Gfx", 0755), 0);
    ASSERT_TRUE(ktest::WriteBytes("Gfx/Pic.bmp", bmp2x1()));
    ASSERT_TRUE(ktest::WriteBytes("Gfx/Fake.bmp", "not a picture"));
    io::IFileSystem* fs = io::createFileSystem();
    IVideoDriver* d = createNullDriver(fs, dimension2d<u32>(800, 600));
    ktest::CaptureLogger log;

    const std::string path = dir.path() + "/Gfx/Pic.bmp";
    ITexture* t = d->getTexture(path.c_str());
    ASSERT_TRUE(t);
    EXPECT_EQ(d->getTextureCount(), 1u);
    // The relative name has to resolve to the same cache entry as the absolute path, or the
    // picture would be loaded a second time.
    EXPECT_EQ(d->getTexture("Gfx/Pic.bmp"), t);
    // Upper case and backslashes make a name that would not open on a case-sensitive file system,
    // so a hit shows that the cache compares normalised names. The cast to unsigned char is needed
    // because toupper() is undefined for negative values other than EOF.
    std::string shouted = path;
    for (char& c : shouted)
        c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(d->getTexture(shouted.c_str()), t);
    EXPECT_EQ(d->getTextureCount(), 1u);
    EXPECT_EQ(countMessages(log, "Loaded texture"), 1);
    // The null driver's textures keep no pixels, hence the size of 0 x 0 and the lock that returns
    // null, even though the file was really read.
    EXPECT_EQ(t->getSize(), dimension2d<u32>(0, 0));
    EXPECT_EQ(t->lock(), nullptr);
    EXPECT_EQ(d->getTextureByIndex(0), t);
    EXPECT_EQ(d->getTextureByIndex(1), nullptr);

    log.messages.clear();
    EXPECT_EQ(d->getTexture("Gfx/Missing.bmp"), nullptr);
    EXPECT_TRUE(log.has("Could not open file of texture: Gfx/Missing.bmp", LL_WARNING));
    EXPECT_EQ(log.messages.size(), 1u);

    log.messages.clear();
    // This file opens but cannot be decoded, which is logged as an error when the texture is asked
    // for by name. The overload taking an open file, used below, reports the same failure as a
    // warning.
    EXPECT_EQ(d->getTexture("Gfx/Fake.bmp"), nullptr);
    EXPECT_TRUE(log.has("Could not load texture: Gfx/Fake.bmp", LL_ERROR));
    EXPECT_EQ(countMessages(log, "Loaded texture"), 0);
    EXPECT_EQ(d->getTextureCount(), 1u);

    // From an open file: found by the file's name, loaded once.
    std::string bytes = bmp2x1();
    io::IReadFile* mem = io::createMemoryReadFile(&bytes[0], long(bytes.size()), "mem.bmp", false);
    ITexture* m = d->getTexture(mem);
    ASSERT_TRUE(m);
    EXPECT_EQ(d->getTexture(mem), m);
    EXPECT_EQ(d->getTextureCount(), 2u);
    mem->drop();
    std::string junk = "junk";
    io::IReadFile* bad = io::createMemoryReadFile(&junk[0], 4, "junk.bmp", false);
    log.messages.clear();
    EXPECT_EQ(d->getTexture(bad), nullptr);
    EXPECT_TRUE(log.has("Could not load texture: junk.bmp", LL_WARNING));
    bad->drop();
    EXPECT_EQ(d->getTexture(static_cast<io::IReadFile*>(nullptr)), nullptr);

    d->drop();
    fs->drop();
}

TEST(CNullDriverTest, CacheOrderAddRenameRemove)
{
    RecordingDriver& d = *new RecordingDriver();
    // Indices follow the sorted lower-case names and not the order of adding: "abc" comes before
    // "abd" although it is added second.
    ITexture* b = d.addTexture(dimension2d<u32>(1, 1), "abd");
    ITexture* a = d.addTexture(dimension2d<u32>(1, 1), "ABC");
    ITexture* c = d.addTexture(dimension2d<u32>(1, 1), "\xC3x");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(d.getTextureByIndex(0), c); // 0xC3 is negative as a signed byte
    EXPECT_EQ(d.getTextureByIndex(1), a);
    EXPECT_EQ(d.getTextureByIndex(2), b);
    EXPECT_EQ(d.findTexture("abc"), a);
    EXPECT_TRUE(a->getName() == "ABC");
    EXPECT_TRUE(a->getNormalizedName() == "abc");

    // A rename has to sort the cache again: the entry moves from index 1 to 2, since "zzz" comes
    // after "abd", and the old name no longer finds it.
    d.renameTexture(a, "zzz");
    EXPECT_EQ(d.findTexture("zzz"), a);
    EXPECT_EQ(d.findTexture("abc"), nullptr);
    EXPECT_EQ(d.getTextureByIndex(2), a);

    {
        ktest::CaptureLogger log;
        EXPECT_EQ(d.addTexture(dimension2d<u32>(1, 1), "f", CF_R32F), nullptr);
        EXPECT_TRUE(log.has("Could not create ITexture, format only supported for render target textures.",
                            LL_WARNING));
    }
    EXPECT_EQ(d.addTexture(dimension2d<u32>(1, 1), ""), nullptr);
    EXPECT_EQ(d.addTexture("", nullptr), nullptr);
    EXPECT_EQ(d.getTextureCount(), 3u);

    // One texture added twice: two entries, two references; removing takes both.
    ITexture* twice = new CNullDriver::SDummyTexture("twice");
    d.addTexture(twice);
    d.addTexture(twice);
    // The creator's own reference plus one for each of the two adds makes 3, and the three earlier
    // textures plus two entries make 5. After the removal the creator's reference is left, so the
    // object can still be examined.
    EXPECT_EQ(twice->getReferenceCount(), 3);
    EXPECT_EQ(d.getTextureCount(), 5u);
    d.removeTexture(twice);
    EXPECT_EQ(twice->getReferenceCount(), 1);
    EXPECT_EQ(d.getTextureCount(), 3u);
    twice->drop();
    d.removeTexture(nullptr);

    CImage* img = new CImage(CF_A8R8G8B8, dimension2d<u32>(2, 2));
    ITexture* fromImage = d.addTexture("from image", img);
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(img->getReferenceCount(), 1); // the image stays the caller's
    img->drop();

    // This extra reference keeps the texture alive when the cache lets go of it, so its count can
    // be read afterwards: 2 before the removal, 1 after.
    b->grab();
    d.removeAllTextures();
    EXPECT_EQ(d.getTextureCount(), 0u);
    EXPECT_EQ(b->getReferenceCount(), 1);
    b->drop();
    d.drop();
}

TEST(CNullDriverTest, ImagesFromFiles)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("fake.bmp", "not a picture at all"));
    ASSERT_TRUE(ktest::WriteBytes("real.dat", bmp2x1()));
    io::IFileSystem* fs = io::createFileSystem();
    IVideoDriver* d = createNullDriver(fs, dimension2d<u32>(800, 600));
    ktest::CaptureLogger log;

    // A file that opens but holds no known image gives null without a message here, unlike the
    // same case for a texture, which is logged.
    EXPECT_EQ(d->createImageFromFile("fake.bmp"), nullptr);
    EXPECT_TRUE(log.messages.empty());
    // The extension does not name the format, so this image has to be recognised by its content.
    IImage* img = d->createImageFromFile("real.dat");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getPixel(0, 0).color, 0xFFFF0000u);
    EXPECT_EQ(d->createImageFromFile(""), nullptr);
    EXPECT_EQ(d->createImageFromFile("missing.bmp"), nullptr);
    EXPECT_TRUE(log.has("Could not open file of image: missing.bmp", LL_WARNING));

    // Writing: an unknown extension is refused before any file is made or truncated.
    ASSERT_TRUE(ktest::WriteBytes("keep.png", "precious"));
    EXPECT_FALSE(d->writeImageToFile(img, "keep.png"));
    EXPECT_EQ(ktest::ReadBytes("keep.png"), "precious");
    EXPECT_FALSE(d->writeImageToFile(img, "new.png"));
    EXPECT_TRUE(ktest::ReadBytes("new.png").empty());
    EXPECT_FALSE(d->writeImageToFile(img, static_cast<io::IWriteFile*>(nullptr)));
    EXPECT_TRUE(d->writeImageToFile(img, "out.bmp"));
    // The writer reproduces the source bytes exactly, so the header fields and the row padding are
    // covered along with the pixels.
    EXPECT_EQ(ktest::ReadBytes("out.bmp"), bmp2x1());
    img->drop();

    d->drop();
    fs->drop();
}

// Loads files whose name ends in ".xyz" as 1 x 1 images; counts its calls.
class XyzLoader : public IImageLoader {
public:
    bool isALoadableFileExtension(const core::string<char>& name) const override
    {
        // findLastOf() gives a negative value when the name has no dot, so the sign is tested
        // before the cast to u32, which would turn it into a huge offset.
        const s32 dot = name.findLastOf('.');
        return dot >= 0 && name.subString(u32(dot), 4) == ".xyz";
    }
    // Refusing every format by content means this loader can be picked by extension alone, so a
    // call to loadImage() shows which pass found it.
    bool isALoadableFileFormat(io::IReadFile*) const override { return false; }
    IImage* loadImage(io::IReadFile*) const override
    {
        ++loads;
        return new CImage(CF_A8R8G8B8, dimension2d<u32>(1, 1));
    }
    // Mutable because loadImage() is const and still has to count its calls.
    mutable int loads = 0;
};

TEST(CNullDriverTest, ExternalLoadersComeAfterTheBuiltInOne)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("a.xyz", "anything"));
    ASSERT_TRUE(ktest::WriteBytes("b.xyz", bmp2x1()));
    io::IFileSystem* fs = io::createFileSystem();
    IVideoDriver* d = createNullDriver(fs, dimension2d<u32>(8, 8));
    XyzLoader* xyz = new XyzLoader();
    d->addExternalImageLoader(xyz);
    d->addExternalImageLoader(nullptr);
    EXPECT_EQ(d->getImageLoaderCount(), 2u);
    EXPECT_EQ(d->getImageLoader(1), xyz);
    EXPECT_EQ(xyz->getReferenceCount(), 2);

    IImage* a = d->createImageFromFile("a.xyz");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getDimension(), dimension2d<u32>(1, 1));
    a->drop();
    // The file holds a real 2 x 1 bitmap that the built-in loader could recognise by content.
    // Getting 1 x 1 back shows that the extensions of all loaders are tried before the content of
    // the file is looked at.
    IImage* b = d->createImageFromFile("b.xyz"); // the extension pass comes first
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getDimension(), dimension2d<u32>(1, 1));
    EXPECT_EQ(xyz->loads, 2);
    b->drop();
    d->addExternalImageWriter(nullptr);
    EXPECT_EQ(d->getImageWriterCount(), 1u);

    d->drop();
    // The driver took a reference when the loader was added and gives it back when it is
    // destroyed, which leaves the test's own to drop.
    EXPECT_EQ(xyz->getReferenceCount(), 1);
    xyz->drop();
    fs->drop();
}

TEST(CNullDriverTest, CreatingImages)
{
    RecordingDriver& d = *new RecordingDriver();
    {
        ktest::CaptureLogger log;
        EXPECT_EQ(d.createImage(CF_RGBA16F, dimension2d<u32>(2, 2)), nullptr);
        EXPECT_EQ(d.createImageFromData(CF_R16F, dimension2d<u32>(2, 2), nullptr), nullptr);
        EXPECT_EQ(countMessages(log, "Could not create IImage, format only supported for render target textures."),
                  2);
    }
    u32 pixels[2] = {0xFF000001, 0xFF000002};
    // With these flags the image takes a copy, so clearing the array afterwards leaves its pixel
    // at 0xFF000001.
    IImage* copy = d.createImageFromData(CF_A8R8G8B8, dimension2d<u32>(2, 1), pixels, false, true);
    pixels[0] = 0;
    EXPECT_EQ(copy->getPixel(0, 0).color, 0xFF000001u);
    copy->drop();
    // With the flags the other way round the image works directly on the caller's array. That
    // array is a local variable, so it has to outlive the image and must not be deleted by it.
    IImage* over = d.createImageFromData(CF_A8R8G8B8, dimension2d<u32>(2, 1), pixels, true, false);
    EXPECT_EQ(over->lock(), static_cast<void*>(pixels));
    over->drop();
    IImage* blank = d.createImage(CF_R8G8B8, dimension2d<u32>(3, 2));
    EXPECT_EQ(blank->getDimension(), dimension2d<u32>(3, 2));
    blank->drop();

    // From a texture: the whole texture, and regions clamped to its edges.
    ImageTexture* t = new ImageTexture(CF_A8R8G8B8, 4, 3);
    // Each texel encodes its own place as y * 16 + x, so a copied pixel tells where it came from:
    // (3, 1) holds 0xFF000013.
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 4; ++x)
            t->image()->setPixel(x, y, SColor(0xFF000000u | (y * 16 + x)));
    // The expected size is what remains inside the 4 x 3 texture. A 10 x 10 request at (3, 1)
    // leaves 4 - 3 = 1 column and 3 - 1 = 2 rows, and one at (5, 5) leaves 0 x 0. Even an empty
    // region comes back as an image and not as null.
    struct Case {
        vector2d<s32> pos;
        dimension2d<u32> size, expected;
    } cases[] = {
        {{0, 0}, {4, 3}, {4, 3}}, {{1, 1}, {2, 2}, {2, 2}}, {{3, 1}, {10, 10}, {1, 2}},
        {{0, 0}, {9, 1}, {4, 1}}, {{5, 5}, {2, 2}, {0, 0}}, {{-1, 0}, {2, 2}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << "," << c.pos.y << " " << c.size.width << "x" << c.size.height);
        IImage* region = d.createImage(t, c.pos, c.size);
        ASSERT_TRUE(region);
        EXPECT_EQ(region->getDimension(), c.expected);
        if (c.expected.width && c.expected.height) {
            EXPECT_EQ(region->getPixel(0, 0).color, 0xFF000000u | (c.pos.y * 16 + c.pos.x));
        }
        // The second sample lies one row and one column in, so a copy that steps by the wrong row
        // length would show up here and not at (0, 0).
        if (c.expected.width > 1 && c.expected.height > 1) {
            EXPECT_EQ(region->getPixel(1, 1).color, 0xFF000000u | ((c.pos.y + 1) * 16 + c.pos.x + 1));
        }
        region->drop();
    }
    t->lockable = false;
    // Without a lock there are no pixels to copy, so both the whole-texture request and the
    // partial one give null.
    EXPECT_EQ(d.createImage(t, vector2d<s32>(0, 0), dimension2d<u32>(4, 3)), nullptr);
    EXPECT_EQ(d.createImage(t, vector2d<s32>(1, 0), dimension2d<u32>(1, 1)), nullptr);
    EXPECT_EQ(d.createImage(nullptr, vector2d<s32>(0, 0), dimension2d<u32>(1, 1)), nullptr);
    t->drop();
    d.drop();
}

TEST(CNullDriverTest, ColourKeys)
{
    RecordingDriver& d = *new RecordingDriver();
    ImageTexture* t32 = new ImageTexture(CF_A8R8G8B8, 3, 1);
    // The texels are written again in each round because keying changes them. The second matches
    // the key despite its alpha of 0x12, since alpha is ignored; the third differs by one in blue
    // and has to stay as it is.
    for (bool zero : {false, true}) {
        t32->image()->setPixel(0, 0, SColor(0xFFFF00FF));
        t32->image()->setPixel(1, 0, SColor(0x12FF00FF));
        t32->image()->setPixel(2, 0, SColor(0xFFFF00FE));
        d.makeColorKeyTexture(t32, SColor(0xFFFF00FF), zero);
        // Without zeroing, a match loses its alpha and keeps its colour, 0x00FF00FF; with zeroing
        // the whole texel becomes 0.
        const u32 keyed = zero ? 0u : 0x00FF00FFu;
        EXPECT_EQ(t32->image()->getPixel(0, 0).color, keyed);
        EXPECT_EQ(t32->image()->getPixel(1, 0).color, keyed);
        EXPECT_EQ(t32->image()->getPixel(2, 0).color, 0xFFFF00FEu);
    }
    t32->drop();

    // By position on a 16-bit texture: texels whose 15 colour bits match, alpha ignored.
    ImageTexture* t16 = new ImageTexture(CF_A1R5G5B5, 2, 2);
    // The top bit is alpha: 0x801F and 0x001F are the same full blue with and without it, 0x801E
    // is one step darker, and 0xFC00 is opaque red. Copying 8 bytes at once relies on the two rows
    // of 2 * 2 bytes lying next to each other.
    u16 texels[4] = {0x801F, 0x001F, 0x801E, 0xFC00};
    std::memcpy(t16->image()->lock(), texels, 8);
    d.makeColorKeyTexture(t16, vector2d<s32>(0, 0), false);
    std::memcpy(texels, t16->image()->lock(), 8);
    EXPECT_EQ(texels[0], 0x001F);
    EXPECT_EQ(texels[1], 0x001F);
    EXPECT_EQ(texels[2], 0x801E);
    EXPECT_EQ(texels[3], 0xFC00);
    // Position (1, 1) is index 1 * 2 + 1 = 3, the red texel, which becomes its own key and is
    // cleared completely.
    d.makeColorKeyTexture(t16, vector2d<s32>(1, 1), true);
    std::memcpy(texels, t16->image()->lock(), 8);
    EXPECT_EQ(texels[3], 0);
    d.makeColorKeyTexture(t16, vector2d<s32>(2, 0), true); // outside: ignored
    t16->drop();

    ktest::CaptureLogger log;
    ImageTexture* t565 = new ImageTexture(CF_R5G6B5, 1, 1);
    t565->image()->fill(SColor(0xFFFF00FF));
    d.makeColorKeyTexture(t565, SColor(0xFFFF00FF));
    EXPECT_TRUE(log.has("Error: Unsupported texture color format for making color key channel.", LL_ERROR));
    // The texel is unchanged by the refused call. Five-bit red and blue at their maximum of 31
    // read back as 31 * 8 = 0xF8, which is why this is not the 0xFF that was filled in.
    EXPECT_EQ(t565->image()->getPixel(0, 0).color, 0xFFF800F8u);
    t565->drop();
    log.messages.clear();
    // A texture from the null driver cannot be locked, so both the colour form and the position
    // form have to give up without touching any pixels.
    ITexture* dummy = d.addTexture(dimension2d<u32>(1, 1), "dummy");
    d.makeColorKeyTexture(dummy, SColor(0));
    d.makeColorKeyTexture(dummy, vector2d<s32>(0, 0));
    EXPECT_TRUE(log.has("Could not lock texture for making color key channel.", LL_ERROR));
    d.makeColorKeyTexture(nullptr, SColor(0));
    d.drop();
}

TEST(CNullDriverTest, DrawingDefaults)
{
    RecordingDriver& d = *new RecordingDriver();
    // Four corners at radius 10 start at (100, 110). Each new corner is joined back to the one
    // before it, and a closing line runs from the last corner, (90, 100), to the first.
    d.draw2DPolygon(vector2d<s32>(100, 100), 10, SColor(0xFFFFFFFF), 4);
    const std::vector<std::vector<s32>> polygon = {
        {110, 100, 100, 110}, {100, 90, 110, 100}, {90, 100, 100, 90}, {90, 100, 100, 110}};
    EXPECT_EQ(d.lines, polygon);
    d.lines.clear();
    // A single corner has no edge to draw, so nothing is recorded.
    d.draw2DPolygon(vector2d<s32>(0, 0), 5, SColor(0), 1);
    EXPECT_TRUE(d.lines.empty());

    d.draw2DRectangleOutline(rect<s32>(1, 2, 3, 4));
    const std::vector<std::vector<s32>> outline = {{1, 2, 3, 2}, {3, 2, 3, 4}, {3, 4, 1, 4}, {1, 4, 1, 2}};
    EXPECT_EQ(d.lines, outline);

    // The 7 x 5 size differs from both source rectangles, so a draw that falls back to the whole
    // texture can be told from one that uses a rectangle.
    ITexture* t = new ImageTexture(CF_A8R8G8B8, 7, 5);
    core::array<rect<s32>> rects;
    rects.pushBack(rect<s32>(0, 0, 5, 8));
    rects.pushBack(rect<s32>(5, 0, 12, 8));
    core::array<s32> indices;
    // Index 9 has no rectangle among the two, so that entry is skipped and three images are drawn.
    for (s32 i : {0, 1, 0, 9})
        indices.pushBack(i);
    // The pen moves on by the width of the rectangle just drawn plus the spacing of 2: 10 + 5 + 2
    // = 17, then 17 + 7 + 2 = 26.
    d.draw2DImageBatch(t, vector2d<s32>(10, 20), rects, indices, 2, nullptr, SColor(0x80FFFFFF), true);
    ASSERT_EQ(d.images.size(), 3u);
    EXPECT_EQ(d.images[0].pos, vector2d<s32>(10, 20));
    EXPECT_EQ(d.images[1].pos, vector2d<s32>(17, 20));
    EXPECT_EQ(d.images[2].pos, vector2d<s32>(26, 20));
    EXPECT_EQ(d.images[2].src, rects[0]);
    EXPECT_TRUE(d.images[2].alpha);

    d.images.clear();
    d.draw2DImage(t, vector2d<s32>(3, 4));
    ASSERT_EQ(d.images.size(), 1u);
    EXPECT_EQ(d.images[0].src, rect<s32>(0, 0, 7, 5));
    EXPECT_EQ(d.images[0].color, 0xFFFFFFFFu);
    EXPECT_FALSE(d.images[0].alpha);
    d.draw2DImage(nullptr, vector2d<s32>(3, 4));
    EXPECT_EQ(d.images.size(), 1u);

    const SColor colours[4] = {SColor(0x11223344), SColor(0), SColor(0), SColor(0)};
    // The default does not stretch: the upper left corner of the target rectangle becomes the
    // position and its size is dropped. Of the four corner colours the first is used, and a null
    // array means opaque white.
    d.draw2DImage(t, rect<s32>(5, 6, 50, 60), rect<s32>(0, 0, 2, 2), nullptr, colours, true);
    d.draw2DImage(t, rect<s32>(5, 6, 50, 60), rect<s32>(0, 0, 2, 2), nullptr, nullptr, false);
    ASSERT_EQ(d.images.size(), 3u);
    EXPECT_EQ(d.images[1].pos, vector2d<s32>(5, 6));
    EXPECT_EQ(d.images[1].color, 0x11223344u);
    EXPECT_EQ(d.images[2].color, 0xFFFFFFFFu);

    core::array<vector2d<s32>> positions;
    positions.pushBack(vector2d<s32>(1, 1));
    // One position against two rectangles draws one image, since the shorter list sets the number;
    // that brings the total from 3 to 4.
    d.draw2DImageBatch(t, positions, rects);
    EXPECT_EQ(d.images.size(), 4u);
    t->drop();
    d.drop();
}

TEST(CNullDriverTest, ResizeFollowsOnlyAFullViewport)
{
    RecordingDriver& d = *new RecordingDriver();
    // The viewport still covers the full 800 x 600 screen at this point, which is the condition
    // for it to follow the new size.
    d.OnResize(dimension2d<u32>(1024, 768));
    EXPECT_EQ(d.getViewPort(), rect<s32>(0, 0, 1024, 768));
    EXPECT_EQ(d.getScreenSize(), dimension2d<u32>(1024, 768));
    d.setViewPort(rect<s32>(0, 0, 10, 10)); // no effect in the null driver
    EXPECT_EQ(d.getViewPort(), rect<s32>(0, 0, 1024, 768));
    d.drop();
}

// Keeps every picture it makes a texture of, as a driver of its own might.
class KeepingDriver : public CNullDriver {
public:
    KeepingDriver() : CNullDriver(nullptr, dimension2d<u32>(800, 600)) {}
    ~KeepingDriver() override
    {
        // Gives back the references taken in createDeviceDependentTexture(), one for each stored
        // pointer.
        for (IImage* image : kept)
            image->drop();
    }
    ITexture* createDeviceDependentTexture(IImage* image, const core::string<char>& name, void* mipmapData) override
    {
        // The reference has to be taken before the caller lets go of its picture; without it the
        // stored pointer would outlive the image.
        image->grab();
        kept.push_back(image);
        return CNullDriver::createDeviceDependentTexture(image, name, mipmapData);
    }
    std::vector<IImage*> kept;
};

TEST(CNullDriverTest, APictureATextureKeepsIsCompleteWhenTheLoadEnds)
{
    // A texture load may let its picture wait for its rows in the file; a texture that keeps the
    // picture still gets all of it, its own: the file is let go, and its bytes changing after the
    // load change nothing.
    ktest::BmpFields b;
    b.width = 4;
    b.height = 2;
    // Two rows of 4 * 3 = 12 bytes need no padding, which makes 24. The values run from 1 to 23 *
    // 11 + 1 = 254, all different and none of them 0, so bytes overwritten with zeros later cannot
    // pass for the originals.
    for (int i = 0; i < 24; ++i)
        b.pixels += char(i * 11 + 1);
    std::string bytes = ktest::makeBmp(b);
    io::IReadFile* f = io::createMemoryReadFile(&bytes[0], long(bytes.size()), "kept.bmp", false);
    // Loading the same file as a plain image supplies the bytes to compare with. No texture is
    // made on this driver, so its kept list stays empty.
    KeepingDriver reference;
    IImage* atOnce = reference.createImageFromFile(f);
    ASSERT_TRUE(atOnce);
    const std::string expected(static_cast<const char*>(atOnce->lock()), atOnce->getImageDataSizeInBytes());
    atOnce->drop();

    KeepingDriver d;
    ITexture* texture = d.getTexture(f);
    ASSERT_TRUE(texture);
    // The test's own reference is the one left, so neither the texture nor the picture it keeps
    // still holds the file.
    EXPECT_EQ(1, f->getReferenceCount());
    // The pixels start after the 14-byte file header and the 40-byte info header. The file reads
    // straight from this string, so a picture that still fetched its rows from there would now get
    // zeros.
    std::fill(bytes.begin() + 54, bytes.end(), char(0));
    f->drop();
    ASSERT_EQ(1u, d.kept.size());
    const char* kept = static_cast<const char*>(d.kept[0]->lock());
    EXPECT_EQ(expected, std::string(kept, d.kept[0]->getImageDataSizeInBytes()));
}

} // namespace
