// At home on an Italian desktop: Qt's own buttons speak Italian, and every
// field and button of each edition has a name a screen reader can speak.
#include <QTest>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/desktop_world.h"
#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_world.h"

namespace {

// Checks the texts Qt's own dialogs show under a given locale, then the accessible names of the
// controls in the three editions' windows. The translation cases hold a QtTranslation for their
// whole length and compare button texts through Plain, which drops the "&" that marks a shortcut
// letter, so "&No" compares as "No". The name cases build a window on the fixture's FakeWorld, run
// one check over its line edits and push buttons, then compare single names looked up by object
// name.
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Qt's translations are process-wide: each case installs its locale's and
// takes it away again.
class QtTranslation {
public:
    explicit QtTranslation(const QLocale& locale)
    {
        // Set before the install call, so the new default locale is already in place when that
        // runs.
        QLocale::setDefault(locale);
        installed = InstallQtTranslations(*QCoreApplication::instance());
    }
    ~QtTranslation()
    {
        // Finds the translators as children of the application object, so one with another parent
        // would stay installed for later cases. The list is a copy, which lets the loop delete as
        // it goes.
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        // Goes back to the C locale, not to whatever was the default before.
        QLocale::setDefault(QLocale::c());
    }
    bool installed = false;
};

TEST(QtTranslationTest, MessageBoxAndSaveDialogSpeakItalian)
{
    // Declared before the boxes and the file dialog, so it is destroyed after them.
    QtTranslation italian(QLocale(QLocale::Italian, QLocale::Italy));
    ASSERT_TRUE(italian.installed) << "Qt's Italian translation (qt6-translations-l10n) is missing";

    const auto box = MakeMessageBox(nullptr, QStringLiteral("ATTENZIONE!!"),
                                    QStringLiteral("Cancellare il File Archivio Numora? /till/ArchivioNumora.csv"),
                                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Plain(box->button(QMessageBox::Yes)->text()), QStringLiteral("Sì"));
    EXPECT_EQ(Plain(box->button(QMessageBox::No)->text()), QStringLiteral("No"));
    {
        // Enter alone never deletes: it answers No.
        const auto asked = MakeMessageBox(nullptr, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        asked->show();
        // The key goes to the box itself and not to a button, so the default button is what
        // answers.
        QTest::keyClick(asked.get(), Qt::Key_Return);
        EXPECT_EQ(asked->clickedButton(), asked->button(QMessageBox::No));
    }

    // The deletion prompt as an Italian shopkeeper sees it, for a person to look at.
    box->show();
    // Written to the working directory; a failed save does not fail the test.
    box->grab().save(QStringLiteral("deletion_prompt_it.png"));

    QFileDialog dialog;
    // A native dialog would have no Qt button box for findChild to return.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Save)->text()), QStringLiteral("Salva"));
    EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annulla"));
}

TEST(QtTranslationTest, StaysEnglishWithoutATranslation)
{
    QtTranslation none(QLocale(QLocale::Zulu, QLocale::SouthAfrica));
    EXPECT_FALSE(none.installed);
    const auto box = MakeMessageBox(nullptr, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Plain(box->button(QMessageBox::Yes)->text()), QStringLiteral("Yes"));
}

class AccessibleNamesTest : public testing::Test {
protected:
    void SetUp() override { world.programPath = U16(dir.filePath(QStringLiteral("Numora"))); }

    static QString Name(QWidget* widget)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // Without an accessible interface, as for a null widget, the name is empty, so a mistyped
        // object name fails its comparison instead of crashing.
        return face ? face->text(QAccessible::Name) : QString();
    }

    // Every field and button can be told apart by what a screen reader says.
    static void ExpectEveryControlNamed(QDialog& dialog)
    {
        QStringList names;
        const auto controls = dialog.findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QPushButton*>(control))
                continue;
            const QString name = Name(control);
            EXPECT_FALSE(name.isEmpty()) << control->objectName().toStdString();
            names << name;
        }
        // Keeps the checks from passing on a window where few or no controls were found.
        EXPECT_GE(names.size(), 32) << "31 sheet fields and a button at least";
        // Taken before duplicates go: 33 names with one repeated shrink to 32 and fail the
        // comparison.
        const qsizetype all = names.size();
        names.removeDuplicates();
        EXPECT_EQ(names.size(), all) << "two controls with the same name";
    }

    QTemporaryDir dir;
    // Outlives the windows, which are locals of the test bodies.
    FakeWorld world;
};

TEST_F(AccessibleNamesTest, FullEdition)
{
    TillWindow dialog(numora::kRules, world);
    ExpectEveryControlNamed(dialog);
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("count500"))), QStringLiteral("Pezzi da 500 euro"));
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("value050"))),
              QStringLiteral("Valore dei pezzi da 0,50 euro"));
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("total"))), QStringLiteral("Totale"));
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("amount"))), QStringLiteral("Importo"));
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("cash"))), QStringLiteral("Cash"));
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("note"))), QStringLiteral("Nota"));
    EXPECT_EQ(Name(dialog.findChild<QPushButton*>(QStringLiteral("resto"))), QStringLiteral("Resto"));
}

TEST_F(AccessibleNamesTest, BankEdition)
{
    TillWindow dialog(orvanta::kRules, world);
    ExpectEveryControlNamed(dialog);
    // The same object name, "amount", is spoken as "Importo" in the full edition.
    EXPECT_EQ(Name(dialog.findChild<QLineEdit*>(QStringLiteral("amount"))), QStringLiteral("Bank"));
}

TEST_F(AccessibleNamesTest, BasicEdition)
{
    BasicWindow dialog(raziz::kRules, world);
    ExpectEveryControlNamed(dialog);
    EXPECT_EQ(Name(dialog.findChild<QPushButton*>(QStringLiteral("registra"))), QStringLiteral("REGISTRA"));
}

}  // namespace
