#include "app/sheet_dialog.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "app/outside_world.h"
#include "sheet/money.h"

namespace {

// Counts, row values and the grand total are drawn in pure blue.
void PaintBlue(QLineEdit* edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    edit->setPalette(palette);
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Text that would land in a field and is not all digits. Control characters
// (Backspace, Delete) always pass, and so do Ctrl and Ctrl+Shift shortcuts
// (copy, paste, undo, select all), which a field never types. Ctrl+Alt is
// AltGr on Windows and types, like Alt, Meta or AltGr alone.
bool TypesNonDigit(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QString text = key->text();
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() != QChar::Other_Control && !IsDigit(c); });
}

// What an input method commits into a count field: its digits only.
bool ComposesNonDigit(const QInputMethodEvent* input)
{
    const QString text = input->commitString();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !IsDigit(c); });
}

}  // namespace

SheetDialog::SheetDialog(const Rules& rules, OutsideWorld& world, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_world(world),
      m_place(archive::SplitProgramPath(world.ProgramPath().toStdU16String())),
      m_rules(rules)
{
    for (std::size_t i = 0; i < sheet::kRowCount; ++i) {
        const sheet::Denomination& d = sheet::kDenominations[i];
        QLineEdit* count = AddField(d.countId, QStringLiteral("count%1").arg(d.key), &m_counts[i]);
        count->installEventFilter(this);
        m_countEdits.push_back(count);
        connect(count, &QLineEdit::textChanged, this, [this, i] {
            if (!Exchanging())
                OnEnChangeCount(i);
        });
    }
    QLineEdit* total = AddField(sheet::kTotalId, QStringLiteral("total"), &m_total);
    total->setReadOnly(true);
    total->setAccessibleName(QStringLiteral("Totale"));
    for (std::size_t i = 0; i < sheet::kRowCount; ++i) {
        const sheet::Denomination& d = sheet::kDenominations[i];
        const QString label = QString::fromLatin1(d.label);
        AddLabel(d.labelId, QStringLiteral("label%1").arg(d.key), label)->setBuddy(m_countEdits[i]);
        QLineEdit* value = AddField(d.valueId, QStringLiteral("value%1").arg(d.key), &m_values[i]);
        value->setReadOnly(true);
        // What a screen reader says: the row's label, and which of its fields.
        m_countEdits[i]->setAccessibleName(QStringLiteral("Pezzi da %1 euro").arg(label));
        value->setAccessibleName(QStringLiteral("Valore dei pezzi da %1 euro").arg(label));
    }
    for (const Binding& b : m_bindings) {
        b.edit->setAlignment(Qt::AlignCenter);
        PaintBlue(b.edit);
    }
    m_countEdits.front()->setFocus();  // the sheet opens on the 500 count
}

QLineEdit* SheetDialog::AddField(int id, const QString& name, std::u16string* member)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    m_controls.insert(id, edit);
    m_bindings.push_back({edit, member});
    return edit;
}

QLabel* SheetDialog::AddLabel(int id, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    // A label's text starts at the top left corner of its place.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->lower();  // where a narrow screen makes them overlap, fields stay on top
    m_controls.insert(id, label);
    return label;
}

QPushButton* SheetDialog::AddButton(int id, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // Enter on a focused button is routed by keyPressEvent, never by Qt's
    // default-button logic, so no button can close the sheet.
    button->setAutoDefault(false);
    m_controls.insert(id, button);
    return button;
}

QWidget* SheetDialog::Control(int id) const
{
    return m_controls.value(id, nullptr);
}

void SheetDialog::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        for (const Binding& b : m_bindings)
            *b.member = b.edit->text().toStdU16String();
        return;
    }
    ++m_exchanging;
    for (const Binding& b : m_bindings) {
        const QString text = QString::fromStdU16String(*b.member);
        if (b.edit->text() == text)
            continue;
        const int caret = b.edit->cursorPosition();
        b.edit->setText(text);
        if (b.edit->hasFocus())
            b.edit->setCursorPosition(std::min<int>(caret, int(text.size())));
    }
    --m_exchanging;
}

