// The pictures shipped in content/Graphics, loaded through the game's own bitmap class: sizes,
// the cells that the shipped tables name, the colour key, and the generator that drew them.

#include "game/CBitmap.h"
#include "game/EngineWrap.h"

#include "engine/ECOLOR_FORMAT.h"
#include "engine/IEngineDevice.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include "common/XTestDisplay.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kContent = KESTRUNE_CONTENT_DIR;

// One shipped picture: its size on disk, whether the game loads it with the magenta key, whether it
// has transparent ground (the window texture is keyed but covers its whole square), and the cell size
// when the game cuts it into cells (0 for pictures drawn with a fixed clip).
struct PictureRow {
    const char* file;
    bool keyed;
    bool holes;
    unsigned width, height;
    unsigned cell;
};

// The table drives the tests per picture and must match the shipped folder in number. A new
// picture needs a row here, and one with a cell size also needs cells in CellsInUse, or
// EveryCellInUseIsDrawn fails.
const PictureRow kPictures[] = {
    {"terrain.bmp", true, true, 256, 128, 32},     {"objects.bmp", true, true, 512, 512, 32},
    {"hero.bmp", true, true, 256, 512, 32},        {"texture1.bmp", true, false, 128, 128, 0},
    {"equipm.bmp", true, true, 256, 256, 0},       {"cell.bmp", false, false, 32, 32, 32},
    {"monsters.bmp", true, true, 128, 2048, 32},   {"npc.bmp", true, true, 128, 512, 32},
    {"interface.bmp", false, false, 1024, 1024, 0}, {"dialog.bmp", false, false, 512, 512, 0},
    {"spells.bmp", true, true, 256, 256, 32},      {"items.bmp", true, true, 512, 512, 32},
    {"menu.bmp", false, false, 1024, 1024, 0},     {"logo.bmp", false, false, 128, 32, 0},
    {"panel_a.bmp", false, false, 128, 256, 0},    {"panel_b.bmp", false, false, 128, 2, 0},
    {"reveal.bmp", false, false, 128, 32, 32},     {"worldmap.bmp", false, false, 512, 512, 0},
    {"worldmap_m.bmp", true, true, 16, 16, 0},     {"buttons.bmp", true, true, 512, 128, 0},
    {"invbtn.bmp", true, true, 128, 32, 0},        {"cursors.bmp", true, true, 128, 32, 32},
    {"logicon1.bmp", true, true, 8, 16, 0},        {"logicon2.bmp", true, true, 8, 16, 0},
    {"editor.bmp", true, true, 128, 32, 32},
};

bool IsPowerOfTwo(unsigned v)
{
    // v & (v - 1) clears the lowest set bit, so 128 leaves 0 while 96 leaves 64. Zero would pass
    // that test too and is excluded first.
    return v != 0 && (v & (v - 1)) == 0;
}

// The sections of a table file in order, each a map of lower-case keys to raw values. Enough of the
// INI dialect for the picture fields: comments, headers and `key = value` lines.
using Section = std::map<std::string, std::string>;

// A line such as "PicIndex = 12 ; note" becomes picindex with the value 12. Section names are
// dropped, so callers address sections by position. Lines before the first header are ignored, and
// a file that cannot be opened gives an empty list.
std::vector<Section> ReadSections(const std::string& path)
{
    std::vector<Section> sections;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Without a semicolon find returns npos and the whole line is kept. A semicolon inside a
        // value cuts it as well.
        line = line.substr(0, line.find(';'));
        if (line.empty())
            continue;
        if (line[0] == '[') {
            sections.emplace_back();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || sections.empty())
            continue;
        std::string key, value;
        for (char c : line.substr(0, eq))
            if (!std::isspace(static_cast<unsigned char>(c)))
                key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // White space is removed everywhere, inside the value too, which also takes away the
        // carriage return of Windows line ends.
        for (char c : line.substr(eq + 1))
            if (!std::isspace(static_cast<unsigned char>(c)))
                value += c;
        // emplace keeps the first value when a key occurs twice in a section.
        sections.back().emplace(key, value);
    }
    return sections;
}

// The key must be given in lower case, as ReadSections stores it. The fallback covers only a
// missing key; a value that is not a number reads as 0.
int Number(const Section& s, const char* key, int fallback = 0)
{
    const auto it = s.find(key);
    return it == s.end() ? fallback : std::atoi(it->second.c_str());
}

