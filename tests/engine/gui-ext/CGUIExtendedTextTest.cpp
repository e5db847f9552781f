/*
 * Tests the layout of rich text without a screen: markup goes in through setText or a tail
 * replacement, and the resulting lines, pieces and anchored pictures are turned into a string and
 * compared. A font of fixed size makes each width and height a small sum. Tag handlers are put in
 * the fixture's list before an element is made, because layout runs them as it meets their tags.
 * The later tests take a freshly made element as the reference and demand that one reused,
 * extended or laid out late ends up the same.
 */
#include "engine/gui-ext/CGUIExtendedText.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui-ext/CPlainTextElement.h"
#include "engine/gui-ext/CTextElements.h"
#include "engine/gui-ext/CTextTags.h"

#include <gtest/gtest.h>

#include "common/FakeGUI.h"

#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;

// Keeps the low byte of each character, which is enough for the plain ASCII texts used here.
std::string Narrow(const core::string<wchar_t>& s)
{
    std::string out;
    for (const wchar_t* c = s.c_str(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// Serves every tag whose name starts with 'r' and writes down what it was asked.
class CRecordingTag : public ITextTag {
public:
    // The size is checked before the first character is read, so an empty name is refused. Case
    // counts: "R" does not match.
    bool match(const core::string<wchar_t>& name) override { return name.size() > 0 && name.c_str()[0] == L'r'; }
    // Inserts nothing, so a served tag leaves no mark in the layout. Each argument is written
    // after a bar, which tells "r" without arguments from "r|" with one empty argument.
    void create(IExtendedText*, const core::string<wchar_t>& name,
                const core::array<core::string<wchar_t>>& arguments) override
    {
        std::string entry = Narrow(name);
        for (u32 i = 0; i < arguments.size(); ++i)
            entry += "|" + Narrow(arguments[i]);
        calls.push_back(entry);
    }
    std::vector<std::string> calls;
};

// Characters 6 pixels wide, 13 high, on the game skin.
class CGUIExtendedTextTest : public ::testing::Test {
protected:
    // The environment takes its own reference to the skin, so after the drop the member skin is a
    // borrowed pointer that lasts as long as env.
    CGUIExtendedTextTest() : font(6, 13), skin(new CGUIKestruneSkin(EGST_WINDOWS_METALLIC, nullptr))
    {
        skin->setFont(&font);
        env.setSkin(skin);
        skin->drop();
    }

    // Reads tags at the time of the call, so a test must fill the list first. The height of 180
    // given here is only a start, since layout replaces it. The returned pointer is borrowed from
    // the parent.
    CGUIExtendedText* make(s32 width, const wchar_t* text, IGUIElement* parent = nullptr)
    {
        CGUIExtendedText* e = new CGUIExtendedText(&env, parent ? parent : env.getRootGUIElement(), -1,
                                                   core::rect<s32>(10, 20, 10 + width, 200), nullptr);
        e->drop();
        for (ITextTag* tag : tags)
            e->addTextTag(tag);
        e->setText(text);
        return e;
    }

    // Each line as [height margin "run" <piece width x height> ...].
    static std::string Describe(const CGUIExtendedText* e)
    {
        std::ostringstream out;
        const auto& lines = e->getLines();
        for (u32 i = 0; i < lines.size(); ++i) {
            const CGUIExtendedText::SLine* line = lines[i];
            out << "[" << line->height;
            // Margins and alignment are written only when they differ from the default, which
            // keeps the expected strings short: a plain line is just its height and its pieces.
            if (line->leftMargin || line->rightMargin)
                out << " m" << line->leftMargin << "," << line->rightMargin;
            if (line->alignment != ETA_LEFT)
                out << " a" << line->alignment;
            // Text runs show their text, other pieces only their size. A word split over two
            // quoted strings therefore means two runs, as after a change of colour or font.
            for (auto* node = line->pieces.getFirst(); node; node = node->next) {
                if (auto* run = dynamic_cast<CPlainTextElement*>(node->element))
                    out << " \"" << Narrow(run->getText()) << "\"";
                else
                    out << " <" << node->element->getDimension().width << "x"
                        << node->element->getDimension().height << ">";
            }
            out << "]";
        }
        return out.str();
    }

    // Declared before env and so destroyed after it: the skin held by env points to this font.
    ktest::CFixedFont font;
    CGUIKestruneSkin* skin;
    ktest::CFakeEnvironment env;
    // Not owned by the fixture. Each test that fills the list drops its handlers itself.
    std::vector<ITextTag*> tags;
};

TEST_F(CGUIExtendedTextTest, LaysOutWordsSpacesAndBreaks)
{
    struct Row {
        const wchar_t* text;
        s32 width;
        const char* lines;
        s32 height;
    };
    // At 6 pixels a character, a width of 30 holds five. "ab " takes 18 and "cdef" 24, so the word
    // moves down while the space that fitted stays. A carriage return and a line feed, in either
    // order, are one break; two line feeds are two and leave an empty line of 8. The total is the
    // number of lines times the height of the first: 3 * 13 = 39 with an empty line in the middle,
    // but 3 * 8 = 24 when the first line is the empty one.
    const Row rows[] = {
        {L"ab cd", 100, "[13 \"ab cd\"]", 13},
        {L"ab\r\ncd", 100, "[13 \"ab\"][13 \"cd\"]", 26},
        {L"ab\ncd", 100, "[13 \"ab\"][13 \"cd\"]", 26},
        {L"ab\n\rcd", 100, "[13 \"ab\"][13 \"cd\"]", 26},
        {L"ab\n\ncd", 100, "[13 \"ab\"][8][13 \"cd\"]", 39},
        {L"ab\r\n\r\ncd", 100, "[13 \"ab\"][8][13 \"cd\"]", 39},
        {L"ab\n   cd", 100, "[13 \"ab\"][13 \"   cd\"]", 26},
        // Spaces that do not fit end the line and are dropped.
        {L"abcd   efg", 30, "[13 \"abcd\"][13 \"efg\"]", 26},
        {L"ab cdef", 30, "[13 \"ab \"][13 \"cdef\"]", 26},
        // A word wider than the element breaks twice and overhangs.
        {L"ab abcdefghij", 30, "[13 \"ab \"][8][13 \"abcdefghij\"]", 39},
        {L"abcdefghij", 30, "[8][8][13 \"abcdefghij\"]", 24},
        {L"", 100, "[8]", 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(core::string<wchar_t>(row.text)));
        CGUIExtendedText* e = make(row.width, row.text);
        EXPECT_EQ(row.lines, Describe(e));
        EXPECT_EQ(row.height, e->getRelativePosition().getHeight());
        // Layout may change the height alone; top and width must stay as they were given.
        EXPECT_EQ(20, e->getRelativePosition().upperLeft.y);
        EXPECT_EQ(row.width, e->getRelativePosition().getWidth());
        // Takes the element out of the root, which would otherwise gather one for each row.
        e->remove();
    }
}

TEST_F(CGUIExtendedTextTest, OneRunPerLineWithTheSummedWidth)
{
    // Words and the spaces between them join into one run as long as the style stays the same: 2,
    // 2 and 3 characters give 12 + 12 + 18 = 42 pixels.
    CGUIExtendedText* e = make(100, L"ab  cde");
    const auto* line = e->getLines()[0];
    ASSERT_EQ(1u, line->pieces.size());
    EXPECT_EQ(12 + 12 + 18, line->pieces.getFirst()->element->getDimension().width);
    EXPECT_EQ(42, line->usedWidth);
    EXPECT_EQ(100 - 42, e->getLineSpaceRemaining());
}

TEST_F(CGUIExtendedTextTest, MalformedMarkup)
{
    CRecordingTag* recorder = new CRecordingTag;
    tags.push_back(recorder);
    struct Row {
        const wchar_t* text;
        const char* lines;
    };
    // An empty name yields a plain "#", even with an argument behind it. An unclosed tag swallows
    // the rest of the text. A tag that no handler serves vanishes and the text around it joins up,
    // so "a" and "b" become one run. A line feed inside a tag does not break the line.
    const Row rows[] = {
        {L"##", "[13 \"#\"]"},
        {L"a#:x#b", "[13 \"a#b\"]"},
        {L"ab #unclosed tag", "[13 \"ab \"]"},
        {L"#col:red#", "[8]"},
        {L"a#zz:1#b", "[13 \"ab\"]"},
        {L"#ro\nw:1#x", "[13 \"x\"]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(core::string<wchar_t>(row.text)));
        CGUIExtendedText* e = make(100, row.text);
        EXPECT_EQ(row.lines, Describe(e));
        e->remove();
    }
    recorder->drop();
}

TEST_F(CGUIExtendedTextTest, TagNamesAndArguments)
{
    CRecordingTag* recorder = new CRecordingTag;
    tags.push_back(recorder);
    // Each colon opens an argument, even an empty one, so "r:" has one and "r::" has two. A space
    // does not end the name: "r a" is a name, followed by the arguments "b", an empty one and "c".
    make(100, L"#r#x#r:#y#r a:b::c#z#r::#");
    const std::vector<std::string> expected = {"r", "r|", "r a|b||c", "r||"};
    EXPECT_EQ(expected, recorder->calls);
    recorder->drop();
}

TEST_F(CGUIExtendedTextTest, FirstMatchingHandlerInTheOrderAddedWins)
{
    CRecordingTag* first = new CRecordingTag;
    CRecordingTag* second = new CRecordingTag;
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    // Both recorders would accept "rx", but first stands earlier in the list and is the only one
    // called. The colour handler ahead of them does not match and is passed over.
    tags = {colors, first, second};
    CGUIExtendedText* e = make(100, L"#rx#a#col:red#b#R#");
    EXPECT_EQ(1u, first->calls.size());
    EXPECT_TRUE(second->calls.empty());
    EXPECT_EQ(first, e->getTextTagMatching(L"r"));
    EXPECT_EQ(colors, e->getTextTagMatching(L"col"));
    EXPECT_EQ(nullptr, e->getTextTagMatching(L"R")) << "names are compared with their case";
    for (ITextTag* t : tags)
        t->drop();
}

TEST_F(CGUIExtendedTextTest, HandlersAddedAfterSetTextActAtTheNextLayout)
{
    // The list is still empty here, so this first layout drops the tag unserved.
    CGUIExtendedText* e = make(100, L"#rx#ab");
    CRecordingTag* recorder = new CRecordingTag;
    e->addTextTag(recorder);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(recorder, e->getTextTagMatching(L"rx"));
    EXPECT_EQ(nullptr, e->getTextTagMatching(L"x"));
    // The text is the same as before, yet setting it must run a full layout and so reach the new
    // handler.
    e->setText(L"#rx#ab");
    EXPECT_EQ(1u, recorder->calls.size());
    recorder->drop();
}

TEST_F(CGUIExtendedTextTest, ConstructorTextIsLaidOutWithoutTags)
{
    // Layout happens inside the constructor, before a handler can be added, so the tag leaves
    // nothing behind. Our own reference is kept this time and dropped after the checks.
    CGUIExtendedText* e =
        new CGUIExtendedText(&env, env.getRootGUIElement(), 3, core::rect<s32>(0, 0, 50, 50), L"#col:red#a b");
    EXPECT_EQ("[13 \"a b\"]", Describe(e));
    EXPECT_EQ(EGUIET_EXTENDED_TEXT, e->getType());
    EXPECT_STREQ(L"#col:red#a b", e->getText());
    e->drop();
    // Without a text the constructor lays nothing out, and there are no lines at all. That differs
    // from an empty or null text, which gives one line of 8.
    CGUIExtendedText* empty = new CGUIExtendedText(&env, env.getRootGUIElement(), 3, core::rect<s32>(0, 0, 50, 50));
    EXPECT_TRUE(empty->getLines().empty());
    empty->setText(nullptr);
    EXPECT_EQ("[8]", Describe(empty));
    EXPECT_EQ(8, empty->getRelativePosition().getHeight());
    empty->drop();
}

TEST_F(CGUIExtendedTextTest, NoSkinFontKeepsThePreviousLayout)
{
    CGUIExtendedText* e = make(100, L"ab");
    skin->setFont(nullptr);
    // Nothing can be measured without a font, so the old lines stay rather than being cleared.
    e->setText(L"ab\ncd\nef");
    EXPECT_EQ("[13 \"ab\"]", Describe(e));
}

TEST_F(CGUIExtendedTextTest, HeightIsLinesTimesTheFirstLineAndCappedByTheClip)
{
    tags.push_back(new CImageTextTag);
    static_cast<CImageTextTag*>(tags[0])->addImage(L"pic", nullptr, core::dimension2d<s32>(8, 16));
    CGUIExtendedText* e = make(100, L"ab\n#img:pic#");
    EXPECT_EQ("[13 \"ab\"][16 <8x16>]", Describe(e));
    // Two lines times the first line's 13, although the lines themselves add up to 13 + 16 = 29.
    EXPECT_EQ(26, e->getRelativePosition().getHeight());

    ktest::CRootElement* box = new ktest::CRootElement(core::rect<s32>(0, 0, 200, 60));
    env.getRootGUIElement()->addChild(box);
    box->drop();
    CGUIExtendedText* capped = make(100, L"1\n2\n3\n4\n5\n6\n7\n8", box);
    // Eight lines would need 8 * 13 = 104, but the parent's clip ends at 60 and the element starts
    // at 20.
    EXPECT_EQ(60 - 20, capped->getRelativePosition().getHeight());
    tags[0]->drop();
}

TEST_F(CGUIExtendedTextTest, ResizeRelaysAtTheNextDraw)
{
    // The height cap compares the absolute clip with the relative top: lower the parent so that
    // the cap does not bind.
    ktest::CRootElement* box = new ktest::CRootElement(core::rect<s32>(0, 300, 200, 600));
    env.getRootGUIElement()->addChild(box);
    box->updateAbsolutePosition();
    box->drop();
    // "aaaa bbbb " is ten characters, exactly 60 pixels: a run that fills the width to the last
    // pixel still fits.
    CGUIExtendedText* e = make(60, L"aaaa bbbb cccc", box);
    EXPECT_EQ("[13 \"aaaa bbbb \"][13 \"cccc\"]", Describe(e));
    core::rect<s32> r = e->getRelativePosition();
    r.lowerRight.x = r.upperLeft.x + 30;
    e->setRelativePosition(r);
    e->updateAbsolutePosition();
    // Moving the right edge changes only the rectangle. The lines are compared after a draw, which
    // has to notice the new width of 30 and break after each word, since "aaaa " is just 30 wide.
    e->draw();
    EXPECT_EQ("[13 \"aaaa \"][13 \"bbbb \"][13 \"cccc\"]", Describe(e));
    EXPECT_EQ(39, e->getRelativePosition().getHeight());
}

TEST_F(CGUIExtendedTextTest, AnchoredPiecesNarrowTheLinesBesideThem)
{
    CImageTextTag* images = new CImageTextTag;
    images->addImage(L"tall", nullptr, core::dimension2d<s32>(20, 26));
    images->addImage(L"wide", nullptr, core::dimension2d<s32>(120, 5));
    tags.push_back(images);
    CGUIExtendedText* e = make(100, L"#img:tall:left#a\nb\nc\nd");
    // The lines start at 0, 13, 26 and 39, and the picture ends at 26. A line that starts right at
    // the bottom edge is still narrowed; only "d" gets the full width back.
    EXPECT_EQ("[13 m20,0 \"a\"][13 m20,0 \"b\"][13 m20,0 \"c\"][13 \"d\"]", Describe(e));
    ASSERT_EQ(1u, e->getAnchoredElements().size());
    EXPECT_EQ(26, e->getAnchoredElements().getFirst()->element.bottom);

    e->setText(L"#img:tall:right#ab\n#img:tall:left#c");
    // The left picture is met on the second line, so the first keeps a left margin of 0. The right
    // one still reaches down to the second, which is narrowed on both sides.
    EXPECT_EQ("[13 m0,20 \"ab\"][13 m20,20 \"c\"]", Describe(e));
    EXPECT_EQ(2u, e->getAnchoredElements().size());

    // Wider than the element: deleted, not placed.
    e->setText(L"#img:wide:left#x");
    EXPECT_EQ("[13 \"x\"]", Describe(e));
    // The two pictures of the previous text must be gone as well, not just the refused one.
    EXPECT_TRUE(e->getAnchoredElements().empty());
    images->drop();
}

TEST_F(CGUIExtendedTextTest, ColourFontAndImageTags)
{
    CColorTextTag* colors = new CColorTextTag;
    // "red" is registered before the defaults with a value of its own, and the check below finds
    // that value: adding the defaults does not override an earlier entry.
    colors->addColor(L"red", video::SColor(0xFF123456u));
    colors->addDefaultColors();
    CImageTextTag* images = new CImageTextTag;
    images->addImage(L"warn", nullptr, core::dimension2d<s32>(8, 16));
    ktest::CFixedFont big(10, 20);
    CFontTextTag* fonts = new CFontTextTag;
    fonts->addFont(L"big", &big);
    tags = {colors, images, fonts};

    // The empty colour tag returns to the colour used without tags, so "cd" gets that. An unknown
    // name changes nothing, so "f" joins the run of "e". That makes three runs.
    CGUIExtendedText* e = make(200, L"#col:green#ab#col#cd#col:red#e#col:nope#f");
    const auto* line = e->getLines()[0];
    std::vector<u32> seen;
    for (auto* node = line->pieces.getFirst(); node; node = node->next)
        seen.push_back(static_cast<CPlainTextElement*>(node->element)->getColor().color);
    EXPECT_EQ((std::vector<u32>{0xFF00FF00u, 0xF00A0A0Au, 0xFF123456u}), seen);
    EXPECT_EQ("[13 \"ab\" \"cd\" \"ef\"]", Describe(e));

    e->setText(L"ab #img:warn# c");
    EXPECT_EQ("[16 \"ab \" <8x16> \" c\"]", Describe(e));
    // "left" anchors the picture, which shows as a margin of 8. The unknown "up" places it in the
    // line like no argument at all. A picture not registered, or a tag without a name, inserts
    // nothing, so "c" and "d" stay one run.
    e->setText(L"#img:warn:left#ab#img:warn:up#c#img:nothere#d#img#");
    EXPECT_EQ("[16 m8,0 \"ab\" <8x16> \"cd\"]", Describe(e));

    e->setText(L"a#font:big#bb#font:none#c#font#d");
    std::vector<IGUIFont*> used;
    for (auto* node = e->getLines()[0]->pieces.getFirst(); node; node = node->next)
        used.push_back(static_cast<CPlainTextElement*>(node->element)->getFont());
    EXPECT_EQ((std::vector<IGUIFont*>{&font, &big, &font}), used);
    // The tallest piece sets the height of the line: 20 from the big font, not the 13 of the
    // others.
    EXPECT_EQ(20, e->getLines()[0]->height);
    for (ITextTag* t : tags)
        t->drop();
}

TEST_F(CGUIExtendedTextTest, AlignHLineAndTabTags)
{
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    tags = {new CAlignTextTag, new CHLineTextTag, new CTabTextTag(L"t", 40), colors};

    // Alignment belongs to a whole line, so a change after text starts a new one. The last tag has
    // no text behind it and still leaves an empty, right-aligned line of 8.
    CGUIExtendedText* e = make(100, L"ab#align:c#cd#align#ef#align:r#");
    EXPECT_EQ("[13 \"ab\"][13 a1 \"cd\"][13 \"ef\"][8 a2]", Describe(e));

    struct Row {
        const wchar_t* text;
        const char* lines;
    };
    // A rule fills the width and gets a line of its own. The line is at least 8 high, and a
    // thickness above that, like 20, raises it. For tabs, "#t:10#" after 60 pixels goes on to 70.
    // Twelve letters use 72 pixels and leave 28, less than a full step, so the line breaks and no
    // tab piece is placed.
    const Row hlines[] = {
        {L"#hline#", "[8 <100x8>]"},
        {L"#hline:0#", "[8 <100x8>]"},
        {L"#hline:-3#", "[8 <100x8>]"},
        {L"#hline:x#", "[8 <100x8>]"},
        {L"#hline:4#", "[8 <100x8>]"},
        {L"#hline:20#", "[20 <100x20>]"},
        {L"ab#hline#cd", "[13 \"ab\"][13 <100x13>][13 \"cd\"]"},
        // Tabs of 40: from 0 a full step, from 12 to 40, from 40 to 80; 30 left breaks the line.
        {L"#t#a", "[13 <40x1> \"a\"]"},
        {L"ab#t#c", "[13 \"ab\" <28x1> \"c\"]"},
        {L"abcdefghij#t:10#c", "[13 \"abcdefghij\" <10x1> \"c\"]"},
        {L"abcdefghijkl#t#c", "[13 \"abcdefghijkl\"][13 \"c\"]"},
        {L"abcdefghijk#t:0#c", "[13 \"abcdefghijk\"][13 \"c\"]"},
    };
    for (const Row& row : hlines) {
        SCOPED_TRACE(Narrow(core::string<wchar_t>(row.text)));
        e->setText(row.text);
        EXPECT_EQ(row.lines, Describe(e));
    }
    // The line height alone cannot show the thickness, as it is 8 for each small value. Asked
    // directly, the bar reports that -3 was raised to 1.
    e->setText(L"#hline:-3#");
    auto* bar = dynamic_cast<CHLineTextElement*>(e->getLines()[0]->pieces.getFirst()->element);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(1, bar->getThickness());
    e->setText(L"#col:red##hline:4#");
    // Fetched again because setText replaced the pieces. The bar takes the text colour in force
    // where its tag stands.
    bar = dynamic_cast<CHLineTextElement*>(e->getLines()[0]->pieces.getFirst()->element);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(4, bar->getThickness());
    EXPECT_EQ(0xFFFF0000u, bar->getColor().color);
    for (ITextTag* t : tags)
        t->drop();
}

// The log's way of growing its text: replacing the tail gives the layout a fresh element gets for
// the whole new text (lines, pieces, margins, colours, fonts, anchored pictures, height), whether
// the tail starts after the last tag or inside the last run, with every tag kind in the text.
TEST_F(CGUIExtendedTextTest, ReplacingTheTailLaysOutAsTheWholeText)
{
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    CImageTextTag* images = new CImageTextTag;
    images->addImage(L"warn", nullptr, core::dimension2d<s32>(8, 16));
    // At 40 pixels this picture reaches past several lines, so later tails often start beside it
    // and need its margin restored.
    images->addImage(L"tall", nullptr, core::dimension2d<s32>(20, 40));
    ktest::CFixedFont big(10, 20);
    CFontTextTag* fonts = new CFontTextTag;
    fonts->addFont(L"big", &big);
    tags = {colors, images, fonts, new CAlignTextTag, new CTabTextTag(L"t", 40)};
    // Adds what Describe leaves out: the total height, the colour of each run, a B for the big
    // font, and the bottom and extent of each anchored picture.
    auto describe = [&big](const CGUIExtendedText* e) {
        std::string out = Describe(e) + " h" + std::to_string(e->getRelativePosition().getHeight());
        for (u32 i = 0; i < e->getLines().size(); ++i)
            for (auto* node = e->getLines()[i]->pieces.getFirst(); node; node = node->next)
                if (auto* run = dynamic_cast<CPlainTextElement*>(node->element))
                    out += " " + std::to_string(run->getColor().color) + (run->getFont() == &big ? "B" : "");
        for (auto* node = e->getAnchoredElements().getFirst(); node; node = node->next)
            out += " @" + std::to_string(node->element.bottom) + "," + std::to_string(node->element.extent);
        return out;
    };
    // Each piece ends in the five characters "#col#", as do the counters added below, so cutting
    // five off the end removes exactly the closing tag.
    const wchar_t* pieces[] = {L"#img:warn# #col:red#a hit#col#",  L" #col:white#You wound it badly.#col#",
                               L"\n#img:tall:left#x#col#",         L" #font:big#Big words here#font##col#",
                               L" #align:c#mid#align##col#",       L" ab#t#c#col#",
                               L" #col:yellow#averyveryverylongword#col#", L"\n\n#col#"};
    CGUIExtendedText* grown = make(120, L"");
    std::wstring text;
    // A fixed start makes the sequence of edits the same in each run, so a failing step number can
    // be reproduced.
    unsigned seed = 7;
    for (int step = 0; step < 300; ++step) {
        seed = seed * 1103515245u + 12345u;
        // 0 to 7 append a piece, 8 cuts the closing tag, and 9 and 10 go back to the last counter.
        const unsigned pick = (seed >> 16) % 11;
        size_t keep = text.size();
        std::wstring tail;
        if (pick < 8) {
            tail = pieces[pick];
        } else {
            // A fold: the last closing tag, or the counter before it, gives way to a new counter.
            const size_t counter = text.rfind(L" (x");
            // The last counter may lie several pieces back, and all that follows it is then cut
            // too. Without one, the closing tag is cut, and a text shorter than five characters is
            // replaced from its start.
            keep = pick == 8 || counter == std::wstring::npos ? (text.size() >= 5 ? text.size() - 5 : 0) : counter;
            tail = L" (x" + std::to_wstring(step) + L")#col#";
        }
        text = text.substr(0, keep) + tail;
        // Only the tail is passed on; the plain string beside it carries the full text from which
        // the reference is built.
        grown->replaceTail(static_cast<u32>(keep), tail.c_str());
        CGUIExtendedText* whole = make(120, text.c_str());
        // Fatal, because each later step builds on this layout and would only repeat the failure.
        ASSERT_EQ(describe(whole), describe(grown)) << "step " << step;
        ASSERT_EQ(text, std::wstring(grown->getText()));
        whole->remove();
    }
    // Another width lays the whole text out again.
    core::rect<s32> r = grown->getRelativePosition();
    r.lowerRight.x = r.upperLeft.x + 90;
    grown->setRelativePosition(r);
    grown->updateAbsolutePosition();
    // The width has changed from 120 to 90 since the last layout, so lines kept from the front
    // would be wrong. A tail replacement must notice that and start over.
    grown->replaceTail(static_cast<u32>(text.size()), L" #col:red#end#col#");
    text += L" #col:red#end#col#";
    CGUIExtendedText* whole = make(90, text.c_str());
    EXPECT_EQ(describe(whole), describe(grown));
    for (ITextTag* t : tags)
        t->drop();
}

// A piece that counts how many of its kind are alive, inserted by the tag "live" (":left" anchors it).
class CLivePiece : public ITextElement {
public:
    // The constructor and destructor keep the count equal to the pieces in existence, so one never
    // deleted shows as a number too high.
    CLivePiece() { ++alive; }
    ~CLivePiece() override { --alive; }
    const core::dimension2d<s32>& getDimension() const override { return m_size; }
    void draw(const core::rect<s32>&, const core::rect<s32>&, video::IVideoDriver*) override {}
    static int alive;

private:
    core::dimension2d<s32> m_size{14, 10};
};
int CLivePiece::alive = 0;

class CLiveTag : public ITextTag {
public:
    bool match(const core::string<wchar_t>& name) override { return name == L"live"; }
    void create(IExtendedText* text, const core::string<wchar_t>&,
                const core::array<core::string<wchar_t>>& arguments) override
    {
        // The piece is created here and never deleted here: ownership passes to the text element
        // with the insert call.
        if (arguments.size() > 0 && arguments[0] == L"left")
            text->insertAnchoredTextElement(new CLivePiece, true);
        else
            text->insertTextElement(new CLivePiece);
    }
};

// One element laid out again and again (texts longer and shorter than the last, tails cut far back
// and grown again, more distinct tags than the element remembers) shows each time what a fresh
// element shows for the same text, and the pieces the handlers gave live exactly while laid out.
TEST_F(CGUIExtendedTextTest, LayingOutAgainGivesWhatAFreshElementGives)
{
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    CImageTextTag* images = new CImageTextTag;
    images->addImage(L"warn", nullptr, core::dimension2d<s32>(8, 16));
    CRecordingTag* recorder = new CRecordingTag;
    tags = {colors, images, new CLiveTag, recorder};
    // Each anchored piece can be counted as a live one because the pictures in these texts are
    // placed in the line. Pieces inside lines are told apart by their type.
    auto placed = [](const CGUIExtendedText* e) {
        int count = static_cast<int>(e->getAnchoredElements().size());
        for (u32 i = 0; i < e->getLines().size(); ++i)
            for (auto* node = e->getLines()[i]->pieces.getFirst(); node; node = node->next)
                count += dynamic_cast<CLivePiece*>(node->element) ? 1 : 0;
        return count;
    };
    auto describe = [](const CGUIExtendedText* e) {
        std::string out = Describe(e) + " h" + std::to_string(e->getRelativePosition().getHeight());
        for (u32 i = 0; i < e->getLines().size(); ++i)
            for (auto* node = e->getLines()[i]->pieces.getFirst(); node; node = node->next)
                if (auto* run = dynamic_cast<CPlainTextElement*>(node->element))
                    out += " " + std::to_string(run->getColor().color);
        for (auto* node = e->getAnchoredElements().getFirst(); node; node = node->next)
            out += " @" + std::to_string(node->element.bottom) + "," + std::to_string(node->element.extent);
        return out;
    };
    // Each round adds a recorder tag with arguments of its own, so 40 different ones occur. Every
    // seventh round, starting with 0, ends the line and anchors a piece at the start of the next.
    std::wstring many;
    for (int i = 0; i < 40; ++i)
        many += L" #img:warn# #col:" + std::wstring(i % 3 ? L"red" : L"white") + L"#hit number " +
                std::to_wstring(i) + L"#live##r" + std::to_wstring(i % 11) + L":a:" + std::to_wstring(i) +
                L"##col#" + (i % 7 == 0 ? L"\n#live:left#" : L"");
    // Long, short, empty, half and long again. The half is cut by length alone and may end inside
    // a tag.
    const std::wstring texts[] = {many, L"#col:red#short#col#", L"", many.substr(0, many.size() / 2), many};
    CGUIExtendedText* again = make(130, L"");
    std::wstring text;
    int round = 0;
    for (const std::wstring& next : texts) {
        SCOPED_TRACE(round++);
        // Set whole, then cut back to a tenth and grown again through the tail.
        again->setText(next.c_str());
        // Taken before the fresh element is made, since both elements report to the same recorder.
        // Equal lists mean that reuse neither skips a handler nor calls one twice.
        const std::vector<std::string> setCalls = recorder->calls;
        recorder->calls.clear();
        CGUIExtendedText* whole = make(130, next.c_str());
        EXPECT_EQ(setCalls, recorder->calls);
        EXPECT_EQ(describe(whole), describe(again));
        // Two elements with the same layout are in the tree, hence twice the count. Pieces left
        // over from an earlier layout would raise the number of live ones.
        EXPECT_EQ(2 * placed(whole), CLivePiece::alive);
        whole->remove();
        const u32 keep = static_cast<u32>(next.size() / 10);
        again->replaceTail(keep, L"#live# x");
        // "#live# x" has 8 characters. Keeping 7 of them drops just the "x", and the rest of the
        // text follows, so the piece inserted a moment ago must survive the second cut.
        again->replaceTail(keep + 7, next.c_str() + keep);
        CGUIExtendedText* cut = make(130, again->getText());
        EXPECT_EQ(describe(cut), describe(again));
        EXPECT_EQ(2 * placed(cut), CLivePiece::alive);
        cut->remove();
        // The tail edits and the extra element have called the recorder too; the next round must
        // start with an empty list.
        recorder->calls.clear();
    }
    again->remove();
    // With the last element gone, a count above 0 would be a leak.
    EXPECT_EQ(0, CLivePiece::alive);
    for (ITextTag* t : tags)
        t->drop();
}

TEST_F(CGUIExtendedTextTest, DeferredTailsAreLaidOutWhenTheElementIsLookedAt)
{
    CColorTextTag* colors = new CColorTextTag;
    colors->addDefaultColors();
    tags = {colors};
    // The box's clip caps the height at 40, so that the place where the layout ran shows in it.
    ktest::CRootElement* box = new ktest::CRootElement(core::rect<s32>(0, 0, 200, 60));
    env.getRootGUIElement()->addChild(box);
    box->drop();
    const std::wstring start = L"#col:red#one two#col#";
    struct Edit {
        bool fold; // the closing tag gives way to a counter
        const wchar_t* tail;
    };
    const Edit edits[] = {{false, L" #col:white#three four five#col#"},
                          {true, L" (x2)#col#"},
                          {false, L"\n#col:yellow#six seven#col#"},
                          {false, L" #col:white#eight nine ten eleven#col#"}};
    // The lambdas capture nothing and so convert to plain function pointers.
    struct Look {
        const char* name;
        void (*run)(CGUIExtendedText*);
    };
    // Each entry is one way of looking at the element or using its rectangle, and each must first
    // run the layout that is waiting.
    const Look looks[] = {
        {"getLines", [](CGUIExtendedText* e) { e->getLines(); }},
        {"getAnchoredElements", [](CGUIExtendedText* e) { e->getAnchoredElements(); }},
        {"draw", [](CGUIExtendedText* e) { e->draw(); }},
        {"updateAbsolutePosition", [](CGUIExtendedText* e) { e->updateAbsolutePosition(); }},
        {"move", [](CGUIExtendedText* e) { e->move(core::vector2d<s32>(0, -30)); }},
        {"updateLayout", [](CGUIExtendedText* e) { e->updateLayout(); }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // The same edits go to three elements: one lays out after each edit, one waits, and one
        // waits while getting its tails by length.
        CGUIExtendedText* now = make(60, start.c_str(), box);
        CGUIExtendedText* later = make(60, start.c_str(), box);
        // Given by length: what follows the tail in its buffer is not taken.
        CGUIExtendedText* counted = make(60, start.c_str(), box);
        const s32 firstHeight = later->getRelativePosition().getHeight();
        std::wstring text = start;
        for (const Edit& edit : edits) {
            // Positions count in the newest text, including tails that have not been laid out yet.
            // A fold leaves out the five characters of the closing tag.
            const u32 keep = static_cast<u32>(edit.fold ? text.size() - 5 : text.size());
            text = text.substr(0, keep) + edit.tail;
            now->replaceTail(keep, edit.tail);
            later->replaceTailDeferred(keep, edit.tail);
            // The buffer ends with this turn of the loop, long before the layout runs, so the
            // element must have copied the characters it needs.
            const std::wstring buffer = std::wstring(edit.tail) + L"#col:red# not this";
            counted->replaceTailDeferred(keep, buffer.c_str(), static_cast<u32>(std::wcslen(edit.tail)));
        }
        EXPECT_EQ(text, std::wstring(counted->getText()));
        // Asked before the look, which ends the waiting. Reading the text or the relative
        // rectangle does not start the layout, as the next two checks show.
        EXPECT_TRUE(later->isLayoutPending());
        EXPECT_EQ(text, std::wstring(later->getText())) << "the text is the new one at once";
        EXPECT_EQ(firstHeight, later->getRelativePosition().getHeight()) << "the rectangle waits for the layout";
        // Run on the finished element too, so that a look with an effect of its own, like the
        // move, changes all of them alike.
        look.run(now);
        look.run(later);
        look.run(counted);
        EXPECT_FALSE(later->isLayoutPending());
        EXPECT_EQ(Describe(now), Describe(later));
        EXPECT_EQ(Describe(now), Describe(counted));
        // The move takes the top from 20 to -10, where the cap would be 60 + 10 = 70. A height of
        // 40 for the waiting element as well shows that its layout ran before the move.
        EXPECT_EQ(40, now->getRelativePosition().getHeight()) << "capped by the clip";
        EXPECT_EQ(now->getRelativePosition(), later->getRelativePosition());
        EXPECT_EQ(now->getClippingRect(), later->getClippingRect());
        now->remove();
        later->remove();
        counted->remove();
    }
    // A whole text set meanwhile takes the place of what waited.
    CGUIExtendedText* e = make(60, start.c_str(), box);
    // Starting at 0 replaces the whole text with one that would need several lines at this width,
    // so a waiting tail applied after setText would be seen.
    e->replaceTailDeferred(0, L"#col:red#a b c d e f g h i j k l m n o p#col#");
    e->setText(L"xy");
    EXPECT_FALSE(e->isLayoutPending());
    EXPECT_EQ("[13 \"xy\"]", Describe(e));
    colors->drop();
}

} // namespace
