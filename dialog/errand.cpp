#include "dialog/errand.h"

#include <utility>

#include "dialog/messages.h"

namespace dialog {

Errand::Errand(Job job, std::filesystem::path file, std::chrono::milliseconds patience)
    : m_job(job),
      m_file(std::move(file)),
      m_length(patience),
      m_patience{patience, [this](const std::filesystem::path& held) {
                     const std::lock_guard lock(m_mutex);
                     m_held = held;
                 }}
{
}

Errand::Shown Errand::At(std::chrono::milliseconds elapsed) const
{
    Shown shown{elapsed >= kBusyAfter, {}};
    if (elapsed < kLineAfter)
        return shown;
    if (m_job == Job::Printing) {
        shown.line = WaitingForPrinterText(m_file.u16string());
        return shown;
    }
    std::filesystem::path held;
    {
        const std::lock_guard lock(m_mutex);
        held = m_held;
    }
    // A file found held is what the wait is about until the deadline;
    // past it, or with none held, the folder itself keeps the work waiting.
    if (!held.empty() && elapsed < m_length + kLineAfter)
        shown.line = WaitingForHeldText(held, m_job == Job::Record);
    else
        shown.line = WaitingForFolderText(m_file, m_job == Job::Record, elapsed >= m_length);
    return shown;
}

}  // namespace dialog
