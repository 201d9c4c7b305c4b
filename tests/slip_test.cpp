#include "slip/slip.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "sheet/money.h"
#include "slip/print.h"

namespace {

using Lines = std::vector<std::string>;

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A printer font where every character is as wide as a digit of the
// usual sans faces, bold a little wider.
double FakeWidth(std::u16string_view text, const slip::Font& font)
{
    return double(text.size()) * font.size * (font.bold ? 0.6 : 0.55);
}

// Paper as the printers give it, the printable area in points.
constexpr slip::Paper kA4{559, 806};      // A4 less the usual 6 mm of unprintable border
constexpr slip::Paper kRoll{204, 800};    // an 80 mm till roll prints 72 mm across
constexpr slip::Paper kNarrow{100, 300};  // 35 mm: a label printer's roll

// A sheet from the rows that hold something, by row name: {"500", u"3"}.
sheet::CountTexts Counts(std::initializer_list<std::pair<const char*, const char16_t*>> rows)
{
    sheet::CountTexts counts;
    for (const auto& [key, count] : rows) {
        std::size_t i = 0;
        while (i < sheet::kRowCount && std::string(sheet::kDenominations[i].key) != key)
            ++i;
        if (i == sheet::kRowCount)
            throw std::invalid_argument(std::string("no row ") + key);
        counts[i] = count;
    }
    return counts;
}

// What "Resto" leaves: the copies and, on the sheet, the breakdown.
struct Resto {
    archive::LastOperation last;
    sheet::CountTexts counts;
};
Resto NumoraResto(const char16_t* amount, const char16_t* cash)
{
    const double change = numora::Change(sheet::ParseAmount(cash), sheet::ParseAmount(amount));
    archive::LastOperation last{amount, cash, sheet::AmountText(change)};
    return {last, sheet::ChangeBreakdown(last.change)};
}
Resto OrvantaResto(const char16_t* bank, const char16_t* cash)
{
    archive::LastOperation last{bank, cash, cash};
    return {last, sheet::ChangeBreakdown(cash)};
}

const archive::Moment kMoment{2021, 3, 21, 9, 5};

enum class Edition { Numora, Orvanta, Raziz };

// The slip each edition prints of a sheet: after "Resto" when `resto` is given.
slip::Content Slip(Edition edition, const sheet::CountTexts& counts, const Resto* resto = nullptr,
                   std::u16string note = {})
{
    switch (edition) {
    case Edition::Numora:
    case Edition::Orvanta: {
        const dialog::TillEdition& rules = edition == Edition::Numora ? numora::kRules : orvanta::kRules;
        const sheet::CountTexts& shown = resto ? resto->counts : counts;
        std::optional<slip::Operation> operation;
        if (resto)
            operation = rules.slipOperation(resto->last, sheet::TotalText(sheet::SheetSum(shown, sheet::ReadCount)));
        return slip::MakeContent(std::u16string(rules.name), kMoment, shown, sheet::ReadCount, operation, note);
    }
    case Edition::Raziz:
        return slip::MakeContent(std::u16string(raziz::kRules.sheet.name), kMoment, counts,
                                 raziz::kRules.sheet.readCount, std::nullopt, std::nullopt);
    }
    return {};
}

// The pages as lines of text, top to bottom, the pieces of a line left to
// right joined by " | "; pages after the first begin with "--".
Lines Read(const std::vector<slip::Page>& pages)
{
    Lines lines;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            lines.push_back("--");
        std::vector<slip::Text> texts = pages[p].texts;
        std::stable_sort(texts.begin(), texts.end(), [](const slip::Text& a, const slip::Text& b) {
            return a.baseline != b.baseline ? a.baseline < b.baseline : a.x < b.x;
        });
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0 && texts[i].baseline == texts[i - 1].baseline)
                lines.back() += " | " + Utf8(texts[i].text);
            else
                lines.push_back(Utf8(texts[i].text));
        }
    }
    return lines;
}

