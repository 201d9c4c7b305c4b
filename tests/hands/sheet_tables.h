// The sheet's behaviours written once, as tables a set of hands plays: the
// fake frame runs every one (tests/dialog/shared_tables_test.cpp), and so do
// the Qt window (tests/gui/) and the program's own Win32 window under Wine
// (tests/windows/shared_tables_test.cpp). What only one frame can show stays
// in that frame's own tests.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/basic_dialog.h"
#include "dialog/control_ids.h"
#include "dialog/till_dialog.h"
#include "tests/hands/hands.h"
#include "tests/hands/sheet_ids.h"
#include "tests/test_files.h"

namespace numora_test {

namespace fs = std::filesystem;

using TillHands = SheetHands<till::TillDialog>;
using BasicHands = SheetHands<basic::BasicDialog>;

// --- Helpers ----------------------------------------------------------------

// An amount and the cash handed over, then "Resto".
inline void Sale(Hands& h, std::u16string_view amount, std::u16string_view cash)
{
    h.Type(ids::kAmount, amount);
    h.Type(ids::kCash, cash);
    h.Click(ids::kResto);
}

// Every count empty but those named, every row value empty.
inline void ExpectCountsOnly(const Hands& h, const std::map<std::string, std::u16string>& expected)
{
    for (const sheet::Denomination& d : sheet::kDenominations) {
        const auto it = expected.find(d.key);
        EXPECT_EQ(Narrow(h.Text(d.countId)), it == expected.end() ? "" : Narrow(it->second)) << d.label;
        EXPECT_EQ(Narrow(h.Text(d.valueId)), "") << d.label;
    }
}

// The till sheet as a record or Ctrl+"Resto" leaves it: ready for the next count.
inline void ExpectClearedSheet(const Hands& h)
{
    ExpectCountsOnly(h, {});
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "");
    EXPECT_EQ(Narrow(h.Text(ids::kNote)), "");
    EXPECT_EQ(Narrow(h.Text(ids::kAmount)), "0,00");
    EXPECT_EQ(Narrow(h.Text(ids::kCash)), "0,00");
    EXPECT_FALSE(h.Enabled(ids::kRegistra));
    EXPECT_TRUE(h.Enabled(ids::kResto));
}

// The basic edition's confirmation of a record of `total`.
inline std::string Confirmation(BasicHands& h, const std::string& total)
{
    return "Registrato: " + total + " in data: 21/03/2021 09:05 " + h.Dialog().ArchivePath().string();
}

inline bool Contains(std::u16string_view text, const std::string& part)
{
    return Narrow(text).find(part) != std::string::npos;
}

// --- The full edition -------------------------------------------------------

// After each gesture, whether "REGISTRA" and "Resto" are on.
inline void ButtonStatesFollowEachEvent(TillHands& h)
{
    struct Step {
        const char* what;
        std::function<void(Hands&)> act;
        bool registra, resto;
    } const steps[] = {
        {"count typed", [](Hands& h) { h.Type(Count("1"), u"5"); }, true, false},
        {"amount edited", [](Hands& h) { h.Type(ids::kAmount, u"3"); }, false, true},
        {"count typed again", [](Hands& h) { h.Type(Count("2"), u"1"); }, true, false},
        {"cash edited", [](Hands& h) { h.Type(ids::kCash, u"9"); }, false, true},
        {"Resto", [](Hands& h) { h.Click(ids::kResto); }, true, false},
        {"REGISTRA, report cancelled", [](Hands& h) { h.Click(ids::kRegistra); }, false, true},
        {"REGISTRA off: a click does nothing", [](Hands& h) { h.Click(ids::kRegistra); }, false, true},
        {"Ctrl+Resto", [](Hands& h) { h.Hold(false, true), h.Click(ids::kResto), h.Hold(false, false); }, false, true},
        {"Resto", [](Hands& h) { h.Click(ids::kResto); }, true, false},
        {"Shift+REGISTRA, prompt refused",
         [](Hands& h) { h.Hold(true, false), h.Click(ids::kRegistra), h.Hold(false, false); }, false, true},
    };
    for (const Step& step : steps) {
        step.act(h);
        EXPECT_EQ(h.Enabled(ids::kRegistra), step.registra) << step.what;
        EXPECT_EQ(h.Enabled(ids::kResto), step.resto) << step.what;
    }
}