// Every cell of every sheet that the shipped tables (both languages) and the drawing code name.
std::map<std::string, std::set<int>> CellsInUse()
{
    std::map<std::string, std::set<int>> use;
    // Cells that are fixed here rather than read from a table. The loops below add to these sets,
    // and cells named by both languages are kept once.
    use["hero.bmp"] = {1, 17};
    use["items.bmp"] = {11};
    use["spells.bmp"] = {1, 2, 3, 32, 33, 34};
    use["objects.bmp"] = {94, 95};
    use["cursors.bmp"] = {0, 1, 2};
    use["editor.bmp"] = {0, 1, 2, 3};
    use["reveal.bmp"] = {0, 1, 2};
    use["cell.bmp"] = {0};
    for (const char* lang : {"en", "pl"}) {
        const std::string data = kContent + "/Data/";
        const std::string suffix = std::string(".") + lang + ".ini";
        auto terrains = ReadSections(data + "terrain" + suffix);
        // Section 0 is skipped in each table, so records count from 1. An empty table simply adds
        // nothing.
        for (size_t i = 1; i < terrains.size(); ++i)
            use["terrain.bmp"].insert(Number(terrains[i], "picindex"));
        auto objects = ReadSections(data + "objects" + suffix);
        for (size_t i = 1; i < objects.size(); ++i)
            use["objects.bmp"].insert(Number(objects[i], "picindex"));
        auto monsters = ReadSections(data + "monsters" + suffix);
        for (size_t i = 1; i < monsters.size(); ++i) {
            const int p = Number(monsters[i], "picindex");
            const char* sheet = Number(monsters[i], "family") == 255 ? "npc.bmp" : "monsters.bmp";
            // A creature uses five neighbouring cells, from one before its index to three after:
            // an index of 5 marks 4 to 8. An index of 0 would add -1, which the drawing test
            // rejects.
            for (int k = -1; k <= 3; ++k)
                use[sheet].insert(p + k);
        }
        auto items = ReadSections(data + "items" + suffix);
        for (size_t i = 1; i < items.size(); ++i) {
            // This index counts from 1 and the cells from 0. A missing key therefore gives -1 and
            // shows up as a failure instead of passing as cell 0.
            use["items.bmp"].insert(Number(items[i], "invpicindex") - 1);
            // The fallback 18 lies outside 1 to 11, so an item without a category is not looked up
            // on the hero sheet.
            const int category = Number(items[i], "category", 18);
            const int worn = Number(items[i], "picindex");
            if (category >= 1 && category <= 11 && worn > 0) {
                use["hero.bmp"].insert(worn);
                // These two categories have a second worn picture 44 cells further on: 50 also
                // needs 94.
                if (category == 10 || category == 11)
                    use["hero.bmp"].insert(worn + 44);
            }
        }
        auto spells = ReadSections(data + "spells" + suffix);
        for (size_t i = 1; i < spells.size(); ++i) {
            const int start = Number(spells[i], "picstart");
            // Without a piccount the spell uses its first picture only. The icon is added
            // separately, as it may lie outside that run.
            for (int k = 0; k < Number(spells[i], "piccount", 1); ++k)
                use["spells.bmp"].insert(start + k);
            use["spells.bmp"].insert(Number(spells[i], "icon"));
        }
        // Snowball's blast runs from picstart + 1; Polymorph's first two pictures are every spell's sparkle.
        if (spells.size() > 10) {
            const int snow = Number(spells[2], "picstart");
            // Runs to piccount inclusive, one cell beyond the general loop: a start of 10 with 4
            // pictures adds 11 to 14, where the loop above gives 10 to 13.
            for (int k = 1; k <= Number(spells[2], "piccount", 1); ++k)
                use["spells.bmp"].insert(snow + k);
            use["spells.bmp"].insert(Number(spells[10], "picstart") + 1);
        }
    }
    // This table has no language suffix, so it is read once, outside the loop.
    auto heroes = ReadSections(kContent + "/Data/hero.ini");
    for (size_t i = 1; i < heroes.size(); ++i) {
        use["hero.bmp"].insert(Number(heroes[i], "pic"));
        use["hero.bmp"].insert(Number(heroes[i], "picfrozen"));
    }
    return use;
}

