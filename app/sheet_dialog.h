// The count sheet every edition shows: fifteen denomination rows (label,
// count field, row value) and the grand total, kept as texts.
//
// Pipeline: a field's text is copied into its member (UpdateData(true)), the
// rules of sheet/ compute new texts into the members, and the members are
// written back (UpdateData(false)). Writing back replaces only texts that
// differ and drops the dialog's own notifications while it runs, so a handler
// never re-enters itself and the field being typed in keeps its caret.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "app/layout.h"
#include "archive/archive_file.h"
#include "sheet/totals.h"

class OutsideWorld;
class QLabel;
class QLineEdit;
class QPushButton;

class SheetDialog : public QDialog {
    Q_OBJECT

public:
    // What an edition decides about the rows: how a count is read and how the
    // grand total is written.
    struct Rules {
        sheet::CountReader readCount;
        std::u16string (*totalText)(double sum);
    };

    SheetDialog(const Rules& rules, OutsideWorld& world, QWidget* parent = nullptr);

    // true: every field's text into its member; false: every member into its
    // field where the text differs, with the dialog's notifications dropped.
    void UpdateData(bool saveAndValidate);

    // The grand total from the count fields as they are now.
    [[nodiscard]] std::u16string CalcTotal();

    // A control by its id, or null.
    [[nodiscard]] QWidget* Control(int id) const;

protected:
    // Creating controls in the order they take the focus; each has an object
    // name from `name` and is found again by `id`.
    QLineEdit* AddField(int id, const QString& name, std::u16string* member);
    QLabel* AddLabel(int id, const QString& name, const QString& text);
    QPushButton* AddButton(int id, const QString& name, const QString& text);

    // Fills the screen and puts every control where `geometry` says.
    void PlaceOnScreen(const layout::Geometry& geometry, const QFont& large, const QFont& small);
    // A font of `face` whose characters are `pixels` high.
    static QFont ScreenFont(const QString& face, int pixels, bool bold);
    // The screen the sheet is laid out for: width, height, vertical DPI.
    struct Screen {
        int width, height, dpiY;
    };
    [[nodiscard]] Screen ScreenMeasures() const;

    // True while UpdateData writes: notifications then are the sheet's own.
    [[nodiscard]] bool Exchanging() const { return m_exchanging > 0; }

    // A count field changed: its row value and the grand total follow.
    void OnEnChangeCount(std::size_t row);
    // What else a count change does in this edition.
    virtual void AfterCountChange() {}
    // Enter: to the next field; with Ctrl, to the previous one. Only the
    // focus moves: the text of the field reached is not selected.
    void OnBnClickedTab(bool backwards);

    // The focus sequence: the next (or previous) control after `from` that
    // takes the focus now, skipping disabled buttons and labels.
    [[nodiscard]] QWidget* NextTabStop(QWidget* from, bool backwards) const;
    // Where the focus stands in the sequence: the focused control or, while
    // the focus rests on a button that turned itself off, that button.
    [[nodiscard]] QWidget* FocusPlace() const;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab, and a focused button that turns itself off.
    bool focusNextPrevChild(bool next) override;

    OutsideWorld& m_world;
    archive::ProgramPlace m_place;
    sheet::CountTexts m_counts;
    std::array<std::u16string, sheet::kRowCount> m_values;
    std::u16string m_total;

private:
    struct Binding {
        QLineEdit* edit;
        std::u16string* member;
    };
    Rules m_rules;
    std::vector<Binding> m_bindings;
    QHash<int, QWidget*> m_controls;
    std::vector<QLineEdit*> m_countEdits;
    int m_exchanging = 0;
    // The button whose place the focus keeps after it turned itself off;
    // the focus itself is then on the window, where typing reaches no field.
    QPointer<QWidget> m_focusPlace;
};