// Enter walks the sheet in this order and Ctrl+Enter walks it back; a
// button is left with Tab, since Enter on it presses it.
inline void EnterWalksTheFocusSequence(TillHands& h)
{
    const std::vector<int> forward = {
        Count("500"), Count("200"), Count("100"), Count("50"),    Count("20"),  Count("10"),  Count("5"),
        Count("2"),   Count("1"),   Count("050"), Count("020"),   Count("010"), Count("005"), Count("002"),
        Count("001"), ids::kTotal,  Value("500"), Value("200"),   Value("100"), Value("50"),  Value("20"),
        Value("10"),  Value("5"),   Value("2"),   Value("1"),     Value("050"), Value("020"), Value("010"),
        Value("005"), Value("002"), Value("001"), ids::kRegistra, ids::kAmount, ids::kCash,   ids::kResto,
        ids::kNote,   Count("500")};
    h.Reach(Count("500"));
    for (std::size_t i = 1; i < forward.size(); ++i) {
        if (forward[i - 1] == ids::kRegistra || forward[i - 1] == ids::kResto)
            h.Tab();
        else
            h.Enter();
        EXPECT_EQ(IdName(h.Focus()), IdName(forward[i])) << "after " << IdName(forward[i - 1]);
    }
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        h.Reach(forward[i]);
        if (forward[i] == ids::kRegistra || forward[i] == ids::kResto)
            continue;
        h.Enter(true);
        EXPECT_EQ(IdName(h.Focus()), IdName(forward[i - 1])) << "Ctrl+Enter from " << IdName(forward[i]);
    }
    // Shift is not looked at: Shift+Enter goes forward.
    h.Reach(Count("500"));
    h.Enter(false, true);
    EXPECT_EQ(IdName(h.Focus()), "count200");
}

inline void EnterSkipsADisabledButtonAndPressesAFocusedOne(TillHands& h)
{
    h.Type(ids::kAmount, u"5");  // REGISTRA off
    ASSERT_FALSE(h.Enabled(ids::kRegistra));
    h.Reach(Value("001"));
    h.Enter();
    EXPECT_EQ(IdName(h.Focus()), "amount");
    h.Enter(true);
    EXPECT_EQ(IdName(h.Focus()), "value001");

    h.Reach(ids::kResto);
    EXPECT_EQ(Narrow(h.Text(ids::kAmount)), "5,00") << "leaving the amount normalises it";
    h.Enter();
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "-5,00") << "Resto ran";
    EXPECT_EQ(IdName(h.Dialog().FocusPlace()), "resto");
    EXPECT_EQ(IdName(h.Focus()), "the window") << "where typed keys reach no field";
}

inline void CtrlRestoEmptiesTheSheetButKeepsTheLastSale(TillHands& h)
{
    Sale(h, u"12,50", u"20");
    h.Type(ids::kNote, u"x");
    h.Type(ids::kAmount, u"1");  // "Resto" is on again after an edit
    h.Hold(false, true);
    h.Click(ids::kResto);
    ExpectClearedSheet(h);
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().amount), "12,50");
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().cash), "20,00");
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().change), "7,50");
}

// Data exchange: writing the members back replaces only texts that differ,
// and the change notifications it raises run no handler.
inline void UpdateDataWritesOnlyDifferencesAndStaysQuiet(TillHands& h)
{
    h.Type(Count("200"), u"12");
    h.PutCaret(Count("200"), 1);
    h.Reach(Count("100"));  // a field written without the focus would show its start
    const int before = h.Writes();
    h.Dialog().UpdateData(true);
    h.Dialog().UpdateData(false);
    EXPECT_EQ(h.Writes(), before);
    EXPECT_EQ(h.Caret(Count("200")).start, 1) << "a field not written keeps its caret";
    EXPECT_EQ(h.Caret(Count("200")).end, 1);

    // A member that differs from its field is written, and its change
    // notification is dropped: the row stays uncomputed.
    h.Plant(Count("100"), u"9");
    h.Dialog().UpdateData(true);
    h.Plant(Count("100"), u"");
    h.Dialog().UpdateData(false);
    EXPECT_EQ(h.Writes(), before + 1);
    EXPECT_EQ(Narrow(h.Text(Count("100"))), "9");
    EXPECT_EQ(Narrow(h.Text(Value("100"))), "");

    // Outside UpdateData the same notification is handled.
    h.Dialog().Command(Count("100"), dialog::Notification::Change);
    EXPECT_EQ(Narrow(h.Text(Value("100"))), "900");
}

