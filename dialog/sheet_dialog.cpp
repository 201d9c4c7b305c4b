#include "dialog/sheet_dialog.h"

#include <algorithm>

#include "archive/archive_file.h"
#include "dialog/control_ids.h"
#include "dialog/messages.h"
#include "draft/keeper.h"
#include "sheet/money.h"
#include "slip/print.h"

namespace dialog {

SheetDialog::SheetDialog(Controls& frame, World& world, const Template& resource, const Rules& rules)
    : Dialog(frame, world, resource), m_rules(rules)
{
    // Data exchange visits the members in their declaration order, which
    // is not the order of the rows.
    static constexpr int kOrder[] = {1010, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028,
                                     1011, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038,
                                     1012, 1039, 1040, 1013, 1014, 1015, 1016, 1017, 1018};
    for (int id : kOrder) {
        if (id == ids::kTotal) {
            Bind(id, &m_strTotal);
            continue;
        }
        for (std::size_t row = 0; row < sheet::kRowCount; ++row) {
            if (sheet::kDenominations[row].countId == id)
                Bind(id, &m_strCount[row]);
            if (sheet::kDenominations[row].valueId == id)
                Bind(id, &m_strValue[row]);
        }
    }
}

SheetDialog::~SheetDialog() = default;

bool SheetDialog::OnInitDialog()
{
    Dialog::OnInitDialog();
    const archive::ProgramPlace place = archive::SplitProgramPath(m_world.ProgramPath());
    m_strFolder = place.folder;
    m_strBaseName = place.baseName;
    const Screen screen = m_world.ScreenMeasures();
    m_frame.Place(m_rules.layout(screen.width, screen.height, screen.dpiY));

    // One draft per program folder and program: the program's name names
    // its archive too, so a draft comes back only where it was typed.
    m_handed = Typed();
    const std::filesystem::path drafts = m_world.DraftFolder();
    if (drafts.empty())
        return true;
    draft::Claimed claimed = draft::Claim(drafts, m_strFolder, m_strBaseName, draft::SecondsNow());
    if (!claimed.slot)
        return true;  // no folder for drafts: the sheet works as ever
    m_keeper =
        std::make_shared<draft::Keeper>(std::move(claimed.slot), draft::Draft{m_strFolder, m_strBaseName, 0, {}, {}});
    if (claimed.draft)
        Restore(*claimed.draft);
    return true;
}

archive::ProgramPlace SheetDialog::WhereProgramIs() const
{
    archive::ProgramPlace place = archive::SplitProgramPath(m_world.ProgramPath());
    place.baseName = m_strBaseName;
    return place;
}

void SheetDialog::Restore(const draft::Draft& found)
{
    // As if typed, field by field in template order (the counts before the
    // amount and the cash), and only where the sheet does not show that
    // text already: each handler then makes the row values, the total and
    // the buttons what they are for those texts. A "0,00" the counts left
    // in the amount stays the program's own.
    m_restoring = true;
    for (const draft::Field& field : m_handed) {
        const auto kept = std::find_if(found.fields.begin(), found.fields.end(),
                                       [&](const draft::Field& f) { return f.id == field.id; });
        if (kept != found.fields.end() && m_frame.Text(field.id) != kept->text)
            m_frame.SetText(field.id, kept->text, {});
    }
    m_restoring = false;
    m_handed = Typed();
    m_frame.ShowWaiting(false, ResumedCountText(found.moment));
    m_notice = true;
}

bool SheetDialog::OnClose()
{
    if (!Dialog::OnClose())
        return false;
    if (m_keeper && !m_sessionEnding)
        m_keeper->Close();
    return true;
}

void SheetDialog::OnSessionEnding(bool ending)
{
    m_sessionEnding = ending;
    if (ending && m_keeper)
        m_keeper->Flush();
}

std::vector<draft::Field> SheetDialog::Typed() const
{
    std::vector<draft::Field> fields;
    for (const Control& c : Resource().controls)
        if (c.kind == Kind::Edit && !c.Has(kReadOnly) && !c.Has(kHidden))
            fields.push_back({c.id, m_frame.Text(c.id)});
    return fields;
}

void SheetDialog::AfterCommand()
{
    if (m_restoring || !m_keeper)
        return;
    std::vector<draft::Field> typed = Typed();
    if (typed == m_handed)
        return;  // a click, a focus change: nothing new to keep
    HideNotice();
    // Nothing typed: no field but the program's own "0,00" holds a text.
    const std::u16string zero = sheet::AmountText(0.0);
    const bool nothing = std::all_of(typed.begin(), typed.end(),
                                     [&](const draft::Field& f) { return f.text.empty() || f.text == zero; });
    m_keeper->Keep(typed, m_world.Now(), nothing);
    m_handed = std::move(typed);
}

void SheetDialog::Recorded()
{
    HideNotice();
    if (!m_keeper)
        return;
    m_handed = Typed();
    m_keeper->Keep(m_handed, m_world.Now(), true);
}

void SheetDialog::HideNotice()
{
    if (!m_notice)
        return;
    m_notice = false;
    m_frame.ShowWaiting(false, {});
}

bool SheetDialog::OnSheetCommand(int id, Notification code)
{
    if (code == Notification::Clicked && id == Resource().DefaultButton()) {
        OnBnClickedTab();
        return true;
    }
    if (code != Notification::Change)
        return false;
    for (std::size_t row = 0; row < sheet::kRowCount; ++row) {
        if (sheet::kDenominations[row].countId == id) {
            OnEnChangeCount(row);
            return true;
        }
    }
    return false;
}

std::u16string SheetDialog::CalcTotal()
{
    UpdateData(true);
    return m_rules.totalText(sheet::SheetSum(m_strCount, m_rules.readCount));
}

void SheetDialog::OnEnChangeCount(std::size_t row)
{
    UpdateData(true);
    m_strValue[row] = sheet::RowText(sheet::kDenominations[row], m_rules.readCount(m_strCount[row]));
    UpdateData(false);
    m_strTotal = CalcTotal();
    UpdateData(false);
    AfterCountChange();
}

void SheetDialog::OnBnClickedTab()
{
    // Each check reads the keys afresh. Shift is not looked at. The field
    // reached is selected, as Tab selects it: after a count the amount and
    // the cash show "0,00", and a cash typed in front of it would hand out
    // the wrong change.
    if (KeyDown(Key::Enter) && !KeyDown(Key::Control))
        MoveFocus(NextTabStop(FocusPlace(), false));
    if (KeyDown(Key::Control) && KeyDown(Key::Enter))
        MoveFocus(NextTabStop(FocusPlace(), true));
}

void SheetDialog::OnPrint()
{
    UpdateData(true);
    const slip::Content content = slip::MakeContent(std::u16string(m_rules.name), m_world.Now(), m_strCount,
                                                    m_rules.readCount, SlipOperation(), SlipNote());
    const std::shared_ptr<slip::Printer> printer = m_world.AskPrinter(slip::DocumentName(content));
    if (!printer)
        return;  // cancelled: nothing is printed
    const std::u16string name = printer->Name();
    // The work owns its copy of the slip and the printer, however long the
    // printer keeps it.
    const std::error_code printed =
        Run(Errand::Job::Printing, name,
            [content, printer](const archive::Patience&, Outside&) { return printer->Print(content); });
    if (printed)
        (void)m_world.Ask(kWarningCaption, PrintFailedText(name, printed), Buttons::Ok);
}

}  // namespace dialog
