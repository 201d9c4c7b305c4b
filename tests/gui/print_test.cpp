// Ctrl+P on the three windows: the slip printed to a PDF file through Qt's
// printer and read back with pdftotext; from every field and button, never
// pressing one; a cancelled dialog, a printer that fails. Under
// tests/print/private_cups.sh, the same through Qt's own print dialog and a
// real CUPS queue (PrintQueueTest).
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "app/print_slip.h"
#include "editions_under_test.h"

namespace {

// The text of a PDF, each line with its runs of blanks made one; no blank
// after "€", which pdftotext finds or not by how narrow it is.
QString Plain(const QString& line)
{
    return line.simplified().replace(QStringLiteral("\u20ac "), QStringLiteral("\u20ac"));
}
// The lines of a PDF's text, each as Plain makes it.
QStringList PdfLines(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines << Plain(line);
    return lines;
}

// The PDF's pages as pictures in NUMORA_SHOTS, for a person to look at.
void Picture(const QString& pdf, const QString& name)
{
    const QString shots = qEnvironmentVariable("NUMORA_SHOTS");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), pdf, shots + u'/' + name});
}

// Whether `expected` appear in `lines` in this order, each a whole line.
void ExpectInOrder(const QStringList& lines, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& shown : expected) {
        const QString line = Plain(shown);
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << line.toStdString() << "\nin:\n"
                            << lines.join(QLatin1Char('\n')).toStdString();
        if (found >= 0)
            at = found + 1;
    }
}

// A page of A4, or of an 80 mm till roll printing 72 mm across.
enum class Paper { A4, Roll };

std::unique_ptr<QPrinter> PdfPrinter(const QString& path, Paper paper)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    if (paper == Paper::Roll) {
        printer->setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("80 mm")));
        printer->setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    } else {
        printer->setPageSize(QPageSize(QPageSize::A4));
    }
    return printer;
}

// Everything the window shows and lets the user do: each field's text,
// each button's state, where the focus is.
QStringList Snapshot(const QWidget* window)
{
    QStringList state;
    for (const QLineEdit* field : window->findChildren<QLineEdit*>())
        state << field->objectName() + u'=' + field->text();
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        state << button->objectName() + (button->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
    state << QStringLiteral("focus:") +
                 (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    return state;
}

struct PrintCase {
    const char* name;
    const Edition* edition;
    Paper paper;
    std::function<void(SheetDriver&)> fill;
    QStringList expected;
};

void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintTest : public testing::TestWithParam<PrintCase>, public WindowFixture<QtFrame> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const Edition& e = *GetParam().edition;
        OpenWindow(dir.filePath(QLatin1String(e.program)), [&](FakeWorld& w) { return e.make(w); });
    }
    void TearDown() override { CloseAndCheckNoneLeaked(); }

    QTemporaryDir dir;
};

TEST_P(PrintTest, CtrlPPrintsTheSheetAndChangesNothing)
{
    const PrintCase& c = GetParam();
    c.fill(*this);
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    world.printer = [&] { return QtSlipPrinter(PdfPrinter(pdf, c.paper)); };
    const QStringList before = Snapshot(window);
    Key(Qt::Key_P, Qt::ControlModifier);

    ASSERT_EQ(world.printJobs.size(), 1u);
    EXPECT_EQ(Q(world.printJobs.front()), QLatin1String(c.edition->program) + QStringLiteral(" 21-03-2021 09.05"));
    EXPECT_TRUE(world.boxes.empty()) << Texts(world).join(u'|').toStdString();
    EXPECT_EQ(Snapshot(window), before);
    // No record: printing is not recording.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QLatin1String(c.edition->archive))));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QStringList lines = PdfLines(pdf);
    ExpectInOrder(lines, c.expected);
    Picture(pdf, QStringLiteral("qt_pdf_") + QLatin1String(c.name));
}