inline void ShiftOffersDeletionAndOnlyYesDeletes(TillHands& h)
{
    FakeWorld& world = h.World();
    h.Type(Count("5"), u"1");
    h.Click(ids::kRegistra);
    ASSERT_TRUE(h.ArchiveExists());
    const std::string before = h.Archive();

    h.Hold(true, true);  // Shift wins
    for (dialog::Answer refusal : {dialog::Answer::No, dialog::Answer::Closed}) {
        world.answer = refusal;
        h.Type(Count("001"), u"1");
        h.Click(ids::kRegistra);
        EXPECT_EQ(h.Archive(), before);
    }
    ASSERT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(Narrow(world.boxes[0].caption), "ATTENZIONE!!");
    EXPECT_EQ(world.boxes[0].buttons, dialog::Buttons::YesNo);
    EXPECT_EQ(Narrow(world.boxes[0].text),
              "Cancellare il File Archivio Numora? " + (h.Folder() / "ArchivioNumora.csv").string());
    EXPECT_TRUE(world.opened.empty());
    EXPECT_EQ(world.proposedNames.size(), 1u) << "no report";

    world.answer = dialog::Answer::Yes;
    h.Type(Count("001"), u"2");
    h.Click(ids::kRegistra);
    EXPECT_FALSE(h.ArchiveExists());
    EXPECT_EQ(world.boxes.size(), 3u) << "a deletion that worked says nothing more";
    EXPECT_EQ(Narrow(h.Text(Count("001"))), "2") << "the sheet is left as it was";
}

inline void CtrlOpensTheArchiveWhenThereIsOne(TillHands& h)
{
    FakeWorld& world = h.World();
    h.Hold(false, true);
    h.Click(ids::kRegistra);
    EXPECT_TRUE(world.opened.empty());
    EXPECT_FALSE(h.ArchiveExists());

    WriteBytes(h.Dialog().ArchivePath(), "x;\r\n");
    h.Hold(false, false);
    h.Type(Count("001"), u"1");
    h.Hold(false, true);
    h.Click(ids::kRegistra);
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_EQ(fs::path(world.opened[0]), h.Folder() / "ArchivioNumora.csv");
    EXPECT_TRUE(world.proposedNames.empty()) << "no report";
    EXPECT_EQ(h.Archive(), "x;\r\n");
}

inline void ArchiveThatCannotBeWrittenKeepsTheCount(TillHands& h)
{
    FakeWorld& world = h.World();
    fs::create_directory(h.Dialog().ArchivePath());  // a folder in the archive's place
    h.Type(Count("50"), u"3");
    h.Type(ids::kNote, u"chiusura");
    world.savePath = (h.Folder() / "report.html").u16string();
    h.Click(ids::kRegistra);

    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_PRED2(Contains, world.boxes[0].text, (h.Folder() / "ArchivioNumora.csv").string());
    EXPECT_PRED2(Contains, world.boxes[0].text, "cartella");
    EXPECT_TRUE(world.proposedNames.empty()) << "no report after a failed recording";
    EXPECT_EQ(Narrow(h.Text(Count("50"))), "3");
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "150,00");
    EXPECT_EQ(Narrow(h.Text(ids::kNote)), "chiusura");
    EXPECT_TRUE(h.Enabled(ids::kRegistra)) << "the user can try again";
}

