// The basic edition's dialog: the count sheet alone and a "REGISTRA" button
// that appends date, time and grand total to the archive beside the
// program and confirms it.
#pragma once

#include <filesystem>
#include <string_view>

#include "dialog/sheet_dialog.h"

namespace basic {

// The basic edition's rules, from editions/raziz.
struct BasicEdition {
    const dialog::Template& (*resource)();
    dialog::SheetDialog::Rules sheet;
    std::u16string_view archiveName;  // fixed, whatever the program is called
};

class BasicDialog : public dialog::SheetDialog {
public:
    BasicDialog(dialog::Controls& frame, dialog::World& world, const BasicEdition& edition);

    // The archive beside the program.
    [[nodiscard]] std::filesystem::path ArchivePath() const;

private:
    void OnCommand(int id, dialog::Notification code) override;
    void OnBnClickedRegistra();

    const BasicEdition& m_edition;
};

}  // namespace basic
