#include "app/application.h"
#include "editions/raziz/raziz_dialog.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Raziz"}, [](OutsideWorld& world) {
        return std::make_unique<raziz::CDeravDlg>(world);
    });
}
