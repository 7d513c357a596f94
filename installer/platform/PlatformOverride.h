// Process-wide access to a platform interface, which a test can replace for its own scope.
#pragma once

#include <utility>

namespace velt::platform
{

template <class Interface>
Interface*& OverrideSlot()
{
    static Interface* slot = nullptr;
    return slot;
}

// Replaces the process's backend of Interface with `replacement` until it goes out of scope.
template <class Interface>
class ScopedOverride
{
public:
    explicit ScopedOverride(Interface& replacement)
        : m_previous(std::exchange(OverrideSlot<Interface>(), &replacement))
    {
    }
    ~ScopedOverride() { OverrideSlot<Interface>() = m_previous; }

    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    Interface* m_previous;
};

} // namespace velt::platform
