/*
 * Runs a till window on top of the shared count sheet: it works out change from cash and amount,
 * breaks it into denomination counts, and appends counts to an archive file. The two buttons
 * alternate: a changed count turns REGISTRA on and Resto off, a changed amount or cash does the
 * reverse. Handlers read the fields into members, compute there and write back, both through
 * UpdateData. Resto leaves cash, amount and change in m_last, which REGISTRA later records with
 * the total and the note. Edition differences come in through m_edition; the clock, held keys and
 * message boxes through m_world.
 */
#include "app/till_dialog.h"

#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/control_ids.h"
#include "app/messages.h"
#include "app/outside_world.h"
#include "sheet/money.h"

namespace {

const SheetDialog::Rules kTillRules{sheet::ReadCount, sheet::TotalText};

QString Q(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

}  // namespace

// Keeps only a reference to `edition`, which must therefore outlive the window.
CDeravDlg::CDeravDlg(const TillEdition& edition, OutsideWorld& world, QWidget* parent)
    : SheetDialog(kTillRules, world, parent), m_edition(edition)
{
    setWindowTitle(QStringLiteral("Numora 1.0"));

    // Created in the order the focus walks through them after the rows.
    m_registra = AddButton(ids::kRegistra, QStringLiteral("registra"), QStringLiteral("REGISTRA"));
    QLabel* amountLabel = AddLabel(ids::kAmountLabel, QStringLiteral("amountLabel"),
                                   QString::fromUtf16(edition.amountLabel));
    m_amountEdit = AddField(ids::kAmount, QStringLiteral("amount"), &m_amount);
    QLabel* cashLabel = AddLabel(ids::kCashLabel, QStringLiteral("cashLabel"), QStringLiteral("Cash"));
    m_cashEdit = AddField(ids::kCash, QStringLiteral("cash"), &m_cash);
    m_resto = AddButton(ids::kResto, QStringLiteral("resto"), QStringLiteral("Resto"));
    QLabel* noteLabel = AddLabel(ids::kNoteLabel, QStringLiteral("noteLabel"), QStringLiteral("Nota"));
    QLineEdit* note = AddField(ids::kNote, QStringLiteral("note"), &m_note);
    // The labels name their fields for screen readers.
    amountLabel->setBuddy(m_amountEdit);
    cashLabel->setBuddy(m_cashEdit);
    noteLabel->setBuddy(note);
    // The base constructor centres and colours only the fields that existed when it ran, so these
    // two are centred here and the note is not.
    m_amountEdit->setAlignment(Qt::AlignCenter);
    m_cashEdit->setAlignment(Qt::AlignCenter);

    for (QLineEdit* edit : {m_amountEdit, m_cashEdit}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!Exchanging())
                OnEnChangeAmountOrCash();
        });
    }
    connect(note, &QLineEdit::textChanged, this, [this] {
        if (!Exchanging())
            OnEnChangeNote();
    });
    connect(m_resto, &QPushButton::clicked, this, &CDeravDlg::OnBnClickedResto);
    connect(m_registra, &QPushButton::clicked, this, &CDeravDlg::OnBnClickedRegistra);

    // Placement comes last because PlaceOnScreen skips an id that has no control yet.
    const Screen screen = ScreenMeasures();
    const layout::Geometry geometry = layout::TillLayout(screen.width, screen.height, screen.dpiY);
    const QString face = QStringLiteral("Bernard MT Condensed");
    PlaceOnScreen(geometry, ScreenFont(face, geometry.largeFontPx, false),
                  ScreenFont(face, geometry.smallFontPx, false));
}

bool CDeravDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the amount or the cash field, by Tab, Enter, the mouse or for
    // another window, shows it as a two-decimal amount. Its own context menu
    // takes the focus only for a moment: the text stays as typed.
    if (event->type() == QEvent::FocusOut && !Exchanging() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == m_amountEdit)
            OnEnKillfocusAmount();
        else if (watched == m_cashEdit)
            OnEnKillfocusCash();
    }
    // Passing the event on lets the field finish its own focus handling.
    return SheetDialog::eventFilter(watched, event);
}

void CDeravDlg::AfterCountChange()
{
    m_registra->setEnabled(true);
    m_resto->setEnabled(false);
    // With either one filled, both stay as they are, so a typed count never rewrites an entered
    // amount.
    if (m_amount.empty() && m_cash.empty()) {
        OnEnKillfocusAmount();
        OnEnKillfocusCash();
    }
}

void CDeravDlg::OnEnChangeAmountOrCash()
{
    m_registra->setEnabled(false);
    m_resto->setEnabled(true);
}

// `member` must be bound to a field: it is first refreshed from there, then replaced by its
// normalized text. Writing back drops notifications, so normalizing does not switch the buttons.
// The number is left in m_dLastValue, which the next call overwrites.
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
    Normalize(m_amount);
}

void CDeravDlg::OnEnKillfocusCash()
{
    Normalize(m_cash);
}

