/*
 * Hands RunProgram a factory that builds a BasicWindow on raziz::kRules and its world.
 */
#include "app/application.h"
#include "app/qt_frame.h"
#include "editions/raziz/raziz_rules.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Raziz"},
                      [](dialog::World& world) { return std::make_unique<BasicWindow>(raziz::kRules, world); });
}
