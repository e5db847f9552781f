#pragma once

// A sheet of equal pictures cut from one texture, drawn by index. Not an element; reference
// counted, the creator holds it.

#include "engine/IReferenceCounted.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {
namespace gui {

class IGUIImageList : public virtual IReferenceCounted {
public:
    ~IGUIImageList() override = default;

    // Draws cell index with its upper-left corner at destPos; nothing for an index out of range.
    virtual void draw(s32 index, const core::vector2d<s32>& destPos, const core::rect<s32>* clip = nullptr) = 0;
    virtual s32 getImageCount() const = 0;
    // Pixels of one cell.
    virtual core::dimension2d<s32> getImageSize() const = 0;
};

} // namespace gui
} // namespace eng