// Reads the texels of a loaded texture: opaque or not, by the alpha of its stored format.
class Texels {
public:
    // Locks the texture for reading and holds the lock until destruction. Declare it after the
    // bitmap that owns the texture, so that it unlocks first, and do not copy it, since each copy
    // would unlock again. Check valid() before reading.
    explicit Texels(eng::video::ITexture* texture) : m_texture(texture)
    {
        m_pixels = static_cast<const std::uint8_t*>(texture->lock(true));
        m_pitch = texture->getPitch();
        m_format = texture->getColorFormat();
    }
    ~Texels()
    {
        if (m_pixels)
            m_texture->unlock();
    }
    bool valid() const
    {
        return m_pixels && (m_format == eng::video::CF_A1R5G5B5 || m_format == eng::video::CF_A8R8G8B8);
    }
    // The coordinates are not checked; the caller keeps them inside the texture. Rows are found
    // through the pitch, which is in bytes and may be larger than the visible width needs.
    bool opaque(unsigned x, unsigned y) const
    {
        const std::uint8_t* row = m_pixels + static_cast<size_t>(y) * m_pitch;
        if (m_format == eng::video::CF_A1R5G5B5) {
            // Joins two bytes, low one first. The top bit is the alpha, so the bytes 00 80 form
            // 0x8000 and count as opaque.
            const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
            return (v & 0x8000u) != 0;
        }
        // In little-endian memory the 32-bit format is stored as blue, green, red, alpha, so the
        // alpha is the fourth byte. Any non-zero alpha counts as opaque.
        return row[4 * x + 3] != 0;
    }
    // Counts the opaque texels of the half-open rectangle.
    unsigned opaqueIn(unsigned x0, unsigned y0, unsigned w, unsigned h) const
    {
        unsigned n = 0;
        for (unsigned y = y0; y < y0 + h; ++y)
            for (unsigned x = x0; x < x0 + w; ++x)
                n += opaque(x, y) ? 1 : 0;
        return n;
    }

private:
    eng::video::ITexture* m_texture;
    const std::uint8_t* m_pixels = nullptr;
    unsigned m_pitch = 0;
    eng::video::ECOLOR_FORMAT m_format = eng::video::CF_A1R5G5B5;
};

// One device for the suite, made the game's way; each test copies the shipped picture it needs into
// the "Graphics/" of its scratch directory.
class ShippedPicturesTest : public ::testing::TestWithParam<PictureRow> {
protected:
    // Googletest treats the TEST_P instances and the TEST_F tests of this fixture as separate
    // suites, so this and the matching teardown can each run twice in one process. Teardown
    // therefore leaves the pointer null.
    static void SetUpTestSuite()
    {
        // Removes an inherited DISPLAY unless ServerPid() already reports a server. This has to
        // happen before EnsureXDisplay runs.
        if (ktest::xdetail::ServerPid() == 0)
            unsetenv("DISPLAY");
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        // The null driver is enough because these tests load textures and read their texels but
        // never look at a rendered frame.
        s_device = CreateEngineDevice(eng::video::DT_NULL);
        CBitmap::Init(s_device);
    }
    static void TearDownTestSuite()
    {
        // CBitmap is detached first, so it does not keep a device that is about to be dropped.
        CBitmap::Init(nullptr);
        if (s_device)
            s_device->drop();
        s_device = nullptr;
    }
    void SetUp() override
    {
        // Stops a test here when no device was created, before the pointer is used on the next
        // line.
        ASSERT_NE(nullptr, s_device);
        // The same file is loaded with the key on in one test and off in another, so textures left
        // by an earlier test are removed.
        s_device->getVideoDriver()->removeAllTextures();
        mkdir("Graphics", 0755);
    }

    // Loads a shipped picture; with the key forced on, magenta anywhere in it shows up as a hole.
    CBitmap load(const char* file, bool keyed)
    {
        // The checks in this function are EXPECTs because the fatal macros need a function
        // returning void. After a failure it carries on, and the callers look at GetTexture.
        const std::string bytes = ktest::ReadBytes(kContent + "/Graphics/" + file);
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_TRUE(ktest::WriteBytes(std::string("Graphics/") + file, bytes));
        CBitmap bitmap;
        // Widens the name character by character, which is enough for plain ASCII file names.
        bitmap.Load(std::wstring(file, file + std::char_traits<char>::length(file)), keyed);
        return bitmap;
    }

    static eng::IEngineDevice* s_device;
    ktest::ScratchDir scratch;
};

eng::IEngineDevice* ShippedPicturesTest::s_device = nullptr;