inline void ReportsThatCannotBeWrittenAreToldAndNotOpened(TillHands& h)
{
    FakeWorld& world = h.World();
    const fs::path dir = h.Folder();
    // The archive itself is refused and the save dialog comes back, so the
    // report of the record just made is still written under another name,
    // which takes the chosen type's extension.
    h.Type(Count("5"), u"1");
    world.savePaths = {h.Dialog().ArchivePath().u16string(), (dir / "rapporto").u16string()};
    h.Click(ids::kRegistra);
    EXPECT_EQ(h.Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_PRED2(Contains, world.boxes[0].text, "archivio");
    EXPECT_EQ(world.proposedNames.size(), 2u);
    EXPECT_EQ(world.opened, std::vector<std::u16string>{(dir / "rapporto.html").u16string()});
    EXPECT_EQ(ReadBytes(dir / "rapporto.html").substr(0, 6), "<HTML>");

    // Refused, then cancelled: nothing more is asked or opened.
    world.savePaths = {h.Dialog().ArchivePath().u16string(), std::nullopt};
    h.Click(ids::kResto);
    h.Click(ids::kRegistra);
    EXPECT_EQ(world.boxes.size(), 2u);
    EXPECT_EQ(world.proposedNames.size(), 4u);
    EXPECT_EQ(world.opened.size(), 1u);

    // Any other failure, here of a report alone, is told once with the
    // report's path; the report is not asked for again, nor opened.
    world.savePath = (dir / "missing-folder" / "report.html").u16string();
    h.Click(ids::kResto);
    h.Click(ids::kRegistra);
    ASSERT_EQ(world.boxes.size(), 3u);
    EXPECT_PRED2(Contains, world.boxes[2].text, (dir / "missing-folder" / "report.html").string());
    EXPECT_EQ(world.proposedNames.size(), 5u);
    EXPECT_EQ(world.opened.size(), 1u);
}

// The three programs share a folder, so their archives do: a report named
// like any of them is refused, and the save dialog comes back with the name
// and the type the user had chosen.
inline void AReportNeverReplacesAnyEditionsArchive(TillHands& h)
{
    FakeWorld& world = h.World();
    const fs::path dir = h.Folder();
    const std::map<std::string, std::string> archives = {
        {"ArchivioOrvanta.csv", "21/03/2021;09:05;350,00;1.200,00;1.550,00;banca;\r\n"},
        {"DirididuDuzer.csv", "21/03/2021;09:05;1501.50;\r\n"},
        // The archive of a program renamed Vecchio, its name written in capitals.
        {"ARCHIVIOVECCHIO.CSV", "20/03/2021;18:30;;;;;1.234,50;chiusura;\r\n"},
    };
    for (const auto& [name, bytes] : archives)
        WriteBytes(dir / name, bytes);
    fs::create_directory(dir / "sub");
    std::vector<std::u16string> typed = {
        (dir / "ArchivioOrvanta.csv").u16string(),
        (dir / "sub" / ".." / "DirididuDuzer").u16string(),  // ".." and the ".csv" of the type chosen
        (dir / "ARCHIVIOVECCHIO.CSV").u16string(),
    };
    if (TryCreateSymlink(dir / "ArchivioOrvanta.csv", dir / "ultimo.csv"))
        typed.push_back((dir / "ultimo.csv").u16string());
    world.saveFilter = 1;  // "Csv file"
    h.Type(Count("5"), u"1");
    for (const std::u16string& name : typed)
        world.savePaths.push_back(name);
    world.savePaths.push_back(std::nullopt);
    h.Click(ids::kRegistra);

    EXPECT_EQ(h.Archive(), "21/03/2021;09:05;;;;;5,00;;\r\n") << "the count is recorded";
    for (const auto& [name, bytes] : archives)
        EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
    ASSERT_EQ(world.boxes.size(), typed.size());
    for (const Box& box : world.boxes)
        EXPECT_PRED2(Contains, box.text, "non pu\xF2 sostituire il file archivio");
    ASSERT_EQ(world.proposedNames.size(), typed.size() + 1);
    EXPECT_EQ(Narrow(world.proposedNames[0]), "Numora_2021_03_21");
    EXPECT_EQ(world.proposedFilters[0], 0u);
    for (std::size_t i = 1; i < world.proposedNames.size(); ++i) {
        EXPECT_EQ(Narrow(world.proposedNames[i]), Narrow(typed[i - 1])) << "comes back with the name typed";
        EXPECT_EQ(world.proposedFilters[i], 1u) << "and the type chosen";
    }
    EXPECT_TRUE(world.opened.empty());
}

// --- The bank edition -------------------------------------------------------

// "Resto" breaks down the cash itself and a recording holds cash, bank and
// their sum.
inline void RestoBreaksDownTheCashAloneAndRecordsBankPlusCash(TillHands& h)
{
    FakeWorld& world = h.World();
    EXPECT_EQ(h.Dialog().ArchivePath(), h.Folder() / "ArchivioOrvanta.csv");
    Sale(h, u"1200", u"350");
    EXPECT_EQ(Narrow(h.Text(ids::kAmount)), "1.200,00");
    EXPECT_EQ(Narrow(h.Text(ids::kCash)), "350,00");
    ExpectCountsOnly(h, {{"200", u"1"}, {"100", u"1"}, {"50", u"1"}});
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "350,00");
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().amount), "1.200,00");
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().cash), "350,00");
    EXPECT_EQ(Narrow(h.Dialog().LastOperation().change), "350,00") << "the change is the cash itself";

    h.Type(ids::kNote, u"chiusura");
    world.savePath = (h.Folder() / "report.html").u16string();
    h.Click(ids::kRegistra);
    EXPECT_EQ(h.Archive(), "21/03/2021;09:05;350,00;1.200,00;1.550,00;chiusura;\r\n");
    ASSERT_EQ(world.proposedNames.size(), 1u);
    EXPECT_EQ(Narrow(world.proposedNames[0]), "Orvanta_2021_03_21");
    EXPECT_EQ(world.opened, std::vector<std::u16string>{*world.savePath});
    const std::string report = ReadBytes(h.Folder() / "report.html");
    EXPECT_NE(report.find("<TH align=\"center\">DERAV</TH><TH align=\"center\">BANCA</TH>"), std::string::npos);
    EXPECT_NE(report.find("<TD align=\"center\">350,00</TD><TD align=\"center\">1.200,00</TD>"
                          "<TD align=\"center\">1.550,00</TD><TD align=\"left\">chiusura</TD>"),
              std::string::npos);

    // Recorded: the sheet is empty again.
    ExpectCountsOnly(h, {});
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "");
    EXPECT_EQ(Narrow(h.Text(ids::kNote)), "");
    EXPECT_EQ(Narrow(h.Text(ids::kAmount)), "0,00");
}

