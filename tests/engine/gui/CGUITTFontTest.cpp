/*
 * Checks the font class without a window: over a null driver it measures text, looks up faces,
 * counts glyph textures and feeds in damaged files. Before the tests run, an environment points
 * fontconfig at a private folder with a single face. Each test then gets its own file system and
 * driver, and hands the driver and a search path to the font class, which keeps them as shared
 * state. Lookup tests clear that path first, so that only the route in question can succeed. A
 * font from create() belongs to the test, which drops it before the driver goes.
 */
#include "engine/gui/CGUITTFont.h"

#include "engine/CNullDriver.h"
#include "engine/IFileSystem.h"
#include "engine/IVideoDriver.h"

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include "common/CaptureLogger.h"
#include "common/ScopedEnv.h"
#include "common/TTFontTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace eng;
using gui::CGUITTFont;

// The fontconfig of these tests knows one face, the test data's mini.ttf (family "mini"), so that
// its answers do not hang on the fonts of the machine. Made before any test, so before fontconfig
// first loads its configuration (it reads FONTCONFIG_FILE then), and removed after the last (a
// window test's end after the results skips the destructors of statics).
class CTestFontconfig : public ::testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so this has to be a writable array and not
        // a pointer to a literal.
        char dir[] = "/tmp/kestrune-fc.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        // Stored at once, so that TearDown removes the folder even when a later step fails.
        m_dir = dir;
        ASSERT_EQ(0, mkdir((m_dir + "/fonts").c_str(), 0755));
        ASSERT_TRUE(
            ktest::WriteBytes(m_dir + "/fonts/mini.ttf", ktest::ReadBytes(KESTRUNE_TEST_DATA "/ttf/mini.ttf")));
        // The cache lies in the same folder, so it stays apart from the user's own and is removed
        // with the rest.
        ASSERT_TRUE(ktest::WriteBytes(m_dir + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + m_dir +
                                                                 "/fonts</dir>\n<cachedir>" + m_dir +
                                                                 "/cache</cachedir>\n</fontconfig>\n"));
        // The last argument replaces a value that is already set.
        setenv("FONTCONFIG_FILE", (m_dir + "/fonts.conf").c_str(), 1);
    }
    void TearDown() override
    {
        if (!m_dir.empty())
            std::system(("rm -rf " + m_dir).c_str());
    }

private:
    std::string m_dir;
};
::testing::Environment* const TestFontconfig = ::testing::AddGlobalTestEnvironment(new CTestFontconfig);

// Fonts over the null driver: measuring, lookup, glyph textures and bad input.
class CGUITTFontTest : public ::testing::Test {
protected:
    // Runs anew for each test, so a test may change the search path or clear the driver without
    // putting it back.
    void SetUp() override
    {
        m_dir = ktest::TahomaDir();
        ASSERT_FALSE(m_dir.empty()) << "tahoma.ttf not found (install fonts-wine or set KESTRUNE_FONT_PATH)";
        m_file = m_dir + "/tahoma.ttf";
        m_fs = io::createFileSystem();
        m_driver = video::createNullDriver(m_fs, core::dimension2d<u32>(800, 600));
        CGUITTFont::Init(m_driver, nullptr);
        CGUITTFont::setSearchPath(m_dir.c_str());
    }
    void TearDown() override
    {
        // The font class lets go of the driver before it is dropped, and the driver goes before
        // the file system it was made with. After an early failure in SetUp both can be null.
        CGUITTFont::Init(nullptr, nullptr);
        if (m_driver)
            m_driver->drop();
        if (m_fs)
            m_fs->drop();
    }

    std::string m_dir, m_file;
    io::IFileSystem* m_fs = nullptr;
    video::IVideoDriver* m_driver = nullptr;
};

