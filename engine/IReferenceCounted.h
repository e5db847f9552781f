#pragma once

// Base of the device, video, file and GUI interfaces. An object starts with one
// reference; grab adds one, drop releases one and deletes the object through its
// virtual destructor when none is left. Derive virtually where the interfaces say so.

#include <type_traits>

namespace eng {

class IReferenceCounted {
public:
    IReferenceCounted() = default;
    virtual ~IReferenceCounted() = default;

    IReferenceCounted(const IReferenceCounted&) = delete;
    IReferenceCounted& operator=(const IReferenceCounted&) = delete;

    void grab() const { ++m_referenceCounter; }

    // Returns true when this call deleted the object.
    bool drop() const
    {
        if (--m_referenceCounter == 0) {
            delete this;
            return true;
        }
        return false;
    }

    int getReferenceCount() const { return m_referenceCounter; }

    // Narrow name for debugging; null unless a class sets one. Not owned.
    const char* getDebugName() const { return m_debugName; }

protected:
    void setDebugName(const char* name) { m_debugName = name; }

private:
    const char* m_debugName = nullptr;
    mutable int m_referenceCounter = 1;
};

// Points slot at value and moves the held reference with it: grabs value, then drops what slot
// held (which may delete it). Either may be null. Grabbing first keeps an object that slot
// already holds alive when it is set again. Only slot fixes T, so null and pointers to derived
// classes can be passed as value.
template <class T>
void replaceReference(T*& slot, std::common_type_t<T>* value)
{
    if (value)
        value->grab();
    if (slot)
        slot->drop();
    slot = value;
}

} // namespace eng
