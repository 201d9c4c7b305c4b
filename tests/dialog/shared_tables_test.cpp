// The sheet's shared tables (tests/hands/sheet_tables.h) played by the fake
// frame on each edition's dialog; the Qt window plays the same ones.
#include <gtest/gtest.h>

#include "dialog/basic_dialog.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "editions/orvanta/orvanta_rules.h"
#include "editions/raziz/raziz_rules.h"
#include "fake_frame.h"
#include "tests/hands/sheet_tables.h"

namespace dialog_test {
namespace {

using numora_test::Behaviour;
using numora_test::BehaviourName;

using TillSheet = FakeSheet<till::TillDialog, dialog::TillEdition>;
using BasicSheet = FakeSheet<basic::BasicDialog, basic::BasicEdition>;

class FullEditionTable : public testing::TestWithParam<Behaviour<till::TillDialog>>, public TillSheet {
public:
    FullEditionTable() : TillSheet(numora::kRules, "Numora") {}
};
class BankEditionTable : public testing::TestWithParam<Behaviour<till::TillDialog>>, public TillSheet {
public:
    BankEditionTable() : TillSheet(orvanta::kRules, "Orvanta") {}
};
// The basic edition's archive is named for the edition, not for the program file.
class BasicEditionTable : public testing::TestWithParam<Behaviour<basic::BasicDialog>>, public BasicSheet {
public:
    BasicEditionTable() : BasicSheet(raziz::kRules, "Conta.derav") {}
};

TEST_P(FullEditionTable, OnTheFakeFrame)
{
    GetParam().run(*this);
}
TEST_P(BankEditionTable, OnTheFakeFrame)
{
    GetParam().run(*this);
}
TEST_P(BasicEditionTable, OnTheFakeFrame)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Shared, FullEditionTable, testing::ValuesIn(numora_test::kFullEdition), BehaviourName());
INSTANTIATE_TEST_SUITE_P(Shared, BankEditionTable, testing::ValuesIn(numora_test::kBankEdition), BehaviourName());
INSTANTIATE_TEST_SUITE_P(Shared, BasicEditionTable, testing::ValuesIn(numora_test::kBasicEdition), BehaviourName());

}  // namespace
}  // namespace dialog_test