TEST_F(CGUITTFontTest, MeasuresByInkedWidthAtEachGameSize)
{
    ktest::CReferenceFace ref(m_file);
    ASSERT_TRUE(ref.ok());
    const std::wstring texts[] = {L"", L" ", L"A", L"Kestrune", L"Hello, World!", L"Zażółć gęślą jaźń", L"•"};
    for (unsigned size : {11u, 16u, 20u}) {
        CGUITTFont* font = CGUITTFont::create("tahoma", size);
        ASSERT_NE(nullptr, font);
        for (const std::wstring& text : texts) {
            SCOPED_TRACE(::testing::Message() << size << " px, text #" << (&text - texts));
            const core::dimension2d<s32> d = font->getDimension(text.c_str());
            EXPECT_EQ(ref.width(text, size), d.width);
            // The height is the font's size whatever the text, the empty one included.
            EXPECT_EQ(static_cast<s32>(size), d.height);
        }
        font->drop();
    }
}

TEST_F(CGUITTFontTest, AttachingAnotherSizeMeasuresAnew)
{
    // The font remembers the advances it measured; another face size must not see them.
    ktest::CReferenceFace ref(m_file);
    ASSERT_TRUE(ref.ok());
    gui::CGUITTFace face;
    ASSERT_TRUE(face.load(m_file.c_str()));
    // Declared after the face and so destroyed before it: the face outlives the font it is
    // attached to.
    CGUITTFont font(m_driver);
    // The last character is missing from the face. Its advance is the whole size, so it too has to
    // change with the size.
    const std::wstring text = L"Kestrune, World! \x4E00";
    // The return to 11 would fail if the widths of size 20 were kept.
    for (unsigned size : {11u, 20u, 11u}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(font.attach(&face, size));
        EXPECT_EQ(ref.width(text, size), font.getDimension(text.c_str()).width);
        // The first call has to measure, the second can use what was remembered; both must give
        // the same width.
        EXPECT_EQ(ref.width(text, size), font.getDimension(text.c_str()).width) << "measured again";
    }
}

TEST_F(CGUITTFontTest, AdvanceOfBlankAndMissingCharacters)
{
    CGUITTFont* font = CGUITTFont::create("tahoma", 11);
    ASSERT_NE(nullptr, font);
    // Half of 11 rounds down to 5, so two blanks and a missing character above U+1FFF add up to 5
    // + 5 + 11 = 21.
    struct {
        const wchar_t* text;
        s32 width;
    } rows[] = {
        {L" ", 5},          // blank glyph: half the size
        {L"\x01", 5},       // no glyph at or below U+1FFF: half
        {L"\x4E00", 11},    // no glyph above U+1FFF: the whole size
        {L"  \x4E00", 21},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<unsigned>(row.text[0]));
        EXPECT_EQ(row.width, font->getDimension(row.text).width);
    }
    // Index 0 is the answer for a character the face lacks.
    EXPECT_EQ(0u, font->getGlyphByChar(0x4E00));
    EXPECT_NE(0u, font->getGlyphByChar(L'A'));
    font->drop();
}