// What every slip on every paper keeps: each text inside the printable
// area and in a readable size, no text over another (side by side on a
// line, nor one line into the next), the signature's line inside too.
void ExpectWellLaidOut(const std::vector<slip::Page>& pages, const slip::Paper& paper)
{
    ASSERT_FALSE(pages.empty());
    for (const slip::Page& page : pages) {
        EXPECT_FALSE(page.texts.empty());
        std::vector<slip::Text> texts = page.texts;
        std::sort(texts.begin(), texts.end(), [](const slip::Text& a, const slip::Text& b) {
            return a.baseline != b.baseline ? a.baseline < b.baseline : a.x < b.x;
        });
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const slip::Text& t = texts[i];
            const double width = FakeWidth(t.text, t.font);
            EXPECT_GE(t.font.size, slip::kSmallest) << Utf8(t.text);
            EXPECT_GE(t.x, 0) << Utf8(t.text);
            EXPECT_LE(t.x + width, paper.width + 1e-9) << Utf8(t.text);
            EXPECT_GE(t.baseline - t.font.size, 0) << Utf8(t.text);
            EXPECT_LE(t.baseline + 0.3 * t.font.size, paper.height + 1e-9) << Utf8(t.text);
            if (i == 0)
                continue;
            const slip::Text& before = texts[i - 1];
            if (before.baseline == t.baseline) {
                EXPECT_LE(before.x + FakeWidth(before.text, before.font), t.x) << Utf8(before.text) << Utf8(t.text);
            } else {
                EXPECT_GE(t.baseline - before.baseline, t.font.size) << Utf8(before.text) << Utf8(t.text);
            }
        }
        for (const slip::Rule& r : page.rules) {
            EXPECT_GE(r.x1, 0);
            EXPECT_LE(r.x1, r.x2);
            EXPECT_LE(r.x2, paper.width + 1e-9);
        }
    }
    // The line to sign on follows "Firma" on the last page.
    const slip::Page& last = pages.back();
    ASSERT_FALSE(last.rules.empty());
    EXPECT_EQ(last.texts.back().text, u"Firma");
    EXPECT_GT(last.rules.back().x2, last.rules.back().x1);
}

const std::u16string kLongNote =
    u"Chiusura di sabato sera: mancano due rotoli da 0,50 portati in banca da Giuseppe, il fondo cassa di lunedi "
    u"resta nel cassetto; controllareilcodicedelsacchettodisicurezza12345678901234567890 prima del versamento";

struct Case {
    const char* name;
    Edition edition;
    sheet::CountTexts counts;
    std::optional<Resto> resto;
    std::u16string note;
    slip::Paper paper;
    Lines expected;  // empty: only what every slip keeps is checked
};