// --- The basic edition ------------------------------------------------------

// Three notes of 500 and three coins of 0,50.
inline void CountTheUsualSheet(Hands& h)
{
    h.Type(Count("500"), u"3");
    h.Type(Count("050"), u"3");
}

// Every click appends one line whatever keys are held, and confirms it: no
// deletion, no opening of the archive, no report; the sheet is kept.
inline void RegistraAppendsAndConfirmsWhateverKeysAreHeld(BasicHands& h)
{
    FakeWorld& world = h.World();
    CountTheUsualSheet(h);
    world.answer = dialog::Answer::Yes;  // a deletion prompt would delete
    struct Held {
        bool shift, control;
    } const held[] = {{false, false}, {false, false}, {true, false}, {false, true}, {true, true}};
    std::string expected;
    for (std::size_t i = 0; i < std::size(held); ++i) {
        SCOPED_TRACE(std::string(held[i].shift ? "Shift " : "") + (held[i].control ? "Ctrl " : "") + "click " +
                     std::to_string(i + 1));
        h.Hold(held[i].shift, held[i].control);
        h.Click(ids::basic::kRegistra);
        expected += "21/03/2021;09:05;1501.50;\r\n";
        EXPECT_EQ(h.Archive(), expected);
        ASSERT_EQ(world.boxes.size(), i + 1);
        EXPECT_EQ(Narrow(world.boxes.back().caption), "Attenzione..");
        EXPECT_EQ(world.boxes.back().buttons, dialog::Buttons::Ok);
        EXPECT_EQ(Narrow(world.boxes.back().text), Confirmation(h, "1501.50"));
        EXPECT_TRUE(h.Enabled(ids::basic::kRegistra));
    }
    EXPECT_EQ(Narrow(h.Text(Count("500"))), "3") << "the sheet is kept";
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "1501.50");
    EXPECT_TRUE(world.opened.empty());
    EXPECT_TRUE(world.proposedNames.empty());
}