TEST_F(CGUITTFontTest, CharacterFromPosition)
{
    ktest::CReferenceFace ref(m_file);
    CGUITTFont* font = CGUITTFont::create("tahoma", 16);
    ASSERT_NE(nullptr, font);
    const wchar_t* text = L"Wij";
    const int w0 = ref.advance(L'W', 16), w1 = ref.advance(L'i', 16), w2 = ref.advance(L'j', 16);
    // A character owns the positions up to and including its right edge. If W were 15 wide, 15
    // would still give index 0 and 16 would give 1. Positions left of the text count as the first
    // character, those past its end give -1.
    struct {
        s32 x;
        s32 index;
    } rows[] = {
        {-5, 0}, {0, 0}, {1, 0}, {w0, 0}, {w0 + 1, 1}, {w0 + w1, 1}, {w0 + w1 + 1, 2}, {w0 + w1 + w2, 2},
        {w0 + w1 + w2 + 1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(row.index, font->getCharacterFromPos(text, row.x));
    }
    // Position 0 gives index 0 in a text with characters, but an empty text has no character to
    // name.
    EXPECT_EQ(-1, font->getCharacterFromPos(L"", 0));
    font->drop();
}

TEST_F(CGUITTFontTest, GlyphTexturesAreMadeOnceAndRemovedWithTheirFont)
{
    // Later counts are relative to this one, so textures the driver may already hold do not
    // matter.
    const u32 before = m_driver->getTextureCount();
    CGUITTFont* small = CGUITTFont::create("tahoma", 11);
    CGUITTFont* large = CGUITTFont::create("tahoma", 20);
    ASSERT_NE(nullptr, small);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(before, m_driver->getTextureCount()) << "no textures before first use";

    // The letter stands twice but counts once: textures are made for each glyph, not for each
    // place it is used.
    small->getDimension(L"AA");
    EXPECT_EQ(before + 2, m_driver->getTextureCount()) << "grey-level and one-bit texture of A";
    small->draw(L"AA", core::rect<s32>(0, 0, 100, 20), video::SColor(0xFFFFFFFF));
    EXPECT_EQ(before + 2, m_driver->getTextureCount()) << "a draw after measuring makes nothing new";

    const u32 index = small->getGlyphByChar(L'A');
    const gui::CGUITTGlyph* g = small->getGlyph(index);
    ASSERT_NE(nullptr, g);
    ASSERT_NE(nullptr, g->tex);
    // The name holds the glyph index but not the size, so the A of the larger font has the very
    // same names. A lookup by name alone would hand one font the other's texture.
    EXPECT_EQ("TTFontGlyph" + std::to_string(index), std::string(g->tex->getName().c_str()));
    ASSERT_NE(nullptr, g->tex16);
    EXPECT_EQ("TTFontGlyph" + std::to_string(index) + "_16", std::string(g->tex16->getName().c_str()));
    // Square sides: a power of two above the grey bitmap, one not below the one-bit bitmap.
    EXPECT_EQ(g->texw, g->texh);
    EXPECT_GT(g->texw, std::max(g->width, g->height));
    EXPECT_GE(g->texw16, std::max(g->width16, g->height16));

    large->getDimension(L"A");
    EXPECT_EQ(before + 4, m_driver->getTextureCount()) << "same names, separate textures";
    // Only the larger font's pair may go. The smaller font's pair has the same names and must stay
    // until its own font is dropped.
    large->drop();
    EXPECT_EQ(before + 2, m_driver->getTextureCount());
    small->drop();
    EXPECT_EQ(before, m_driver->getTextureCount());
}

TEST_F(CGUITTFontTest, FaceLookupOrder)
{
    // The scratch folder is the working directory here, so the relative file names below land in
    // it.
    ktest::ScratchDir scratch;
    // SetUp pointed the search path at Tahoma's folder; left in place, it would answer each lookup
    // below.
    CGUITTFont::setSearchPath("");
    {
        // Shared data directories without wine/fonts/, and fontconfig has no Tahoma either.
        ktest::CScopedEnv dataDirs("XDG_DATA_DIRS", scratch.path().c_str());
        EXPECT_EQ(nullptr, CGUITTFont::create("tahoma", 11)) << "not in the working directory yet";

        CGUITTFont* byPath = CGUITTFont::create(m_file.c_str(), 11);
        EXPECT_NE(nullptr, byPath) << "a full path is opened as given";
        if (byPath)
            byPath->drop();

        ASSERT_TRUE(ktest::WriteBytes("tahoma.ttf", ktest::ReadBytes(m_file)));
        CGUITTFont* local = CGUITTFont::create("tahoma", 11);
        EXPECT_NE(nullptr, local) << "name + .ttf in the working directory";
        if (local)
            local->drop();

        // Two things at once: a folder that does not exist is passed over, and an entry may end in
        // a slash.
        CGUITTFont::setSearchPath((std::string("/nonexistent:") + m_dir + "/").c_str());
        // The local copy has to go first, or it could answer in place of the search path.
        ASSERT_EQ(0, std::remove("tahoma.ttf"));
        CGUITTFont* searched = CGUITTFont::create("tahoma", 11);
        EXPECT_NE(nullptr, searched) << "found through the search path";
        if (searched)
            searched->drop();
        CGUITTFont::setSearchPath("");

        // A relative entry names no shared-data directory, even where one would hold the face.
        ASSERT_EQ(0, std::system(("mkdir -p data/wine/fonts && cp '" + m_file + "' data/wine/fonts/").c_str()));
        ktest::CScopedEnv relative("XDG_DATA_DIRS", "data");
        EXPECT_EQ(nullptr, CGUITTFont::create("tahoma", 11)) << "a relative data directory is skipped";
        // The first entry does not exist, so the lookup has to go on to the second one to find the
        // copy made above.
        ktest::CScopedEnv absolute("XDG_DATA_DIRS", (scratch.path() + "/nowhere:" + scratch.path() + "/data").c_str());
        CGUITTFont* shared = CGUITTFont::create("tahoma", 11);
        EXPECT_NE(nullptr, shared) << "wine/fonts/ of a later shared-data directory";
        if (shared)
            shared->drop();
    }
    // Runs only when the face came from this folder; on other machines there is nothing to find
    // there.
    if (m_dir == "/usr/share/wine/fonts") {
        ktest::CScopedEnv dataDirs("XDG_DATA_DIRS", nullptr);
        CGUITTFont* debian = CGUITTFont::create("tahoma", 11);
        EXPECT_NE(nullptr, debian) << "where Debian's fonts-wine puts it, without any set-up";
        if (debian)
            debian->drop();
    }
}

TEST_F(CGUITTFontTest, FontconfigServesOnlyTheFamilyAsked)
{
    ktest::ScratchDir scratch;
    // With no search path and no face in the shared data folder, fontconfig is the one route left
    // that can find a font.
    CGUITTFont::setSearchPath("");
    ktest::CScopedEnv dataDirs("XDG_DATA_DIRS", scratch.path().c_str());
    // fontconfig answers every family with its one face, "mini".
    struct {
        // The rows show that case does not matter, that a substitute of another family is refused,
        // and that "mini:bold" is taken as a whole name, not as a family with a style.
        const char* family;
        bool found;
    } rows[] = {{"mini", true}, {"MINI", true}, {"nosuchfamily", false}, {"tahoma", false}, {"mini:bold", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family);
        // A new logger for each row, so that an error from the row before cannot satisfy this one.
        ktest::CaptureLogger log;
        CGUITTFont* font = CGUITTFont::create(row.family, 20);
        EXPECT_EQ(row.found, font != nullptr);
        EXPECT_EQ(!row.found, log.has((std::string("Could not load TrueType font: ") + row.family).c_str(), LL_ERROR));
        if (font) {
            // The face is the fixture's own: "A" is its 18-pixel triangle.
            EXPECT_EQ(18, font->getDimension(L"A").width);
            font->drop();
        }
    }
}

TEST_F(CGUITTFontTest, BadFontsGiveNullAndAnError)
{
    ktest::ScratchDir scratch;
    CGUITTFont::setSearchPath("");
    const std::string real = ktest::ReadBytes(m_file);
    // Makes sure that the 200 bytes kept for the truncated file are a real cut.
    ASSERT_GT(real.size(), 4096u);
    ASSERT_TRUE(ktest::WriteBytes("garbage.ttf", std::string(3000, '\x5A')));
    ASSERT_TRUE(ktest::WriteBytes("empty.ttf", ""));
    ASSERT_TRUE(ktest::WriteBytes("truncated.ttf", real.substr(0, 200)));
    ASSERT_TRUE(ktest::WriteBytes("picture.ttf", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0"));

    // A file that is there but no face is named once as damaged and skipped; a missing one is not.
    char* full = realpath(scratch.path().c_str(), nullptr);
    ASSERT_NE(nullptr, full);
    // Damaged files are listed by resolved absolute path, so the scratch folder is needed in that
    // form. realpath allocated the buffer, hence the free below.
    const std::string here = full;
    std::free(full);
    struct {
        const char* name;
        const char* message;
        const char* damaged; // the file named damaged, or null
    } rows[] = {
        {"nosuchfont", "Could not load TrueType font: nosuchfont", nullptr},
        {"garbage", "Could not load TrueType font: garbage", "garbage.ttf"},
        {"empty", "Could not load TrueType font: empty", "empty.ttf"},
        {"truncated.ttf", "Could not load TrueType font: truncated.ttf", "truncated.ttf"},
        {"picture", "Could not load TrueType font: picture", "picture.ttf"},
        {"", "Could not load TrueType font, no font name given.", nullptr},
        {nullptr, "Could not load TrueType font, no font name given.", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name ? row.name : "(null)");
        // The list is shared and keeps growing, so each row compares with a snapshot taken just
        // before it and not with an empty list.
        const std::vector<std::string> before = CGUITTFont::damagedFiles();
        for (int attempt = 0; attempt < 2; ++attempt) {
            ktest::CaptureLogger log;
            EXPECT_EQ(nullptr, CGUITTFont::create(row.name, 11));
            // The failure to load is logged on both attempts; only the note about the damaged file
            // is given once.
            EXPECT_TRUE(log.has(row.message, LL_ERROR));
            int told = 0;
            // Searching backwards from position 0 can match only at the start, so this counts the
            // messages that begin with the prefix.
            for (const auto& m : log.messages)
                told += m.first.rfind("TrueType font file damaged, skipped: ", 0) == 0 ? 1 : 0;
            // The second search meets the same file again and says nothing more.
            const std::string path = row.damaged ? here + "/" + row.damaged : std::string();
            EXPECT_EQ(row.damaged && attempt == 0 ? 1 : 0, told);
            if (row.damaged && attempt == 0) {
                EXPECT_TRUE(log.has("TrueType font file damaged, skipped: " + path, LL_ERROR));
            }
            // The same list is expected after both attempts: the path is appended at the end once
            // and not added again.
            std::vector<std::string> expected = before;
            if (row.damaged)
                expected.push_back(path);
            EXPECT_EQ(expected, CGUITTFont::damagedFiles());
        }
    }

    // A folder of the font's name and a file that cannot be read are missing, not damaged.
    ASSERT_EQ(0, mkdir("folder.ttf", 0755));
    ASSERT_TRUE(ktest::WriteBytes("locked.ttf", real));
    ASSERT_EQ(0, chmod("locked.ttf", 0));
    // Removing all permissions does not stop root, so the test tries to open the file rather than
    // rely on chmod.
    std::FILE* opened = std::fopen("locked.ttf", "rb");
    const bool unreadable = !opened;
    if (opened)
        std::fclose(opened);
    for (const char* name : {"folder", "locked"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "locked" && !unreadable)
            continue; // root reads every file
        // Starts as true, so the check below passes only if load() really writes false.
        bool damaged = true;
        gui::CGUITTFace face;
        EXPECT_FALSE(face.load((std::string(name) + ".ttf").c_str(), &damaged));
        EXPECT_FALSE(damaged);
    }
    bool damaged = true;
    gui::CGUITTFace sound;
    EXPECT_TRUE(sound.load(m_file.c_str(), &damaged));
    EXPECT_FALSE(damaged);

    // A face that fails to open leaves a font that measures and draws nothing.
    ktest::CaptureLogger log;
    // Unlike create(), the constructor leaves an object behind when the face cannot be opened, so
    // its methods have to cope with having no face.
    CGUITTFont font("nosuchfont", 11);
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(0, font.getDimension(L"abc").width);
    EXPECT_EQ(0u, font.getGlyphByChar(L'a'));
    // There is nothing to compare; the draw just has to return.
    font.draw(L"abc", core::rect<s32>(0, 0, 50, 50), video::SColor(0xFFFFFFFF));
}

TEST_F(CGUITTFontTest, CorruptGlyphDataNeverCrashes)
{
    // Damage the tail of a real face (where glyph outlines live) and use every glyph it claims.
    ktest::ScratchDir scratch;
    std::string bytes = ktest::ReadBytes(m_file);
    ASSERT_FALSE(bytes.empty());
    // Every seventh byte of the second half is changed by a fixed rule, so each run sees the same
    // damage. The rule leaves no byte as it was: modulo 256, 0 becomes 17 and 16 becomes 513 - 512
    // = 1.
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(bytes[i] * 31 + 17);
    ASSERT_TRUE(ktest::WriteBytes("damaged.ttf", bytes));
    CGUITTFont* font = CGUITTFont::create("damaged.ttf", 16);
    if (!font)
        return; // refusing the face is fine too
    std::wstring all;
    for (wchar_t c = 32; c < 0x180; ++c)
        all += c;
    // No result is checked for the 352 characters from 32 to 0x17F; getting through measuring and
    // drawing is the test.
    font->getDimension(all.c_str());
    font->draw(all.c_str(), core::rect<s32>(0, 0, 800, 40), video::SColor(0xFFFFFFFF));
    font->drop();
}

TEST_F(CGUITTFontTest, FixtureFaceMetrics)
{
    // Our own face: space empty, "A" a triangle, "B" a square, nothing else.
    CGUITTFont* font = CGUITTFont::create(KESTRUNE_TEST_DATA "/ttf/mini.ttf", 20);
    ASSERT_NE(nullptr, font);
    // "C" is not in the face and lies below U+1FFF, so it takes half of 20, like the space. The
    // last row adds up to 18 + 16 + 10 + 18 = 62.
    struct {
        const wchar_t* text;
        s32 width;
    } rows[] = {{L"", 0}, {L" ", 10}, {L"A", 18}, {L"B", 16}, {L"C", 10}, {L"AB A", 18 + 16 + 10 + 18}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::wstring(row.text).size() << " characters");
        EXPECT_EQ(row.width, font->getDimension(row.text).width);
        EXPECT_EQ(20, font->getDimension(row.text).height);
    }
    font->drop();
}

TEST_F(CGUITTFontTest, OversizedGlyphGetsNoTexture)
{
    // "A" of this face is 3000 pixels wide at 20 pixels; "B" is sane.
    const u32 before = m_driver->getTextureCount();
    CGUITTFont* font = CGUITTFont::create(KESTRUNE_TEST_DATA "/ttf/huge-glyph.ttf", 20);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(10, font->getDimension(L"A").width) << "measured like a glyph without pixels";
    // The glyph's record exists even though it has no textures, so callers must check tex for null
    // before using it.
    const gui::CGUITTGlyph* a = font->getGlyph(font->getGlyphByChar(L'A'));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(nullptr, a->tex);
    EXPECT_EQ(nullptr, a->tex16);
    EXPECT_EQ(before, m_driver->getTextureCount());
    EXPECT_EQ(125 + 875, font->getDimension(L"B").width);
    EXPECT_EQ(before + 2, m_driver->getTextureCount());
    // Mixes glyphs with and without textures in a text far wider than its box: 10 + 1000 + 10 =
    // 1020 pixels, so centring starts it at (100 - 1020) >> 1 = -460.
    font->draw(L"ABA", core::rect<s32>(0, 0, 100, 30), video::SColor(0xFFFFFFFF), true, true);
    font->drop();
}

TEST_F(CGUITTFontTest, AttachNeedsADriver)
{
    // Clears only the shared driver; the fixture's own m_driver still exists and is used below.
    CGUITTFont::Init(nullptr, nullptr);
    ktest::CaptureLogger log;
    CGUITTFont* font = CGUITTFont::create("tahoma", 11);
    EXPECT_EQ(nullptr, font) << "no driver, nothing to make glyphs with";
    gui::CGUITTFace face;
    ASSERT_TRUE(face.load(m_file.c_str()));
    // Giving the constructor a driver is not enough: attach() still fails while the shared one is
    // null, and the font stays unloaded.
    CGUITTFont bare(m_driver);
    EXPECT_FALSE(bare.attach(&face, 11));
    EXPECT_FALSE(bare.isLoaded());
}

} // namespace
