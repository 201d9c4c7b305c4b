#include "app/application.h"
#include "app/till_dialog.h"
#include "editions/orvanta/orvanta_edition.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Orvanta"}, [](OutsideWorld& world) {
        return std::make_unique<CDeravDlg>(orvanta::kEdition, world);
    });
}
