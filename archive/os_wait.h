// How either system's file layer waits for a file another instance or
// program holds: it tries again every poll until the wait is over, and tells
// the window once, the first time it finds the file held.
#pragma once

#include <chrono>
#include <thread>

#include "archive/os.h"

namespace archive::os {

class Wait {
public:
    explicit Wait(const Patience& patience)
        : patience_(patience), deadline_(std::chrono::steady_clock::now() + patience.most)
    {
    }

    // False once the wait is over; otherwise waits one poll, so the caller
    // tries again.
    [[nodiscard]] bool Again()
    {
        if (std::chrono::steady_clock::now() >= deadline_)
            return false;
        if (!told_ && patience_.waiting) {
            told_ = true;
            patience_.waiting();
        }
        std::this_thread::sleep_for(kPoll);
        return true;
    }

private:
    static constexpr std::chrono::milliseconds kPoll{20};
    const Patience& patience_;
    const std::chrono::steady_clock::time_point deadline_;
    bool told_ = false;
};

}  // namespace archive::os
