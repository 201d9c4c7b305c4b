// The three editions' windows as the fault and bad-input tests open them:
// each with its program and archive names and what a plain count of three
// notes of 50 shows and records.
#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_world.h"
#include "sheet_driver.h"
#include "tests/test_files.h"

struct Edition {
    const char* program;  // the program file's name
    const char* archive;  // its archive's name beside it
    bool till;            // full or bank: amount, cash, note, report; the sheet is cleared
    int fields;           // fields of a record
    std::string record;   // what three notes of 50 record
    QString total;        // the grand total they show
    std::function<std::unique_ptr<QtFrame>(dialog::World&)> make;
};

inline void PrintTo(const Edition& e, std::ostream* os)
{
    *os << e.program;
}

inline const Edition kNumora{"Numora",
                             "ArchivioNumora.csv",
                             true,
                             8,
                             "21/03/2021;09:05;;;;;150,00;;\r\n",
                             QStringLiteral("150,00"),
                             [](dialog::World& w) { return std::make_unique<TillWindow>(numora::kRules, w); }};
inline const Edition kOrvanta{"Orvanta",
                              "ArchivioOrvanta.csv",
                              true,
                              6,
                              "21/03/2021;09:05;;;150,00;;\r\n",
                              QStringLiteral("150,00"),
                              [](dialog::World& w) { return std::make_unique<TillWindow>(orvanta::kRules, w); }};
inline const Edition kRaziz{"Raziz",
                            "DirididuDuzer.csv",
                            false,
                            3,
                            "21/03/2021;09:05;150.00;\r\n",
                            QStringLiteral("150.00"),
                            [](dialog::World& w) { return std::make_unique<BasicWindow>(raziz::kRules, w); }};

// A test run once per edition, opening that edition's window as it needs.
class EditionWindowTest : public testing::TestWithParam<Edition>, public WindowFixture<QtFrame> {
public:
    void TearDown() override { CloseAndCheckNoneLeaked(); }

    // The edition's window for a program file in `folder`, on a fresh world.
    void Open(const std::filesystem::path& folder) { OpenWindow(folder / GetParam().program, GetParam().make); }
    void Close() { CloseWindow(); }

    numora_test::TempDir dir;
};

inline std::string EditionName(const testing::TestParamInfo<Edition>& info)
{
    return info.param.program;
}
