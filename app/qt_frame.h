// The dialog frame on Qt Widgets: creates the controls of a dialog template
// in template order, routes their signals to the dialog by control id, and
// draws. Every rule is the dialog's (dialog/); this only binds and routes.
#pragma once

#include <QDialog>
#include <QHash>

class QLabel;

#include "dialog/basic_dialog.h"
#include "dialog/dialog.h"
#include "dialog/frame.h"
#include "dialog/till_dialog.h"

class QtFrame : public QDialog, public dialog::Controls {
    Q_OBJECT

public:
    explicit QtFrame(const dialog::Template& resource, QWidget* parent = nullptr);

    // A control by its id, or null (the hidden default button is never
    // created: the frame handles Enter itself).
    [[nodiscard]] QWidget* Control(int id) const;
    // The dialog it shows.
    [[nodiscard]] dialog::Dialog* AttachedDialog() const { return m_dialog; }

    // dialog::Controls
    std::u16string Text(int id) const override;
    void SetText(int id, std::u16string_view text, dialog::Selection selection) override;
    dialog::Selection Selected(int id) const override;
    void Enable(int id, bool enabled) override;
    bool IsEnabled(int id) const override;
    int Focus() const override;
    void SetFocus(int id, bool selectAll) override;
    void Place(const dialog::layout::Geometry& geometry) override;
    void Invalidate() override;
    void ShowWaiting(bool busy, std::u16string_view line) override;

    // Esc and the close box end the sheet when the dialog lets them.
    void reject() override;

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
    dialog::Dialog* m_dialog = nullptr;
    QHash<int, QWidget*> m_controls;
    QLabel* m_waitingLine = nullptr;  // made the first time a wait is told
    bool m_waitCursor = false;
};

// A frame together with the dialog it shows: TillWindow for the full and
// bank editions, BasicWindow for the basic one.
template <class Dlg, class Edition>
class SheetWindow final : public QtFrame {
public:
    SheetWindow(const Edition& edition, dialog::World& world, QWidget* parent = nullptr)
        : QtFrame(edition.resource(), parent), m_dlg(*this, world, edition)
    {
        Attach(m_dlg);
    }
    ~SheetWindow() override { Detach(); }

    [[nodiscard]] Dlg& Dialog() { return m_dlg; }
    [[nodiscard]] const Dlg& Dialog() const { return m_dlg; }

private:
    Dlg m_dlg;
};

using TillWindow = SheetWindow<till::TillDialog, dialog::TillEdition>;
using BasicWindow = SheetWindow<basic::BasicDialog, basic::BasicEdition>;
