/*
 * Drives the message log against a real GUI device and checks it at three levels: the markup it
 * builds, the text element that markup reaches, and the pixels drawn. The fixture opens the
 * device, writes two small icon bitmaps and builds a log that shares a configuration and a busy
 * flag with the tests. Messages go in through Msg, which extends the log's text and may refresh
 * the element; Optimize cuts the history and Clear empties it. Layout can wait until the next
 * frame, so how a test reaches the element matters: the log's getter forces the layout, while the
 * panel's child list does not.
 */
#include "game/CBitmap.h"
#include "game/base/CKestruneConfig.h"
#include "game/CLog.h"
#include "QVLib/qvstring.h"

#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIPanel.h"
#include "engine/gui/IGUIScrollBar.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;
using ktest::CGuiTestDevice;

// The warning icon is blue, the information icon green, both on a magenta (transparent) frame.
unsigned IconPixel(int x, int y, unsigned colour)
{
    // Only row 0 and column 0 are magenta, so an 8 by 16 icon keeps 7 * 15 = 105 coloured pixels.
    // The drawing test asks for more than 60 of them.
    return (x == 0 || y == 0) ? 0xFF00FFu : colour;
}

class CLogTest : public ::testing::Test {
protected:
    // The device has to open first, since the bitmaps and the log are built on it, and both icons
    // are on disk before the log exists. A failed assertion here skips the test body, but TearDown
    // still runs, possibly with a null log, which reset accepts.
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        ASSERT_TRUE(ktest::WriteBytes("Graphics/logicon1.bmp",
                                      ktest::MakeBmp24(8, 16, [](int x, int y) { return IconPixel(x, y, 0x0000FFu); })));
        ASSERT_TRUE(ktest::WriteBytes("Graphics/logicon2.bmp",
                                      ktest::MakeBmp24(8, 16, [](int x, int y) { return IconPixel(x, y, 0x00FF00u); })));
        CBitmap::Init(gui.device);
        config.m_OneLineLog = false;
        config.m_LogColors = true;
        config.m_LogImages = true;
        // The log receives the addresses of config and busy, so both must outlive it. That is also
        // how a later change to config reaches a log that is already built.
        log.reset(new CLog(gui.env, &config, &busy));
    }
    void TearDown() override
    {
        // The log goes before the bitmaps lose their device; gui itself is a member and is
        // destroyed only after TearDown.
        log.reset();
        CBitmap::Init(nullptr);
    }
    // Alters the configuration under a living log. Messages added afterwards follow the new flags,
    // while text already built keeps its look until a trimming rebuilds it.
    void Flags(bool oneLine, bool colours, bool images)
    {
        config.m_OneLineLog = oneLine;
        config.m_LogColors = colours;
        config.m_LogImages = images;
    }
    std::wstring Shown() const { return log->GetTextElement()->getText(); }
    // Pixels near a colour in a rectangle of the frame.
    static int Count(video::IImage* shot, int x0, int y0, int x1, int y1, unsigned rgb)
    {
        // The right and bottom bounds are exclusive, so adjoining rectangles never count a pixel
        // twice. The 24 is the tolerance passed to the colour comparison.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), rgb, 24);
        return n;
    }

    CGuiTestDevice gui;
    CKestruneConfig config{L"config"};
    // Starts true so that a test can see the log clear it.
    bool busy = true;
    std::unique_ptr<CLog> log;
};

TEST_F(CLogTest, PanelAndTextElement)
{
    gui::CGUIPanel* panel = log->GetPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(gui.env->getRootGUIElement(), panel->getParent());
    // The panel is 643 - 7 = 636 pixels wide and 81 high; the text element below is 618 wide, 18
    // less.
    EXPECT_EQ(core::rect<s32>(7, 511, 643, 592), panel->getRelativePosition());
    EXPECT_EQ(-1, panel->getID());
    EXPECT_EQ(gui::ES_SBM_ALWAYS_VISIBLE, panel->getVScrollBarMode());
    EXPECT_EQ(gui::ES_SBM_ALWAYS_INVISIBLE, panel->getHScrollBarMode());
    EXPECT_FALSE(panel->hasBorder());
    EXPECT_TRUE(panel->isVisible());
    gui::CGUIExtendedText* text = log->GetTextElement();
    EXPECT_EQ(panel, text->getParent());
    // No message has been given yet, and the element starts out hidden although its panel is
    // visible.
    EXPECT_FALSE(text->isVisible());
    EXPECT_EQ(618, text->getRelativePosition().getWidth()) << "fitted into the client area less the margin";
    log->Hide();
    EXPECT_FALSE(panel->isVisible());
    log->Show();
    EXPECT_TRUE(panel->isVisible());
}