std::vector<Case> Cases()
{
    const sheet::CountTexts counted = Counts({{"500", u"3"}, {"20", u"2"}, {"001", u"7"}});
    const sheet::CountTexts million = Counts({{"500", u"1000000"}, {"050", u"1"}});
    const Resto sale = NumoraResto(u"12,50", u"20,00");
    const Resto shortOfCash = NumoraResto(u"12,50", u"0,00");
    const Resto bank = OrvantaResto(u"1.200,00", u"350,00");
    return {
        // --- Empty sheets: the slip says so and can still be signed.
        {"numora empty",
         Edition::Numora,
         {},
         {},
         {},
         kA4,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore", "Nessun pezzo contato",
          "Totale | 0,00", "Firma"}},
        {"orvanta empty", Edition::Orvanta, {}, {}, {}, kRoll, {}},
        {"raziz empty", Edition::Raziz, {}, {}, {}, kNarrow, {}},
        // --- Counts only: rows with no pieces are left out.
        {"numora counts",
         Edition::Numora,
         counted,
         {},
         {},
         kA4,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore",
          "\u20ac 500 | 3 | 1.500,00", "\u20ac 20 | 2 | 40,00", "\u20ac 0,01 | 7 | 0,07", "Totale | 1.540,07",
          "Firma"}},
        {"orvanta counts",
         Edition::Orvanta,
         counted,
         {},
         {},
         kRoll,
         {"Orvanta", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore",
          "\u20ac 500 | 3 | 1.500,00", "\u20ac 20 | 2 | 40,00", "\u20ac 0,01 | 7 | 0,07", "Totale | 1.540,07",
          "Firma"}},
        // The basic edition's own reading of a count and its total in the
        // display form, not the field's 1540.07.
        {"raziz counts",
         Edition::Raziz,
         Counts({{"500", u"3x"}, {"20", u" 2"}, {"001", u"7"}}),
         {},
         {},
         kRoll,
         {"Raziz", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore",
          "\u20ac 500 | 3 | 1.500,00", "\u20ac 20 | 2 | 40,00", "\u20ac 0,01 | 7 | 0,07", "Totale | 1.540,07",
          "Firma"}},
        // --- A sale with its change: the change's notes and coins.
        {"numora sale",
         Edition::Numora,
         {},
         sale,
         u"chiusura sera",
         kRoll,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Resto in banconote e monete", "Taglio | Pezzi | Valore",
          "\u20ac 5 | 1 | 5,00", "\u20ac 2 | 1 | 2,00", "\u20ac 0,50 | 1 | 0,50", "Totale | 7,50", "Importo | 12,50",
          "Cash | 20,00", "Resto | 7,50", "Nota", "chiusura sera", "Firma"}},
        // Cash short of the amount: the change and its pieces negative.
        {"numora short of cash",
         Edition::Numora,
         {},
         shortOfCash,
         {},
         kA4,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Resto in banconote e monete", "Taglio | Pezzi | Valore",
          "\u20ac 10 | -1 | -10,00", "\u20ac 2 | -1 | -2,00", "\u20ac 0,50 | -1 | -0,50", "Totale | -12,50",
          "Importo | 12,50", "Cash | 0,00", "Resto | -12,50", "Firma"}},
        // --- A bank amount: the cash broken down, bank and both together.
        {"orvanta bank",
         Edition::Orvanta,
         {},
         bank,
         {},
         kA4,
         {"Orvanta", "Data | 21/03/2021", "Ora | 09:05", "Contanti in banconote e monete", "Taglio | Pezzi | Valore",
          "\u20ac 200 | 1 | 200,00", "\u20ac 100 | 1 | 100,00", "\u20ac 50 | 1 | 50,00", "Totale | 350,00",
          "Bank | 1.200,00", "Cash | 350,00", "Totale cash e bank | 1.550,00", "Firma"}},
        {"orvanta bank narrow", Edition::Orvanta, {}, bank, {}, kNarrow, {}},
        // --- A long note, wrapped at spaces, a word too long cut.
        {"numora long note roll", Edition::Numora, counted, {}, kLongNote, kRoll, {}},
        {"numora long note narrow", Edition::Numora, counted, {}, kLongNote, kNarrow, {}},
        {"orvanta long note a4", Edition::Orvanta, counted, bank, kLongNote, kA4, {}},
        // --- A row of 1,000,000 pieces: exact value, columns that hold it.
        {"numora million a4",
         Edition::Numora,
         million,
         {},
         {},
         kA4,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore",
          "\u20ac 500 | 1000000 | 500.000.000,00", "\u20ac 0,50 | 1 | 0,50", "Totale | 500.000.000,50", "Firma"}},
        {"raziz million roll", Edition::Raziz, million, {}, {}, kRoll, {}},
        // On a narrow roll the value goes under its denomination.
        {"numora million narrow",
         Edition::Numora,
         million,
         {},
         {},
         kNarrow,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi", "Valore", "\u20ac 500 | 1000000",
          "500.000.000,00", "\u20ac 0,50 | 1", "0,50", "Totale | 500.000.000,50", "Firma"}},
        // --- A narrow page: the same lines, in a smaller font.
        {"numora counts narrow",
         Edition::Numora,
         counted,
         {},
         {},
         kNarrow,
         {"Numora", "Data | 21/03/2021", "Ora | 09:05", "Conteggio", "Taglio | Pezzi | Valore",
          "\u20ac 500 | 3 | 1.500,00", "\u20ac 20 | 2 | 40,00", "\u20ac 0,01 | 7 | 0,07", "Totale | 1.540,07",
          "Firma"}},
        {"raziz counts narrow", Edition::Raziz, counted, {}, {}, kNarrow, {}},
    };
}

