#include "draft/keeper.h"

#include <algorithm>

namespace draft {

Keeper::Keeper(std::unique_ptr<Slot> slot, Draft owner) : m_slot(std::move(slot)), m_owner(std::move(owner)) {}

Keeper::~Keeper()
{
    Stop(false);
}

void Keeper::Start()
{
    if (m_running)
        return;
    // One that ended has nothing left to do but return.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void Keeper::Keep(std::vector<Field> fields, const archive::Moment& moment, bool empty)
{
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        if (!m_pending)
            m_first = now;
        m_last = now;
        m_pending = Pending{std::move(fields), moment, SecondsNow(), empty};
        Start();
    }
    m_changed.notify_one();
}

void Keeper::Flush()
{
    std::unique_lock lock(m_mutex);
    m_flush = true;
    m_changed.notify_one();
    m_idle.wait(lock, [&] { return !m_running || (!m_pending && !m_writing); });
    m_flush = false;
}

void Keeper::Recorded()
{
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return;
    m_first = m_last = std::chrono::steady_clock::now();
    m_pending = Pending{{}, {}, SecondsNow(), true};
    Start();
    m_flush = true;
    m_changed.notify_one();
    m_idle.wait(lock, [&] { return !m_running || (!m_pending && !m_writing); });
    m_flush = false;
}

void Keeper::Close()
{
    Stop(true);
}

int Keeper::Done() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
}

void Keeper::Stop(bool remove)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stop && !remove)
            return;
        m_stop = true;
        m_remove = m_remove || remove;
    }
    m_changed.notify_one();
    // No thread starts once stopped: this one is the last.
    if (m_thread.joinable())
        m_thread.join();
    if (remove && m_slot) {
        m_slot->Remove();
        m_slot.reset();
    }
}

void Keeper::Run()
{
    std::unique_lock lock(m_mutex);
    while (m_pending && !m_remove) {
        // A draft that goes goes at once: the count it held was recorded,
        // and must not come back after a kill to be recorded twice.
        const auto due = std::min(m_last + kQuiet, m_first + kLongest);
        if (!m_stop && !m_flush && !m_pending->empty && std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        const Pending pending = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        if (m_slot) {
            if (pending.empty) {
                (void)m_slot->Clear();
            } else {
                Draft draft = m_owner;
                draft.saved = pending.saved;
                draft.moment = pending.moment;
                draft.fields = pending.fields;
                // A draft that cannot be written leaves the last one: the
                // sheet itself is still on the screen.
                (void)m_slot->Write(Encode(draft));
            }
        }
        lock.lock();
        m_writing = false;
        ++m_done;
        m_idle.notify_all();
    }
    m_running = false;
    m_idle.notify_all();
}

}  // namespace draft
