/*
 * Creates labels through the environment and checks how their text is broken into lines, how high
 * it is, and where and in which colours it is drawn. Broken lines are kept in the label and made
 * again on certain changes only, so a label can go on showing the breaks of an earlier width.
 * Expected positions follow from the built-in font's fixed sizes, while the recording driver
 * supplies the fills and text batches of each frame.
 */
#include "engine/gui/CGUIStaticText.h"

#include "engine/gui/CGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;

// Labels on an environment with the built-in font: letters 6 px wide, the space 2 px, 10 px high.
class CGUIStaticTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_driver = new ktest::CRecordingDriver();
        m_env = static_cast<CGUIEnvironment*>(createGUIEnvironment(nullptr, m_driver, nullptr));
    }
    void TearDown() override
    {
        m_env->drop();
        m_driver->drop();
    }

    // Copies the label's lines into standard strings, so that a whole result can be compared, and
    // printed on failure, in one expectation.
    std::vector<std::wstring> lines(const CGUIStaticText* label) const
    {
        std::vector<std::wstring> out;
        for (u32 i = 0; i < label->getBrokenLines().size(); ++i)
            out.push_back(label->getBrokenLines()[i].c_str());
        return out;
    }

    ktest::CRecordingDriver* m_driver = nullptr;
    CGUIEnvironment* m_env = nullptr;
};

TEST_F(CGUIStaticTextTest, WordWrapBreaks)
{
    // "one tw" measures 18 + 2 + 12 = 32: it breaks when the width minus 6 is below 32.
    struct SCase {
        const char* name;
        const wchar_t* text;
        s32 width;
        std::vector<std::wstring> expected;
    };
    // The last letter is not part of the measure. At width 38 the limit is 32, which "one tw" just
    // meets, so the text stays on one line although all of it is 18 + 2 + 18 = 38 px wide. At 37
    // the limit is 31 and it breaks. The long word needs 60 px against a limit of 24 and still is
    // not split.
    const SCase cases[] = {
        {"fits", L"one two", 38, {L"one two"}},
        {"breaks when one, space and tw do not fit", L"one two", 37, {L"one", L"two"}},
        {"empty text", L"", 50, {L""}},
        {"long word stands alone after an empty line", L"abcdefghij", 30, {L"", L"abcdefghij"}},
        {"line feed keeps the gap as a space", L"a\nb", 100, {L"a ", L"b"}},
        {"ending in a line feed", L"a\n", 100, {L"a ", L""}},
        {"carriage return stays in the line", L"a\r\nb", 100, {L"a\r ", L"b"}},
        {"runs of spaces stay inside", L"a   b", 100, {L"a   b"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        IGUIStaticText* label = m_env->addStaticText(c.text, rect<s32>(0, 0, c.width, 100), false, true);
        EXPECT_EQ(c.expected, lines(static_cast<CGUIStaticText*>(label)));
        // Empty lines count too: the long word takes two lines and so 20 px.
        EXPECT_EQ(10 * static_cast<s32>(c.expected.size()), label->getTextHeight());
        label->remove();
    }
}

TEST_F(CGUIStaticTextTest, RebreaksOnTextFontAndWrapChangesOnly)
{
    CGUIStaticText* label =
        static_cast<CGUIStaticText*>(m_env->addStaticText(L"one two", rect<s32>(0, 0, 37, 100), false, true));
    EXPECT_EQ(2u, label->getBrokenLines().size());
    label->setRelativePosition(rect<s32>(0, 0, 300, 100));
    label->updateAbsolutePosition();
    EXPECT_EQ(2u, label->getBrokenLines().size()); // resizing does not break again
    // Setting the same text again is enough to break it anew, this time for the 300 px width.
    label->setText(L"one two");
    EXPECT_EQ(1u, label->getBrokenLines().size());
    label->setWordWrap(false);
    EXPECT_EQ(10, label->getTextHeight());
    EXPECT_EQ(m_env->getBuiltInFont(), label->getFont());

    // The label has no font of its own here and asks the skin each time, so taking the skin's font
    // away leaves it with no font and a text height of 0.
    m_env->getSkin()->setFont(nullptr);
    EXPECT_EQ(0, label->getTextHeight());
    EXPECT_EQ(nullptr, label->getFont());
}

TEST_F(CGUIStaticTextTest, DrawingColoursBorderAndLines)
{
    // The label is 47 - 10 = 37 px wide, the width at which this text breaks in two, hence the two
    // batches below.
    IGUIStaticText* label = m_env->addStaticText(L"one two", rect<s32>(10, 20, 47, 100), true, true, nullptr, 1, true);
    m_env->drawAll();
    ASSERT_EQ(5u, m_driver->fills.size()); // background, then the flat border's four edges
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_3D_FACE), m_driver->fills[0].color);
    ASSERT_EQ(2u, m_driver->batches.size());
    EXPECT_EQ(core::vector2d<s32>(13, 20), m_driver->batches[0].pos); // border: 3 px in
    EXPECT_EQ(core::vector2d<s32>(13, 30), m_driver->batches[1].pos); // next line 10 px down
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_BUTTON_TEXT), m_driver->batches[0].color);

    label->setEnabled(false);
    // Turning the wrap off puts the text on a single line, which is centred vertically, whereas
    // the wrapped lines started at the label's top.
    label->setWordWrap(false);
    m_driver->reset();
    m_env->drawAll();
    ASSERT_EQ(1u, m_driver->batches.size());
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_GRAY_TEXT), m_driver->batches[0].color);
    EXPECT_EQ(55, m_driver->batches[0].pos.y); // centred: 20 + (80 - 10) / 2

    // The override colour wins even over the grey of a disabled label, and switching it off brings
    // the grey back.
    label->setOverrideColor(video::SColor(0xFF00FF00));
    m_driver->reset();
    m_env->drawAll();
    EXPECT_EQ(0xFF00FF00u, m_driver->batches[0].color.color);
    label->enableOverrideColor(false);
    m_driver->reset();
    m_env->drawAll();
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_GRAY_TEXT), m_driver->batches[0].color);
}

TEST_F(CGUIStaticTextTest, GameSkinLookDrawsShadowedOverrideColour)
{
    // This tag on the skin is what turns on the shadowed look for labels drawn from now on.
    m_env->getSkin()->setTag(L"KestruneSkin");
    IGUIStaticText* game = m_env->addStaticText(L"gold", rect<s32>(0, 0, 100, 20), false, false);
    // The last argument keeps this label out of that look: it is drawn in one batch with the
    // skin's ordinary text colour.
    IGUIStaticText* plain = m_env->addStaticText(L"plain", rect<s32>(0, 30, 100, 50), false, false, nullptr, -1,
                                                 false, true);
    game->enableOverrideColor(false);
    m_env->drawAll();
    // Two batches for the first label, since the black shadow is drawn before the yellow text, and
    // one for the plain label. Swapped, the shadow would cover part of the text.
    ASSERT_EQ(3u, m_driver->batches.size());
    EXPECT_EQ(0xFF000000u, m_driver->batches[0].color.color);
    // The text is centred at (20 - 10) / 2 = 5, and the shadow lies one pixel further right and
    // down.
    EXPECT_EQ(core::vector2d<s32>(1, 6), m_driver->batches[0].pos);
    EXPECT_EQ(0xFFFFFF00u, m_driver->batches[1].color.color); // yellow, override or not
    EXPECT_EQ(core::vector2d<s32>(0, 5), m_driver->batches[1].pos);
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_BUTTON_TEXT), m_driver->batches[2].color);
    (void)plain;
}

} // namespace