// Checks how the three flags and the type shape an entry. The one-line flag puts a newline between
// entries instead of a space, images add an icon for types 1 to 3, and without colours even type 3
// is white.
TEST_F(CLogTest, MarkupByTypeAndFlags)
{
    struct Row {
        bool oneLine, colours, images;
        int type;
        const wchar_t* markup; // after a first message "a"
    };
    const Row rows[] = {
        {false, true, true, 1, L" #img:info# #col:white#b#col#"},
        {false, true, true, 2, L" #img:warn# #col:yellow#b#col#"},
        {false, true, true, 3, L" #img:warn# #col:red#b#col#"},
        {false, true, true, 7, L" #col:white#b#col#"},
        {true, true, false, 2, L"\n#col:yellow#b#col#"},
        {false, false, false, 3, L" #col:white#b#col#"},
        {true, false, true, 1, L"\n#img:info# #col:white#b#col#"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.markup));
        // Without this, the text of the previous row would stand before "a" and the comparison
        // with the whole text would fail.
        log->Clear();
        Flags(r.oneLine, r.colours, r.images);
        // Type 9 gets no icon and is white under any of these flags, so the expected prefix is the
        // same for every row. The texts "a" and "b" differ, so they do not fold together.
        log->Msg(L"a", 9, false);
        log->Msg(L"b", r.type, false);
        EXPECT_EQ(std::wstring(L"#col:white#a#col#") + r.markup, log->GetText());
        EXPECT_EQ(log->GetText(), Shown());
    }
}

TEST_F(CLogTest, RepeatsFoldIntoOneEntry)
{
    Flags(false, true, false);
    log->Msg(L"Door locked.", 2, false);
    // Folding ignores case, and as the third message shows, the type as well.
    log->Msg(L"door LOCKED.", 2, false);
    EXPECT_EQ(L"#col:yellow#Door locked. (x2)#col#", log->GetText());
    log->Msg(L"Door locked.", 1, false);
    EXPECT_EQ(L"#col:yellow#Door locked. (x3)#col#", log->GetText()) << "the first message's case and colour stay";
    // Only the text folds: the history keeps each message with its own spelling and type.
    ASSERT_EQ(3u, log->GetMessages().size());
    EXPECT_EQ(L"door LOCKED.", log->GetMessages()[1].m_Text);
    EXPECT_EQ(1, log->GetMessages()[2].m_Type);
    // This text itself ends like a repeat counter. The log must add its own after it and then
    // replace only that one: "Hit (x9)", "Hit (x9) (x2)", "Hit (x9) (x3)".
    log->Msg(L"Hit (x9)", 1, false);
    log->Msg(L"Hit (x9)", 1, false);
    log->Msg(L"Hit (x9)", 1, false);
    // Only an unbroken run folds. The same text after a different message opens a new entry, which
    // makes 3 + 3 + 1 = 7 messages in the history.
    log->Msg(L"Door locked.", 2, false);
    EXPECT_EQ(L"#col:yellow#Door locked. (x3)#col# #col:white#Hit (x9) (x3)#col# #col:yellow#Door locked.#col#",
              log->GetText());
    EXPECT_EQ(7u, log->GetMessages().size());
}

TEST_F(CLogTest, BusyFlagAndNoRefresh)
{
    // An information message refreshes the element but leaves the busy flag alone; warnings and
    // dangers clear it when they refresh.
    log->Msg(L"info", 1, false);
    EXPECT_TRUE(busy);
    const std::wstring before = Shown();
    // With the last argument true the log's own text grows, but the element keeps the old one.
    log->Msg(L"warning", 2, true);
    EXPECT_TRUE(busy) << "no refresh: the busy flag stays";
    EXPECT_EQ(before, Shown());
    EXPECT_NE(before, log->GetText());
    // The next refreshing message also brings the held-back warning to the screen.
    log->Msg(L"danger", 3, false);
    EXPECT_FALSE(busy);
    EXPECT_EQ(log->GetText(), Shown());
    busy = true;
    log->Msg(L"warning", 2, false);
    EXPECT_FALSE(busy);

    // Both pointers are null: icons and colours are then on, and a type that would clear the busy
    // flag has none to clear.
    CLog quiet(gui.env, nullptr, nullptr);
    quiet.Msg(L"x", 3, false);
    EXPECT_EQ(L"#img:warn# #col:red#x#col#", quiet.GetText()) << "defaults without a configuration";
    // A null text is still recorded as a message, so the count rises to two.
    quiet.Msg(nullptr, 1, false);
    EXPECT_EQ(2u, quiet.GetMessages().size());
}

