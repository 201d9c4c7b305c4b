// The world outside the window as a test wants it, on every frame: a fixed
// clock, the modifier keys it holds, scripted answers for the save dialog
// and message boxes, and a log of what the program asked, opened and
// deleted. Where a test wants the desktop's own screen, save dialog, trash
// or waiting, `desktop` answers those instead.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/frame.h"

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
    std::u16string programPath;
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

    // --- And what the program asked of it --------------------------------------
    std::vector<Box> boxes;
    std::vector<std::u16string> proposedNames;
    std::vector<std::size_t> proposedFilters;  // the type each save dialog had selected
    std::vector<dialog::FileFilter> filters;   // those of the last save dialog
    std::vector<std::u16string> opened;        // every file handed to the desktop
    std::vector<Removal> removals;
    std::vector<std::u16string> waitingLines;  // one a wait: its line, as shown once it is due
    std::filesystem::path draftFolder;         // empty: the sheet keeps no draft
    std::vector<std::u16string> notices;       // every line shown at the window's foot, "" hides it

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
    void Open(std::u16string_view path) override { opened.emplace_back(path); }
    std::error_code Delete(std::u16string_view path, Removal how) override
    {
        removals.push_back(how);
        if (desktop)
            return desktop->Delete(path, how);
        if (how == Removal::ToTrash && !trash)
            return std::make_error_code(std::errc::operation_not_supported);
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(path), error);
        return error;
    }
    std::u16string ProgramPath() override { return programPath; }
    archive::Moment Now() override { return now; }
    std::filesystem::path DraftFolder() override { return draftFolder; }
    void ShowNotice(std::u16string_view line) override { notices.emplace_back(line); }
    // On the desktop's thread beside the window, or on a thread of its own;
    // what the window would show once its line is due is kept.
    void Await(const dialog::Errand& errand, const std::function<void()>& work) override
    {
        if (desktop)
            desktop->Await(errand, work);
        else
            std::thread(work).join();
        waitingLines.push_back(errand.At(dialog::Errand::kLineAfter).line);
    }
};

}  // namespace numora_test
