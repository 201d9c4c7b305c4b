// What a cashier's hands do to the three windows: Enter and Tab between
// fields, a button that turns itself off under the finger, the context menu
// of a half-typed amount, keys and input methods that type no digit into a
// count, and where the labels' text stands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

#include "editions_under_test.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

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
// Enter, Ctrl+Enter, Tab and Shift+Tab move the focus and select the text of
// the field they reach, so a digit typed next replaces it.

struct Move {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* lands;  // from the 200 count
};

TEST_P(CashierTest, EnterAndTabMoveAndSelect)
{
    const Move moves[] = {
        {"Enter", Qt::Key_Return, {}, "count100"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "count100"},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "count100"},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "count500"},
        {"Tab", Qt::Key_Tab, {}, "count100"},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "count500"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        Type("count500", QStringLiteral("3"));
        Type("count100", QStringLiteral("5"));
        Type("count200", QStringLiteral("4"));  // last: it has the focus
        ASSERT_EQ(Focused(), QStringLiteral("count200"));
        Key(move.key, move.mods);
        ASSERT_EQ(Focused(), QLatin1String(move.lands));
        EXPECT_EQ(Field(move.lands)->selectedText(), Text(move.lands));
        Key(Qt::Key_7);
        EXPECT_EQ(Text(move.lands), QStringLiteral("7")) << "a digit typed after the move";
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

// ---------------------------------------------------------------------------
// The sheet's faces where they are installed; where not, faces of about
// their width, never the desktop's wide sans. Renders <program>_<W>x<H>.png
// in the working folder for a person to look at.

TEST_P(CashierTest, DrawsInItsFaceOrANarrowSubstitute)
{
    Type("count500", QStringLiteral("3"));
    Type("count050", QStringLiteral("3"));
    if (GetParam().till) {
        Type("note", QStringLiteral("chiusura di lunedì"));
        Type("amount", QStringLiteral("1.234,50"));
    }
    const QImage shot = dialog->grab().toImage();
    shot.save(
        QStringLiteral("%1_%2x%3.png").arg(QLatin1String(GetParam().program)).arg(shot.width()).arg(shot.height()));

    const QString face = GetParam().till ? QStringLiteral("Bernard MT Condensed") : QStringLiteral("Arial Narrow");
    const QString expected = QFontDatabase::hasFamily(face) ? face : QStringLiteral("Liberation Sans Narrow");
    QList<QWidget*> drawn;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w) ||
            (GetParam().till && qobject_cast<QPushButton*>(w)))
            drawn << w;
    ASSERT_GE(drawn.size(), 46);
    for (const QWidget* w : drawn)
        EXPECT_EQ(QFontInfo(w->font()).family(), expected) << w->objectName().toStdString();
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
        {"Resto clicked",
         [&](TillCashierTest& t) {
             sale(t);
             t.Click("resto");
         },
         "note", "cash"},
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
        {"REGISTRA clicked",
         [&](TillCashierTest& t) {
             count(t);
             t.Click("registra");
         },
         "amount", "value001"},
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
             Hold(t.world, Qt::ShiftModifier);
             t.world.answer = dialog::Answer::No;
             t.Click("registra");
             Hold(t.world, Qt::KeyboardModifiers());
         },
         "amount", "value001"},
    };
    const NextKey nextKeys[] = {
        {Qt::Key_Return, {}, true}, {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Tab, {}, true},    {Qt::Key_Backtab, Qt::ShiftModifier, false},
        {Qt::Key_Escape, {}, true},
    };
    for (const ButtonPress& p : presses) {
        for (const NextKey& next : nextKeys) {
            SCOPED_TRACE(std::string(p.what) + ", then key " +
                         QKeySequence(next.key | next.mods).toString().toStdString());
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

// Ctrl+"Resto" empties the sheet, which turns "Resto" off and on again: it
// keeps the focus, and the keys act on it as before the press.
TEST_P(TillCashierTest, CtrlRestoKeepsTheFocus)
{
    Type("amount", QStringLiteral("12,50"));
    Type("cash", QStringLiteral("20"));
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), QStringLiteral("resto"));
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Text("amount"), QStringLiteral("0,00")) << "the sheet was emptied";
    EXPECT_EQ(Focused(), QStringLiteral("resto"));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), QStringLiteral("cash"));
    EXPECT_EQ(Field("cash")->selectedText(), QStringLiteral("0,00"));
}

