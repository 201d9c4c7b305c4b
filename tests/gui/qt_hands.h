// The shared tables' hands on a Qt window: mouse clicks and key presses as
// QTest sends them to the window's widgets, found by control id.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/qt_frame.h"
#include "fake_world.h"
#include "dialog/control_ids.h"
#include "sheet/denominations.h"
#include "tests/hands/hands.h"

// The dialog a window shows.
template <class Window>
using DialogOf = std::remove_reference_t<decltype(std::declval<Window&>().Dialog())>;

// Lets behaviours written against SheetHands run on any window that offers Control and Dialog.
// Gestures go through Qt's event handling and the answers are read back from the widgets. The
// window and the world are held by reference and must outlive the hands; the folder is the hands'
// own copy.
template <class Window>
class QtHands final : public numora_test::SheetHands<DialogOf<Window>> {
public:
    using Dlg = DialogOf<Window>;

    // Counts every text the window's fields change to from now on.
    QtHands(Window& window, FakeWorld& world, std::filesystem::path folder)
        : m_window(window), m_world(world), m_folder(std::move(folder))
    {
        // Only fields that exist now are counted. QLineEdit emits textChanged for typed and for
        // programmatic changes alike, so both add to the count. The lambda holds this, so the
        // hands must stay alive as long as the fields can still change.
        for (QLineEdit* field : window.template findChildren<QLineEdit*>())
            QObject::connect(field, &QLineEdit::textChanged, &window, [this] { ++m_writes; });
    }

    // Replaces the field's whole text, one key at a time, so the field changes once per accepted
    // character as it does under a real user.
    void Type(int id, std::u16string_view text) override
    {
        QLineEdit* field = Field(id);
        if (!field)
            return;
        // The click comes before selectAll because a click places the caret and would drop the
        // selection.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        if (text.empty())
            QTest::keyClick(field, Qt::Key_Delete);
        // With everything selected, the first accepted character overwrites the old text. Empty
        // text has no such character, which is why Delete is pressed above.
        for (char16_t c : text) {
            if (c < 0x80) {
                QTest::keyClick(field, char(c));
                continue;
            }
            // Letters beyond ASCII arrive as text with no key code of their own.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
            // sendEvent returns only after the field has handled the event, so an event on the
            // stack is enough.
            QApplication::sendEvent(field, &press);
        }
    }
    // Moves the focus without a mouse click, and leaves the caret of a field at its end with
    // nothing selected.
    void Reach(int id) override
    {
        QWidget* control = m_window.Control(id);
        EXPECT_NE(control, nullptr) << id;
        if (!control)
            return;
        control->setFocus(Qt::OtherFocusReason);
        if (auto* field = qobject_cast<QLineEdit*>(control))
            field->end(false);
    }
    void Click(int id) override
    {
        QWidget* control = m_window.Control(id);
        EXPECT_NE(control, nullptr) << id;
        if (control)
            QTest::mouseClick(control, Qt::LeftButton);
    }
    void Enter(bool control, bool shift) override
    {
        QTest::keyClick(
            Target(), Qt::Key_Return,
            (control ? Qt::ControlModifier : Qt::NoModifier) | (shift ? Qt::ShiftModifier : Qt::NoModifier));
    }
    void Tab(bool back) override
    {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, so going back changes the key as
        // well as the modifier.
        QTest::keyClick(Target(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    void PutCaret(int id, int at) override
    {
        if (QLineEdit* field = Field(id))
            field->setCursorPosition(at);
    }
    void Plant(int id, std::u16string_view text) override
    {
        QLineEdit* field = Field(id);
        if (!field)
            return;
        // Keeps textChanged from being emitted, so the planted text is neither counted in Writes
        // nor noticed by other listeners of the field. The former state is put back, not simply
        // false, so that a block set by a caller survives.
        const bool wasBlocked = field->blockSignals(true);
        field->setText(Q(text));
        field->blockSignals(wasBlocked);
    }

    std::u16string Text(int id) const override
    {
        QLineEdit* field = Field(id);
        return field ? U16(field->text()) : std::u16string();
    }
    bool Enabled(int id) const override
    {
        QWidget* control = m_window.Control(id);
        EXPECT_NE(control, nullptr) << id;
        return control && control->isEnabled();
    }
    // Looked for among the sheet's controls, so the window itself, or a
    // widget the frame made for no control, reads as 0.
    int Focus() const override
    {
        QWidget* focused = QApplication::focusWidget();
        // Both editions' ids are listed, so some have no widget in a given window.
        std::vector<int> candidates = {ids::kTotal, ids::kResto, ids::kRegistra,       ids::kAmount,
                                       ids::kCash,  ids::kNote,  ids::basic::kRegistra};
        for (const sheet::Denomination& d : sheet::kDenominations)
            candidates.insert(candidates.end(), {d.countId, d.valueId});
        // The test for a focused widget matters: Control gives null for an absent id, and with no
        // focus at all null would equal null and the first absent control would be reported.
        for (int id : candidates)
            if (focused && m_window.Control(id) == focused)
                return id;
        return 0;
    }
    dialog::Selection Caret(int id) const override
    {
        QLineEdit* field = Field(id);
        if (!field)
            return {};
        // Without a selection QLineEdit gives -1 as its selectionStart, so the caret position
        // serves as both ends.
        if (!field->hasSelectedText())
            return {field->cursorPosition(), field->cursorPosition()};
        return {field->selectionStart(), field->selectionEnd()};
    }
    int Writes() const override { return m_writes; }
    FakeWorld& World() override { return m_world; }
    std::filesystem::path Folder() const override { return m_folder; }
    Dlg& Dialog() override { return m_window.Dialog(); }

private:
    // An id that is not a line edit fails the running test but does not stop it, since a fatal
    // assertion cannot be used in a function that returns a value. Callers therefore check for
    // null.
    QLineEdit* Field(int id) const
    {
        auto* field = qobject_cast<QLineEdit*>(m_window.Control(id));
        EXPECT_NE(field, nullptr) << "no field " << id;
        return field;
    }
    // Where a key goes: the focused widget, or the window when none has it.
    QWidget* Target() const
    {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused : &m_window;
    }

    Window& m_window;
    FakeWorld& m_world;
    std::filesystem::path m_folder;
    int m_writes = 0;
};
