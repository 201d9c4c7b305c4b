#include "dialog/till_dialog.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "archive/archive_file.h"
#include "dialog/control_ids.h"
#include "dialog/messages.h"
#include "sheet/money.h"

namespace till {

using dialog::Key;
using dialog::Notification;

CDeravDlg::CDeravDlg(dialog::Frame& frame, const dialog::TillEdition& edition)
    : SheetDialog(frame, edition.resource(), {sheet::ReadCount, sheet::TotalText, dialog::layout::TillLayout}),
      m_edition(edition)
{
    Bind(ids::kAmount, &m_strAmount);
    Bind(ids::kCash, &m_strCash);
    Bind(ids::kNote, &m_strNote);
}

std::filesystem::path CDeravDlg::ArchivePath() const
{
    return archive::ArchivePath({m_strFolder, m_strBaseName});
}

void CDeravDlg::OnCommand(int id, Notification code)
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

void CDeravDlg::AfterCountChange()
{
    Enable(ids::kRegistra, true);
    Enable(ids::kResto, false);
    if (m_strAmount.empty() && m_strCash.empty()) {
        OnEnKillfocusAmount();
        OnEnKillfocusCash();
    }
}

void CDeravDlg::OnEnChangeAmountOrCash()
{
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
}

void CDeravDlg::OnClickedIntoAmountOrCash(int id)
{
    // The "0,00" a count leaves is there to be typed over: a click into its
    // centred digits would put the caret between them, and 12,50 typed
    // there would read as 0,12. Any other text keeps the caret clicked.
    if (ShowsWritten(id, sheet::AmountText(0.0)))
        MoveFocus(id);
}

void CDeravDlg::Normalize(std::u16string& member)
{
    UpdateData(true);
    sheet::Normalized n = sheet::NormalizeAmount(member);
    member = std::move(n.text);
    m_dLastValue = n.value;
    UpdateData(false);
}

void CDeravDlg::OnEnKillfocusAmount()
{
    Normalize(m_strAmount);
}

void CDeravDlg::OnEnKillfocusCash()
{
    Normalize(m_strCash);
}

void CDeravDlg::OnEnChangeNote()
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

void CDeravDlg::OnBnClickedResto()
{
    if (m_frame.KeyDown(Key::Control)) {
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
    m_frame.Invalidate();
}

void CDeravDlg::ClearSheet()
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

void CDeravDlg::OnBnClickedRegistra()
{
    // A count that is not recorded leaves the sheet exactly as it was.
    const bool restoWasOn = m_frame.IsEnabled(ids::kResto);
    const int focusWas = FocusPlace();
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
    const std::filesystem::path archive = ArchivePath();
    if (m_frame.KeyDown(Key::Shift)) {
        DeleteArchive(archive);
        return;
    }
    if (m_frame.KeyDown(Key::Control)) {
        std::error_code ignored;
        if (std::filesystem::exists(archive, ignored))
            m_frame.Open(dialog::PathText(archive));
        return;
    }
    if (m_edition.nothingToRecord(m_last, m_strTotal)) {
        (void)WriteReport();
        return;
    }

    UpdateData(true);
    const std::string line = m_edition.recordLine(m_frame.Now(), m_last, m_strTotal, m_strNote);
    const archive::FileStatus appended =
        archive::AppendLine(archive, line, dialog::ArchiveWait(m_frame, m_archiveWait).patience());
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
    (void)WriteReport();
    Enable(ids::kRegistra, false);
    Enable(ids::kResto, true);
    ClearSheet();
}

bool CDeravDlg::WriteReport()
{
    const archive::Moment moment = m_frame.Now();
    UpdateData(true);
    const std::vector<dialog::FileFilter> filters = {
        {u"Html file", u"*.html"}, {u"Csv file", u"*.csv"}, {u"All Files", u"*.*"}};
    dialog::SaveChoice proposed{archive::ReportBaseName(m_strBaseName, moment), 0};
    for (;;) {
        const std::optional<dialog::SaveChoice> chosen = m_frame.AskSavePath(proposed, filters);
        if (!chosen)
            return false;
        const std::size_t filter = std::min(chosen->filter, filters.size() - 1);
        const std::u16string path = archive::WithTypeExtension(chosen->path, filters[filter].pattern);
        archive::FileStatus written;
        {
            const dialog::ArchiveWait wait(m_frame, m_archiveWait);
            written = archive::WriteReport(
                ArchivePath(), std::filesystem::path(path), archive::KindOfReport(path), m_edition.report,
                {archive::DateText(moment), archive::TimeText(moment), m_strNote}, wait.patience());
        }
        if (written.ok()) {
            m_frame.Open(path);
            return true;
        }
        Tell(dialog::ReportFailedText(written));
        // An archive is no name for a report: another one is asked for,
        // starting from what the user chose, so the report of the record
        // just made can still be written.
        if (written.failure != archive::FileStatus::Failure::IsArchive)
            return false;
        proposed = {chosen->path, filter};
    }
}

void CDeravDlg::DeleteArchive(const std::filesystem::path& archive)
{
    const std::u16string question = u"Cancellare il File Archivio Numora? " + dialog::PathText(archive);
    if (m_frame.Ask(dialog::kWarningCaption, question, dialog::Buttons::YesNo) != dialog::Answer::Yes)
        return;  // No, or the box closed: the archive stays
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(archive, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return;  // no archive, nothing to delete
    if (error) {
        Tell(dialog::DeleteFailedText(archive, dialog::ReasonText(error)));
        return;
    }
    // Only an archive file is deleted, never a folder or a device in its place.
    if (status.type() == std::filesystem::file_type::directory) {
        Tell(dialog::DeleteFailedText(archive, dialog::ReasonText(std::make_error_code(std::errc::is_a_directory))));
        return;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        Tell(dialog::DeleteFailedText(archive, dialog::ReasonText(std::make_error_code(std::errc::invalid_seek))));
        return;
    }
    // Held while it goes, so no other till appends to it on its way out;
    // not while a question waits for the user.
    const auto remove = [&](dialog::Frame::Removal how) {
        return archive::RemoveArchive(archive, dialog::ArchiveWait(m_frame, m_archiveWait).patience(),
                                      [&] { return m_frame.Delete(dialog::PathText(archive), how); });
    };
    archive::FileStatus removed = remove(dialog::Frame::Removal::ToTrash);
    if (removed.error == std::errc::operation_not_supported) {
        if (m_frame.Ask(dialog::kWarningCaption, dialog::NoTrashText(archive), dialog::Buttons::YesNo) !=
            dialog::Answer::Yes)
            return;
        removed = remove(dialog::Frame::Removal::ForGood);
    }
    if (!removed.ok())
        Tell(dialog::DeleteFailedText(archive, dialog::ReasonText(removed.error)));
}

void CDeravDlg::Tell(std::u16string_view text)
{
    (void)m_frame.Ask(dialog::kWarningCaption, text, dialog::Buttons::Ok);
}

}  // namespace till
