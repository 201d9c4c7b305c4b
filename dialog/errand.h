// One click's file work, done beside the window, and what the window shows
// while it waits for it: the busy cursor after a moment, then a line that
// says what it waits for, naming the file.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "archive/file_wait.h"

namespace dialog {

class Errand {
public:
    // What the work is for, which the waiting line tells: a record (which
    // lands once the folder answers), a report, the archive's deletion, the
    // archive opened with the desktop's program, a slip sent to a printer
    // (the printer's name in place of the file).
    enum class Job { Record, Report, Removal, Opening, Printing };

    // `file` is the one the work is about; `patience` how long it waits
    // for files another program holds, from now.
    Errand(Job job, std::filesystem::path file, std::chrono::milliseconds patience);
    Errand(const Errand&) = delete;
    Errand& operator=(const Errand&) = delete;

    // For the work: the click's one deadline for held files. Finding one
    // held is noted for the window.
    [[nodiscard]] const archive::Patience& patience() const { return m_patience; }

    // For the window, `elapsed` after the work began: whether the busy
    // cursor shows, and the waiting line (empty while there is none).
    struct Shown {
        bool busy = false;
        std::u16string line;
    };
    [[nodiscard]] Shown At(std::chrono::milliseconds elapsed) const;
    // Whether the work has run past the click's deadline: a program being
    // ended stops waiting for it then.
    [[nodiscard]] bool Overdue(std::chrono::milliseconds elapsed) const { return elapsed >= m_length; }

    // How soon the busy cursor and the waiting line appear.
    static constexpr std::chrono::milliseconds kBusyAfter{300};
    static constexpr std::chrono::milliseconds kLineAfter{2000};

private:
    Job m_job;
    std::filesystem::path m_file;
    std::chrono::milliseconds m_length;
    mutable std::mutex m_mutex;  // the work writes what it found held, the window reads it
    std::filesystem::path m_held;
    archive::Patience m_patience;
};

}  // namespace dialog