const PrintCase kPrintCases[] = {
    {"numora_sale_a4",
     &kNumora,
     Paper::A4,
     [](SheetDriver& d) {
         d.TypeCounts({{"500", "3"}});
         d.Type("amount", "12,50");
         d.Type("cash", "20");
         d.Click("resto");
         d.Type("note", QStringLiteral("cassa 2 \u20ac sera"));
     },
     {"Numora", "Data 21/03/2021", "Ora 09:05", "Resto in banconote e monete", "Taglio Pezzi Valore", "\u20ac 5 1 5,00",
      "\u20ac 2 1 2,00", "\u20ac 0,50 1 0,50", "Totale 7,50", "Importo 12,50", "Cash 20,00", "Resto 7,50", "Nota",
      "cassa 2 \u20ac sera", "Firma"}},
    {"numora_count_roll",
     &kNumora,
     Paper::Roll,
     [](SheetDriver& d) {
         d.TypeCounts({{"500", "1000000"}, {"20", "2"}, {"001", "7"}});
         d.Type("note", QStringLiteral("una nota lunga che sul rotolo da ottanta millimetri va a capo almeno una "
                                       "volta, senza perdere nessuna parola"));
     },
     {"Numora", "Conteggio", "\u20ac 500 1000000 500.000.000,00", "\u20ac 20 2 40,00", "\u20ac 0,01 7 0,07",
      "Totale 500.000.040,07", "Nota", "Firma"}},
    {"orvanta_bank_roll",
     &kOrvanta,
     Paper::Roll,
     [](SheetDriver& d) {
         d.Type("amount", "1200");
         d.Type("cash", "350");
         d.Click("resto");
     },
     {"Orvanta", "Contanti in banconote e monete", "\u20ac 200 1 200,00", "\u20ac 100 1 100,00", "\u20ac 50 1 50,00",
      "Totale 350,00", "Bank 1.200,00", "Cash 350,00", "Totale cash e bank 1.550,00", "Firma"}},
    {"orvanta_count_a4",
     &kOrvanta,
     Paper::A4,
     [](SheetDriver& d) {
         d.TypeCounts({{"50", "3"}});
     },
     {"Orvanta", "Conteggio", "\u20ac 50 3 150,00", "Totale 150,00", "Firma"}},
    {"raziz_count_roll",
     &kRaziz,
     Paper::Roll,
     [](SheetDriver& d) {
         d.TypeCounts({{"500", "3"}, {"001", "7"}});
     },
     {"Raziz", "Conteggio", "\u20ac 500 3 1.500,00", "\u20ac 0,01 7 0,07", "Totale 1.500,07", "Firma"}},
    {"raziz_empty_a4",
     &kRaziz,
     Paper::A4,
     [](SheetDriver&) {},
     {"Raziz", "Conteggio", "Nessun pezzo contato", "Totale 0,00", "Firma"}},
};
INSTANTIATE_TEST_SUITE_P(Slips, PrintTest, testing::ValuesIn(kPrintCases),
                         [](const testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

class PrintKeyTest : public testing::TestWithParam<const Edition*>, public WindowFixture<QtFrame> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        OpenWindow(dir.filePath(QLatin1String(GetParam()->program)), [&](FakeWorld& w) { return GetParam()->make(w); });
    }
    void TearDown() override { CloseAndCheckNoneLeaked(); }

    QTemporaryDir dir;
};

// From every field and button: the print dialog is asked for (here
// cancelled), and nothing else happens: no button pressed (Ctrl+"Resto"
// would empty the sheet, Ctrl+"REGISTRA" open the archive), no focus moved,
// no text changed, nothing printed.
TEST_P(PrintKeyTest, FromEveryControlOnlyAsksThePrinter)
{
    TypeCounts({{"50", "3"}});
    if (GetParam()->till) {
        Type("amount", "12,50");
        Type("cash", "20,00");
        Click("resto");
        Type("note", "n");
    }
    std::size_t asked = 0;
    const dialog::Template& resource = GetParam()->till ? numora::Resource() : raziz::Resource();
    for (const dialog::Control& c : resource.controls) {
        QWidget* control = dialog->Control(c.id);
        if (!control || !control->isVisible() || !control->isEnabled() || c.kind == dialog::Kind::Static)
            continue;
        SCOPED_TRACE(c.name);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QStringList before = Snapshot(window);
        Key(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(world.printJobs.size(), ++asked);
        EXPECT_EQ(Snapshot(window), before);
    }
    EXPECT_GE(asked, GetParam()->till ? 35u : 32u);  // "Resto" is off after it ran
    EXPECT_TRUE(world.boxes.empty());
    EXPECT_TRUE(world.opened.empty());
    EXPECT_TRUE(world.proposedNames.empty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QLatin1String(GetParam()->archive))));
}

