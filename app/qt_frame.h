// The dialog frame on Qt Widgets: creates the controls of a dialog template
// in template order, routes their signals to the dialog by control id, and
// draws. Every rule is the dialog's (dialog/); this only binds and routes.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <optional>

#include "dialog/basic_dialog.h"
#include "dialog/dialog.h"
#include "dialog/frame.h"
#include "dialog/till_dialog.h"

class OutsideWorld;

class QtFrame : public QDialog, public dialog::Frame {
    Q_OBJECT

public:
    QtFrame(const dialog::Template& resource, OutsideWorld& world, QWidget* parent = nullptr);

    // A control by its id, or null (the hidden default button is never
    // created: the frame handles Enter itself).
    [[nodiscard]] QWidget* Control(int id) const;

    // dialog::Frame
    std::u16string Text(int id) const override;
    void SetText(int id, std::u16string_view text) override;
    void Enable(int id, bool enabled) override;
    bool IsEnabled(int id) const override;
    int Focus() const override;
    void SetFocus(int id) override;
    void Place(const dialog::layout::Geometry& geometry) override;
    void Invalidate() override;
    bool KeyDown(dialog::Key key) override;
    dialog::Screen ScreenMeasures() override;
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override;
    std::optional<std::u16string> AskSavePath(std::u16string_view initialName,
                                              const std::vector<dialog::FileFilter>& filters) override;
    void Open(std::u16string_view path) override;
    std::error_code Delete(std::u16string_view path) override;
    std::u16string ProgramPath() override;
    archive::Moment Now() override;

protected:
    // Hands the frame its dialog and runs its initialisation; Detach before
    // the dialog goes, so no late notification reaches it.
    void Attach(dialog::Dialog& dialog);
    void Detach() { m_dialog = nullptr; }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab, and a focused button that turns itself off.
    bool focusNextPrevChild(bool next) override;

private:
    void Route(int id, dialog::Notification code);
    // Where the focus stands in the sequence: the focused control or, while
    // the focus rests on a button that turned itself off, that button.
    [[nodiscard]] QWidget* FocusPlace() const;

    const dialog::Template& m_resource;
    OutsideWorld& m_world;
    dialog::Dialog* m_dialog = nullptr;
    QHash<int, QWidget*> m_controls;
    // The modifiers of the Enter key being handled, read in place of the
    // keyboard's while the hidden default button's click runs.
    std::optional<Qt::KeyboardModifiers> m_enter;
    // The button whose place the focus keeps after it turned itself off;
    // the focus itself is then on the window, where typing reaches no field.
    QPointer<QWidget> m_focusPlace;
};

// A frame together with the dialog it shows: TillWindow for the full and
// bank editions, BasicWindow for the basic one.
template <class Dlg, class Edition>
class SheetWindow final : public QtFrame {
public:
    SheetWindow(const Edition& edition, OutsideWorld& world, QWidget* parent = nullptr)
        : QtFrame(edition.resource(), world, parent), m_dlg(*this, edition)
    {
        Attach(m_dlg);
    }
    ~SheetWindow() override { Detach(); }

    [[nodiscard]] Dlg& Dialog() { return m_dlg; }
    [[nodiscard]] const Dlg& Dialog() const { return m_dlg; }

private:
    Dlg m_dlg;
};

using TillWindow = SheetWindow<till::CDeravDlg, dialog::TillEdition>;
using BasicWindow = SheetWindow<basic::CDeravDlg, basic::BasicEdition>;
