// The count sheet every edition shows: fifteen denomination rows (label,
// count field, row value) and the grand total, kept as texts in the members
// bound to them; the Enter key's walk through the fields; the draft that
// keeps what is typed past an end the user did not choose.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_names.h"
#include "dialog/dialog.h"
#include "draft/draft.h"
#include "sheet/totals.h"
#include "slip/slip.h"

namespace draft {
class Keeper;
}

namespace dialog {

class SheetDialog : public Dialog {
public:
    // What an edition decides about the sheet: how a count is read, how the
    // grand total is written, and where everything goes on the screen.
    struct Rules {
        sheet::CountReader readCount;
        std::u16string (*totalText)(double sum);
        layout::Geometry (*layout)(int width, int height, int dpiY);
        std::u16string_view name;  // the edition's, which a printed slip carries
    };

    SheetDialog(Controls& frame, World& world, const Template& resource, const Rules& rules);
    // What is typed and not yet in its draft is written first: the draft
    // stays for the next start, as after any end that is not a closing.
    ~SheetDialog() override;

    // The program's folder and base name, then the layout on the screen;
    // then the sheet's draft from the last run that did not end in a
    // closing, restored as if typed, with a line at the window's foot that
    // says so until the first change.
    bool OnInitDialog() override;

    // A closing discards the draft, as it discards the sheet, unless the
    // session is ending: then the draft is written at once and kept.
    [[nodiscard]] bool OnClose() override;
    void OnSessionEnding(bool ending) override;

    // The grand total from the count fields as they are now.
    [[nodiscard]] std::u16string CalcTotal();

protected:
    // The sheet's entries of the message map: the count fields' changes and
    // the hidden default button. True when `id` was one of them.
    bool OnSheetCommand(int id, Notification code);

    // Where the program is now: the folder asked of the system afresh (a
    // folder renamed while the program runs is followed), the base name of
    // its start. Not known when the system cannot tell: then nothing is
    // made beside it (archive::FileBeside).
    [[nodiscard]] archive::ProgramPlace WhereProgramIs() const;

    // A count field changed: its row value and the grand total follow.
    void OnEnChangeCount(std::size_t row);
    // What else a count change does in this edition.
    virtual void AfterCountChange() {}
    // The hidden default button: Enter moves to the next tab stop, Ctrl+Enter
    // to the previous one, selecting it; a click without Enter moves nothing.
    void OnBnClickedTab();

    // Ctrl+P: the slip of the sheet as it stands, on the printer the user
    // chooses, printed beside the window. The sheet and the archive stay
    // as they are; a printer that fails is told.
    void OnPrint() override;
    // What the slip says besides the rows: what the last "Resto" that made
    // them took, and the note; none in an edition without them.
    [[nodiscard]] virtual std::optional<slip::Operation> SlipOperation() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<std::u16string> SlipNote() const { return std::nullopt; }

    // The count on the sheet is recorded: its draft goes, until the next
    // change. (A sheet that empties itself loses its draft by that alone.)
    void Recorded();
    // The keeper of the draft (null when none is kept), for the work that
    // records the count: it removes the draft as soon as the record is in
    // the archive (draft::Keeper::Recorded), before the window hears of it.
    [[nodiscard]] std::shared_ptr<draft::Keeper> Drafts() const { return m_keeper; }

    sheet::CountTexts m_strCount;                             // 1010-1016, 1024-1030, 1038
    std::array<std::u16string, sheet::kRowCount> m_strValue;  // 1017-1023, 1031-1037, 1039
    std::u16string m_strTotal;                                // 1040
    std::filesystem::path m_strFolder;                        // the program file's folder, without a trailing separator
    std::u16string m_strBaseName;                             // its name up to the first dot

private:
    // Each change of the fields the user types in is handed to the draft's
    // keeper, which writes it beside the window's thread.
    void AfterCommand() override;
    // Those fields, in template order: every edit that is not read-only.
    [[nodiscard]] std::vector<draft::Field> Typed() const;
    void Restore(const draft::Draft& found);
    void HideNotice();

    Rules m_rules;
    std::shared_ptr<draft::Keeper> m_keeper;  // none where the world keeps no drafts
    std::vector<draft::Field> m_handed;       // the fields as last handed to the keeper, or restored
    bool m_restoring = false;
    bool m_notice = false;         // the line about a restored count shows
    bool m_sessionEnding = false;  // a close now is the system's, not the user's
};

}  // namespace dialog
