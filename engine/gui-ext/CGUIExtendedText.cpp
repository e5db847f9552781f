/*
 * Breaks a text with embedded #...# tags into lines of measured pieces and draws them. Setters and
 * tail replacements store the text; layoutFrom then reads words, spaces, line breaks and tags in
 * order, and appendRun or placePiece puts the results on the current line. Tag handlers called
 * during that pass change colour, font or alignment, or insert pieces. Checkpoints recorded behind
 * tags let updateLayout resume near a changed tail instead of starting over. Deferred changes wait
 * until updateLayout runs, which draw, move and updateAbsolutePosition do first.
 */
#include "engine/gui-ext/CGUIExtendedText.h"

#include "engine/IVideoDriver.h"
#include "engine/gui-ext/CPlainTextElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

#include <algorithm>

namespace eng {
namespace gui {

namespace {

// Of the codes up to '#', tab, '!' and '"' still belong to a word. Zero does not, so a loop over
// word characters stops at the terminator.
bool IsWordChar(wchar_t c)
{
    // Letters and most signs come after '#', the last of the five that end a word.
    return c > L'#' || (c != L'\0' && c != L' ' && c != L'\n' && c != L'\r' && c != L'#');
}

// to becomes the count characters from from on; its block is kept when large enough.
void Assign(core::string<wchar_t>& to, const wchar_t* from, u32 count)
{
    // truncate keeps the capacity, where assigning a new string could replace the block. The
    // source must not lie in the target's own block, because append with a length does not guard
    // against that.
    to.truncate(0);
    to.append(from, count);
}

// A null text counts as empty.
u32 Length(const wchar_t* text)
{
    u32 length = 0;
    if (text)
        while (text[length])
            ++length;
    return length;
}

} // namespace

// With a null text no layout runs and there is no line yet, which is why the line getters and
// setAlignment test for a missing line.
CGUIExtendedText::CGUIExtendedText(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                   const core::rect<s32>& rectangle, const wchar_t* text)
    : IGUIElement(EGUIET_EXTENDED_TEXT, environment, parent, id, rectangle)
{
    if (text) {
        m_text = text;
        layout();
    }
}

// Releases the references taken by addTextTag, then the pieces, which this element owns.
CGUIExtendedText::~CGUIExtendedText()
{
    for (auto* node = m_tags.getFirst(); node; node = node->next)
        node->element->drop();
    m_tags.clear();
    clearLayout();
}

void CGUIExtendedText::setText(const wchar_t* text)
{
    m_text = text ? text : L"";
    // The full layout below covers the whole text, so an earlier deferred change must not trigger
    // another one.
    m_pendingFrom = NothingPending;
    layout();
}

// Keeps the first keep characters and puts length characters of tail behind them, without any
// layout. A keep beyond the end means a plain append. The tail must not point into m_text, whose
// block may be replaced by reserve before the copy. With a capacity of 100, keep 90 and length 20
// reserve 200 rather than 110.
void CGUIExtendedText::storeTail(u32 keep, const wchar_t* tail, u32 length)
{
    if (keep > m_text.size())
        keep = m_text.size();
    // Geometric growth: a text that grows by a line at a time is not copied at every line.
    if (keep + length > m_text.capacity())
        m_text.reserve(std::max(keep + length, 2 * m_text.capacity()));
    m_text.truncate(keep);
    if (tail && length > 0)
        m_text.append(tail, length);
    // The smallest keep since the last layout counts: deferred calls with 50, 30 and 40 leave 30,
    // so the next layout starts no later than the earliest change.
    m_pendingFrom = std::min(m_pendingFrom, keep);
}

void CGUIExtendedText::replaceTail(u32 keep, const wchar_t* tail)
{
    storeTail(keep, tail, Length(tail));
    updateLayout();
}

// Only stores the text, so several replacements between two draws cost one layout.
void CGUIExtendedText::replaceTailDeferred(u32 keep, const wchar_t* tail)
{
    storeTail(keep, tail, Length(tail));
}

void CGUIExtendedText::replaceTailDeferred(u32 keep, const wchar_t* tail, u32 length)
{
    // A null tail gets length 0, so storeTail reserves no room for characters that do not come.
    storeTail(keep, tail, tail ? length : 0);
}

// Brings the layout up to date with the stored text, from the last usable checkpoint where
// possible. With checkpoints at 10, 40 and 70 and a change from 50 on, the one at 70 is dropped
// and reading resumes at 40.
void CGUIExtendedText::updateLayout()
{
    if (m_pendingFrom == NothingPending)
        return;
    const u32 keep = m_pendingFrom;
    m_pendingFrom = NothingPending;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    // A checkpoint holds positions, colours and fonts computed for one width, default font and
    // default colour. When one of these differs, the kept part would be wrong too, so everything
    // is laid out again.
    const bool sameSettings = skin && m_pDefaultFont && skin->getFont() == m_pDefaultFont &&
                              skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT) == m_defaultColor &&
                              m_relativeRect.getWidth() == m_width && m_relativeRect.getWidth() == m_layoutRect.getWidth();
    if (!sameSettings || !restoreCheckpoint(keep)) {
        layout();
        return;
    }
    layoutFrom(latestCheckpoint().textPos);
}

// layoutFrom rewrites the bottom edge of m_relativeRect, so pending text is laid out before the
// base class gets the call.
void CGUIExtendedText::updateAbsolutePosition()
{
    updateLayout();
    IGUIElement::updateAbsolutePosition();
}

void CGUIExtendedText::move(core::vector2d<s32> offset)
{
    updateLayout();
    IGUIElement::move(offset);
}

// Saves the state of the pass at textPos in a ring whose oldest entry is overwritten once it is
// full. Pieces are saved as counts only, which works because lines, nodes, runs and anchored
// elements are added at the end. The current line's metrics are copied, since later pieces change
// them. No run may be open: its text could still grow, and a count cannot cut it back.
void CGUIExtendedText::recordCheckpoint(u32 textPos)
{
    SCheckpoint& c = m_checkpoints[m_checkpointNext];
    m_checkpointNext = (m_checkpointNext + 1) % CheckpointCount;
    m_checkpointCount = std::min(m_checkpointCount + 1, CheckpointCount);
    const SLine* line = currentLine();
    c.textPos = textPos;
    c.lineCount = m_lines.size();
    c.pieceCount = line->pieces.size();
    c.nodeCount = m_nodesUsed;
    c.runCount = m_runsUsed;
    c.last.height = line->height;
    c.last.usedWidth = line->usedWidth;
    c.last.leftMargin = line->leftMargin;
    c.last.rightMargin = line->rightMargin;
    c.last.alignment = line->alignment;
    c.anchoredCount = m_anchored.size();
    c.remainingSpace = m_remainingSpace;
    c.totalLineSpace = m_totalLineSpace;
    c.currentLine = m_currentLine;
    c.leftMargin = m_leftMargin;
    c.rightMargin = m_rightMargin;
    c.lineTop = m_lineTop;
    c.color = m_currentColor;
    c.font = m_pCurrentFont;
}

// Drops the checkpoints behind position, as the text before them may have changed, and returns the
// layout to the latest one left. When none is left it returns false and the pieces stay as they
// are.
bool CGUIExtendedText::restoreCheckpoint(u32 position)
{
    while (m_checkpointCount > 0 && latestCheckpoint().textPos > position) {
        // Adding CheckpointCount first keeps the index from going below zero: from slot 0 it steps
        // back to the last slot.
        m_checkpointNext = (m_checkpointNext + CheckpointCount - 1) % CheckpointCount;
        --m_checkpointCount;
    }
    if (m_checkpointCount == 0)
        return false;
    const SCheckpoint& c = latestCheckpoint();
    truncateLayout(c.lineCount, c.pieceCount, c.nodeCount, c.runCount);
    SLine* line = currentLine();
    line->height = c.last.height;
    line->usedWidth = c.last.usedWidth;
    line->leftMargin = c.last.leftMargin;
    line->rightMargin = c.last.rightMargin;
    line->alignment = c.last.alignment;
    // truncateLayout does not touch anchored elements. They are listed in order of insertion, so
    // the ones newer than the checkpoint are at the end, and their pieces are owned here.
    while (m_anchored.size() > c.anchoredCount) {
        delete m_anchored.getLast()->element.piece;
        m_anchored.erase(m_anchored.getLast());
    }
    m_remainingSpace = c.remainingSpace;
    m_totalLineSpace = c.totalLineSpace;
    m_currentLine = c.currentLine;
    m_leftMargin = c.leftMargin;
    m_rightMargin = c.rightMargin;
    // This cannot be left as it is: layoutFrom ends by storing the total height in m_lineTop.
    m_lineTop = c.lineTop;
    m_currentColor = c.color;
    m_pCurrentFont = c.font;
    // The pointer may refer to a run that was just given back for reuse.
    m_pOpenRun = nullptr;
    return true;
}

// Takes a reference that the destructor drops. Nothing is laid out here, so the tag takes effect
// when text naming it is next read.
void CGUIExtendedText::addTextTag(ITextTag* tag)
{
    if (!tag)
        return;
    tag->grab();
    m_tags.pushBack(tag);
}

// The first registered tag that matches wins. The caller gets no reference of its own.
ITextTag* CGUIExtendedText::getTextTagMatching(const core::string<wchar_t>& name) const
{
    for (auto* node = m_tags.getFirst(); node; node = node->next)
        if (node->element->match(name))
            return node->element;
    return nullptr;
}

// A run has a single colour and font, so the open one is closed and the following text starts
// another.
void CGUIExtendedText::setCurrentColor(video::SColor color)
{
    m_currentColor = color;
    m_pOpenRun = nullptr;
}

void CGUIExtendedText::setCurrentFont(IGUIFont* font)
{
    m_pCurrentFont = font;
    m_pOpenRun = nullptr;
}

s32 CGUIExtendedText::getLineHeight()
{
    SLine* line = currentLine();
    return line ? line->height : 0;
}

E_TEXT_ALIGN CGUIExtendedText::getAlignment()
{
    SLine* line = currentLine();
    return line ? line->alignment : ETA_LEFT;
}

// Alignment belongs to a whole line. If the current line already has pieces, a new line is
// started, so that they keep their alignment.
void CGUIExtendedText::setAlignment(E_TEXT_ALIGN alignment)
{
    SLine* line = currentLine();
    if (!line || line->alignment == alignment)
        return;
    if (line->usedWidth > 0)
        insertLineBreak();
    // The line is fetched again because the break may have made a new one, which inherited the old
    // alignment.
    currentLine()->alignment = alignment;
}

void CGUIExtendedText::truncateLayout(u32 lineCount, u32 pieceCount, u32 nodeCount, u32 runCount)
{
    // Nodes are taken in the order pieces are placed, line after line: those past nodeCount are
    // the pieces of the lines past lineCount and the last pieces of that line.
    for (u32 i = nodeCount; i < m_nodesUsed; ++i) {
        CPieceList::SKListNode& node = m_nodeBlocks[i / NodeBlock][i % NodeBlock];
        // Runs live in m_runStore and are used again; the other pieces were handed over by
        // insertTextElement and are deleted here.
        if (!node.run)
            delete node.element;
    }
    m_nodesUsed = nodeCount;
    m_runsUsed = runCount;
    // m_lines holds only pointers; the line objects stay in m_lineStore for addLine to reuse.
    while (m_lines.size() > lineCount)
        m_lines.erase(m_lines.size() - 1);
    if (lineCount == 0)
        return;
    // The cut-off nodes still have their links, so the list can be walked back from its end. With
    // pieceCount 0 the walk ends at null and the list becomes empty.
    CPieceList& pieces = m_lines[lineCount - 1]->pieces;
    for (; pieces.m_size > pieceCount; --pieces.m_size)
        pieces.m_last = pieces.m_last->prev;
    if (pieces.m_last)
        pieces.m_last->next = nullptr;
    else
        pieces.m_first = nullptr;
}

// Takes the next line object from the store, reset to its defaults. As m_lines and the callers
// keep its address, the store must not move its elements when it grows.
CGUIExtendedText::SLine* CGUIExtendedText::addLine()
{
    const u32 index = m_lines.size();
    if (index == m_lineStore.size())
        m_lineStore.emplace_back();
    SLine* line = &m_lineStore[index];
    *line = SLine();
    m_lines.pushBack(line);
    return line;
}

void CGUIExtendedText::placePiece(ITextElement* piece, bool run)
{
    const core::dimension2d<s32> size = piece->getDimension();
    // Breaks at most once. A piece wider than a whole line is placed all the same and leaves
    // negative space: 120 on a line of 100 leaves -20, so the next piece breaks again.
    if (m_remainingSpace < size.width)
        insertLineBreak();
    m_remainingSpace -= size.width;
    SLine* line = currentLine();
    line->height = std::max(line->height, size.height);
    // Nodes come from separately allocated blocks, so adding one leaves the addresses in existing
    // links valid.
    if (m_nodesUsed == m_nodeBlocks.size() * NodeBlock)
        m_nodeBlocks.push_back(std::make_unique<CPieceList::SKListNode[]>(NodeBlock));
    CPieceList::SKListNode* node = &m_nodeBlocks[m_nodesUsed / NodeBlock][m_nodesUsed % NodeBlock];
    ++m_nodesUsed;
    CPieceList& pieces = line->pieces;
    *node = CPieceList::SKListNode{nullptr, pieces.m_last, piece, run};
    if (pieces.m_last)
        pieces.m_last->next = node;
    else
        pieces.m_first = node;
    pieces.m_last = node;
    ++pieces.m_size;
    line->usedWidth += size.width;
    // Text that follows must come after this piece, so it may not join an earlier run. appendRun
    // sets the pointer again for a run it places itself.
    m_pOpenRun = nullptr;
}

// Hands out the next stored run, adding one only when all are in use. assign replaces whatever a
// reused run held before.
CPlainTextElement* CGUIExtendedText::newRun(const wchar_t* text, u32 length, const core::dimension2d<s32>& size)
{
    if (m_runsUsed == m_runStore.size())
        m_runStore.emplace_back(nullptr, size, m_currentColor, m_pCurrentFont);
    CPlainTextElement* run = &m_runStore[m_runsUsed++];
    run->assign(text, length, size, m_currentColor, m_pCurrentFont);
    return run;
}

void CGUIExtendedText::clearLayout()
{
    truncateLayout(0, 0, 0, 0);
    for (auto* node = m_anchored.getFirst(); node; node = node->next)
        delete node->element.piece;
    m_anchored.clear();
    m_pOpenRun = nullptr;
    // The checkpoints describe pieces that no longer exist.
    m_checkpointCount = 0;
}

// Gives the space taken at each side by anchored elements reaching down to lineTop; one ending
// exactly there still counts. Extents are measured from the text's edge, so the largest is taken,
// not the sum. With left extents of 40 down to 50 and 70 down to 30, the margin is 70 at height 20
// and 40 at height 40.
void CGUIExtendedText::computeMargins(s32 lineTop, s32& left, s32& right) const
{
    left = 0;
    right = 0;
    for (auto* node = m_anchored.getFirst(); node; node = node->next) {
        const SAnchoredElement& a = node->element;
        if (a.bottom < lineTop)
            continue;
        if (a.left)
            left = std::max(left, a.extent);
        else
            right = std::max(right, a.extent);
    }
}

void CGUIExtendedText::insertLineBreak()
{
    SLine* previous = currentLine();
    SLine* line = addLine();
    if (previous) {
        line->alignment = previous->alignment;
        // Must precede computeMargins: the new line's own top decides which anchored elements
        // still narrow it.
        m_lineTop += previous->height;
    }
    m_currentLine = static_cast<s32>(m_lines.size()) - 1;
    computeMargins(m_lineTop, m_leftMargin, m_rightMargin);
    line->leftMargin = m_leftMargin;
    line->rightMargin = m_rightMargin;
    // With a width of 200 and a left margin of 40, 160 remain for pieces.
    m_totalLineSpace = m_width - m_leftMargin - m_rightMargin;
    m_remainingSpace = m_totalLineSpace;
    m_pOpenRun = nullptr;
}

// Takes ownership of the element; truncateLayout deletes it when the layout is cleared or cut
// back.
void CGUIExtendedText::insertTextElement(ITextElement* element)
{
    if (element)
        placePiece(element, false);
}

void CGUIExtendedText::insertAnchoredTextElement(ITextElement* element, bool left)
{
    if (!element)
        return;
    const core::dimension2d<s32> size = element->getDimension();
    // Takes ownership even when the element is refused. Without this test the loop below could not
    // end, since no line offers more than m_width.
    if (size.width > m_width) {
        delete element;
        return;
    }
    while (m_remainingSpace < size.width)
        insertLineBreak();
    SAnchoredElement anchored;
    // The extent includes the margin already there: an element 30 wide next to a margin of 40
    // reaches 70 from the edge.
    anchored.extent = size.width + (left ? m_leftMargin : m_rightMargin);
    anchored.bottom = m_lineTop + size.height;
    anchored.left = left;
    anchored.piece = element;
    m_anchored.pushBack(anchored);
    computeMargins(m_lineTop, m_leftMargin, m_rightMargin);
    SLine* line = currentLine();
    // Pieces already on this line shift as well, because draw starts the line at its margin.
    line->leftMargin = m_leftMargin;
    line->rightMargin = m_rightMargin;
    m_totalLineSpace -= size.width;
    m_remainingSpace -= size.width;
}

void CGUIExtendedText::appendText(const wchar_t* text)
{
    const core::dimension2d<s32> size =
        m_pCurrentFont ? m_pCurrentFont->getDimension(text ? text : L"") : core::dimension2d<s32>(0, 0);
    appendText(text, size);
}

// For callers that have measured the text already; the size is taken as given.
void CGUIExtendedText::appendText(const wchar_t* text, const core::dimension2d<s32>& size)
{
    appendRun(text, Length(text), size);
}

void CGUIExtendedText::appendRun(const wchar_t* text, u32 length, const core::dimension2d<s32>& size)
{
    // The break also closes the open run, so the text then goes into a new run on the new line
    // instead of extending the old one.
    if (size.width > m_remainingSpace)
        insertLineBreak();
    if (m_pOpenRun) {
        m_pOpenRun->append(text, length, size);
        m_remainingSpace -= size.width;
        SLine* line = currentLine();
        line->usedWidth += size.width;
        line->height = std::max(line->height, size.height);
        return;
    }
    CPlainTextElement* run = newRun(text, length, size);
    placePiece(run, true);
    // Set only now, because placePiece clears it.
    m_pOpenRun = run;
}

// Splits a tag body at ':', so "a:b:c" gives the name "a" and the arguments "b" and "c", and "a:"
// gives one empty argument. Results are cached by body; once ParsedTagCount are held, new ones
// replace them in turn. The returned reference is therefore good only until its slot is reused.
const CGUIExtendedText::SParsedTag& CGUIExtendedText::parseTag(const wchar_t* body, u32 length)
{
    for (u32 i = 0; i < m_parsedTagsUsed; ++i) {
        const SParsedTag& known = m_parsedTags[i];
        if (known.body.size() == length && std::equal(body, body + length, known.body.c_str()))
            return known;
    }
    u32 index = m_parsedTagsUsed;
    if (m_parsedTagsUsed < ParsedTagCount) {
        ++m_parsedTagsUsed;
    } else {
        index = m_nextParsedTag;
        m_nextParsedTag = (m_nextParsedTag + 1) % ParsedTagCount;
    }
    SParsedTag& tag = m_parsedTags[index];
    Assign(tag.body, body, length);
    // The name, then the arguments, each ended by ':' or the tag's end.
    const wchar_t* end = body + length;
    const wchar_t* c = body;
    while (c < end && *c != L':')
        ++c;
    Assign(tag.name, body, static_cast<u32>(c - body));
    // Erasing one by one keeps the array's block, which clear would free.
    while (tag.arguments.size() > 0)
        tag.arguments.erase(tag.arguments.size() - 1);
    while (c < end) {
        const wchar_t* start = ++c;
        while (c < end && *c != L':')
            ++c;
        Assign(m_scratch, start, static_cast<u32>(c - start));
        tag.arguments.pushBack(m_scratch);
    }
    return tag;
}

// An empty name, as in "##", shows a single '#'. A name that no registered tag matches shows
// nothing.
void CGUIExtendedText::handleTag(const wchar_t* body, u32 length, const core::dimension2d<s32>& hashSize)
{
    const SParsedTag& parsed = parseTag(body, length);
    if (parsed.name.size() == 0) {
        appendText(L"#", hashSize);
        return;
    }
    if (ITextTag* tag = getTextTagMatching(parsed.name))
        tag->create(this, parsed.name, parsed.arguments);
}

void CGUIExtendedText::layout()
{
    if (beginLayout())
        layoutFrom(0);
}

// Resets the pass to an empty first line at the full width. Without a skin or a font it returns
// false before clearLayout, so the old pieces stay.
bool CGUIExtendedText::beginLayout()
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    if (!skin)
        return false;
    m_pDefaultFont = skin->getFont();
    m_defaultColor = skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
    m_pCurrentFont = m_pDefaultFont;
    m_currentColor = m_defaultColor;
    if (!m_pDefaultFont)
        return false;

