#include "app/qt_frame.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "dialog/field_colours.h"

namespace {

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

dialog::Rgb Rgb(const QColor& colour)
{
    const QRgb rgb = colour.rgb();
    return {std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb))};
}

// A count, row value or total field writes in the colour the sheet's rule
// picks against what the desktop gives this field now: its base colour,
// which Qt's styles fill read-only fields with too, and its text colour.
// Every state (active, inactive window, disabled) is decided on its own.
// Linux desktops tell Qt of no High Contrast switch; their high-contrast
// themes are palettes like any other.
void ColourSheetField(QLineEdit* edit)
{
    edit->setPalette(QPalette());  // back to the desktop's, as any field has it
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const dialog::Rgb text = dialog::SheetFieldText(Rgb(palette.color(group, QPalette::Base)),
                                                        Rgb(palette.color(group, QPalette::Text)), false);
        palette.setColor(group, QPalette::Text, QColor(text.r, text.g, text.b));
    }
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

// A font of `face` whose characters are `pixels` high.
QFont ScreenFont(std::u16string_view face, int pixels, bool bold)
{
    // Where a face is missing, the font mapper takes one of about its width,
    // not the desktop's wide sans that the boxes were not made for. An
    // installed face always comes first.
    QStringList substitutes;
    for (std::u16string_view substitute : dialog::layout::NarrowSubstitutes(face))
        substitutes << Q(substitute);
    QFont::insertSubstitutions(Q(face), substitutes);
    QFont font(Q(face));
    font.setPixelSize(std::max(1, pixels));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace

QtFrame::QtFrame(const dialog::Template& resource, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_resource(resource)
{
    setWindowTitle(Q(resource.caption));
    // Created in template order, which is the order the focus walks.
    for (const dialog::Control& c : resource.controls) {
        // Enter is handled by the frame itself, so the hidden default
        // button that stands for it is never created; nor are the hidden
        // statics that name the fields on Windows, whose names the fields
        // carry here themselves.
        if (c.Has(dialog::kHidden))
            continue;
        QWidget* widget = nullptr;
        switch (c.kind) {
        case dialog::Kind::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(c.Has(dialog::kReadOnly));
            if (c.Has(dialog::kCentred))
                edit->setAlignment(Qt::AlignCenter);
            if (!c.description.empty())
                edit->setAccessibleName(Q(c.description));
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textChanged, this,
                    [this, id = c.id] { Route(id, dialog::Notification::Change); });
            widget = edit;
            break;
        }
        case dialog::Kind::Static: {
            auto* label = new QLabel(Q(c.text), this);
            // A label's text starts at the top left corner of its place.
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->lower();  // where a narrow screen makes them overlap, fields stay on top
            widget = label;
            break;
        }
        case dialog::Kind::Button: {
            auto* button = new QPushButton(Q(c.text), this);
            // Enter on a focused button is routed by keyPressEvent, never by
            // Qt's default-button logic, so no button can close the sheet.
            button->setAutoDefault(false);
            button->installEventFilter(this);
            connect(button, &QPushButton::clicked, this,
                    [this, id = c.id] { Route(id, dialog::Notification::Clicked); });
            widget = button;
            break;
        }
        }
        widget->setObjectName(QString::fromStdString(c.name));
        m_controls.insert(c.id, widget);
    }
    // The labels name their fields for screen readers.
    for (const dialog::Control& c : resource.controls)
        if (auto* label = qobject_cast<QLabel*>(Control(c.id)); label && c.buddy)
            label->setBuddy(Control(c.buddy));
    ColourSheetFields();
    // Ctrl+P prints the sheet from whichever control has the focus; no
    // control's own keys see it.
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    print->setObjectName(QStringLiteral("printShortcut"));
    connect(print, &QShortcut::activated, this, [this] {
        if (m_dialog)
            m_dialog->OnKey(dialog::NavKey::Print, {});
    });
}