// Comparing both sizes shows that loading did not rescale the picture, so pixel positions in the
// file can be used directly as texel positions.
TEST_P(ShippedPicturesTest, LoadsAtItsPowerOfTwoSize)
{
    const PictureRow& row = GetParam();
    EXPECT_TRUE(IsPowerOfTwo(row.width) && IsPowerOfTwo(row.height)) << row.file;
    CBitmap bitmap = load(row.file, row.keyed);
    ASSERT_NE(nullptr, bitmap.GetTexture()) << row.file;
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(row.width, row.height), bitmap.GetTexture()->getOriginalSize());
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(row.width, row.height), bitmap.GetTexture()->getSize());
}

TEST_P(ShippedPicturesTest, KeyedPicturesHaveTransparentGroundAndOthersNoKeyColour)
{
    // The holes field decides, not keyed: texture1.bmp is loaded with the key by the game and
    // still has to be opaque throughout.
    const PictureRow& row = GetParam();
    // Loading with the key on: a keyed picture must have holes, any other must come through whole.
    CBitmap bitmap = load(row.file, true);
    ASSERT_NE(nullptr, bitmap.GetTexture());
    Texels texels(bitmap.GetTexture());
    ASSERT_TRUE(texels.valid()) << row.file;
    const unsigned opaque = texels.opaqueIn(0, 0, row.width, row.height);
    if (row.holes)
        EXPECT_LT(opaque, row.width * row.height) << row.file << " has no magenta ground";
    else
        EXPECT_EQ(row.width * row.height, opaque) << row.file << " holds the key colour";
}

