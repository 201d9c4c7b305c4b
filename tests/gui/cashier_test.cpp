// What a cashier's hands do to the three windows: Enter and Tab between
// fields, a button that turns itself off under the finger, the context menu
// of a half-typed amount, keys and input methods that type no digit into a
// count, and where the labels' text stands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "editions_under_test.h"

namespace {

class CashierTest : public EditionWindowTest {
public:
    void SetUp() override { Open(dir.path()); }

    // Every field's text, to see that a key reached none of them.
    std::map<QString, QString> AllTexts() const
    {
        std::map<QString, QString> texts;
        for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
            texts[field->objectName()] = field->text();
        return texts;
    }
    // A key as the keyboard sends it: key code, modifiers and the text typed.
    void Press(const char* field, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) const
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(Field(field), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(Field(field), &release);
    }
};

// ---------------------------------------------------------------------------
// Enter and Ctrl+Enter only move the focus; Tab and Shift+Tab also select.

struct Move {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* lands;  // from the 200 count
    bool selects;       // the text of the field reached is selected
};

TEST_P(CashierTest, EnterMovesWithoutSelectingTabSelects)
{
    const Move moves[] = {
        {"Enter", Qt::Key_Return, {}, "count100", false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "count100", false},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "count100", false},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "count500", false},
        {"Tab", Qt::Key_Tab, {}, "count100", true},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "count500", true},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        Type("count500", QStringLiteral("3"));
        Type("count100", QStringLiteral("5"));
        Type("count200", QStringLiteral("4"));  // last: it has the focus
        ASSERT_EQ(Focused(), QStringLiteral("count200"));
        Key(move.key, move.mods);
        ASSERT_EQ(Focused(), QLatin1String(move.lands));
        EXPECT_EQ(Field(move.lands)->hasSelectedText(), move.selects);

        const QString held = Text(move.lands);
        Key(Qt::Key_7);
        EXPECT_EQ(Text(move.lands), move.selects ? QStringLiteral("7") : held + QLatin1Char('7'))
            << "a digit typed after the move";
    }
}

// ---------------------------------------------------------------------------
// A count field takes digits only, whatever produced the character; its
// shortcuts and deleting still work.

struct Keystroke {
    const char* what;
    std::function<void(const CashierTest&)> type;
    QString after;  // the 500 count, which held "12"
};

