// The Qt frame routes: every control of a template is created with its
// name, kind and style; each text change, focus loss and click reaches the
// dialog as a notification of its control id; Enter presses the hidden
// default button with the Enter key down; the frame answers for the dialog
// with texts, enable states, focus and the outside world. A dialog that only
// records what it is told stands in for the real ones, whose rules are
// tested in tests/dialog.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/qt_frame.h"
#include "dialog/control_ids.h"
#include "fake_world.h"
#include "sheet/denominations.h"

namespace {

using dialog::Notification;

// What the dialog was told in one call, with the two key states sampled during that call. The
// defaulted equality compares all four fields, so an expected sequence fails on a wrong key state
// as much as on a wrong id, code or order.
struct Heard {
    int id;
    Notification code;
    bool enter, control;  // the keys as the handler would read them
    friend bool operator==(const Heard&, const Heard&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Heard;
// without it a failed comparison would print raw bytes. The code appears as its integer value, and
// a key is named only when it was down.
void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << h.id << ", " << int(h.code) << (h.enter ? ", Enter" : "") << (h.control ? ", Ctrl" : "") << "}";
}

// Records every notification and places nothing.
class RecordingDialog final : public dialog::Dialog {
public:
    RecordingDialog(dialog::Controls& frame, dialog::World& world, const dialog::Template& resource)
        : Dialog(frame, world, resource)
    {
    }
    bool OnInitDialog() override { return true; }
    void OnCommand(int id, Notification code) override
    {
        // The keys are read here, inside the notification, because a simulated key is already up
        // again by the time a test looks at the list.
        heard.push_back({id, code, KeyDown(dialog::Key::Enter), KeyDown(dialog::Key::Control)});
    }
    std::vector<Heard> heard;
};

const dialog::Template& Till()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The frame, the dialog and the tests all read this one template, and its "Importo" is the
    // label text checked further down.
    static const dialog::Template t = dialog::TillTemplate(u"Importo");
    return t;
}

class QtFrameTest : public testing::Test {
public:
    void SetUp() override
    {
        // A fresh window for each test, so no focus or text carries over from one test to the
        // next.
        window = std::make_unique<Window>(world);
        window->show();
        window->activateWindow();
        // Focus changes are part of what is tested, and they need an active window. A failed
        // assertion here in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Drops whatever was heard while the window was being built, shown and activated, so that
        // a test counts only its own gestures.
        window->Dialog().heard.clear();
    }

    // The window of the full template with a recording dialog.
    class Window final : public QtFrame {
    public:
        // The frame base is built first, then the dialog that takes it as its controls, and Attach
        // runs last, when both exist.
        explicit Window(dialog::World& world) : QtFrame(Till()), m_dlg(*this, world, Till()) { Attach(m_dlg); }
        // Members are destroyed after this body and the QtFrame base after them, so this is the
        // last point at which the dialog is still whole while the frame lets go of it.
        ~Window() override { Detach(); }
        RecordingDialog& Dialog() { return m_dlg; }

    private:
        RecordingDialog m_dlg;
    };

    // Null when the id has no widget or its widget is not a line edit. The tests use the result
    // unchecked, so pass only ids of edit fields.
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(window->Control(id)); }
    // The underscore keeps the name apart from the type Heard, which a member of the same name
    // would hide inside the fixture.
    std::vector<Heard>& Heard_() { return window->Dialog().heard; }

    // Declared before the window so that it is destroyed after it: the window's dialog was given a
    // reference to this world.
    FakeWorld world;
    std::unique_ptr<Window> window;
};

