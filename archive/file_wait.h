// How long one click waits for the files another instance or program holds
// (a second window, another till through a shared folder, a spreadsheet
// with the archive open), written once above the file contract for both
// systems: the contract refuses a held file at once, and this tries again
// until the click's deadline.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>

#include "archive/os/os.h"

namespace archive {

// How long an instance waits for an archive that another instance or
// program holds: long enough for any append or report of another till,
// short enough that a cashier waits it out.
inline constexpr std::chrono::milliseconds kArchiveWait{5000};

// One deadline for every file a click waits for, set when it is made, and
// what to do when a file is found held (the window shows what it waits
// for). The default waits for nothing. Its work may run beside the window:
// `waiting` is called on the work's thread.
class Patience {
public:
    Patience() = default;
    Patience(std::chrono::milliseconds most, std::function<void(const std::filesystem::path&)> waiting)
        : m_deadline(std::chrono::steady_clock::now() + most), m_waiting(std::move(waiting))
    {
    }

    [[nodiscard]] std::chrono::steady_clock::time_point deadline() const { return m_deadline; }
    void Waiting(const std::filesystem::path& held) const
    {
        if (m_waiting)
            m_waiting(held);
    }

private:
    std::chrono::steady_clock::time_point m_deadline{};
    std::function<void(const std::filesystem::path&)> m_waiting;
};

// Opens `path` as os::File::Open does, trying again while another holds it
// until `patience`'s deadline; then fails with device_or_resource_busy.
[[nodiscard]] os::File OpenFile(const std::filesystem::path& path, os::File::Mode mode, const Patience& patience,
                                std::error_code& error);

}  // namespace archive