TEST_F(CLogTest, OptimizeKeepsTheLastFifty)
{
    Flags(false, false, false);
    // Every other message skips the refresh. The 149 messages stay one short of the count at which
    // trimming starts, so the first Optimize removes nothing.
    for (int i = 0; i < 149; ++i)
        log->Msg(std::to_wstring(i).c_str(), 1, i % 2 == 0);
    log->Optimize();
    EXPECT_EQ(149u, log->GetMessages().size());
    // The 150th message makes the next Optimize cut the history to 50, so the first kept one is
    // number 150 - 50 = 100. It is added without a refresh, so the element can match the log
    // afterwards only if the trimming refreshes it.
    log->Msg(L"149", 1, true);
    log->Optimize();
    ASSERT_EQ(50u, log->GetMessages().size());
    EXPECT_EQ(L"100", log->GetMessages().front().m_Text);
    EXPECT_EQ(0u, log->GetText().find(L"#col:white#100#col# #col:white#101#col#"));
    EXPECT_EQ(log->GetText(), Shown()) << "trimming refreshes";
    EXPECT_EQ(150u, log->GetMessagesGiven()) << "the trimmed ones still count as given";

    // A run of repeats cut by the trimming is counted again from its first kept entry, with the
    // flags of now.
    log->Clear();
    for (int i = 0; i < 90; ++i)
        log->Msg(std::to_wstring(i).c_str(), 1, false);
    // The 90 numbered messages and these 60 make 150. The 50 that survive are all "same", so the
    // counter drops from x60 to x50.
    for (int i = 0; i < 60; ++i)
        log->Msg(L"same", 2, false);
    EXPECT_NE(std::wstring::npos, log->GetText().find(L"same (x60)"));
    // The entries were built without colours. Yellow after the trimming shows that the text is
    // built anew from the history, with newly read flags.
    Flags(true, true, false);
    log->Optimize();
    EXPECT_EQ(L"#col:yellow#same (x50)#col#", log->GetText());
    EXPECT_EQ(50u, log->GetMessages().size());

    // Fewer than 50 very long messages: trimmed by length, all kept.
    log->Clear();
    // The number added to each text keeps them from folding. Each entry has 16 characters of
    // markup, so with 32 digits and 20 newlines the text is 21 * 1016 + 32 + 20 = 21388 characters
    // long.
    const std::wstring longText(1000, L'x');
    for (int i = 0; i < 21; ++i)
        log->Msg((longText + std::to_wstring(i)).c_str(), 1, false);
    ASSERT_GE(log->GetText().size(), 20000u);
    const std::wstring before = log->GetText();
    log->Optimize();
    EXPECT_EQ(21u, log->GetMessages().size());
    EXPECT_EQ(before, log->GetText());

    log->Clear();
    EXPECT_TRUE(log->GetMessages().empty());
    EXPECT_EQ(L"", log->GetText());
    EXPECT_EQ(L"", Shown());
    // Clear empties the history but not the count of messages given, which runs on through all
    // three parts.
    EXPECT_EQ(150u + 150u + 21u, log->GetMessagesGiven());
}

// The fold as the log's rules state it, rescanning the history for every message: the reference
// that the log's own bookkeeping (the run it keeps, the text it lays out piece by piece) must
// match, message by message and after every trimming.
std::wstring RescanFold(const std::vector<TLogMsg>& msgs)
{
    // Assumes the flags set by SetUp: a space between entries, icons and colours on. It tells only
    // type 1 from the rest, which is enough for the types 1 and 2 fed to it.
    std::wstring text;
    std::vector<TLogMsg> seen;
    for (const TLogMsg& m : msgs) {
        // Counts how many messages at the end of the history equal this one, ignoring case; the
        // scan stops at the first that differs.
        int r = 0;
        for (auto it = seen.rbegin(); it != seen.rend() && qv::equals(it->m_Text, m.m_Text, false); ++it)
            ++r;
        if (r >= 1) {
            // The first repeat removes just the closing "#col#", 5 characters; later ones cut from
            // the last " (x", which takes the old counter and the closing tag together. So "x
            // (x2)" becomes "x (x2) (x2)" and then "x (x2) (x3)", its own ending untouched.
            text.erase(r == 1 ? text.size() - 5 : text.rfind(L" (x"));
            text += L" (x" + std::to_wstring(r + 1) + L")#col#";
        } else {
            if (!text.empty())
                text += L" ";
            text += (m.m_Type == 1 ? L"#img:info# #col:white#" : L"#img:warn# #col:yellow#") + m.m_Text + L"#col#";
        }
        seen.push_back(m);
    }
    return text;
}

