#include "dialog/basic_dialog.h"

#include "archive/archive_file.h"
#include "archive/record.h"
#include "dialog/control_ids.h"
#include "dialog/messages.h"
#include "draft/keeper.h"

namespace basic {

BasicDialog::BasicDialog(dialog::Controls& frame, dialog::World& world, const BasicEdition& edition)
    : SheetDialog(frame, world, edition.resource(), edition.sheet), m_edition(edition)
{
}

std::filesystem::path BasicDialog::ArchivePath() const
{
    return archive::FileBeside(WhereProgramIs(), m_edition.archiveName);
}

void BasicDialog::OnCommand(int id, dialog::Notification code)
{
    if (OnSheetCommand(id, code))
        return;
    if (id == ids::basic::kRegistra && code == dialog::Notification::Clicked)
        OnBnClickedRegistra();
}

void BasicDialog::OnBnClickedRegistra()
{
    const std::filesystem::path path = ArchivePath();
    const archive::Moment moment = m_world.Now();
    const std::u16string date = archive::DateText(moment);
    const std::u16string time = archive::TimeText(moment);
    // The total as the last count change left it, which is what the field shows.
    const std::string line = archive::RecordLine({date, time, m_strTotal});
    const archive::FileStatus appended =
        Run(dialog::Errand::Job::Record, path,
            [path, line, drafts = Drafts()](const archive::Patience& patience, dialog::Outside&) {
                archive::FileStatus status = archive::AppendLine(path, line, patience);
                if (status.ok() && drafts)
                    drafts->Recorded();  // before a session's end can stop the program
                return status;
            });
    if (!appended.keptAside.empty())
        (void)m_world.Ask(dialog::kWarningCaption, dialog::InterruptedCountText(appended.keptAside),
                          dialog::Buttons::Ok);
    if (!appended.ok()) {
        (void)m_world.Ask(dialog::kWarningCaption, dialog::RecordFailedText(appended), dialog::Buttons::Ok);
        return;
    }
    Recorded();
    (void)m_world.Ask(u"Attenzione..",
                      u"Registrato: " + m_strTotal + u" in data: " + date + u" " + time + u" " + dialog::PathText(path),
                      dialog::Buttons::Ok);
}

}  // namespace basic
