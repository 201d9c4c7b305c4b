// Start-up and end of an edition's program: Qt set up for physical pixels,
// the names and icon, the one sheet window run until Esc or close.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <memory>

namespace dialog {
class World;
}

struct ProgramInfo {
    const char* name;  // the application name: "Numora", "Orvanta", "Raziz"
};

using DialogFactory = std::function<std::unique_ptr<QDialog>(dialog::World&)>;

// Runs the program; returns the process exit code.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const DialogFactory& makeDialog);

// Installs Qt's translation of its standard dialogs for the default locale.
// False when Qt has none for that language.
bool InstallQtTranslations(QCoreApplication& app);