TEST_F(CLogTest, LongRunsFoldAndRefoldAsARescanDoes)
{
    // Lines of the element as laid out now, and as a fresh layout of the same text gives them.
    auto lines = [this] {
        std::wstring out;
        const auto& all = log->GetTextElement()->getLines();
        for (eng::u32 i = 0; i < all.size(); ++i)
            out += std::to_wstring(all[i]->pieces.size()) + L":" + std::to_wstring(all[i]->usedWidth) + L" ";
        return out + std::to_wstring(log->GetTextElement()->getRelativePosition().getHeight());
    };
    // The first two differ only in case, and so do the last two, which also look like counters and
    // so try the search for the old one.
    const wchar_t* texts[] = {L"The rat bites you.", L"the RAT bites you.", L"You miss.", L"x (x2)", L"X (X2)"};
    std::vector<TLogMsg> given;
    unsigned seed = 3;
    for (int i = 0; i < 520; ++i) {
        // A fixed seed and unsigned wrap-around give the same sequence on every run, so a failure
        // at message i can be repeated.
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 16;
        // Long runs of one text in two spellings, broken now and then by others.
        const TLogMsg m{pick < 10 ? texts[pick % 2] : texts[2 + pick % 3], pick == 13 ? 2 : 1};
        log->Msg(m.m_Text.c_str(), m.m_Type, pick == 11);
        given.push_back(m);
        ASSERT_EQ(RescanFold(given), log->GetText()) << "message " << i;
        // Trims after messages 169, 339 and 509, with 170, 220 and 220 in the history, each above
        // the 150 that trimming needs. The reference history is cut to the same 50, so a run split
        // by the cut is counted afresh in both.
        if (i % 170 == 169) {
            log->Optimize();
            given.erase(given.begin(), given.end() - 50);
            ASSERT_EQ(RescanFold(given), log->GetText()) << "trimmed at " << i;
            ASSERT_EQ(given.size(), log->GetMessages().size());
        }
        // After pick 11 the element may lag behind the log, so there is nothing to compare.
        if (pick != 11) {
            ASSERT_EQ(log->GetText(), Shown());
            const std::wstring grown = lines();
            // Setting the whole text forces a full layout; line pieces, widths and total height
            // must equal those reached by growing the text message by message.
            log->GetTextElement()->setText(log->GetText().c_str());
            ASSERT_EQ(lines(), grown) << "message " << i;
        }
    }
}