TEST(SlipTest, EditionsBySheets)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const slip::Content content = Slip(c.edition, c.counts, c.resto ? &*c.resto : nullptr, c.note);
        const std::vector<slip::Page> pages = slip::Layout(content, c.paper, FakeWidth);
        ExpectWellLaidOut(pages, c.paper);
        const Lines lines = Read(pages);
        if (!c.expected.empty()) {
            EXPECT_EQ(lines, c.expected);
        }
        // A note comes back whole from its wrapped lines.
        if (!c.note.empty()) {
            const auto at = std::find(lines.begin(), lines.end(), "Nota");
            ASSERT_NE(at, lines.end());
            std::string note;
            for (auto line = at + 1; line != lines.end() && *line != "Firma"; ++line)
                if (*line != "--")
                    note += (note.empty() || note.back() == ' ' ? "" : " ") + *line;
            std::string expected = Utf8(c.note);
            // A word cut across lines comes back with a space inside.
            note.erase(std::remove(note.begin(), note.end(), ' '), note.end());
            expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
            EXPECT_EQ(note, expected);
        }
    }
}

TEST(SlipTest, NarrowerPaperSmallerFontNeverBelowTheSmallest)
{
    const slip::Content content = Slip(Edition::Numora, Counts({{"500", u"3"}, {"001", u"7"}}));
    const auto bodySize = [&](const slip::Paper& paper) {
        const std::vector<slip::Page> pages = slip::Layout(content, paper, FakeWidth);
        return pages.front().texts.back().font.size;  // "Firma", in the body's size
    };
    EXPECT_EQ(bodySize(kA4), slip::kBodySize);
    EXPECT_EQ(bodySize(kRoll), slip::kBodySize);
    EXPECT_LT(bodySize(kNarrow), slip::kBodySize);
    EXPECT_EQ(bodySize({40, 300}), slip::kSmallest);
    // On wide paper the slip keeps a slip's width.
    const std::vector<slip::Page> a4 = slip::Layout(content, kA4, FakeWidth);
    for (const slip::Text& t : a4.front().texts)
        EXPECT_LE(t.x + FakeWidth(t.text, t.font), 36 + slip::kWidest + 1e-9) << Utf8(t.text);
}

TEST(SlipTest, AFullPageGoesOnToTheNext)
{
    // A short page: the long note runs over.
    const slip::Paper shortPage{204, 200};
    const std::vector<slip::Page> pages = slip::Layout(
        Slip(Edition::Numora, Counts({{"500", u"3"}}), nullptr, kLongNote + u" " + kLongNote), shortPage, FakeWidth);
    EXPECT_GE(pages.size(), 2u);
    ExpectWellLaidOut(pages, shortPage);
}

TEST(SlipTest, DocumentNameHasNoFolderSeparators)
{
    EXPECT_EQ(slip::DocumentName(Slip(Edition::Orvanta, {})), u"Orvanta 21-03-2021 09.05");
}

// A printer whose pages are kept, and which fails at a chosen one.
class PaperTray final : public slip::Surface {
public:
    slip::Paper paper = kRoll;
    std::size_t failAt = 0;  // 1: the first page fails; 0: none does
    std::vector<std::pair<slip::Page, bool>> drawn;

    slip::Paper PrintableArea() override { return paper; }
    double Width(std::u16string_view text, const slip::Font& font) override { return FakeWidth(text, font); }
    std::error_code Draw(const slip::Page& page, bool first) override
    {
        if (drawn.size() + 1 == failAt)
            return slip::MakeError(slip::PrinterError::Refused);
        drawn.emplace_back(page, first);
        return {};
    }
};

TEST(SlipTest, PrintDrawsEveryPageAndStopsAtOneThatFails)
{
    const slip::Content content = Slip(Edition::Numora, Counts({{"500", u"3"}}), nullptr, kLongNote + kLongNote);
    PaperTray tray;
    tray.paper = {204, 200};
    EXPECT_FALSE(slip::Print(content, tray));
    ASSERT_GE(tray.drawn.size(), 2u);
    EXPECT_TRUE(tray.drawn[0].second);
    EXPECT_FALSE(tray.drawn[1].second);
    EXPECT_EQ(Read({tray.drawn[0].first}).front(), "Numora");

    PaperTray failing;
    failing.paper = tray.paper;
    failing.failAt = 2;
    EXPECT_EQ(slip::Print(content, failing), slip::MakeError(slip::PrinterError::Refused));
    EXPECT_EQ(failing.drawn.size(), 1u);
}

}  // namespace