// A printer that cannot take the document (here a PDF file in a folder
// that does not exist) is told, naming it; the sheet stays.
TEST_P(PrintKeyTest, AFailingPrinterIsTold)
{
    TypeCounts({{"50", "3"}});
    const QString pdf = dir.filePath(QStringLiteral("missing/slip.pdf"));
    world.printer = [&] { return QtSlipPrinter(PdfPrinter(pdf, Paper::A4)); };
    const QStringList before = Snapshot(window);
    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(Q(world.boxes.front().caption), QStringLiteral("ATTENZIONE!!"));
    EXPECT_EQ(Q(world.boxes.front().text),
              QStringLiteral("Foglio NON stampato: errore sulla stampante\n") + pdf +
                  QStringLiteral("\n(la stampante non ha accettato la stampa).\nIl conteggio resta sul foglio: "
                                 "premere di nuovo Ctrl+P."));
    EXPECT_EQ(Snapshot(window), before);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Editions, PrintKeyTest, testing::Values(&kNumora, &kOrvanta, &kRaziz),
                         [](const testing::TestParamInfo<const Edition*>& info) { return info.param->program; });

// --- Through Qt's print dialog and a CUPS queue of the test's own --------------

// The PDF cups-pdf writes for a job, once it is there and whole; moved into
// `into`, so the next job's cannot take its name.
QString TakePrinted(const QString& into)
{
    const QDir out(qEnvironmentVariable("NUMORA_PDF_OUT"));
    for (int i = 0; i < 300; ++i) {
        const QFileInfoList pdfs = out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        if (!pdfs.isEmpty()) {
            const QFileInfo& f = pdfs.constFirst();
            // cups-pdf writes the file under its final name: wait for its end.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (QFileInfo(f.filePath()).size() == f.size() && f.size() > 0) {
                const QString taken = into + u'/' + f.fileName();
                if (QFile::rename(f.filePath(), taken))
                    return taken;
            }
        }
        QTest::qWait(100);
    }
    return {};
}

struct QueueCase {
    const char* name;
    const Edition* edition;
    const char* queue;
    double pageWidth;  // points, as pdfinfo says
    QStringList expected;
};

void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintQueueTest : public testing::TestWithParam<QueueCase>, public WindowFixture<QtFrame> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("NUMORA_PDF_OUT")) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no CUPS queue of the test's own: run under tests/print/private_cups.sh";
            GTEST_SKIP() << "run under tests/print/private_cups.sh";
        }
        ASSERT_TRUE(dir.isValid());
        OpenWindow(dir.filePath(QLatin1String(GetParam().edition->program)),
                   [&](FakeWorld& w) { return GetParam().edition->make(w); });
        world.realPrintDialog = true;
    }
    void TearDown() override { CloseAndCheckNoneLeaked(); }

    QTemporaryDir dir;
};

TEST_P(PrintQueueTest, QtPrintDialogListsTheQueueAndItPrints)
{
    const QueueCase& c = GetParam();
    TypeCounts({{"500", "3"}, {"001", "7"}});
    QStringList listed;
    bool accepted = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* print = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (print == nullptr || !print->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        for (QComboBox* box : print->findChildren<QComboBox*>()) {
            const int at = box->findText(QLatin1String(c.queue));
            if (at < 0)
                continue;
            for (int i = 0; i < box->count(); ++i)
                listed << box->itemText(i);
            box->setCurrentIndex(at);
        }
        accepted = true;
        print->accept();
    });
    poll->start();
    Key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(listed.contains(QStringLiteral("Slip"))) << listed.join(u',').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Scontrino"))) << listed.join(u',').toStdString();
    EXPECT_TRUE(world.boxes.empty()) << Texts(world).join(u'|').toStdString();

    const QString pdf = TakePrinted(dir.path());
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf in " << qEnvironmentVariable("NUMORA_PDF_OUT").toStdString();
    ExpectInOrder(PdfLines(pdf), c.expected);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(QString::fromUtf8(info.readAll()));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble(), c.pageWidth, 1.5);
    Picture(pdf, QStringLiteral("qt_cups_") + QLatin1String(c.name));
}

const QueueCase kQueueCases[] = {
    {"numora_a4",
     &kNumora,
     "Slip",
     595,
     {"Numora", "Conteggio", "\u20ac 500 3 1.500,00", "\u20ac 0,01 7 0,07", "Totale 1.500,07", "Firma"}},
    {"raziz_roll",
     &kRaziz,
     "Scontrino",
     227,
     {"Raziz", "Conteggio", "\u20ac 500 3 1.500,00", "\u20ac 0,01 7 0,07", "Totale 1.500,07", "Firma"}},
};
INSTANTIATE_TEST_SUITE_P(Queues, PrintQueueTest, testing::ValuesIn(kQueueCases),
                         [](const testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

}  // namespace
