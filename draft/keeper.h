// Keeps the draft of the sheet on a thread of its own, so that the window's
// thread never waits for the disk: the dialog hands it a copy of the fields
// at each change and goes on at once. The thread writes once the typing has
// paused for a moment, and at least once a second while it goes on, never
// at every key. It runs only while a change waits for its write: an idle
// sheet has no thread of its own (Wine, for one, ends only the thread a
// SIGTERM lands on).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "draft/draft.h"

namespace draft {

class Keeper {
public:
    // How long the typing must pause before a write, and how long a change
    // may wait at most for its write.
    static constexpr std::chrono::milliseconds kQuiet{400};
    static constexpr std::chrono::milliseconds kLongest{900};

    // Keeps the drafts of `slot`; `draft` says whose they are (its folder
    // and edition; the rest is filled at each change).
    Keeper(std::unique_ptr<Slot> slot, Draft owner);
    // Writes what is still pending and stops: the draft stays for the next
    // start, as after any end that is not a closing.
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // The sheet's fields now, at `moment` on the local clock; `empty`: it
    // holds nothing typed, or only what is recorded, and the draft goes
    // without waiting for a pause.
    void Keep(std::vector<Field> fields, const archive::Moment& moment, bool empty);
    // Writes what is pending now and returns once it is on the disk: the
    // session is ending and the process may be stopped at any moment.
    void Flush();
    // The count is recorded: its draft goes now, and this returns once it
    // is gone. Called from the work that recorded it, beside the window,
    // so that no end after the record can leave a draft of it.
    void Recorded();
    // The user closed the window: the draft and its slot go, now and for
    // good; later changes are not kept.
    void Close();

    // How many writes and removals the thread has done (for the tests).
    [[nodiscard]] int Done() const;

private:
    struct Pending {
        std::vector<Field> fields;
        archive::Moment moment;
        std::int64_t saved = 0;
        bool empty = false;
    };
    void Run();
    // Starts the thread unless it runs; the mutex held.
    void Start();
    void Stop(bool remove);

    std::unique_ptr<Slot> m_slot;  // the thread's alone while it runs
    const Draft m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  // a change, a flush or the end for the thread
    std::condition_variable m_idle;     // the thread has written what was pending
    std::optional<Pending> m_pending;
    std::chrono::steady_clock::time_point m_first, m_last;  // the first unwritten change, the latest
    bool m_running = false;                                 // the thread runs (it ends once nothing is pending)
    bool m_writing = false;
    bool m_flush = false;
    bool m_stop = false;
    bool m_remove = false;
    int m_done = 0;
    std::thread m_thread;
};

}  // namespace draft
