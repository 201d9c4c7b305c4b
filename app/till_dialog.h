// The till window of the full and bank editions: the count sheet plus the
// amount, cash and note fields, "Resto" (the change and its breakdown) and
// "REGISTRA" (record, report, delete or open the archive).
#pragma once

#include "app/sheet_dialog.h"
#include "app/till_edition.h"

class CDeravDlg : public SheetDialog {
    Q_OBJECT

public:
    CDeravDlg(const TillEdition& edition, OutsideWorld& world, QWidget* parent = nullptr);

    // The copies of amount, cash and change that "Resto" left for recording.
    [[nodiscard]] const archive::LastOperation& LastOperation() const { return m_last; }
    // The archive beside the program.
    [[nodiscard]] std::filesystem::path ArchivePath() const { return archive::ArchivePath(m_place); }

    void OnEnChangeAmountOrCash();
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

protected:
    void AfterCountChange() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Normalize(std::u16string& member);
    void DeleteArchive(const std::filesystem::path& archive);
    void Tell(const QString& text);

    const TillEdition& m_edition;
    std::u16string m_amount, m_cash, m_note;
    double m_dLastValue = 0;
    archive::LastOperation m_last;
    QLineEdit* m_amountEdit = nullptr;
    QLineEdit* m_cashEdit = nullptr;
    QPushButton* m_registra = nullptr;
    QPushButton* m_resto = nullptr;
};