std::u16string SheetDialog::CalcTotal()
{
    UpdateData(true);
    return m_rules.totalText(sheet::SheetSum(m_counts, m_rules.readCount));
}

void SheetDialog::OnEnChangeCount(std::size_t row)
{
    UpdateData(true);
    m_values[row] = sheet::RowText(sheet::kDenominations[row], m_rules.readCount(m_counts[row]));
    UpdateData(false);
    m_total = CalcTotal();
    UpdateData(false);
    AfterCountChange();
}

void SheetDialog::OnBnClickedTab(bool backwards)
{
    if (QWidget* next = NextTabStop(FocusPlace(), backwards))
        next->setFocus(Qt::OtherFocusReason);  // unlike Tab, selects nothing
}

QWidget* SheetDialog::NextTabStop(QWidget* from, bool backwards) const
{
    if (!from)
        return nullptr;
    for (QWidget* w = from;;) {
        w = backwards ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w != this && isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    }
}

QWidget* SheetDialog::FocusPlace() const
{
    QWidget* focus = focusWidget();
    if ((!focus || focus == this) && m_focusPlace)
        return m_focusPlace;
    return focus;
}

bool SheetDialog::focusNextPrevChild(bool next)
{
    QWidget* focus = focusWidget();
    if (qobject_cast<QPushButton*>(focus) && !focus->isEnabled()) {
        // A focused button turning itself off: the focus keeps its place
        // in the sequence, on the window, until a key or click moves it.
        m_focusPlace = focus;
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (focus == this && m_focusPlace) {
        if (QWidget* to = NextTabStop(m_focusPlace, !next)) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::focusNextPrevChild(next);
}

void SheetDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);  // Esc ends the sheet here
        return;
    }
    // Enter clicks a focused button and otherwise moves on, also from the
    // place of a button that turned itself off; it never ends the sheet.
    // Shift is not looked at.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
        button->click();
    else
        OnBnClickedTab(event->modifiers().testFlag(Qt::ControlModifier));
}

bool SheetDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Count fields take digits only, however the character was produced.
    if (std::find(m_countEdits.begin(), m_countEdits.end(), watched) != m_countEdits.end()) {
        if (event->type() == QEvent::KeyPress)
            return TypesNonDigit(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (!ComposesNonDigit(input))
                return false;
            QString digits = input->commitString();
            digits.removeIf([](QChar c) { return !IsDigit(c); });
            QInputMethodEvent kept(input->preeditString(), input->attributes());
            kept.setCommitString(digits, input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(watched, &kept);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

SheetDialog::Screen SheetDialog::ScreenMeasures() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect pixels = screen->geometry();
    return {pixels.width(), pixels.height(), int(screen->logicalDotsPerInchY())};
}

void SheetDialog::PlaceOnScreen(const layout::Geometry& geometry, const QFont& large,
                                const QFont& small)
{
    setWindowState(Qt::WindowMaximized);
    const layout::Rect& w = geometry.window;
    setGeometry(w.x, w.y, w.width, w.height);  // the whole screen, not only the work area
    for (const layout::Placement& p : geometry.controls) {
        QWidget* control = Control(p.id);
        if (!control)
            continue;
        control->setFont(p.smallFont ? small : large);
        control->setGeometry(p.rect.x, p.rect.y, p.rect.width, p.rect.height);
    }
}

QFont SheetDialog::ScreenFont(const QString& face, int pixels, bool bold)
{
    // Where a face is missing, the font mapper takes one of about its width,
    // not the desktop's wide sans that the boxes were not made for: Arial
    // Narrow's metric twin, and for Bernard MT Condensed a condensed face.
    // An installed face always comes first.
    QFont::insertSubstitutions(QStringLiteral("Arial Narrow"), {QStringLiteral("Liberation Sans Narrow")});
    QFont::insertSubstitutions(QStringLiteral("Bernard MT Condensed"),
                               {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow")});
    QFont font(face);
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}
