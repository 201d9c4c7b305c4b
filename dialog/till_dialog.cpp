#include "dialog/till_dialog.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "archive/archive_file.h"
#include "dialog/control_ids.h"
#include "dialog/messages.h"
#include "draft/keeper.h"
#include "sheet/money.h"

namespace till {

using dialog::Key;
using dialog::Notification;
using Job = dialog::Errand::Job;
using Removal = dialog::Outside::Removal;

namespace {

// The deletion itself, beside the window: only a regular file, held while
// it goes. no_such_file_or_directory when there is none.
archive::FileStatus RemoveArchiveFile(const std::filesystem::path& archive, Removal how,
                                      const archive::Patience& patience, dialog::Outside& outside)
{
    const auto failed = [&](std::error_code error) {
        return archive::FileStatus{archive::FileStatus::Failure::Write, error, archive};
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(archive, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return failed(std::make_error_code(std::errc::no_such_file_or_directory));  // nothing to delete
    if (error)
        return failed(error);
    // Only an archive file is deleted, never a folder or a device in its place.
    if (status.type() == std::filesystem::file_type::directory)
        return failed(std::make_error_code(std::errc::is_a_directory));
    if (status.type() != std::filesystem::file_type::regular)
        return failed(std::make_error_code(std::errc::invalid_seek));
    return archive::RemoveArchive(archive, patience, [&] { return outside.Delete(archive, how); });
}

}  // namespace

TillDialog::TillDialog(dialog::Controls& frame, dialog::World& world, const dialog::TillEdition& edition)
    : SheetDialog(frame, world, edition.resource(),
                  {sheet::ReadCount, sheet::TotalText, dialog::layout::TillLayout, edition.name}),
      m_edition(edition)
{
    Bind(ids::kAmount, &m_strAmount);
    Bind(ids::kCash, &m_strCash);
    Bind(ids::kNote, &m_strNote);
}

std::filesystem::path TillDialog::ArchivePath() const
{
    return archive::ArchivePath(WhereProgramIs());
}

void TillDialog::OnCommand(int id, Notification code)
{
    if (OnSheetCommand(id, code))
        return;
    switch (code) {
    case Notification::Change:
        if (id == ids::kAmount || id == ids::kCash)
            OnEnChangeAmountOrCash();
        else if (id == ids::kNote)
            OnEnChangeNote();
        break;
    case Notification::KillFocus:
        if (id == ids::kAmount)
            OnEnKillfocusAmount();
        else if (id == ids::kCash)
            OnEnKillfocusCash();
        break;
    case Notification::Clicked:
        if (id == ids::kResto)
            OnBnClickedResto();
        else if (id == ids::kRegistra)
            OnBnClickedRegistra();
        break;
    case Notification::ClickedInto:
        if (id == ids::kAmount || id == ids::kCash)
            OnClickedIntoAmountOrCash(id);
        break;
    case Notification::SetFocus:  // the dialog itself keeps track of the focus
        break;
    }
}

void TillDialog::AfterCountChange()
{
    m_restoShown = false;  // the rows are a count again
    Enable(ids::kRegistra, true);
    Enable(ids::kResto, false);
    if (m_strAmount.empty() && m_strCash.empty()) {
        OnEnKillfocusAmount();
        OnEnKillfocusCash();
    }
}

void TillDialog::OnEnChangeAmountOrCash()
{
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
}

void TillDialog::OnClickedIntoAmountOrCash(int id)
{
    // The "0,00" a count leaves is there to be typed over: a click into its
    // centred digits would put the caret between them, and 12,50 typed
    // there would read as 0,12. Any other text keeps the caret clicked.
    if (ShowsWritten(id, sheet::AmountText(0.0)))
        MoveFocus(id);
}

void TillDialog::Normalize(std::u16string& member)
{
    UpdateData(true);
    sheet::Normalized n = sheet::NormalizeAmount(member);
    member = std::move(n.text);
    m_dLastValue = n.value;
    UpdateData(false);
}

void TillDialog::OnEnKillfocusAmount()
{
    Normalize(m_strAmount);
}

void TillDialog::OnEnKillfocusCash()
{
    Normalize(m_strCash);
}

void TillDialog::OnEnChangeNote()
{
    // ";" separates the archive's fields, so a note never holds one; nor a
    // pasted line break, which would split the export's totals line, nor a
    // zero character, which marks what a power cut left as no record.
    UpdateData(true);
    std::replace(m_strNote.begin(), m_strNote.end(), u';', u'.');
    std::replace_if(
        m_strNote.begin(), m_strNote.end(), [](char16_t c) { return c == u'\r' || c == u'\n' || c == u'\0'; }, u' ');
    UpdateData(false);
}

void TillDialog::OnBnClickedResto()
{
    if (KeyDown(Key::Control)) {
        ClearSheet();
        return;
    }
    AfterCountChange();
    UpdateData(true);
    m_strCount.fill({});
    m_strValue.fill({});
    UpdateData(false);

    OnEnKillfocusCash();
    const double cash = m_dLastValue;
    m_last.cash = m_strCash;
    OnEnKillfocusAmount();
    const double amount = m_dLastValue;
    m_last.amount = m_strAmount;

    m_dLastValue = m_edition.restoValue(cash, amount);
    m_last.change = sheet::AmountText(m_dLastValue);
    m_strCount = sheet::ChangeBreakdown(m_last.change);
    UpdateData(false);
    m_strTotal = CalcTotal();
    UpdateData(false);
    m_restoShown = true;
    m_frame.Invalidate();
}

std::optional<slip::Operation> TillDialog::SlipOperation() const
{
    if (!m_restoShown)
        return std::nullopt;
    return m_edition.slipOperation(m_last, m_strTotal);
}

std::optional<std::u16string> TillDialog::SlipNote() const
{
    return m_strNote;
}

void TillDialog::ClearSheet()
{
    UpdateData(true);
    m_strCount.fill({});
    m_strValue.fill({});
    m_strCash.clear();
    m_strAmount.clear();
    m_strNote.clear();
    m_strTotal.clear();
    UpdateData(false);
    for (std::size_t row = 0; row < sheet::kRowCount; ++row)
        OnEnChangeCount(row);
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
    OnEnChangeNote();
    OnEnKillfocusAmount();
    OnEnKillfocusCash();
}

void TillDialog::OnBnClickedRegistra()
{
    // A count that is not recorded leaves the sheet exactly as it was.
    const bool restoWasOn = m_frame.IsEnabled(ids::kResto);
    const int focusWas = FocusPlace();
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
    const std::filesystem::path archive = ArchivePath();
    if (KeyDown(Key::Shift)) {
        DeleteArchive(archive);
        return;
    }
    if (KeyDown(Key::Control)) {
        Run(Job::Opening, archive, [archive](const archive::Patience&, dialog::Outside& outside) {
            std::error_code ignored;
            if (std::filesystem::exists(archive, ignored))
                outside.Open(archive);
        });
        return;
    }
    if (m_edition.nothingToRecord(m_last, m_strTotal)) {
        (void)WriteReport();
        return;
    }

    UpdateData(true);
    const std::string line = m_edition.recordLine(m_world.Now(), m_last, m_strTotal, m_strNote);
    const archive::FileStatus appended = Run(
        Job::Record, archive, [archive, line, drafts = Drafts()](const archive::Patience& patience, dialog::Outside&) {
            archive::FileStatus status = archive::AppendLine(archive, line, patience);
            if (status.ok() && drafts)
                drafts->Recorded();  // before a session's end can stop the program
            return status;
        });
    if (!appended.keptAside.empty())
        Tell(dialog::InterruptedCountText(appended.keptAside));
    if (!appended.ok()) {
        // The count stays on the sheet and can be recorded again.
        Enable(ids::kRegistra, true);
        Enable(ids::kResto, restoWasOn);
        if (FocusPlace() != focusWas && m_frame.IsEnabled(focusWas))
            m_frame.SetFocus(focusWas, false);
        Tell(dialog::RecordFailedText(appended));
        return;
    }
    Recorded();  // before the save dialog, which may stay open for long
    (void)WriteReport();
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
    ClearSheet();
}

bool TillDialog::WriteReport()
{
    const archive::Moment moment = m_world.Now();
    UpdateData(true);
    const std::vector<dialog::FileFilter> filters = {
        {u"Html file", u"*.html"}, {u"Csv file", u"*.csv"}, {u"All Files", u"*.*"}};
    dialog::SaveChoice proposed{archive::ReportBaseName(m_strBaseName, moment), 0};
    for (;;) {
        const std::optional<dialog::SaveChoice> chosen = m_world.AskSavePath(proposed, filters);
        if (!chosen)
            return false;
        const std::size_t filter = std::min(chosen->filter, filters.size() - 1);
        const std::u16string path = archive::WithTypeExtension(chosen->path, filters[filter].pattern);
        const archive::ReportStamp stamp{archive::DateText(moment), archive::TimeText(moment), m_strNote};
        const std::filesystem::path archive = ArchivePath();
        const archive::FileStatus written =
            Run(Job::Report, archive,
                [archive, path, columns = m_edition.report, stamp](const archive::Patience& patience,
                                                                   dialog::Outside& outside) {
                    const std::filesystem::path report(path);
                    archive::FileStatus status =
                        archive::WriteReport(archive, report, archive::KindOfReport(path), columns, stamp, patience);
                    if (status.ok())
                        outside.Open(report);
                    return status;
                });
        if (written.ok())
            return true;
        Tell(dialog::ReportFailedText(written));
        // An archive is no name for a report: another one is asked for,
        // starting from what the user chose, so the report of the record
        // just made can still be written.
        if (written.failure != archive::FileStatus::Failure::IsArchive)
            return false;
        proposed = {chosen->path, filter};
    }
}

void TillDialog::DeleteArchive(const std::filesystem::path& archive)
{
    const std::u16string question = u"Cancellare il File Archivio Numora? " + dialog::PathText(archive);
    if (m_world.Ask(dialog::kWarningCaption, question, dialog::Buttons::YesNo) != dialog::Answer::Yes)
        return;  // No, or the box closed: the archive stays
    // Held while it goes, so no other till appends to it on its way out;
    // not while a question waits for the user.
    const auto remove = [&](Removal how) {
        return Run(Job::Removal, archive, [archive, how](const archive::Patience& patience, dialog::Outside& outside) {
            return RemoveArchiveFile(archive, how, patience, outside);
        });
    };
    archive::FileStatus removed = remove(Removal::ToTrash);
    if (removed.error == std::errc::operation_not_supported) {
        if (m_world.Ask(dialog::kWarningCaption, dialog::NoTrashText(archive), dialog::Buttons::YesNo) !=
            dialog::Answer::Yes)
            return;
        removed = remove(Removal::ForGood);
    }
    if (!removed.ok() && removed.error != std::errc::no_such_file_or_directory)
        Tell(dialog::DeleteFailedText(archive, dialog::ReasonText(removed.error)));
}

void TillDialog::Tell(std::u16string_view text)
{
    (void)m_world.Ask(dialog::kWarningCaption, text, dialog::Buttons::Ok);
}

}  // namespace till
