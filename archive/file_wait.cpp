/*
 * Repeats an open that is refused as busy until the deadline; success or any other error returns
 * at once.
 */
#include "archive/file_wait.h"

#include <thread>

namespace archive {

os::File OpenFile(const std::filesystem::path& path, os::File::Mode mode, const Patience& patience,
                  std::error_code& error)
{
    constexpr std::chrono::milliseconds kPoll{20};
    bool told = false;
    for (;;) {
        os::File file = os::File::Open(path, mode, error);
        // Checked after the try, so even a deadline already past gets one attempt.
        if (error != std::errc::device_or_resource_busy || std::chrono::steady_clock::now() >= patience.deadline())
            return file;
        // One notice per call, however many polls follow.
        if (!told) {
            told = true;
            patience.Waiting(path);
        }
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace archive
