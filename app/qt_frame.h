// The dialog frame on Qt Widgets: creates the controls of a dialog template
// in template order, routes their signals to the dialog by control id, and
// draws. Every rule is the dialog's (dialog/); this only binds and routes.
#pragma once

#include <QDialog>
#include <QHash>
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
    void SetText(int id, std::u16string_view text, dialog::Selection selection) override;
    dialog::Selection Selected(int id) const override;
    void Enable(int id, bool enabled) override;
    bool IsEnabled(int id) const override;
    int Focus() const override;
    void SetFocus(int id, bool selectAll) override;
    void Place(const dialog::layout::Geometry& geometry) override;
    void Invalidate() override;
    bool KeyDown(dialog::Key key) override;
    dialog::Screen ScreenMeasures() override;
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override;
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& filters) override;
    void ShowWaiting(bool waiting) override;
    void Open(std::u16string_view path) override;
    std::error_code Delete(std::u16string_view path, Removal how) override;
    std::u16string ProgramPath() override;
    archive::Moment Now() override;

protected:
    // Hands the frame its dialog and runs its initialisation; Detach before
    // the dialog goes, so no late notification reaches it.
    void Attach(dialog::Dialog& dialog);
    void Detach() { m_dialog = nullptr; }

    // Enter, and Tab and Shift+Tab, go to the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Route(int id, dialog::Notification code);
    // Has the count, row-value and total fields write in colours that read
    // on the desktop's current ones.
    void ColourSheetFields();

    const dialog::Template& m_resource;
    OutsideWorld& m_world;
    dialog::Dialog* m_dialog = nullptr;
    QHash<int, QWidget*> m_controls;
    // The modifiers of the Enter key being handled, read in place of the
    // keyboard's while the click it causes runs.
    std::optional<Qt::KeyboardModifiers> m_enter;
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
