/*
 * Hands RunProgram a factory that builds a TillWindow on numora::kRules and its world.
 */
#include "app/application.h"
#include "app/qt_frame.h"
#include "editions/numora/numora_rules.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Numora"},
                      [](dialog::World& world) { return std::make_unique<TillWindow>(numora::kRules, world); });
}
