// The basic edition's window: the count sheet alone and a "REGISTRA" button
// in the top left corner that appends date, time and grand total to the
// archive beside the program and confirms it.
#pragma once

#include <filesystem>

#include "app/sheet_dialog.h"

namespace raziz {

class CDeravDlg : public SheetDialog {
    Q_OBJECT

public:
    explicit CDeravDlg(OutsideWorld& world, QWidget* parent = nullptr);

    // The archive beside the program.
    [[nodiscard]] std::filesystem::path ArchivePath() const;

    void OnBnClickedRegistra();
};

}  // namespace raziz
