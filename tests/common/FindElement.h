#pragma once

// The first element of type T in the tree below element (element itself included, children in
// their order, depth first), or null.

#include "engine/gui/IGUIElement.h"

namespace ktest {

template <class T> T* FindBelow(eng::gui::IGUIElement* element)
{
    if (auto* found = dynamic_cast<T*>(element))
        return found;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        if (T* found = FindBelow<T>(node->element))
            return found;
    return nullptr;
}

} // namespace ktest
