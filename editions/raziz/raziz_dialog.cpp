/*
 * Builds the count sheet window with one extra button and handles its click. The constructor takes
 * the geometry from the edition's Layout, places the sheet, then places the button by its own
 * font. A click appends one line to the archive and reports either the failure or the recorded
 * texts.
 */
#include "editions/raziz/raziz_dialog.h"

#include <QFontMetrics>
#include <QPushButton>

#include "app/messages.h"
#include "app/outside_world.h"
#include "archive/record.h"
#include "editions/raziz/raziz_rules.h"

namespace raziz {
namespace {

constexpr int kRegistraId = 1003;
const SheetDialog::Rules kQtRules{ReadCount, TotalText};

}  // namespace

CDeravDlg::CDeravDlg(OutsideWorld& world, QWidget* parent) : SheetDialog(kQtRules, world, parent)
{
    setWindowTitle(QStringLiteral("Raziz"));
    QPushButton* registra = AddButton(kRegistraId, QStringLiteral("registra"), QStringLiteral("REGISTRA"));
    connect(registra, &QPushButton::clicked, this, &CDeravDlg::OnBnClickedRegistra);

    const Screen screen = ScreenMeasures();
    const dialog::layout::Geometry rules = Layout(screen.width, screen.height, screen.dpiY);
    // Layout answers in the dialog library's own geometry type, so each rectangle is copied field
    // by field into the type PlaceOnScreen takes.
    layout::Geometry geometry;
    geometry.window = {rules.window.x, rules.window.y, rules.window.width, rules.window.height};
    geometry.largeFontPx = rules.largeFontPx;
    for (const dialog::layout::Placement& p : rules.controls)
        geometry.controls.push_back({p.id, {p.rect.x, p.rect.y, p.rect.width, p.rect.height}, p.smallFont});
    const QFont font = ScreenFont(QStringLiteral("Arial Narrow"), geometry.largeFontPx, true);
    PlaceOnScreen(geometry, font, font);

    // The button keeps the small dialog font and its place in dialog units
    // (x 7, y 12, 70 x 45): a quarter of the average character width across,
    // an eighth of the line height down.
    const QFontMetrics metrics(registra->font());
    // With an average width of 6 and a height of 13, the button lands at 10, 19 and measures 105 x
    // 73. Multiplying before the integer division keeps the rounding loss below one pixel.
    const int unitX = metrics.averageCharWidth();
    const int unitY = metrics.height();
    registra->setGeometry(7 * unitX / 4, 12 * unitY / 8, 70 * unitX / 4, 45 * unitY / 8);
}

std::filesystem::path CDeravDlg::ArchivePath() const
{
    return archive::FileBeside(m_place.folder, kArchiveName);
}

void CDeravDlg::OnBnClickedRegistra()
{
    const std::filesystem::path path = ArchivePath();
    // One moment serves both date and time, so they cannot straddle midnight, and the confirmation
    // repeats the very texts that were recorded.
    const archive::Moment moment = m_world.Now();
    const std::u16string date = archive::DateText(moment);
    const std::u16string time = archive::TimeText(moment);
    // The total as the last count change left it, which is what the field shows.
    const archive::FileStatus appended = archive::AppendLine(path, archive::RecordLine({date, time, m_total}));
    // A failed append returns here, so the confirmation appears only after a successful one.
    if (!appended.ok()) {
        (void)m_world.Ask(this, kWarningCaption, RecordFailedText(appended), QMessageBox::Ok);
        return;
    }
    const QString text = QStringLiteral("Registrato: %1 in data: %2 %3 %4")
                             .arg(QString::fromStdU16String(m_total), QString::fromStdU16String(date),
                                  QString::fromStdU16String(time), PathText(path));
    (void)m_world.Ask(this, QStringLiteral("Attenzione.."), text, QMessageBox::Ok);
}

}  // namespace raziz