TEST_F(QtFrameTest, CreatesEveryControlOfTheTemplate)
{
    for (const dialog::Control& c : Till().controls) {
        QWidget* w = window->Control(c.id);
        // A hidden control must have no widget at all, not merely an invisible one.
        if (c.Has(dialog::kHidden)) {
            EXPECT_EQ(w, nullptr) << c.id << ": Enter and the fields' names are the frame's own";
            continue;
        }
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->objectName().toStdString(), c.name);
        switch (c.kind) {
        case dialog::Kind::Edit: {
            auto* edit = qobject_cast<QLineEdit*>(w);
            ASSERT_NE(edit, nullptr) << c.id;
            // Comparing the two booleans checks both directions: a field that lacks the style but
            // behaves as if it had it fails too. The alignment and colour checks below work the
            // same way.
            EXPECT_EQ(edit->isReadOnly(), c.Has(dialog::kReadOnly)) << c.id;
            EXPECT_EQ(edit->alignment() == Qt::AlignCenter, c.Has(dialog::kCentred)) << c.id;
            EXPECT_EQ(edit->palette().color(QPalette::Text) == QColor(0, 0, 255), dialog::BlueText(c.id)) << c.id;
            break;
        }
        case dialog::Kind::Static:
            ASSERT_NE(qobject_cast<QLabel*>(w), nullptr) << c.id;
            EXPECT_EQ(qobject_cast<QLabel*>(w)->text().toStdU16String(), c.text);
            break;
        case dialog::Kind::Button:
            ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr) << c.id;
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text().toStdU16String(), c.text);
            break;
        }
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Numora 1.0"));
    EXPECT_EQ(window->Focus(), sheet::kDenominations[0].countId) << "the first tab stop";
}

// Each gesture, and the notifications the dialog hears from it, in order.
TEST_F(QtFrameTest, RoutesEachNotificationByControlId)
{
    // A field other than the first tab stop, so the first click has to move the focus and raises
    // KillFocus from denomination 0.
    const int count5 = sheet::kDenominations[6].countId;
    // The steps share one window and run in order, each starting from the focus the previous one
    // left. "The amount clicked" expects KillFocus from count5 only because the earlier steps
    // typed there, so moving or removing a step changes what its followers hear.
    struct Step {
        const char* what;
        std::function<void(QtFrameTest&)> act;
        std::vector<Heard> heard;
    } const steps[] = {
        {"a digit typed in a count",
         [count5](QtFrameTest& t) {
             QTest::mouseClick(t.Edit(count5), Qt::LeftButton);
             QTest::keyClicks(t.Edit(count5), "7");
         },
         {{sheet::kDenominations[0].countId, Notification::KillFocus, false, false},
          {count5, Notification::ClickedInto, false, false},
          {count5, Notification::Change, false, false}}},
        {"a letter typed in a count", [count5](QtFrameTest& t) { QTest::keyClicks(t.Edit(count5), "x"); }, {}},
        {"the amount clicked",
         [](QtFrameTest& t) { QTest::mouseClick(t.Edit(ids::kAmount), Qt::LeftButton); },
         {{count5, Notification::KillFocus, false, false}, {ids::kAmount, Notification::ClickedInto, false, false}}},
        {"a letter typed in the amount",
         [](QtFrameTest& t) { QTest::keyClicks(t.Edit(ids::kAmount), "x"); },
         {{ids::kAmount, Notification::Change, false, false}}},
        {"Enter in the amount",
         [](QtFrameTest& t) { QTest::keyClick(t.Edit(ids::kAmount), Qt::Key_Return); },
         {{ids::kTab, Notification::Clicked, true, false}}},
        {"Ctrl+Enter in the amount",
         [](QtFrameTest& t) { QTest::keyClick(t.Edit(ids::kAmount), Qt::Key_Return, Qt::ControlModifier); },
         {{ids::kTab, Notification::Clicked, true, true}}},
        {"Resto clicked",
         [](QtFrameTest& t) { QTest::mouseClick(t.window->Control(ids::kResto), Qt::LeftButton); },
         {{ids::kAmount, Notification::KillFocus, false, false}, {ids::kResto, Notification::Clicked, false, false}}},
        {"Enter on the focused Resto",
         [](QtFrameTest& t) { QTest::keyClick(t.window->Control(ids::kResto), Qt::Key_Return); },
         {{ids::kResto, Notification::Clicked, true, false}}},
        {"Ctrl held while REGISTRA is clicked",
         [](QtFrameTest& t) {
             // The click below carries no modifier of its own; Ctrl comes from the world alone.
             // Focus is on Resto at this point, and the expected list holds no KillFocus for
             // leaving a button.
             Hold(t.world, Qt::ControlModifier);
             QTest::mouseClick(t.window->Control(ids::kRegistra), Qt::LeftButton);
             Hold(t.world, Qt::KeyboardModifiers());
         },
         {{ids::kRegistra, Notification::Clicked, false, true}}},
    };
    for (const Step& step : steps) {
        // The window is shared but the list is not: each step is compared with its own
        // notifications only.
        Heard_().clear();
        step.act(*this);
        EXPECT_EQ(Heard_(), step.heard) << step.what;
    }
}

