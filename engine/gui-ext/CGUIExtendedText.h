#pragma once

// A GUI element showing text with inline markup. Words wrap at the element's width, runs of
// spaces and line breaks are kept, and tags written between two '#' are handed to the plugged-in
// handlers (addTextTag), which change colour, font or alignment or insert pieces through
// IExtendedText. The text is laid out when it is set and when the element's size changed; the
// element then sets its own height to the laid-out text's. A tail replaced with
// replaceTailDeferred is laid out only when the element is next drawn, moved, positioned or asked
// for its lines (or updateLayout is called), so a text that changes many times between two frames
// is laid out once. It owns its lines and all pieces and holds one reference on every handler.
// Lines, the list nodes of their pieces and the text runs the element makes itself are kept from
// one layout to the next and used again, so a layout allocates only while it needs more of them
// than any layout before it, and a new layout frees nothing but the pieces handlers gave.
// Lines are drawn even while the element is invisible; its children only while it is visible.

#include "engine/gui-ext/CPlainTextElement.h"
#include "engine/gui-ext/IExtendedText.h"
#include "engine/gui/IGUIElement.h"
#include "engine/list.h"

#include <deque>
#include <memory>
#include <vector>

namespace eng {
namespace gui {

class CGUIExtendedText : public IGUIElement, private IExtendedText {
public:
    // The pieces of one line from left to right, linked as in core::list; the nodes belong to
    // the element's store of nodes.
    class CPieceList {
    public:
        struct SKListNode {
            SKListNode* next;
            SKListNode* prev;
            ITextElement* element;
            bool run; // a text run of the element's own store
        };
        SKListNode* getFirst() const { return m_first; }
        SKListNode* getLast() const { return m_last; }
        u32 size() const { return m_size; }
        u32 getSize() const { return m_size; }
        bool empty() const { return m_size == 0; }

    private:
        friend class CGUIExtendedText;
        SKListNode* m_first = nullptr;
        SKListNode* m_last = nullptr;
        u32 m_size = 0;
    };
    struct SLine {
        s32 height = 8;
        s32 usedWidth = 0;
        s32 leftMargin = 0;
        s32 rightMargin = 0;
        E_TEXT_ALIGN alignment = ETA_LEFT;
        CPieceList pieces; // owned
    };
    struct SAnchoredElement {
        s32 extent;
        s32 bottom;
        bool left;
        ITextElement* piece; // owned
    };

    // A non-null text is laid out at once (before any handler exists, so its tags are dropped).
    CGUIExtendedText(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                     const wchar_t* text = nullptr);
    ~CGUIExtendedText() override;

    // Stores the markup (null: empty) and lays it out.
    void setText(const wchar_t* text) override;
    // The text's first keep characters stay and the rest becomes tail (null: empty). Laid out as
    // setText would lay out the whole new text, but only from the last tag before keep onward,
    // while the width, the skin's font and the default colour are those of the last layout; the
    // whole text is laid out again otherwise.
    void replaceTail(u32 keep, const wchar_t* tail);
    // As replaceTail, but the new tail is laid out later (see above); the text is the new one at
    // once. Until then the element's rectangle (getRelativePosition) is that of the last layout.
    void replaceTailDeferred(u32 keep, const wchar_t* tail);
    // The same with the tail's length given: its first length characters (no zero among them).
    void replaceTailDeferred(u32 keep, const wchar_t* tail, u32 length);
    // Lays out what replaceTailDeferred left; nothing when nothing waits.
    void updateLayout();
    bool isLayoutPending() const { return m_pendingFrom != NothingPending; }
    void draw() override;
    // Both run the deferred layout first, at the place and with the clipping rectangle the
    // layout would have had when the tail was replaced.
    void updateAbsolutePosition() override;
    void move(core::vector2d<s32> offset) override;

    // Null is ignored; the element grabs the handler. Handlers are asked in the order added.
    void addTextTag(ITextTag* tag);
    // The first handler matching name, or null.
    ITextTag* getTextTagMatching(const core::string<wchar_t>& name) const;

    void setCurrentColor(video::SColor color) override;
    video::SColor getCurrentColor() override { return m_currentColor; }
    video::SColor getDefaultColor() override { return m_defaultColor; }
    void setCurrentFont(IGUIFont* font) override;
    IGUIFont* getCurrentFont() override { return m_pCurrentFont; }
    IGUIFont* getDefaultFont() override { return m_pDefaultFont; }
    s32 getTotalLineSpace() override { return m_totalLineSpace; }
    s32 getLineSpaceRemaining() override { return m_remainingSpace; }
    s32 getLineHeight() override;
    void insertTextElement(ITextElement* element) override;
    void insertAnchoredTextElement(ITextElement* element, bool left) override;
    void insertLineBreak() override;
    void appendText(const wchar_t* text) override;
    E_TEXT_ALIGN getAlignment() override;
    void setAlignment(E_TEXT_ALIGN alignment) override;

    // Appends text of the given size to the open run, or starts a run.
    void appendText(const wchar_t* text, const core::dimension2d<s32>& size);