    clearLayout();
    m_leftMargin = 0;
    m_rightMargin = 0;
    m_lineTop = 0;
    m_width = m_relativeRect.getWidth();
    m_totalLineSpace = m_width;
    m_remainingSpace = m_width;
    // layoutFrom and recordCheckpoint need a current line from the start.
    addLine();
    m_currentLine = 0;
    return true;
}

// Reads m_text from the given position to its end. The position must be 0 after beginLayout, or
// that of the checkpoint just restored, so that the state fits the text. The default font must not
// be null.
void CGUIExtendedText::layoutFrom(u32 from)
{
    // The space and '#' are measured in the skin's font, whatever font a tag has set.
    const s32 spaceWidth = m_pDefaultFont->getDimension(L" ").width;
    const core::dimension2d<s32> hashSize = m_pDefaultFont->getDimension(L"#");

    const wchar_t* text = m_text.c_str();
    const wchar_t* p = text + from;
    while (*p) {
        if (IsWordChar(*p)) {
            const wchar_t* start = p;
            while (IsWordChar(*p))
                ++p;
            const u32 length = static_cast<u32>(p - start);
            core::dimension2d<s32> size(0, 0);
            if (m_pCurrentFont) {
                // Measured where it stands, ended for the moment by a zero in place of the
                // character after it.
                const u32 end = static_cast<u32>(p - text);
                const wchar_t after = m_text[end];
                m_text[end] = 0;
                size = m_pCurrentFont->getDimension(start);
                // Put back before reading goes on, or the text would end here. At the end of the
                // text the character is the terminator and nothing changes.
                m_text[end] = after;
            }
            // The spaces after the word go with it in one append when both fit the line as it
            // stands; the run and the line come out as if appended one after the other.
            const wchar_t* spaces = p;
            while (*spaces == L' ')
                ++spaces;
            const s32 spacesWidth = static_cast<s32>(spaces - p) * spaceWidth;
            // With 100 left, a word of 40 and three spaces of 5 go in as one piece of 55. With 50
            // left the word goes in alone, and the spaces, 15 against the remaining 10, become a
            // line break below.
            if (spaces > p && size.width <= m_remainingSpace && size.width + spacesWidth <= m_remainingSpace) {
                // Spaces appended alone have height 1, so the joined piece is at least that high.
                appendRun(start, static_cast<u32>(spaces - start),
                          core::dimension2d<s32>(size.width + spacesWidth, std::max(size.height, 1)));
                p = spaces;
            } else {
                appendRun(start, length, size);
            }
        }
        if (*p == L' ') {
            const wchar_t* start = p;
            while (*p == L' ')
                ++p;
            const s32 count = static_cast<s32>(p - start);
            const s32 width = count * spaceWidth;
            if (width <= m_remainingSpace) {
                appendRun(start, static_cast<u32>(count), core::dimension2d<s32>(width, 1));
            } else {
                // Spaces that do not fit are dropped, so the new line does not begin with them.
                insertLineBreak();
            }
        }
        if (*p == L'\n' || *p == L'\r') {
            s32 newLines = 0, returns = 0;
            while (*p == L'\n' || *p == L'\r') {
                if (*p == L'\n')
                    ++newLines;
                else
                    ++returns;
                ++p;
            }
            // The larger count makes a "\r\n" pair one break: "\r\n\r\n" has two of each and gives
            // two breaks.
            for (s32 i = std::max(newLines, returns); i > 0; --i)
                insertLineBreak();
        }
        if (*p == L'#') {
            const wchar_t* start = ++p;
            while (*p && *p != L'#')
                ++p;
            if (!*p)
                break; // unclosed: the rest of the text shows nothing
            const u32 length = static_cast<u32>(p - start);
            ++p;
            handleTag(start, length, hashSize);
            // Text right behind "##", or behind a tag that left a run open, gets no checkpoint,
            // because that run may still grow.
            if (!m_pOpenRun)
                recordCheckpoint(static_cast<u32>(p - text));
        }
    }

    s32 height = static_cast<s32>(m_lines.size()) * m_lines[0]->height;
    height = std::min(height, m_absoluteClippingRect.lowerRight.y - m_relativeRect.upperLeft.y);
    m_relativeRect.lowerRight.y = m_relativeRect.upperLeft.y + height;
    // Remembers the rectangle this layout was made for; updateLayout and draw compare against it
    // to notice a resize.
    m_layoutRect = m_relativeRect;
    m_lineTop = height;
}

