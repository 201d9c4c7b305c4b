// The till dialog of the full and bank editions: the count sheet plus the
// amount, cash and note fields, "Resto" (the change and its breakdown) and
// "REGISTRA" (record, report, delete or open the archive).
#pragma once

#include <filesystem>

#include "archive/archive_file.h"
#include "dialog/sheet_dialog.h"
#include "dialog/till_edition.h"

namespace till {

class TillDialog : public dialog::SheetDialog {
public:
    TillDialog(dialog::Controls& frame, dialog::World& world, const dialog::TillEdition& edition);

    // The copies of amount, cash and change that "Resto" left for recording
    // (m_strLastAmount, m_strLastCash, m_strLastChange).
    [[nodiscard]] const archive::LastOperation& LastOperation() const { return m_last; }
    // The archive beside the program.
    [[nodiscard]] std::filesystem::path ArchivePath() const;

private:
    void OnCommand(int id, dialog::Notification code) override;
    void AfterCountChange() override;
    std::optional<slip::Operation> SlipOperation() const override;
    std::optional<std::u16string> SlipNote() const override;

    void OnEnChangeAmountOrCash();
    void OnClickedIntoAmountOrCash(int id);
    void OnEnKillfocusAmount();
    void OnEnKillfocusCash();
    void OnEnChangeNote();
    void OnBnClickedResto();
    void OnBnClickedRegistra();
    // Empties the sheet, the amount, the cash and the note.
    void ClearSheet();
    // Asks for a report file, writes the report of the whole archive and
    // opens it. False when nothing was written.
    bool WriteReport();

    void Normalize(std::u16string& member);
    void DeleteArchive(const std::filesystem::path& archive);
    void Tell(std::u16string_view text);

    const dialog::TillEdition& m_edition;
    std::u16string m_strAmount, m_strCash, m_strNote;  // 1041, 1042, 1043
    double m_dLastValue = 0;                           // the value NormalizeAmount left; "Resto" leaves the change
    archive::LastOperation m_last;
    bool m_restoShown = false;  // the rows are the breakdown the last "Resto" wrote
};

}  // namespace till