// ---------------------------------------------------------------------------
// The context menu of the amount or the cash leaves its text as typed; only a
// real loss of the focus shows it as an amount.

struct MenuCase {
    const char* field;
    QString typed;
    QString pasted;  // through the menu's "Paste"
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
        QContextMenuEvent open(QContextMenuEvent::Mouse, field->rect().center(),
                               field->mapToGlobal(field->rect().center()));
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

// ---------------------------------------------------------------------------
// The save dialog itself: a name without an extension gets the one of the
// type chosen when the dialog is confirmed.

struct SaveCase {
    const char* what;
    QString typed;           // empty: the proposed name as it stands
    std::vector<int> downs;  // +1: Down in the type list, -1: Up, in turn
    const char* saved;       // %1: the program's name
    bool html;
};

TEST_P(TillCashierTest, TheSaveDialogAddsTheExtensionOfTheChosenType)
{
    const SaveCase cases[] = {
        {"proposed name, Html file", {}, {}, "%1_2021_03_21.html", true},
        {"proposed name, Csv file", {}, {+1}, "%1_2021_03_21.csv", false},
        {"proposed name, All Files", {}, {+1, +1}, "%1_2021_03_21", false},
        {"Csv file, then back to Html file", {}, {+1, -1}, "%1_2021_03_21.html", true},
        {"a typed name", QStringLiteral("conto"), {}, "conto.html", true},
        {"a typed name, then Csv file", QStringLiteral("conto"), {+1}, "conto.csv", false},
        {"a typed name with its own extension", QStringLiteral("conto.txt"), {}, "conto.txt", false},
        {"a typed name with a dot in it", QStringLiteral("conto.2021"), {}, "conto.2021", false},
        // Choosing a type after typing an extension puts the type's in its place.
        {"a typed extension, then Csv file", QStringLiteral("conto.html"), {+1}, "conto.csv", false},
    };
    world.realSaveDialog = true;
    const QString folder = QString::fromStdString(dir.path().string());
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected =
            QDir(folder).filePath(QString::fromLatin1(c.saved).arg(QLatin1String(GetParam().program)));
        bool driven = false;
        OnNextSaveDialog([&](QFileDialog* save) {
            save->setDirectory(folder);  // the user picks the folder first
            auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = save->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->currentText(), QStringLiteral("Html file (*.html)"));
            if (!c.typed.isEmpty()) {
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, c.typed);
            }
            for (int step : c.downs) {
                types->setFocus();
                QTest::keyClick(types, step > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            driven = true;
        });
        Type("count5", QStringLiteral("1"));
        Click("registra");
        ASSERT_TRUE(driven);
        ASSERT_EQ(Opened(world).size(), 1);
        EXPECT_EQ(Opened(world)[0], expected);
        ASSERT_TRUE(QFileInfo::exists(expected));
        const std::string report = numora_test::ReadBytes(expected.toStdString());
        EXPECT_EQ(report.find("<TABLE") != std::string::npos, c.html) << report.substr(0, 60);
        world.opened.clear();
        QFile::remove(expected);
    }
}

// ---------------------------------------------------------------------------
// Shift+REGISTRA, Yes: the archive file goes to the desktop's trash, or is
// deleted where there is none; nothing but a file is ever taken away.

// An environment variable set for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

struct Deletion {
    const char* what;
    std::function<void(const fs::path& archive)> make;            // what stands at the archive's path
    bool trash;                                                   // the desktop has a trash
    bool gone;                                                    // nothing left at the archive's path
    bool trashed;                                                 // the archive's bytes are in the trash
    const char* told;                                             // the reason or the question shown, or nothing
    QMessageBox::StandardButton forGood = QMessageBox::NoButton;  // the answer to deleting it for good
    const char* folder = "till";                                  // the program's folder
};

