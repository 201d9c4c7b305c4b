// A handle tied to its closer: one move-only owner per kind of handle, so
// none is closed twice or forgotten. `Traits` names the handle type, its
// empty value and how it is closed.
#pragma once

#include <utility>
#ifdef _WIN32
#include <windows.h>
#endif

namespace archive {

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

#ifdef _WIN32
struct FileTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};
using unique_hfile = Unique<FileTraits>;
#endif

}  // namespace archive