TEST_F(ShippedPicturesTest, EveryCellInUseIsDrawn)
{
    const auto use = CellsInUse();
    for (const PictureRow& row : kPictures) {
        if (row.cell == 0)
            continue;
        SCOPED_TRACE(row.file);
        const auto cells = use.find(row.file);
        // A sheet with a cell size but no entry in CellsInUse fails here instead of being passed
        // over.
        ASSERT_NE(use.end(), cells);
        CBitmap bitmap = load(row.file, row.keyed);
        ASSERT_NE(nullptr, bitmap.GetTexture());
        Texels texels(bitmap.GetTexture());
        ASSERT_TRUE(texels.valid());
        // The size comes before the index, because the index is turned into a rectangle of that
        // size.
        bitmap.SetClipSize(qv::CSize(static_cast<int>(row.cell), static_cast<int>(row.cell)));
        for (int cell : cells->second) {
            SCOPED_TRACE("cell " + std::to_string(cell));
            ASSERT_GE(cell, 0);
            bitmap.SetClipIndex(cell);
            const qv::CRect& clip = bitmap.GetClip();
            // Both limits are fatal: opaqueIn does no bounds check and would read outside the
            // locked texels for a cell beyond the sheet.
            ASSERT_LE(static_cast<unsigned>(clip.x + clip.width), row.width);
            ASSERT_LE(static_cast<unsigned>(clip.y + clip.height), row.height);
            EXPECT_GT(texels.opaqueIn(static_cast<unsigned>(clip.x), static_cast<unsigned>(clip.y), row.cell, row.cell),
                      0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Graphics, ShippedPicturesTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureRow>& info) {
                             // Googletest accepts only letters, digits and underscores in these
                             // names, and they must be unique. The extension and the underscores
                             // are removed, so worldmap_m.bmp becomes worldmapm and stays distinct
                             // from worldmap.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// The parts of fixed-clip pictures that the game cuts out: every pixel there is drawn.
struct ClipRow {
    const char* file;
    unsigned x, y, w, h;
};

const ClipRow kClips[] = {
    {"interface.bmp", 0, 0, 800, 600}, {"menu.bmp", 0, 0, 800, 600},   {"logo.bmp", 0, 0, 88, 31},
    {"panel_a.bmp", 0, 0, 128, 198},   {"panel_b.bmp", 0, 0, 128, 2},  {"worldmap.bmp", 0, 0, 512, 355},
    {"texture1.bmp", 0, 0, 100, 100},  {"dialog.bmp", 0, 0, 512, 512}, {"equipm.bmp", 0, 0, 150, 150},
    {"invbtn.bmp", 0, 0, 90, 18},
};

TEST_F(ShippedPicturesTest, FixedClipsAreFullyDrawn)
{
    for (const ClipRow& row : kClips) {
        SCOPED_TRACE(row.file);
        // The key is forced on even for pictures the game loads without it, so a magenta pixel
        // inside the clip is missing from the count. Ground outside the clip is allowed:
        // equipm.bmp has holes, but not in its upper-left 150 x 150.
        CBitmap bitmap = load(row.file, true);
        ASSERT_NE(nullptr, bitmap.GetTexture());
        Texels texels(bitmap.GetTexture());
        ASSERT_TRUE(texels.valid());
        EXPECT_EQ(row.w * row.h, texels.opaqueIn(row.x, row.y, row.w, row.h));
    }
}

TEST_F(ShippedPicturesTest, HudButtonsAreOpaqueWhereTheGameCutsThem)
{
    CBitmap bitmap = load("buttons.bmp", true);
    ASSERT_NE(nullptr, bitmap.GetTexture());
    Texels texels(bitmap.GetTexture());
    ASSERT_TRUE(texels.valid());
    // Eight buttons of 28 x 28 lie side by side from x = 78 to 301. The normal row starts at y =
    // 60 and the hovered one directly below it at 88.
    for (unsigned k = 0; k < 8; ++k) {
        SCOPED_TRACE("button " + std::to_string(k));
        EXPECT_EQ(28u * 28u, texels.opaqueIn(78 + 28 * k, 60, 28, 28)) << "normal";
        EXPECT_EQ(28u * 28u, texels.opaqueIn(78 + 28 * k, 88, 28, 28)) << "hovered";
    }
}

TEST_F(ShippedPicturesTest, CursorHotSpotsSitOnTheirPictures)
{
    CBitmap bitmap = load("cursors.bmp", true);
    ASSERT_NE(nullptr, bitmap.GetTexture());
    Texels texels(bitmap.GetTexture());
    ASSERT_TRUE(texels.valid());
    EXPECT_TRUE(texels.opaque(0, 0)) << "arrow tip";
    // The second 32-pixel cell starts at x = 32, so this is the point (16, 15) within the target
    // cursor.
    EXPECT_TRUE(texels.opaque(32 + 16, 15)) << "target centre";
    CBitmap marker = load("worldmap_m.bmp", true);
    Texels mark(marker.GetTexture());
    ASSERT_TRUE(mark.valid());
    EXPECT_TRUE(mark.opaque(8, 8)) << "world-map marker centre";
}

TEST(ShippedMonsterSheetTest, HasFourColumnsForLargeCreatures)
{
    const auto row = std::find_if(std::begin(kPictures), std::end(kPictures),
                                  [](const PictureRow& r) { return std::string(r.file) == "monsters.bmp"; });
    // Must hold before row is dereferenced. The test needs only the table, no device or display:
    // 128 / 32 gives 4.
    ASSERT_NE(std::end(kPictures), row);
    EXPECT_EQ(4u, row->width / row->cell);
}

// The generator run into a scratch folder writes the very bytes that are shipped, and the shipped
// folder holds nothing it does not write.
TEST(ShippedPicturesGeneratorTest, RegeneratedPicturesEqualTheShippedFiles)
{
    ktest::ScratchDir scratch;
    const std::string scripts = kContent + "/../scripts/";
    const std::string out = scratch.path() + "/out";
    // The quotes keep paths with spaces in one piece. Because of && the second script runs only
    // after the first succeeds, and a failure of either gives a non-zero status.
    const std::string run = "python3 '" + scripts + "make_bitmaps.py' '" + out + "' && python3 '" + scripts +
                            "make_texture1.py' '" + out + "/texture1.bmp'";
    ASSERT_EQ(0, std::system(run.c_str())) << run;

    std::set<std::string> shipped, generated;
    // One loop fills both sets; comparing the pointer with &shipped selects the folder. Names
    // starting with a dot are skipped, which includes the entries for the folder itself and its
    // parent.
    for (auto* names : {&shipped, &generated}) {
        const std::string dir = names == &shipped ? kContent + "/Graphics" : out;
        DIR* d = opendir(dir.c_str());
        ASSERT_NE(nullptr, d) << dir;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names->insert(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(generated, shipped);
    // Ties the folder to kPictures: a picture that is generated and shipped but has no row in the
    // table fails here.
    EXPECT_EQ(std::size(kPictures), shipped.size());
    for (const std::string& name : generated) {
        SCOPED_TRACE(name);
        const std::string a = ktest::ReadBytes(out + "/" + name);
        const std::string b = ktest::ReadBytes(kContent + "/Graphics/" + name);
        // Two files that could not be read would compare equal, so an empty result is ruled out
        // first.
        ASSERT_FALSE(a.empty());
        // The comparison is passed as a bool so that a mismatch does not print two whole bitmaps.
        EXPECT_TRUE(a == b) << "regenerate with scripts/make_bitmaps.py";
    }
}

} // namespace
