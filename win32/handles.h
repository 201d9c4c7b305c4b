// Win32 handles tied to their closers, and COM and device contexts held
// for a scope.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace win32 {

// A handle tied to its closer: one move-only owner per kind of handle, so
// none is closed twice or forgotten. `Traits` names the handle type, its
// empty value and how it is closed.
template <class Traits>
class Unique {
public:
    using Handle = typename Traits::Handle;

    Unique() = default;
    explicit Unique(Handle h) : m_h(h) {}
    Unique(Unique&& other) noexcept : m_h(std::exchange(other.m_h, Traits::Empty())) {}
    Unique& operator=(Unique&& other) noexcept
    {
        reset(std::exchange(other.m_h, Traits::Empty()));
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    ~Unique() { reset(); }

    [[nodiscard]] Handle get() const { return m_h; }
    explicit operator bool() const { return m_h != Traits::Empty(); }
    void reset(Handle h = Traits::Empty())
    {
        if (m_h != Traits::Empty())
            Traits::Close(m_h);
        m_h = h;
    }

private:
    Handle m_h = Traits::Empty();
};

struct FontTraits {
    using Handle = HFONT;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};
struct BrushTraits {
    using Handle = HBRUSH;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};
using unique_hfont = Unique<FontTraits>;
using unique_hbrush = Unique<BrushTraits>;

// COM in a single-threaded apartment on the calling thread, for as long as
// the object lives.
class ComApartment {
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }

private:
    HRESULT m_result;
};

// A window's device context, released to it.
class WindowDC {
public:
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    [[nodiscard]] HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

}  // namespace win32