void QtFrame::ColourSheetFields()
{
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it)
        if (auto* edit = qobject_cast<QLineEdit*>(it.value()); edit && dialog::BlueText(it.key()))
            ColourSheetField(edit);
}

bool QtFrame::event(QEvent* event)
{
    const bool taken = QDialog::event(event);
    // The desktop's colours changed while the sheet is open (another theme,
    // a dark mode switched on): every field decided again, its text, caret
    // and the focus untouched.
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
    case QEvent::ThemeChange: ColourSheetFields(); break;
    default: break;
    }
    return taken;
}

void QtFrame::Attach(dialog::Dialog& dialog)
{
    m_dialog = &dialog;
    if (dialog.OnInitDialog())
        SetFocus(m_resource.FirstTabStop(), true);
}

QWidget* QtFrame::Control(int id) const
{
    return m_controls.value(id, nullptr);
}

void QtFrame::Route(int id, dialog::Notification code)
{
    if (m_dialog)
        m_dialog->Command(id, code);
}

std::u16string QtFrame::Text(int id) const
{
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdU16String();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdU16String();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text().toStdU16String();
    return {};
}

void QtFrame::SetText(int id, std::u16string_view text, dialog::Selection selection)
{
    QWidget* control = Control(id);
    const QString value = Q(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value);
        edit->setSelection(selection.start, selection.end - selection.start);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->setText(value);
    }
}

dialog::Selection QtFrame::Selected(int id) const
{
    const auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (!edit)
        return {};
    if (!edit->hasSelectedText())
        return {edit->cursorPosition(), edit->cursorPosition()};
    return {edit->selectionStart(), edit->selectionEnd()};
}

void QtFrame::Enable(int id, bool enabled)
{
    if (QWidget* control = Control(id))
        control->setEnabled(enabled);
}

bool QtFrame::IsEnabled(int id) const
{
    const QWidget* control = Control(id);
    return control && control->isEnabled();
}

int QtFrame::Focus() const
{
    QWidget* focus = focusWidget();
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it)
        if (it.value() == focus)
            return it.key();
    return 0;
}

void QtFrame::SetFocus(int id, bool selectAll)
{
    QWidget* control = id == 0 ? this : Control(id);
    if (!control)
        return;
    // The dialog moves the focus on the keyboard's behalf: the style shows
    // it as it shows a move by Tab, which in an edit selects all; without
    // `selectAll` the caret and selection stay as they were.
    auto* edit = qobject_cast<QLineEdit*>(control);
    const int start = edit ? edit->selectionStart() : -1;
    const int length = edit ? edit->selectionLength() : 0;
    const int caret = edit ? edit->cursorPosition() : 0;
    control->setFocus(Qt::TabFocusReason);
    if (!edit)
        return;
    if (selectAll)
        edit->selectAll();
    else if (start >= 0 && caret == start)
        edit->setSelection(start + length, -length);
    else if (start >= 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(caret);
}

void QtFrame::Place(const dialog::layout::Geometry& geometry)
{
    setWindowState(Qt::WindowMaximized);
    const dialog::layout::Rect& w = geometry.window;
    setGeometry(w.x, w.y, w.width, w.height);  // the whole screen, not only the work area
    const QFont large = ScreenFont(geometry.face, geometry.largeFontPx, geometry.bold);
    const QFont small = ScreenFont(geometry.face, geometry.smallFontPx, geometry.bold);
    for (const dialog::layout::Placement& p : geometry.controls) {
        QWidget* control = Control(p.id);
        if (!control)
            continue;
        control->setFont(p.smallFont ? small : large);
        control->setGeometry(p.rect.x, p.rect.y, p.rect.width, p.rect.height);
    }
    // What the layout leaves where the template puts it keeps the dialog
    // font and its place in dialog units: a quarter of the average
    // character width across, an eighth of the line height down.
    for (const dialog::Control& c : m_resource.controls) {
        QWidget* control = Control(c.id);
        if (!control || geometry.at(c.id).width > 0 || c.place.width == 0)
            continue;
        const QFontMetrics metrics(control->font());
        const int unitX = metrics.averageCharWidth();
        const int unitY = metrics.height();
        control->setGeometry(c.place.x * unitX / 4, c.place.y * unitY / 8, c.place.width * unitX / 4,
                             c.place.height * unitY / 8);
    }
}

void QtFrame::Invalidate()
{
    update();
}

void QtFrame::ShowWaiting(bool busy, std::u16string_view line)
{
    if (busy != m_waitCursor) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
        m_waitCursor = busy;
    }
    if (line.empty()) {
        if (m_waitingLine)
            m_waitingLine->hide();
        return;
    }
    if (!m_waitingLine) {
        // The desktop's own tooltip colours: a pair that reads on light,
        // dark and high-contrast themes alike.
        m_waitingLine = new QLabel(this);
        m_waitingLine->setObjectName(QStringLiteral("waitingLine"));
        m_waitingLine->setAutoFillBackground(true);
        m_waitingLine->setBackgroundRole(QPalette::ToolTipBase);
        m_waitingLine->setForegroundRole(QPalette::ToolTipText);
        m_waitingLine->setWordWrap(true);
        m_waitingLine->setMargin(m_waitingLine->fontMetrics().height() / 2);
        QFont font = m_waitingLine->font();
        font.setBold(true);
        m_waitingLine->setFont(font);
    }
    const QString text = Q(line);
    if (m_waitingLine->text() != text)
        m_waitingLine->setText(text);
    // Across the foot of the window, over whatever lies there while it waits.
    const int height = m_waitingLine->heightForWidth(width());
    m_waitingLine->setGeometry(0, this->height() - height, width(), height);
    m_waitingLine->raise();
    m_waitingLine->show();
}

