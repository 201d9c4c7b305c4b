// Start-up and end of an edition's program: Qt set up for physical pixels,
// the names and icon, the one sheet window run until Esc or close. How it
// ends tells its dialog whether the sheet's draft goes (the user closed
// the window) or stays (SIGTERM, SIGHUP, the session manager).
#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>

class QtFrame;

namespace dialog {
class World;
}

struct ProgramInfo {
    const char* name;  // the application name: "Numora", "Orvanta", "Raziz"
};

using DialogFactory = std::function<std::unique_ptr<QtFrame>(dialog::World&)>;

// Runs the program; returns the process exit code.
int RunProgram(int argc, char** argv, const ProgramInfo& info, const DialogFactory& makeDialog);

// Installs Qt's translation of its standard dialogs for the default locale.
// False when Qt has none for that language.
bool InstallQtTranslations(QCoreApplication& app);