TEST_P(TillCashierTest, DeletingTheArchiveTrashesOnlyAFile)
{
    const std::string older = "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n";
    const auto file = [&](const fs::path& a) { numora_test::WriteBytes(a, older); };
    const Deletion cases[] = {
        {"an archive, a trash", file, true, true, true, nullptr},
        {"an archive, no trash, deleted for good", file, false, true, false, "per sempre", QMessageBox::Yes},
        {"an archive, no trash, kept", file, false, false, false, "per sempre", QMessageBox::No},
        {"an archive, no trash, the box closed", file, false, false, false, "per sempre", QMessageBox::NoButton},
        {"no archive", [](const fs::path&) {}, true, true, false, nullptr},
        {"an empty folder", [](const fs::path& a) { fs::create_directory(a); }, true, false, false, "cartella"},
        {"a folder with files",
         [&](const fs::path& a) {
             fs::create_directory(a);
             numora_test::WriteBytes(a / "dentro", older);
         },
         true, false, false, "cartella"},
        {"a pipe", [](const fs::path& a) { ASSERT_EQ(::mkfifo(a.c_str(), 0600), 0); }, true, false, false,
         "non è un file"},
        // Unpacked from a zip made on Windows: the trash takes names as text.
        {"an archive in a folder whose name is not text, a trash", file, true, true, false, "per sempre",
         QMessageBox::Yes, "caff\xE8"},
    };
    for (const Deletion& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path till = dir / c.folder;
        const fs::path home = dir / "home";
        fs::remove_all(home);
        fs::remove_all(till);
        fs::create_directories(home);
        fs::create_directories(till);
        fs::create_directories(home / "data");
        numora_test::WriteBytes(home / "no-trash", "");
        // The home beside the till, so the trash is on the archive's disk;
        // a data folder under a file leaves no place for a trash.
        const ScopedEnv homeEnv("HOME", QByteArray::fromStdString(home.string()));
        const ScopedEnv dataEnv("XDG_DATA_HOME",
                                QByteArray::fromStdString((home / (c.trash ? "data" : "no-trash/data")).string()));
        const fs::path archive = till / GetParam().archive;
        c.make(archive);
        Open(till);
        Type("count5", QStringLiteral("1"));  // a count the deletion must not touch
        Hold(world, Qt::ShiftModifier);
        world.answers = {dialog::Answer::Yes, AnswerOf(c.forGood)};
        Click("registra");

        ASSERT_GE(Texts(world).size(), 1);
        EXPECT_EQ(Texts(world)[0],
                  QStringLiteral("Cancellare il File Archivio Numora? ") + QString::fromStdString(archive.string()));
        if (c.told) {
            ASSERT_EQ(Texts(world).size(), 2);
            EXPECT_TRUE(Texts(world)[1].contains(QString::fromUtf8(c.told))) << Texts(world)[1].toStdString();
        } else {
            EXPECT_EQ(Texts(world).size(), 1) << Texts(world).join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_EQ(!fs::exists(fs::symlink_status(archive)), c.gone);
        const fs::path trashed = home / "data/Trash/files" / GetParam().archive;
        EXPECT_EQ(fs::exists(trashed), c.trashed);
        if (c.trashed && fs::exists(trashed)) {
            EXPECT_EQ(numora_test::ReadBytes(trashed), older);
        }
        EXPECT_EQ(Text("count5"), QStringLiteral("1"));
        Close();
    }
}

// A new account has no ~/.local/share yet: the archive still goes to the
// user's trash, as the desktop shows it, and no folder is made in the
// folder the program was started from.
TEST_P(TillCashierTest, DeletingOnANewAccountTrashesIntoItsHome)
{
    const fs::path home = dir / "home", started = dir / "started", till = dir / "till";
    for (const fs::path& folder : {home, started, till})
        fs::create_directories(folder);
    const ScopedEnv homeEnv("HOME", QByteArray::fromStdString(home.string()));
    const ScopedEnv dataEnv("XDG_DATA_HOME", QByteArray());
    qunsetenv("XDG_DATA_HOME");
    const fs::path before = fs::current_path();
    fs::current_path(started);
    const fs::path archive = till / GetParam().archive;
    numora_test::WriteBytes(archive, "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n");
    Open(till);
    Type("count5", QStringLiteral("1"));
    Hold(world, Qt::ShiftModifier);
    world.answer = dialog::Answer::Yes;
    Click("registra");
    fs::current_path(before);

    EXPECT_FALSE(fs::exists(archive));
    const fs::path trash = home / ".local/share/Trash";
    EXPECT_TRUE(fs::exists(trash / "files" / GetParam().archive));
    EXPECT_TRUE(fs::exists(trash / "info" / (std::string(GetParam().archive) + ".trashinfo")));
    EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(started)) << "a folder was made where the program was started";
    EXPECT_EQ(Texts(world).size(), 1) << Texts(world).join(QStringLiteral(" | ")).toStdString();
    Close();
}

INSTANTIATE_TEST_SUITE_P(Editions, TillCashierTest, testing::Values(kNumora, kOrvanta), EditionName);

}  // namespace