TEST_F(CLogTest, MessagesBetweenFramesAreLaidOutOnceAtTheFrame)
{
    // The element as the panel holds it (the log's own getter lays out first).
    gui::CGUIExtendedText* element = nullptr;
    for (auto* node = log->GetPanel()->getChildren().getFirst(); node; node = node->next)
        if (auto* e = dynamic_cast<gui::CGUIExtendedText*>(node->element))
            element = e;
    ASSERT_NE(nullptr, element);
    gui::IGUIScrollBar* bar = log->GetPanel()->getVScrollBar();
    ASSERT_NE(nullptr, bar);
    Flags(true, true, true);
    // 40 messages between two frames, laid out at each message (as the log's getter makes it) or
    // left for the frame: the same lines, height, scrolling and pixels.
    struct SSeen {
        video::IImage* shot;
        s32 height, barPos, barMax;
        eng::u32 lines;
    };
    // Both runs start alike, with a cleared log and two frames drawn. Neighbouring texts differ
    // because i % 7 changes at each step, so nothing folds and all 40 messages get their own line.
    auto play = [&](bool eachMessage, const char* name) {
        log->Clear();
        gui.show("CLogTest_cleared");
        gui.show("CLogTest_cleared");
        for (int i = 0; i < 40; ++i) {
            log->Msg((L"Line " + std::to_wstring(i % 7)).c_str(), 1 + i % 3, false);
            if (eachMessage)
                log->GetTextElement();
        }
        EXPECT_EQ(!eachMessage, element->isLayoutPending());
        // The text is already in the element before the frame; only its layout is put off.
        EXPECT_EQ(log->GetText(), std::wstring(element->getText()));
        gui.show(name);
        EXPECT_FALSE(element->isLayoutPending()) << "the frame laid the messages out";
        SSeen seen{gui.frame(name), element->getRelativePosition().getHeight(), bar->getPos(), bar->getMax(),
                   element->getLines().size()};
        return seen;
    };
    const SSeen each = play(true, "CLogTest_eachMessage");
    const SSeen once = play(false, "CLogTest_onceAFrame");
    ASSERT_NE(nullptr, each.shot);
    ASSERT_NE(nullptr, once.shot);
    EXPECT_EQ(each.height, once.height);
    EXPECT_EQ(each.lines, once.lines);
    // A positive maximum shows that the lines overflow the 81-pixel panel; otherwise the check for
    // following the bottom would prove nothing.
    EXPECT_GT(once.barMax, 0);
    EXPECT_EQ(each.barMax, once.barMax);
    EXPECT_EQ(once.barMax, once.barPos) << "the panel follows the bottom";
    int differing = 0;
    // Covers exactly the panel's rectangle and compares colours without tolerance.
    for (int y = 511; y < 592; ++y)
        for (int x = 7; x < 643; ++x)
            differing += CGuiTestDevice::rgb(each.shot, x, y) != CGuiTestDevice::rgb(once.shot, x, y);
    EXPECT_EQ(0, differing);
    each.shot->drop();
    once.shot->drop();

    // A trimming waits for the frame too, and lays out the kept messages whole.
    for (int i = 0; i < 120; ++i)
        log->Msg((L"More " + std::to_wstring(i)).c_str(), 1, false);
    log->Optimize();
    EXPECT_TRUE(element->isLayoutPending());
    gui.show("CLogTest_trimmed");
    EXPECT_FALSE(element->isLayoutPending());
    ASSERT_EQ(50u, log->GetMessages().size());
    EXPECT_EQ(log->GetText(), std::wstring(element->getText()));
}

TEST_F(CLogTest, DrawsIconsAndColoursInThePanel)
{
    Flags(true, true, true);
    log->Msg(L"Information here", 1, false);
    log->Msg(L"A warning here", 2, false);
    log->Msg(L"Danger here", 3, false);
    video::IImage* shot = gui.frame("CLogTest_lines");
    ASSERT_NE(nullptr, shot);
    const gui::CGUIExtendedText* text = log->GetTextElement();
    ASSERT_EQ(3u, text->getLines().size());
    // Each line holds an icon of 16 pixels, so lines are 16 high from the panel's top at 511.
    const int top = text->getAbsolutePosition().upperLeft.y, left = text->getAbsolutePosition().upperLeft.x;
    // Warning and danger share the blue icon; only the colour of their text tells them apart.
    const unsigned icons[3] = {0x00FF00u, 0x0000FFu, 0x0000FFu};
    const unsigned inks[3] = {0xFFFFFFu, 0xFFFF00u, 0xFF0000u};
    int y = top;
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        const int h = text->getLines()[line]->height;
        EXPECT_GE(h, 16);
        EXPECT_GT(Count(shot, left, y, left + 8, y + h, icons[line]), 60) << "the icon";
        EXPECT_EQ(0, Count(shot, left, y, left + 8, y + h, 0xFF00FFu)) << "magenta is transparent";
        // Starts 12 pixels in, past the 8-pixel icon, so that only text is counted.
        EXPECT_GT(Count(shot, left + 12, y, left + 200, y + h, inks[line]), 20) << "the text's colour";
        for (unsigned other : inks) {
            if (other != inks[line]) {
                EXPECT_EQ(0, Count(shot, left + 12, y, left + 200, y + h, other));
            }
        }
        // Moves on by the line's measured height, which may exceed the icon's 16 pixels.
        y += h;
    }
    shot->drop();

    log->Hide();
    shot = gui.frame("CLogTest_hidden");
    ASSERT_NE(nullptr, shot);
    // White and blue were both drawn in this area before Hide, so zero counts mean the panel's
    // content is gone. The area ends at 620, short of the panel's right edge at 643.
    EXPECT_EQ(0, Count(shot, 7, 511, 620, 592, 0xFFFFFFu));
    EXPECT_EQ(0, Count(shot, 7, 511, 620, 592, 0x0000FFu));
    shot->drop();
}

} // namespace
