// Drives a count sheet window as a user does: clicks into fields, types,
// pastes, presses keys and buttons. Shared by the edition window tests.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <utility>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "fake_world.h"
#include "qt_hands.h"
#include "sheet/denominations.h"

// A test fixture's base: set `window` to the sheet under test.
class SheetDriver {
public:
    QLineEdit* Field(const char* name) const
    {
        auto* field = window->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QPushButton* Button(const char* name) const
    {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    QString Text(const char* name) const { return Field(name)->text(); }

    // Clicks into a field and types over what it holds.
    void Type(const char* name, const QString& text) const
    {
        QLineEdit* field = Field(name);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
                continue;
            }
            // Letters beyond ASCII arrive as text with no key code of their own.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // Replaces a field's text with the clipboard, as Ctrl+V does.
    void Paste(const char* name, const QString& text) const
    {
        QLineEdit* field = Field(name);
        QApplication::clipboard()->setText(text);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    void Click(const char* name) const { QTest::mouseClick(Button(name), Qt::LeftButton); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
    QString Focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // Types a count into each row named: {"500", "2"} puts 2 in the 500 row.
    void TypeCounts(const std::map<std::string, QString>& counts) const
    {
        for (const auto& [key, count] : counts)
            Type(("count" + key).c_str(), count);
    }

protected:
    QWidget* window = nullptr;
};

// Runs `act` on the next save dialog once it shows. Not a timer of 0: the
// click's file work, waited for before the dialog opens, runs timers too.
inline void OnNextSaveDialog(std::function<void(QFileDialog*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (save == nullptr || !save->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(save);
    });
    poll->start();
}

// The one way window tests open a window: its program file named in a
// fresh FakeWorld, shown and active; and close it, checking none leaked.
template <class Window>
class WindowFixture : public SheetDriver {
public:
    // `make` builds the window for the world it is given.
    template <class Make>
    void OpenWindow(const QString& programPath, Make&& make)
    {
        OpenWindow(std::filesystem::path(U16(programPath)), std::forward<Make>(make));
    }
    // A program file named by its bytes, for a folder whose name is not text.
    template <class Make>
    void OpenWindow(const std::filesystem::path& programPath, Make&& make)
    {
        CloseWindow();
        world = FakeWorld();
        world.programPath = programPath;
        world.desktop = &desktop;
        dialog = make(world);
        desktop.SetOwner(dialog.get());
        window = dialog.get();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void CloseWindow()
    {
        dialog.reset();
        window = nullptr;
    }
    void CloseAndCheckNoneLeaked()
    {
        CloseWindow();
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window leaked";
    }

    FakeWorld world;  // public: table-driven steps reach it
    DesktopWorld desktop;
    std::unique_ptr<Window> dialog;
};

// A fixture with the window `Window` open and active, its program file in a
// fresh folder, and the shared tables' hands on it. `Base` is the gtest
// fixture it is: a plain test, or one run once per parameter.
template <class Window, class Base = testing::Test>
class SheetWindowTest : public Base, public WindowFixture<Window> {
public:
    // `program` names the program file, and so its archive.
    explicit SheetWindowTest(const char* program) : m_program(program) {}
    virtual std::unique_ptr<Window> MakeDialog() = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        this->OpenWindow(dir.filePath(QLatin1String(m_program)), [this](FakeWorld&) { return MakeDialog(); });
        hands = std::make_unique<QtHands<Window>>(*this->dialog, this->world, dir.path().toStdString());
    }
    void TearDown() override
    {
        hands.reset();
        this->CloseAndCheckNoneLeaked();
    }

    QTemporaryDir dir;
    std::unique_ptr<QtHands<Window>> hands;

private:
    const char* m_program;
};