    // The laid-out lines and anchored pieces, for inspection (a deferred layout runs first).
    const core::array<SLine*>& getLines() const
    {
        const_cast<CGUIExtendedText*>(this)->updateLayout();
        return m_lines;
    }
    const core::list<SAnchoredElement>& getAnchoredElements() const
    {
        const_cast<CGUIExtendedText*>(this)->updateLayout();
        return m_anchored;
    }

private:
    // The layout's state right after a tag that left no open run: where the next part of the
    // text starts, how far the lines and anchored pieces had got, and the current settings.
    struct SCheckpoint {
        u32 textPos;
        u32 lineCount;
        u32 pieceCount; // of the last line
        u32 nodeCount;  // of the whole layout
        u32 runCount;
        SLine last;     // its fields but the pieces
        u32 anchoredCount;
        s32 remainingSpace, totalLineSpace, currentLine, leftMargin, rightMargin, lineTop;
        video::SColor color;
        IGUIFont* font;
    };
    static constexpr u32 CheckpointCount = 4;
    static constexpr u32 NothingPending = 0xFFFFFFFFu;

    // The text from keep on becomes tail; the layout is due again from keep on (or from an earlier
    // change still waiting).
    void storeTail(u32 keep, const wchar_t* tail, u32 length);

    void layout();
    // Starts a layout from nothing; false when there is no skin or font (the old layout stays).
    bool beginLayout();
    // Lays out the text from position from on, then sets the element's height.
    void layoutFrom(u32 from);
    void recordCheckpoint(u32 textPos);
    // Back to the latest checkpoint at or before position; false when there is none.
    bool restoreCheckpoint(u32 position);
    SCheckpoint& latestCheckpoint()
    {
        return m_checkpoints[(m_checkpointNext + CheckpointCount - 1) % CheckpointCount];
    }
    void clearLayout();
    // The layout keeps its first lineCount lines, the first pieceCount pieces of the last of them
    // and the first nodeCount nodes and runCount runs of the stores; the pieces handlers gave
    // after those are deleted.
    void truncateLayout(u32 lineCount, u32 pieceCount, u32 nodeCount, u32 runCount);
    // A line from the store (fresh fields, no pieces) appended to the lines.
    SLine* addLine();
    // Appends piece to the current line; run: the piece is one of the element's own runs.
    void placePiece(ITextElement* piece, bool run);
    CPlainTextElement* newRun(const wchar_t* text, u32 length, const core::dimension2d<s32>& size);
    // Appends the length characters from text on, of the given size, to the open run or a new one.
    void appendRun(const wchar_t* text, u32 length, const core::dimension2d<s32>& size);
    void computeMargins(s32 lineTop, s32& left, s32& right) const;
    // body: the length characters between the two '#'; an empty name puts a literal '#'.
    void handleTag(const wchar_t* body, u32 length, const core::dimension2d<s32>& hashSize);
    SLine* currentLine() const { return m_lines.empty() ? nullptr : m_lines[m_lines.size() - 1]; }

    video::SColor m_currentColor = video::SColor(0xFF000000u);
    IGUIFont* m_pCurrentFont = nullptr;
    video::SColor m_defaultColor = video::SColor(0xFF000000u);
    IGUIFont* m_pDefaultFont = nullptr;
    s32 m_remainingSpace = 0;
    s32 m_width = 0;
    s32 m_totalLineSpace = 0;
    s32 m_currentLine = 0;
    s32 m_leftMargin = 0;
    s32 m_rightMargin = 0;
    s32 m_lineTop = 0;
    core::rect<s32> m_layoutRect;
    core::list<SAnchoredElement> m_anchored;
    CPlainTextElement* m_pOpenRun = nullptr;
    core::list<ITextTag*> m_tags;
    core::array<SLine*> m_lines; // the first lines of m_lineStore, in order
    // The stores used again from one layout to the next; a layout uses a prefix of each.
    static constexpr u32 NodeBlock = 512;
    std::deque<SLine> m_lineStore;
    std::vector<std::unique_ptr<CPieceList::SKListNode[]>> m_nodeBlocks;
    u32 m_nodesUsed = 0;
    std::deque<CPlainTextElement> m_runStore;
    u32 m_runsUsed = 0;
    SCheckpoint m_checkpoints[CheckpointCount]; // a ring: the latest is right before m_checkpointNext
    u32 m_checkpointCount = 0;
    u32 m_checkpointNext = 0;
    u32 m_pendingFrom = NothingPending; // the text from here on is not laid out yet
    // The layout's working copy of a tag's argument, kept from one use to the next.
    core::string<wchar_t> m_scratch;
    // The last tag bodies met and their names and arguments, so that a text repeating a few
    // tags splits each only once.
    struct SParsedTag {
        core::string<wchar_t> body;
        core::string<wchar_t> name;
        core::array<core::string<wchar_t>> arguments;
    };
    static constexpr u32 ParsedTagCount = 8;
    SParsedTag m_parsedTags[ParsedTagCount];
    u32 m_parsedTagsUsed = 0;
    u32 m_nextParsedTag = 0; // the entry a new body replaces once all are used
    const SParsedTag& parseTag(const wchar_t* body, u32 length);
};

} // namespace gui
} // namespace eng
