#pragma once

// The three interfaces through which the rich-text element (CGUIExtendedText) and its tag
// handlers meet. A handler (ITextTag) is asked to perform each tag the text names; it changes
// the current colour, font or alignment, breaks the line, or hands a laid-out piece of content
// (ITextElement) to the element, which then owns and deletes it.

#include "engine/IReferenceCounted.h"
#include "engine/SColor.h"
#include "engine/array.h"
#include "engine/dimension2d.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class IGUIFont;

// Alignment of a line.
enum E_TEXT_ALIGN : u32 {
    ETA_LEFT = 0,
    ETA_CENTER = 1,
    ETA_RIGHT = 2,
};

// A laid-out piece of content. Not reference counted: the rich-text element holding it deletes it.
class ITextElement {
public:
    virtual ~ITextElement() = default;
    // Width and height in pixels; fixed while the piece is laid out (a text run grows when extended).
    virtual const core::dimension2d<s32>& getDimension() const = 0;
    // Draws into position (screen pixels, the piece's size), bounded by clip.
    virtual void draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver) = 0;
};

class IExtendedText;

// A tag handler. The rich-text element holds one reference on each handler it was given.
class ITextTag : public virtual IReferenceCounted {
public:
    // True when the handler serves tags of that name (compared exactly).
    virtual bool match(const core::string<wchar_t>& name) = 0;
    // Performs the tag at the current position of the layout.
    virtual void create(IExtendedText* text, const core::string<wchar_t>& name,
                        const core::array<core::string<wchar_t>>& arguments) = 0;
    ~ITextTag() override = default;
};

// The rich-text element as its handlers see it during a layout.
class IExtendedText {
public:
    virtual ~IExtendedText() = default;

    // Sets the colour of new text runs; closes the open run.
    virtual void setCurrentColor(video::SColor color) = 0;
    virtual video::SColor getCurrentColor() = 0;
    virtual video::SColor getDefaultColor() = 0;
    // Sets the font of new text runs (borrowed); closes the open run.
    virtual void setCurrentFont(IGUIFont* font) = 0;
    virtual IGUIFont* getCurrentFont() = 0;
    virtual IGUIFont* getDefaultFont() = 0;
    // Width available on the current line (the element's width minus the line's margins).
    virtual s32 getTotalLineSpace() = 0;
    // Width still free on the current line; negative after an overhanging piece.
    virtual s32 getLineSpaceRemaining() = 0;
    // Height of the current line so far.
    virtual s32 getLineHeight() = 0;
    // Places the piece on the current line (breaking first when it does not fit); takes ownership.
    virtual void insertTextElement(ITextElement* element) = 0;
    // Anchors the piece at the left or right edge; following lines flow around it. Takes ownership;
    // a piece wider than the element is deleted at once.
    virtual void insertAnchoredTextElement(ITextElement* element, bool left) = 0;
    virtual void insertLineBreak() = 0;
    // Measures text with the current font and appends it.
    virtual void appendText(const wchar_t* text) = 0;
    virtual E_TEXT_ALIGN getAlignment() = 0;
    // Breaks a line that already has content when the alignment changes.
    virtual void setAlignment(E_TEXT_ALIGN alignment) = 0;
};

} // namespace gui
} // namespace eng
