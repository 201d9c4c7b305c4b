// The sheet's shared tables (tests/hands/sheet_tables.h) played on the
// program's own Win32 window under Wine, as the fake frame and the Qt window
// play them. Built once per edition, with that edition's dialog resource
// linked in: NUMORA_EDITION is 1 (full), 2 (bank) or 3 (basic).
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "dialog/basic_dialog.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "tests/hands/sheet_tables.h"
#include "tests/test_files.h"
#include "tests/windows/win32_hands.h"
#include "win32/frame.h"

namespace {

using numora_test::Behaviour;
using numora_test::BehaviourName;

#if NUMORA_EDITION == 3
using Dlg = basic::BasicDialog;
const basic::BasicEdition& kEdition = raziz::kRules;
const auto& kTable = numora_test::kBasicEdition;
constexpr const char* kProgram = "Conta.derav";
#else
using Dlg = till::TillDialog;
#if NUMORA_EDITION == 2
const dialog::TillEdition& kEdition = orvanta::kRules;
const auto& kTable = numora_test::kBankEdition;
constexpr const char* kProgram = "Orvanta";
#else
const dialog::TillEdition& kEdition = numora::kRules;
const auto& kTable = numora_test::kFullEdition;
constexpr const char* kProgram = "Numora";
#endif
#endif

// The window opened on this thread in a folder of its own, asking the
// test's world, with the hands the tables play.
class EditionTable : public testing::TestWithParam<Behaviour<Dlg>> {
public:
    void SetUp() override
    {
        world.programPath = dir / kProgram;
        sheet = std::make_unique<win32::Sheet>(
            GetModuleHandleW(nullptr), kEdition.resource(),
            [](dialog::Controls& frame, dialog::World& w) { return std::make_unique<Dlg>(frame, w, kEdition); },
            win32::SystemColours(), &world);
        ASSERT_NE(sheet->Window(), nullptr);
        hands = std::make_unique<Win32Hands<Dlg>>(*sheet, world, dir.path());
    }
    void TearDown() override
    {
        hands.reset();
        sheet.reset();
    }

    numora_test::TempDir dir;
    numora_test::FakeWorld world;
    std::unique_ptr<win32::Sheet> sheet;
    std::unique_ptr<Win32Hands<Dlg>> hands;
};

TEST_P(EditionTable, OnTheWin32Window)
{
    GetParam().run(*hands);
    hands->Pump();
    EXPECT_FALSE(sheet->Ended()) << "nothing in the table ends the sheet, Enter least of all";
    EXPECT_TRUE(IsWindow(sheet->Window()));
}

INSTANTIATE_TEST_SUITE_P(Shared, EditionTable, testing::ValuesIn(kTable), BehaviourName());

}  // namespace