void QtFrame::reject()
{
    if (!m_dialog || m_dialog->OnClose())
        QDialog::reject();
}

void QtFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);  // Esc ends the sheet here
        return;
    }
    // Enter never ends the sheet: the dialog says what it presses.
    if (m_dialog)
        m_dialog->OnKey(dialog::NavKey::Enter, {event->modifiers().testFlag(Qt::ShiftModifier),
                                                event->modifiers().testFlag(Qt::ControlModifier)});
}

bool QtFrame::focusNextPrevChild(bool next)
{
    if (!m_dialog)
        return QDialog::focusNextPrevChild(next);
    m_dialog->OnKey(dialog::NavKey::Tab, {!next, false});
    return true;
}

bool QtFrame::eventFilter(QObject* watched, QEvent* event)
{
    const int id = watched->isWidgetType() ? m_controls.key(static_cast<QWidget*>(watched), 0) : 0;
    const dialog::Control* control = m_resource.Find(id);
    const bool edit = control && control->kind == dialog::Kind::Edit;
    // Its own context menu takes a field's focus only for a moment: no focus
    // loss, and none gained back.
    const bool popup = (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) &&
                       static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
    if (event->type() == QEvent::FocusIn && control && !popup) {
        // The focus always shows, however it came (a click, a closed
        // message box): the style draws its focus frame only while the
        // window counts the last change as the keyboard's.
        if (!testAttribute(Qt::WA_KeyboardFocusChange)) {
            setAttribute(Qt::WA_KeyboardFocusChange);
            static_cast<QWidget*>(watched)->update();
        }
        Route(id, dialog::Notification::SetFocus);
    }
    // A click has put the caret where the mouse was; the dialog may select.
    if (event->type() == QEvent::MouseButtonRelease && edit &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Route(id, dialog::Notification::ClickedInto);
    // Leaving a field, by Tab, Enter, the mouse or for another window.
    if (event->type() == QEvent::FocusOut && edit && !popup)
        Route(id, dialog::Notification::KillFocus);
    // Digits-only fields take digits only, however the character was produced.
    if (edit && control->Has(dialog::kNumber) && !control->Has(dialog::kReadOnly)) {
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
