#include "app/application.h"
#include "app/till_dialog.h"
#include "editions/numora/numora_edition.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Numora"}, [](OutsideWorld& world) {
        return std::make_unique<CDeravDlg>(kNumoraEdition, world);
    });
}
