// The world outside the window as a test wants it, on every frame: a fixed
// clock, the modifier keys it holds, scripted answers for the save dialog
// and message boxes, and a log of what the program asked, opened and
// deleted. Where a test wants the desktop's own screen, save dialog, trash
// or waiting, `desktop` answers those instead. `duringWait` is what reaches the window while a click's work
// runs beside it.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/errand.h"
#include "dialog/frame.h"
#include "dialog/messages.h"

namespace numora_test {

struct Box {
    std::u16string caption, text;
    dialog::Buttons buttons;
};

class FakeWorld final : public dialog::World {
public:
    // --- The world, as the test sets it -------------------------------------
    bool shift = false, control = false;
    dialog::Screen screen{800, 600, 96};
    std::filesystem::path programPath;
    archive::Moment now{2021, 3, 21, 9, 5};
    std::optional<std::u16string> savePath;               // nothing: the save dialog is cancelled
    std::deque<std::optional<std::u16string>> savePaths;  // answered first, one a save dialog
    std::size_t saveFilter = 0;                           // the type chosen with it
    dialog::Answer answer = dialog::Answer::Closed;
    std::deque<dialog::Answer> answers;  // answered first, one a message box
    bool trash = true;                   // whether the trash takes the archive
    // The desktop's own world: its screen, trash and waiting, and its save
    // dialog when `realSaveDialog`.
    dialog::World* desktop = nullptr;
    bool realSaveDialog = false;
    // Run on the window's thread while the work runs beside it (without
    // `desktop`: once, before the work is waited for).
    std::function<void()> duringWait;

    // --- And what the program asked of it --------------------------------------
    std::vector<Box> boxes;
    std::vector<std::u16string> proposedNames;
    std::vector<std::size_t> proposedFilters;  // the type each save dialog had selected
    std::vector<dialog::FileFilter> filters;   // those of the last save dialog
    std::vector<std::u16string> opened;        // every file handed to the desktop
    std::vector<dialog::Outside::Removal> removals;
    int waits = 0;                          // works run beside the window
    std::vector<std::u16string> printJobs;  // the name of each document a print dialog was asked for
    // The print dialog's answer: a printer, or null (cancelled) when unset;
    // the desktop's own dialog when `realPrintDialog`.
    std::function<std::unique_ptr<slip::Printer>()> printer;
    bool realPrintDialog = false;
    std::filesystem::path draftFolder;  // empty: the sheet keeps no draft

    bool KeyDown(dialog::Key key) override
    {
        return (key == dialog::Key::Shift && shift) || (key == dialog::Key::Control && control);
    }
    dialog::Screen ScreenMeasures() override { return desktop ? desktop->ScreenMeasures() : screen; }
    dialog::Answer Ask(std::u16string_view caption, std::u16string_view text, dialog::Buttons buttons) override
    {
        boxes.push_back({std::u16string(caption), std::u16string(text), buttons});
        if (answers.empty())
            return answer;
        const dialog::Answer first = answers.front();
        answers.pop_front();
        return first;
    }
    std::optional<dialog::SaveChoice> AskSavePath(const dialog::SaveChoice& proposed,
                                                  const std::vector<dialog::FileFilter>& offered) override
    {
        proposedNames.push_back(proposed.path);
        proposedFilters.push_back(proposed.filter);
        filters = offered;
        if (realSaveDialog && desktop)
            return desktop->AskSavePath(proposed, offered);
        if (proposedNames.size() > 100) {
            ADD_FAILURE() << "the save dialog keeps coming back";
            return std::nullopt;
        }
        std::optional<std::u16string> path = savePath;
        if (!savePaths.empty()) {
            path = savePaths.front();
            savePaths.pop_front();
        }
        if (!path)
            return std::nullopt;
        return dialog::SaveChoice{*path, saveFilter};
    }
    std::filesystem::path ProgramPath() override { return programPath; }
    archive::Moment Now() override { return now; }
    std::filesystem::path DraftFolder() override { return draftFolder; }
    std::unique_ptr<slip::Printer> AskPrinter(std::u16string_view documentName) override
    {
        printJobs.emplace_back(documentName);
        if (realPrintDialog && desktop)
            return desktop->AskPrinter(documentName);
        return printer ? printer() : nullptr;
    }
    // On the desktop's thread beside the window, or on a thread of its own;
    // then what the window would show once its line is due.
    void Await(const std::function<void(dialog::Outside&)>& work, const Tick& tick) override
    {
        ++waits;
        const auto logged = [this, &work](dialog::Outside* real) {
            Outside outside(*this, real);
            work(outside);
        };
        if (desktop) {
            desktop->Await([&logged](dialog::Outside& real) { logged(&real); }, tick);
            return;
        }
        std::thread beside([&logged] { logged(nullptr); });
        if (duringWait)
            duringWait();
        beside.join();
        (void)tick(dialog::Errand::kLineAfter);
    }

private:
    // The desktop's calls as the work makes them: logged, the trash the
    // desktop's own where there is one. On the work's thread, which the
    // window's waits for before it reads the logs.
    class Outside final : public dialog::Outside {
    public:
        Outside(FakeWorld& world, dialog::Outside* desktop) : m_world(world), m_desktop(desktop) {}
        void Open(const std::filesystem::path& path) override { m_world.opened.push_back(dialog::PathText(path)); }
        std::error_code Delete(const std::filesystem::path& path, Removal how) override
        {
            m_world.removals.push_back(how);
            if (m_desktop)
                return m_desktop->Delete(path, how);
            if (how == Removal::ToTrash && !m_world.trash)
                return std::make_error_code(std::errc::operation_not_supported);
            std::error_code error;
            std::filesystem::remove(path, error);
            return error;
        }

    private:
        FakeWorld& m_world;
        dialog::Outside* m_desktop;
    };
};

}  // namespace numora_test