inline void EmptySheetIsRecordedToo(BasicHands& h)
{
    FakeWorld& world = h.World();
    h.Click(ids::basic::kRegistra);
    EXPECT_EQ(h.Archive(), "21/03/2021;09:05;;\r\n");
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_EQ(Narrow(world.boxes[0].text), Confirmation(h, ""));
    EXPECT_EQ(Narrow(world.boxes[0].text).rfind("Registrato:  in data:", 0), 0u);
}

inline void ArchiveThatCannotBeWrittenIsToldInsteadOfConfirmed(BasicHands& h)
{
    FakeWorld& world = h.World();
    const fs::path archive = h.Folder() / "DirididuDuzer.csv";
    fs::create_directory(archive);  // a folder in the archive's place
    CountTheUsualSheet(h);
    h.Click(ids::basic::kRegistra);
    ASSERT_EQ(world.boxes.size(), 1u);
    EXPECT_NE(Narrow(world.boxes[0].caption), "Attenzione..");
    EXPECT_PRED2(Contains, world.boxes[0].text, archive.string());
    EXPECT_FALSE(Contains(world.boxes[0].text, "Registrato:"));
    EXPECT_TRUE(fs::is_empty(archive));
    EXPECT_EQ(Narrow(h.Text(ids::kTotal)), "1501.50");
    EXPECT_TRUE(h.Enabled(ids::basic::kRegistra));
}

inline void EnterReachesAndPressesRegistra(BasicHands& h)
{
    h.Reach(Value("001"));
    h.Enter();
    EXPECT_EQ(IdName(h.Focus()), "registra (basic)");
    EXPECT_FALSE(h.ArchiveExists()) << "moving the focus records nothing";
    h.Enter();
    EXPECT_EQ(h.Archive(), "21/03/2021;09:05;;\r\n");
    EXPECT_EQ(IdName(h.Focus()), "registra (basic)");
    h.Tab();
    EXPECT_EQ(IdName(h.Focus()), "count500");
    h.Enter(true);
    EXPECT_EQ(IdName(h.Focus()), "registra (basic)");
    EXPECT_EQ(h.World().boxes.size(), 1u);
}

// --- The tables each frame runs ----------------------------------------------

template <class Dlg>
struct Behaviour {
    const char* name;
    void (*run)(SheetHands<Dlg>&);
};
template <class Dlg>
void PrintTo(const Behaviour<Dlg>& b, std::ostream* os)
{
    *os << b.name;
}
struct BehaviourName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};

#define NUMORA_BEHAVIOUR(f) \
    {                       \
#f, &f              \
    }
inline const Behaviour<till::TillDialog> kFullEdition[] = {
    NUMORA_BEHAVIOUR(ButtonStatesFollowEachEvent),
    NUMORA_BEHAVIOUR(EnterWalksTheFocusSequence),
    NUMORA_BEHAVIOUR(EnterSkipsADisabledButtonAndPressesAFocusedOne),
    NUMORA_BEHAVIOUR(CtrlRestoEmptiesTheSheetButKeepsTheLastSale),
    NUMORA_BEHAVIOUR(UpdateDataWritesOnlyDifferencesAndStaysQuiet),
    NUMORA_BEHAVIOUR(ShiftOffersDeletionAndOnlyYesDeletes),
    NUMORA_BEHAVIOUR(CtrlOpensTheArchiveWhenThereIsOne),
    NUMORA_BEHAVIOUR(ArchiveThatCannotBeWrittenKeepsTheCount),
    NUMORA_BEHAVIOUR(ReportsThatCannotBeWrittenAreToldAndNotOpened),
    NUMORA_BEHAVIOUR(AReportNeverReplacesAnyEditionsArchive),
};
inline const Behaviour<till::TillDialog> kBankEdition[] = {
    NUMORA_BEHAVIOUR(RestoBreaksDownTheCashAloneAndRecordsBankPlusCash),
};
inline const Behaviour<basic::BasicDialog> kBasicEdition[] = {
    NUMORA_BEHAVIOUR(RegistraAppendsAndConfirmsWhateverKeysAreHeld),
    NUMORA_BEHAVIOUR(EmptySheetIsRecordedToo),
    NUMORA_BEHAVIOUR(ArchiveThatCannotBeWrittenIsToldInsteadOfConfirmed),
    NUMORA_BEHAVIOUR(EnterReachesAndPressesRegistra),
};
#undef NUMORA_BEHAVIOUR

}  // namespace numora_test
