// The sheet on a dark desktop: Qt's GTK platform theme with Adwaita dark
// (this test's CTest environment asks for it), and palettes changed while
// the window is open. The counts, their row values and the total are
// measured by their pixels against their own field.
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

#include "app/qt_frame.h"
#include "dialog/field_colours.h"
#include "editions/numora/numora_rules.h"
#include "sheet_driver.h"

namespace {

dialog::Rgb Rgb(QRgb c)
{
    return {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
}

// What a field's pixels show: the colour most of its inside has, and the
// colour furthest from it in contrast, which is where the text is drawn
// whole (its edges blend into the background). The caret's place is left
// out.
struct Drawn {
    QColor background, text;
    double ratio = 1;
};

Drawn Measure(const QImage& shot, const QRect& place, const QRect& caret = {})
{
    const QRect inside = place.adjusted(3, 3, -3, -3) & shot.rect();
    const QRect skipped = caret.adjusted(-2, 0, 2, 0);
    QHash<QRgb, int> seen;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!skipped.contains(x, y))
                ++seen[shot.pixel(x, y) | 0xff000000u];
    Drawn drawn;
    int most = 0;
    for (auto it = seen.begin(); it != seen.end(); ++it)
        if (it.value() > most)
            most = it.value(), drawn.background = QColor(it.key());
    for (auto it = seen.begin(); it != seen.end(); ++it) {
        const double ratio = dialog::ContrastRatio(Rgb(it.key()), Rgb(drawn.background.rgb()));
        if (ratio > drawn.ratio)
            drawn.ratio = ratio, drawn.text = QColor(it.key());
    }
    return drawn;
}

// Where a person can look at the pictures: NUMORA_SHOTS, else a folder of
// the run's own that goes with it.
QString ShotPath(const QString& name)
{
    static QTemporaryDir scratch;
    const QString folder = qEnvironmentVariable("NUMORA_SHOTS", scratch.path());
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The three fields a count touches.
constexpr const char* kCounted[] = {"count500", "value500", "total"};

class DesktopColoursTest : public SheetWindowTest<TillWindow> {
public:
    DesktopColoursTest() : SheetWindowTest("Numora") {}
    std::unique_ptr<TillWindow> MakeDialog() override { return std::make_unique<TillWindow>(numora::kRules, world); }

    // The palette the desktop started the program with, before any case
    // sets another.
    static void SetUpTestSuite() { desktop = new QPalette(QApplication::palette()); }
    static void TearDownTestSuite()
    {
        QApplication::setPalette(*desktop);
        delete desktop;
    }
    // A light desktop: Fusion's grey window, white fields, black text.
    static QPalette Light() { return QPalette(QColor(0xef, 0xef, 0xef)); }

    // The window drawn now, saved as `name` for a person to look at.
    QImage Shot(const QString& name) const
    {
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        EXPECT_TRUE(shot.save(ShotPath(name)));
        return shot;
    }
    Drawn Field(const QImage& shot, const char* name) const
    {
        const QLineEdit* field = SheetDriver::Field(name);
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field->pos());
        const Drawn drawn = Measure(shot, field->geometry(), caret);
        std::cout << "  " << name << ": " << drawn.text.name().toStdString() << " on "
                  << drawn.background.name().toStdString() << ", " << drawn.ratio << ":1\n";
        return drawn;
    }
    void ExpectReadable(const QImage& shot) const
    {
        for (const char* name : kCounted) {
            const Drawn drawn = Field(shot, name);
            EXPECT_GE(drawn.ratio, dialog::kReadableContrast) << name;
            EXPECT_NE(drawn.text.rgb(), qRgb(0, 0, 255)) << name << ": blue does not read here";
        }
    }
    void ExpectPureBlue(const QImage& shot) const
    {
        for (const char* name : kCounted)
            EXPECT_EQ(Field(shot, name).text.rgb(), qRgb(0, 0, 255)) << name;
    }

    static QPalette* desktop;
};

QPalette* DesktopColoursTest::desktop = nullptr;

TEST_F(DesktopColoursTest, AdwaitaDarkCountsReadOnTheirFields)
{
    ASSERT_LT(desktop->color(QPalette::Base).lightnessF(), 0.25)
        << "no dark desktop: Qt's GTK platform theme (qt6-gtk-platformtheme) with GTK_THEME=Adwaita:dark "
           "and an X display is what this test runs in";
    Type("count500", QStringLiteral("3"));
    ASSERT_EQ(Text("total"), QStringLiteral("1.500,00"));
    ASSERT_FALSE(Button("resto")->isEnabled());
    const QImage shot = Shot(QStringLiteral("numora_adwaita_dark.png"));
    ExpectReadable(shot);
    // The read-only row value and total lie on the same colour as the
    // editable count: Qt's style fills every line edit with Base.
    for (const char* name : kCounted)
        EXPECT_EQ(Field(shot, name).background.rgb(), desktop->color(QPalette::Base).rgb()) << name;
    // "Resto", off after a count, keeps the desktop's own disabled look.
    const QColor disabled = desktop->color(QPalette::Disabled, QPalette::ButtonText);
    const QRect resto = Button("resto")->geometry() & shot.rect();
    int inDisabledColour = 0;
    for (int y = resto.top(); y <= resto.bottom(); ++y)
        for (int x = resto.left(); x <= resto.right(); ++x)
            inDisabledColour += shot.pixel(x, y) == disabled.rgb();
    EXPECT_GT(inDisabledColour, 0);
    std::cout << "  disabled resto: " << disabled.name().toStdString() << " on "
              << Measure(shot, resto).background.name().toStdString() << "\n";
}

// After "Resto" (which then turns itself off) the total shows the change
// and the counts its breakdown, in read-only and editable fields alike.
TEST_F(DesktopColoursTest, AdwaitaDarkChangeAndBreakdownRead)
{
    Type("amount", QStringLiteral("12,50"));
    Type("cash", QStringLiteral("20"));
    Click("resto");
    ASSERT_EQ(Text("total"), QStringLiteral("7,50"));
    ASSERT_EQ(Text("count5"), QStringLiteral("1"));
    ASSERT_EQ(Text("count2"), QStringLiteral("1"));
    ASSERT_FALSE(Button("resto")->isEnabled());
    const QImage shot = Shot(QStringLiteral("numora_adwaita_dark_change.png"));
    for (const char* name : {"total", "count5", "count2", "count050"}) {
        const Drawn drawn = Field(shot, name);
        EXPECT_GE(drawn.ratio, dialog::kReadableContrast) << name;
    }
}

TEST_F(DesktopColoursTest, LightPaletteKeepsPureBlue)
{
    QApplication::setPalette(Light());
    Type("count500", QStringLiteral("3"));
    ExpectPureBlue(Shot(QStringLiteral("numora_light.png")));
}

// The desktop turns dark and light again under an open sheet: each time
// the fields are drawn in the new colours, their texts, the focus and the
// caret untouched.
TEST_F(DesktopColoursTest, PaletteChangedWhileOpen)
{
    QApplication::setPalette(Light());
    Type("count500", QStringLiteral("3"));
    QLineEdit* count = SheetDriver::Field("count500");
    count->setCursorPosition(0);
    ExpectPureBlue(Shot(QStringLiteral("numora_before_dark.png")));

    const struct {
        const char* name;
        QPalette palette;
        bool blue;
    } steps[] = {{"numora_turned_dark.png", *desktop, false}, {"numora_turned_light.png", Light(), true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QApplication::setPalette(step.palette);
        const QImage shot = Shot(QLatin1String(step.name));
        if (step.blue)
            ExpectPureBlue(shot);
        else
            ExpectReadable(shot);
        EXPECT_EQ(Text("count500"), QStringLiteral("3"));
        EXPECT_EQ(Text("value500"), QStringLiteral("1500"));
        EXPECT_EQ(Text("total"), QStringLiteral("1.500,00"));
        EXPECT_EQ(Focused(), QStringLiteral("count500"));
        EXPECT_EQ(count->cursorPosition(), 0);
    }
}

}  // namespace