TEST_P(CashierTest, CountFieldsTakeOnlyDigitsWhateverTypesThem)
{
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods, QString text) {
        return [=](const CashierTest& t) { t.Press("count500", k, mods, text); };
    };
    const auto compose = [](QString commit) {
        return [=](const CashierTest& t) {
            QInputMethodEvent composed;
            composed.setCommitString(commit);
            QApplication::sendEvent(t.Field("count500"), &composed);
        };
    };
    const Keystroke keystrokes[] = {
        {"Ctrl+Alt+E, the euro on a Windows keyboard", key(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "\u20ac"),
         "12"},
        {"AltGr+E", key(Qt::Key_E, Qt::GroupSwitchModifier, "\u20ac"), "12"},
        {"AltGr+Q", key(Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@"), "12"},
        {"Alt+A", key(Qt::Key_A, Qt::AltModifier, "a"), "12"},
        {"Meta+X", key(Qt::Key_X, Qt::MetaModifier, "x"), "12"},
        {"Ctrl+Alt+Shift+minus", key(Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "-"),
         "12"},
        {"a joiner no one sees", key(Qt::Key_unknown, {}, "\u200d"), "12"},
        {"an Arabic-Indic three", key(Qt::Key_unknown, {}, "\u0663"), "12"},
        {"a composed euro", compose("\u20ac"), "12"},
        {"a composed letter", compose("\u00e8"), "12"},
        {"a composed mix keeps its digits", compose("3\u20ac4"), "1234"},
        {"a composed digit", compose("5"), "125"},
        {"keypad 9", key(Qt::Key_9, Qt::KeypadModifier, "9"), "129"},
        {"AltGr+digit", key(Qt::Key_8, Qt::GroupSwitchModifier, "8"), "128"},
        {"Backspace", key(Qt::Key_Backspace, {}, "\b"), "1"},
        {"Ctrl+A, Delete",
         [](const CashierTest& t) {
             QTest::keyClick(t.Field("count500"), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(t.Field("count500"), Qt::Key_Delete);
         },
         ""},
        {"Ctrl+A, Ctrl+C, End, Ctrl+V",
         [](const CashierTest& t) {
             QApplication::clipboard()->clear();
             QTest::keyClick(t.Field("count500"), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(t.Field("count500"), Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(t.Field("count500"), Qt::Key_End);
             QTest::keyClick(t.Field("count500"), Qt::Key_V, Qt::ControlModifier);
         },
         "1212"},
        {"Ctrl+A, Delete, Ctrl+Z",
         [](const CashierTest& t) {
             QTest::keyClick(t.Field("count500"), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(t.Field("count500"), Qt::Key_Delete);
             QTest::keyClick(t.Field("count500"), Qt::Key_Z, Qt::ControlModifier);
         },
         "12"},
    };
    for (const Keystroke& k : keystrokes) {
        SCOPED_TRACE(k.what);
        Type("count500", QStringLiteral("12"));
        k.type(*this);
        EXPECT_EQ(Text("count500"), k.after);
    }
    // Pasted text is kept as it is.
    Paste("count500", QStringLiteral("7 \u20ac"));
    EXPECT_EQ(Text("count500"), QStringLiteral("7 \u20ac"));
}

// ---------------------------------------------------------------------------
// Labels draw their text from the top of their rectangle.

TEST_P(CashierTest, LabelsStandAtTheTopOfTheirPlace)
{
    const QImage shot = dialog->grab().toImage();
    const QColor paper = shot.pixelColor(2, shot.height() - 2);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    int looked = 0;
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        // On a narrow screen some labels lie under a field or button.
        const auto controls = dialog->findChildren<QWidget*>();
        if (std::any_of(controls.begin(), controls.end(), [&](const QWidget* w) {
                return !qobject_cast<const QLabel*>(w) && w->isVisible() && w->geometry().intersects(label->geometry());
            }))
            continue;
        ++looked;
        const QRect area = label->geometry() & shot.rect();
        int inkTop = -1;
        for (int y = area.top(); y <= area.bottom() && inkTop < 0; ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(shot.pixel(x, y)) < qGray(paper.rgb()) - 96) {
                    inkTop = y - area.top();
                    break;
                }
        ASSERT_GE(inkTop, 0) << "no text drawn";
        EXPECT_LT(inkTop, label->height() / 4) << "text starts " << inkTop << " of " << label->height() << " down";
    }
    EXPECT_GE(looked, 7) << "the note labels at least";
}

INSTANTIATE_TEST_SUITE_P(Editions, CashierTest, testing::Values(kNumora, kOrvanta, kRaziz), EditionName);

// ---------------------------------------------------------------------------
// The till windows: "Resto" and "REGISTRA" turn themselves off when pressed,
// and the focus stays at their place.

class TillCashierTest : public CashierTest {};

struct ButtonPress {
    const char* what;
    std::function<void(TillCashierTest&)> press;
    const char* forward;   // where Enter and Tab go next
    const char* backward;  // where Ctrl+Enter and Shift+Tab go
};

struct NextKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool forward;
};

TEST_P(TillCashierTest, APressedButtonKeepsTheFocusPlace)
{
    const auto sale = [](TillCashierTest& t) {
        t.Type("amount", QStringLiteral("12,50"));
        t.Type("cash", QStringLiteral("20"));
    };
    const auto count = [](TillCashierTest& t) { t.Type("count5", QStringLiteral("1")); };
    const ButtonPress presses[] = {
        {"Resto clicked", [&](TillCashierTest& t) { sale(t); t.Click("resto"); }, "note", "cash"},
        {"Resto by Enter",
         [&](TillCashierTest& t) {
             sale(t);
             t.Key(Qt::Key_Return);
             ASSERT_EQ(t.Focused(), QStringLiteral("resto"));
             t.Key(Qt::Key_Return);
         },
         "note", "cash"},
        {"Resto by space bar",
         [&](TillCashierTest& t) {
             sale(t);
             t.Key(Qt::Key_Tab);
             t.Key(Qt::Key_Space);
         },
         "note", "cash"},
        {"Ctrl+Resto",
         [&](TillCashierTest& t) {
             sale(t);
             t.world.modifiers = Qt::ControlModifier;
             t.Click("resto");
             t.world.modifiers = {};
         },
         "note", "cash"},
        {"REGISTRA clicked", [&](TillCashierTest& t) { count(t); t.Click("registra"); }, "amount", "value001"},
        {"REGISTRA by Enter",
         [&](TillCashierTest& t) {
             count(t);
             t.Field("value001")->setFocus();
             t.Key(Qt::Key_Return);
             ASSERT_EQ(t.Focused(), QStringLiteral("registra"));
             t.Key(Qt::Key_Return);
         },
         "amount", "value001"},
        {"Shift+REGISTRA, deletion refused",
         [&](TillCashierTest& t) {
             count(t);
             t.world.modifiers = Qt::ShiftModifier;
             t.world.answer = QMessageBox::No;
             t.Click("registra");
             t.world.modifiers = {};
         },
         "amount", "value001"},
    };
    const NextKey nextKeys[] = {
        {Qt::Key_Return, {}, true},
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Tab, {}, true},
        {Qt::Key_Backtab, Qt::ShiftModifier, false},
        {Qt::Key_Escape, {}, true},
    };
    for (const ButtonPress& p : presses) {
        for (const NextKey& next : nextKeys) {
            SCOPED_TRACE(std::string(p.what) + ", then key " + QKeySequence(next.key | next.mods).toString().toStdString());
            Open(dir.path());
            p.press(*this);
            ASSERT_FALSE(HasFailure());
            ASSERT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->isEnabled() &&
                         QApplication::focusWidget() != dialog.get())
                << "the focus went on to " << Focused().toStdString();

            // Characters typed now reach no field.
            const auto before = AllTexts();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9x;"));
            EXPECT_EQ(AllTexts(), before);

            Key(next.key, next.mods);
            if (next.key == Qt::Key_Escape) {
                EXPECT_FALSE(dialog->isVisible()) << "Esc ends the sheet";
                continue;
            }
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(Focused(), QLatin1String(next.forward ? p.forward : p.backward));
        }
    }
}

// ---------------------------------------------------------------------------
// The context menu of the amount or the cash leaves its text as typed; only a
// real loss of the focus shows it as an amount.

struct MenuCase {
    const char* field;
    QString typed;
    QString pasted;     // through the menu's "Paste"
    QString afterPaste;
    QString afterLeaving;
};

TEST_P(TillCashierTest, TheContextMenuDoesNotNormalize)
{
    const MenuCase cases[] = {
        {"amount", QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("12.50"), QStringLiteral("12,50")},
        {"cash", QStringLiteral("1.2"), QStringLiteral("34"), QStringLiteral("1.234"), QStringLiteral("1,23")},
        {"amount", QStringLiteral("7"), QStringLiteral(",5"), QStringLiteral("7,5"), QStringLiteral("7,50")},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in " + c.field);
        Type(c.field, c.typed);
        QApplication::clipboard()->setText(c.pasted);
        QLineEdit* field = Field(c.field);
        QContextMenuEvent open(QContextMenuEvent::Mouse, field->rect().center(), field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &open);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu";
        EXPECT_EQ(Text(c.field), c.typed) << "while the menu is open";
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        EXPECT_EQ(Focused(), QLatin1String(c.field));
        EXPECT_EQ(Text(c.field), c.afterPaste);

        Key(Qt::Key_Tab);
        EXPECT_EQ(Text(c.field), c.afterLeaving);
    }

    // Another window taking the focus is a real loss.
    Type("amount", QStringLiteral("3.5"));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(Text("amount"), QStringLiteral("3,50"));
}

INSTANTIATE_TEST_SUITE_P(Editions, TillCashierTest, testing::Values(kNumora, kOrvanta), EditionName);

}  // namespace