void CGUIExtendedText::draw()
{
    updateLayout();
    if (m_text.size() == 0)
        return;
    // A resize since the last layout makes the line breaks stale, so all of it is redone.
    if (m_relativeRect.getWidth() != m_layoutRect.getWidth() || m_relativeRect.getHeight() != m_layoutRect.getHeight())
        layout();
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;

    const core::rect<s32>& clip = m_absoluteClippingRect;
    // Pieces on lines may draw one pixel further right and four further down than the clipping
    // rectangle; anchored pieces below get the plain one.
    const core::rect<s32> pieceClip(clip.upperLeft.x, clip.upperLeft.y, clip.lowerRight.x + 1, clip.lowerRight.y + 4);
    s32 y = m_absoluteRect.upperLeft.y;
    for (u32 i = 0; i < m_lines.size(); ++i) {
        SLine* line = m_lines[i];
        const s32 h = line->height;
        if (!(y > clip.lowerRight.y || y + h < clip.upperLeft.y)) {
            const s32 left = m_absoluteRect.upperLeft.x + line->leftMargin;
            // With an element from 0 to 200, a left margin of 40 and pieces 100 wide in all, 160
            // are available: a centred line starts at 70, a right-aligned one at 100.
            const s32 available = m_absoluteRect.lowerRight.x - line->rightMargin - left;
            s32 x = left;
            if (line->alignment == ETA_CENTER)
                x = left + (available - line->usedWidth) / 2;
            else if (line->alignment == ETA_RIGHT)
                x = left + available - line->usedWidth;
            for (auto* node = line->pieces.getFirst(); node; node = node->next) {
                const core::dimension2d<s32> size = node->element->getDimension();
                node->element->draw(core::rect<s32>(x, y, x + size.width, y + size.height), pieceClip, driver);
                x += size.width;
            }
        }
        // Lines outside the clipping rectangle are not drawn but still move y on, so the later
        // ones keep their places.
        y += h;
    }

    for (auto* node = m_anchored.getFirst(); node; node = node->next) {
        const SAnchoredElement& a = node->element;
        const core::dimension2d<s32> size = a.piece->getDimension();
        const s32 x = a.left ? m_absoluteRect.upperLeft.x : m_absoluteRect.lowerRight.x - size.width;
        // bottom counts from the top of the text, so the piece's own height is taken off again to
        // get its upper edge.
        const s32 top = m_absoluteRect.upperLeft.y + a.bottom - size.height;
        a.piece->draw(core::rect<s32>(x, top, x + size.width, top + size.height), clip, driver);
    }

    if (isVisible())
        IGUIElement::draw();
}

} // namespace gui
} // namespace eng
