/*
 * Hands RunProgram a factory that builds a TillWindow on orvanta::kRules and its world.
 */
#include "app/application.h"
#include "app/qt_frame.h"
#include "editions/orvanta/orvanta_rules.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv, {"Orvanta"},
                      [](dialog::World& world) { return std::make_unique<TillWindow>(orvanta::kRules, world); });
}
