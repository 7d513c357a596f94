// Ownership of a parentless top-level window.
#pragma once

#include <wx/weakref.h>

// Holds a top-level window that nothing else owns and deletes it when replaced or when the
// holder goes. The toolkit deletes every top-level window still open when it shuts down, which
// can come before the holder's end (after an exception left a modal loop, say); the weak
// reference forgets a window deleted that way, so no window is deleted twice.
//
// The delete is immediate rather than through Destroy(): Destroy() leaves the deletion to the
// main loop's idle time, and a window that ended its modal loop has no events left to handle.
template <typename Window>
class OwnedWindow
{
public:
    OwnedWindow() = default;
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;
    ~OwnedWindow() { Reset(); }

    void Reset(Window* window = nullptr)
    {
        Window* previous = m_window.get();
        m_window = window;
        if (previous != window)
            delete previous;
    }

    Window* Get() const { return m_window.get(); }
    Window* operator->() const { return m_window.get(); }
    explicit operator bool() const { return m_window.get() != nullptr; }

private:
    wxWeakRef<Window> m_window;
};
