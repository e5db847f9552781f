#pragma once

// A node of the GUI element tree. A parent owns its children through reference counts (one per
// entry of its child list), places them relative to its own upper-left corner, clips them to its
// clipping rectangle, draws them after itself in the order of adding and hit-tests them in the
// opposite order. The default event handling hands an event to the parent and reports it
// absorbed. Widgets derive from this class; the GUI environment is the root.

#include "engine/IEventReceiver.h"
#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/gui/EGUIElementTypes.h"
#include "engine/list.h"
#include "engine/rect.h"

namespace eng {
namespace gui {

class IGUIEnvironment;

class IGUIElement : public IEventReceiver, public virtual IReferenceCounted {
public:
    // Adds itself to parent (when not null) and computes its absolute rectangles from it.
    IGUIElement(EGUI_ELEMENT_KIND kind, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~IGUIElement() override;

    // Default: the parent sees the event (its answer ignored); always true.
    bool OnEvent(const SEvent& event) override;
    // Recomputes the absolute and clipping rectangles, then those of every child.
    virtual void updateAbsolutePosition();
    // Grabs child, takes it from its former parent and appends it. Null is ignored.
    virtual void addChild(IGUIElement* child);
    // Unlinks and drops child when it is one of ours; may destroy it.
    virtual void removeChild(IGUIElement* child);
    // Leaves the parent; may destroy this element inside the call.
    virtual void remove();
    // Draws the children in list order when visible.
    virtual void draw();
    // Moves the relative rectangle, then updates the absolute position.
    virtual void move(core::vector2d<s32> offset);
    virtual bool isVisible() const;
    virtual void setVisible(bool visible);
    // A flag for the widgets; the tree never reads it.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    // Null gives the empty text.
    virtual void setText(const wchar_t* text);
    virtual const wchar_t* getText() const;
    virtual s32 getID() const;
    virtual void setID(s32 id);
    // Moves child to the end of the list (drawn last, hit first); false when not a child.
    virtual bool bringToFront(IGUIElement* child);
    virtual const core::list<IGUIElement*>& getChildren() const;
    // Children in list order, each followed by its own subtree when searchChildren is set;
    // never this element itself. Null when nothing matches.
    virtual IGUIElement* getElementFromId(s32 id, bool searchChildren = false) const;
    virtual const wchar_t* getTag() const;
    virtual void setTag(const wchar_t* tag);
    virtual core::rect<s32> getClippingRect() const;

    // The topmost visible element whose clipping rectangle holds point (edges included).
    IGUIElement* getElementFromPoint(const core::vector2d<s32>& point);

    IGUIElement* getParent() const { return m_pParent; }
    const core::rect<s32>& getRelativePosition() const { return m_relativeRect; }
    // Stores the rectangle only; call updateAbsolutePosition afterwards.
    void setRelativePosition(const core::rect<s32>& rectangle) { m_relativeRect = rectangle; }
    const core::rect<s32>& getAbsolutePosition() const { return m_absoluteRect; }
    IGUIEnvironment* getEnvironment() const { return m_pEnvironment; }
    EGUI_ELEMENT_KIND getType() const { return m_type; }

protected:
    // Hands event to the parent: the parent's answer, false without a parent. The parent may
    // destroy this element while it handles the event.
    bool passToParent(const SEvent& event);
    // Sends the parent a GUI event of the given code with this element as its caller; the
    // parent's answer, false (and nothing sent) without a parent. The parent may destroy this
    // element while it handles the event.
    bool sendGUIEvent(EGUI_EVENT_CODE code);

    core::list<IGUIElement*> m_children;
    IGUIElement* m_pParent = nullptr; // not a reference
    core::rect<s32> m_relativeRect;
    core::rect<s32> m_absoluteRect;
    core::rect<s32> m_absoluteClippingRect;
    bool m_visible = true;
    bool m_enabled = true;
    core::string<wchar_t> m_text;
    s32 m_id = -1;
    IGUIEnvironment* m_pEnvironment = nullptr; // not a reference; null in the root
    EGUI_ELEMENT_KIND m_type = EGUIET_ELEMENT;
    core::string<wchar_t> m_tag;

private:
    void computeAbsolutePosition();
};

} // namespace gui
} // namespace eng