void CDeravDlg::OnEnChangeNote()
{
    // ";" separates the archive's fields, so a note never holds one; nor a
    // pasted line break, which would split the export's totals line.
    UpdateData(true);
    // Both replacements are one character for one, so "a;b" becomes "a.b" and the caret restored
    // by UpdateData keeps its place.
    std::replace(m_note.begin(), m_note.end(), u';', u'.');
    std::replace_if(m_note.begin(), m_note.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    UpdateData(false);
}

void CDeravDlg::OnBnClickedResto()
{
    if (m_world.Modifiers().testFlag(Qt::ControlModifier)) {
        ClearSheet();
        return;
    }
    // Called by hand because the counts below are written with notifications dropped, so
    // OnEnChangeCount does not run for them.
    AfterCountChange();
    UpdateData(true);
    m_counts.fill({});
    m_values.fill({});
    UpdateData(false);

    OnEnKillfocusCash();
    // Copied out at once, since normalizing the amount reuses m_dLastValue.
    const double cash = m_dLastValue;
    m_last.cash = m_cash;
    OnEnKillfocusAmount();
    const double amount = m_dLastValue;
    m_last.amount = m_amount;

    m_dLastValue = m_edition.restoValue(cash, amount);
    m_last.change = sheet::AmountText(m_dLastValue);
    // Breaks down the change as text, the same text that is recorded, rather than the unformatted
    // double. The row values stay blank, as no count handler runs during the write.
    m_counts = sheet::ChangeBreakdown(m_last.change);
    UpdateData(false);
    m_total = CalcTotal();
    UpdateData(false);
}

void CDeravDlg::ClearSheet()
{
    UpdateData(true);
    m_counts.fill({});
    m_values.fill({});
    m_cash.clear();
    m_amount.clear();
    m_note.clear();
    m_total.clear();
    UpdateData(false);
    // Recomputes each row value and the total from the empty counts.
    for (std::size_t row = 0; row < sheet::kRowCount; ++row)
        OnEnChangeCount(row);
    // Must follow the loop: every OnEnChangeCount ends in AfterCountChange, which sets the two
    // buttons the other way round.
    m_registra->setEnabled(false);
    m_resto->setEnabled(true);
    OnEnChangeNote();
    OnEnKillfocusAmount();
    OnEnKillfocusCash();
}

void CDeravDlg::OnBnClickedRegistra()
{
    m_registra->setEnabled(false);
    m_resto->setEnabled(true);
    const std::filesystem::path archive = ArchivePath();
    const Qt::KeyboardModifiers held = m_world.Modifiers();
    // Shift is tested first, so Ctrl+Shift asks to delete and does not open the archive.
    if (held.testFlag(Qt::ShiftModifier)) {
        DeleteArchive(archive);
        return;
    }
    if (held.testFlag(Qt::ControlModifier)) {
        std::error_code ignored;
        // The error_code overload returns false instead of throwing, so an archive that is absent
        // or can't be examined is simply not opened.
        if (std::filesystem::exists(archive, ignored))
            m_world.Open(PathText(archive));
        return;
    }
    if (m_edition.nothingToRecord(m_last, m_total)) {
        (void)WriteReport();
        return;
    }

    UpdateData(true);
    // Amount and cash come from m_last, as the last Resto left them, not from what the fields show
    // now. The call may also change m_last.
    const std::string line = m_edition.recordLine(m_world.Now(), m_last, m_total, m_note);
    const archive::FileStatus appended = archive::AppendLine(archive, line);
    if (!appended.ok()) {
        // The count stays on the sheet and can be recorded again.
        Tell(RecordFailedText(appended));
        m_registra->setEnabled(true);
        return;
    }
    (void)WriteReport();
    m_registra->setEnabled(false);
    m_resto->setEnabled(true);
    ClearSheet();
}

bool CDeravDlg::WriteReport()
{
    // Taken once, before the user is asked, so the proposed file name and the date and time in the
    // report agree however long the choice takes.
    const archive::Moment moment = m_world.Now();
    UpdateData(true);
    const std::optional<QString> chosen = m_world.AskSavePath(
        this, Q(archive::ReportBaseName(m_place.baseName, moment)),
        {QStringLiteral("Html file (*.html)"), QStringLiteral("Csv file (*.csv)"),
         QStringLiteral("All Files (*)")});
    if (!chosen)
        return false;
    // The path itself decides the report's kind; the chosen filter is not consulted.
    const std::u16string path = chosen->toStdU16String();
    const archive::FileStatus written =
        archive::WriteReport(ArchivePath(), std::filesystem::path(path), archive::KindOfReport(path),
                             m_edition.report,
                             {archive::DateText(moment), archive::TimeText(moment), m_note});
    if (!written.ok()) {
        Tell(ReportFailedText(written));
        return false;
    }
    m_world.Open(*chosen);
    return true;
}

void CDeravDlg::DeleteArchive(const std::filesystem::path& archive)
{
    const QString question = QStringLiteral("Cancellare il File Archivio Numora? ") + PathText(archive);
    const auto answer = m_world.Ask(this, kWarningCaption, question, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;  // No, or the box closed: the archive stays
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(archive, error);
    // Tested before `error`, because a missing file may set that too and would be reported as a
    // failure.
    if (status.type() == std::filesystem::file_type::not_found)
        return;  // no archive, nothing to delete
    if (error) {
        Tell(DeleteFailedText(archive, ReasonText(error)));
        return;
    }
    // Only an archive file is deleted, never a folder or a device in its place.
    if (status.type() == std::filesystem::file_type::directory) {
        Tell(DeleteFailedText(archive, ReasonText(std::make_error_code(std::errc::is_a_directory))));
        return;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        Tell(DeleteFailedText(archive, QStringLiteral("al suo posto c'è qualcosa che non è un file")));
        return;
    }
    // Into the desktop's trash, so a year of counts deleted by mistake can be
    // taken back; where there is no trash, deleted.
    if (QFile::moveToTrash(PathText(archive)))
        return;
    // remove returns false without an error when the file has meanwhile gone, which counts as
    // deleted.
    if (!std::filesystem::remove(archive, error) && error)
        Tell(DeleteFailedText(archive, ReasonText(error)));
}

void CDeravDlg::Tell(const QString& text)
{
    (void)m_world.Ask(this, kWarningCaption, text, QMessageBox::Ok);
}
