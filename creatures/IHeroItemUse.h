#pragma once

// The hero's uses of an item picked in the inventory window: reading, eating or drinking, and
// dipping one item into a liquid. The window calls them through this interface; the game installs
// the hero's implementation when it has one, and with none installed the clicks of those modes do
// nothing but what the window itself does after a click.

#include "items/TInvActionFlags.h"

class CItem;

class IHeroItemUse {
public:
    virtual ~IHeroItemUse() = default;
    // Reads the item; flags say what the window does next (a scroll may ask for another mode).
    virtual bool Read(CItem& item, TInvActionFlags& flags) = 0;
    // True when the item was eaten or drunk (the window then removes one piece). onFloor: the item
    // lies on the hero's cell; fromContainer: a drink whose container is given back.
    virtual bool Eat(CItem& item, bool onFloor, bool fromContainer) = 0;
    // Dips item into liquid; usedUp asks the window to remove one piece of the liquid. False when
    // nothing happened.
    virtual bool Dip(CItem& item, CItem& liquid, bool& usedUp) = 0;
};