TEST_F(QtFrameTest, AnswersForTheDialog)
{
    // The selection runs from its start up to, but not including, its end: 1 to 3 of "caffè" is
    // "af".
    window->SetText(ids::kNote, u"caff\u00e8", {1, 3});
    EXPECT_EQ(Edit(ids::kNote)->text(), QStringLiteral("caff\u00e8"));
    EXPECT_EQ(Edit(ids::kNote)->selectedText(), QStringLiteral("af"));
    EXPECT_EQ(window->Selected(ids::kNote).start, 1);
    EXPECT_EQ(window->Selected(ids::kNote).end, 3);
    EXPECT_EQ(window->Text(ids::kNote), u"caff\u00e8");
    // An empty selection stands for 0 to 0, which puts the caret at the start and selects nothing.
    window->SetText(ids::kNote, u"latte", {});
    EXPECT_EQ(Edit(ids::kNote)->cursorPosition(), 0) << "a written text shows from its start";
    EXPECT_FALSE(Edit(ids::kNote)->hasSelectedText());
    EXPECT_EQ(window->Text(ids::kAmountLabel), u"Importo");

    window->Enable(ids::kResto, false);
    EXPECT_FALSE(window->Control(ids::kResto)->isEnabled());
    EXPECT_FALSE(window->IsEnabled(ids::kResto));

    // Gives the field some text, so that the missing selection after SetFocus is due to the false
    // argument and not to an empty field.
    window->SetText(ids::kCash, u"0,00", {});
    window->SetFocus(ids::kCash, false);
    EXPECT_TRUE(Edit(ids::kCash)->hasFocus());
    EXPECT_EQ(window->Focus(), ids::kCash);
    EXPECT_FALSE(Edit(ids::kCash)->hasSelectedText());
    // With true the whole text is selected, here the "latte" written above.
    window->SetFocus(ids::kNote, true);
    EXPECT_EQ(Edit(ids::kNote)->selectedText(), QStringLiteral("latte"));
    // Id 0 names no control: as an argument it moves the focus to the window, and as an answer it
    // says that no control has it.
    window->SetFocus(0, false);
    EXPECT_EQ(window->Focus(), 0) << "on the window itself";
    EXPECT_TRUE(window->hasFocus());

    // The save dialog's types as Qt's file dialog matches them: every file is "*".
    EXPECT_EQ(FilterNames({{u"Html file", u"*.html"}, {u"All Files", u"*.*"}}),
              (QStringList{QStringLiteral("Html file (*.html)"), QStringLiteral("All Files (*)")}));
}

// Writing a text raises the field's change, as typing does; the layer, not
// the frame, drops what UpdateData writes.
TEST_F(QtFrameTest, AWrittenTextRaisesAChange)
{
    window->SetText(ids::kCash, u"5", {});
    // One write must raise exactly one notification. The assertion also guards the indexing below.
    ASSERT_EQ(Heard_().size(), 1u);
    EXPECT_EQ(Heard_()[0].id, ids::kCash);
    EXPECT_EQ(Heard_()[0].code, Notification::Change);
}

}  // namespace
