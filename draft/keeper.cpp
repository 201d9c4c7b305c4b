#include "draft/keeper.h"

#include <algorithm>

namespace draft {

Keeper::Keeper(std::unique_ptr<Slot> slot, Draft owner)
    : m_slot(std::move(slot)), m_owner(std::move(owner)), m_thread([this] { Run(); })
{
}

Keeper::~Keeper()
{
    Stop(false);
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
    }
    m_changed.notify_one();
}

void Keeper::Flush()
{
    std::unique_lock lock(m_mutex);
    m_flush = true;
    m_changed.notify_one();
    m_idle.wait(lock, [&] { return m_stop || (!m_pending && !m_writing); });
    m_flush = false;
}

void Keeper::Recorded()
{
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return;
    m_first = m_last = std::chrono::steady_clock::now();
    m_pending = Pending{{}, {}, SecondsNow(), true};
    m_flush = true;
    m_changed.notify_one();
    m_idle.wait(lock, [&] { return m_stop || (!m_pending && !m_writing); });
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
        m_stop = true;
        m_remove = m_remove || remove;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void Keeper::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop && (m_remove || !m_pending))
            break;
        if (!m_pending) {
            m_changed.wait(lock);
            continue;
        }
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
    if (m_remove && m_slot)
        m_slot->Remove();
    m_idle.notify_all();
}

}  // namespace draft
