// The shared tables' hands on the Win32 sheet: the program's own window
// (win32::Sheet) on this thread, its controls found by id and sent the
// messages the mouse and the keyboard send them, each gesture's messages
// then handed through the sheet's own loop.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dialog/control_ids.h"
#include "sheet/denominations.h"
#include "tests/fake_world.h"
#include "tests/hands/hands.h"
#include "win32/frame.h"

template <class Dlg>
class Win32Hands final : public numora_test::SheetHands<Dlg> {
public:
    // Counts every text the program writes into the sheet's fields from now on.
    Win32Hands(win32::Sheet& sheet, numora_test::FakeWorld& world, std::filesystem::path folder)
        : m_sheet(sheet), m_world(world), m_folder(std::move(folder))
    {
        SetWindowSubclass(Window(), Quiet, 1, reinterpret_cast<DWORD_PTR>(this));
        for (int id : Candidates())
            if (IsEdit(id))
                SetWindowSubclass(GetDlgItem(Window(), id), Counted, 1, reinterpret_cast<DWORD_PTR>(this));
        Pump();
    }
    Win32Hands(const Win32Hands&) = delete;
    Win32Hands& operator=(const Win32Hands&) = delete;
    ~Win32Hands() override
    {
        RemoveWindowSubclass(Window(), Quiet, 1);
        for (int id : Candidates())
            if (IsEdit(id))
                RemoveWindowSubclass(GetDlgItem(Window(), id), Counted, 1);
    }

    void Type(int id, std::u16string_view text) override
    {
        const HWND field = Item(id);
        ClickOn(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        if (text.empty())
            Key(field, VK_DELETE, false, false);
        for (char16_t c : text) {
            PostMessageW(field, WM_CHAR, c, 1);
            Pump();
        }
    }
    void Reach(int id) override
    {
        const HWND control = Item(id);
        SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        if (IsEdit(id)) {
            const LPARAM end = GetWindowTextLengthW(control);
            SendMessageW(control, EM_SETSEL, end, end);
        }
        Pump();
    }
    void Click(int id) override { ClickOn(Item(id)); }
    void Enter(bool control, bool shift) override { Key(Target(), VK_RETURN, control, shift); }
    void Tab(bool back) override { Key(Target(), VK_TAB, false, back); }
    void PutCaret(int id, int at) override { SendMessageW(Item(id), EM_SETSEL, at, at); }
    void Plant(int id, std::u16string_view text) override
    {
        m_planting = true;
        SetWindowTextW(Item(id), std::wstring(text.begin(), text.end()).c_str());
        m_planting = false;
    }

    std::u16string Text(int id) const override
    {
        const HWND control = Item(id);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return {text.begin(), text.end()};
    }
    bool Enabled(int id) const override { return IsWindowEnabled(Item(id)) != FALSE; }
    // Among the sheet's controls (those of any edition), so the window
    // itself reads as 0.
    int Focus() const override
    {
        const HWND focused = GetFocus();
        for (int id : Candidates())
            if (focused != nullptr && GetDlgItem(Window(), id) == focused)
                return id;
        return 0;
    }
    dialog::Selection Caret(int id) const override
    {
        DWORD start = 0, end = 0;
        SendMessageW(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    int Writes() const override { return m_writes; }
    numora_test::FakeWorld& World() override { return m_world; }
    std::filesystem::path Folder() const override { return m_folder; }
    Dlg& Dialog() override { return static_cast<Dlg&>(m_sheet.Dialog()); }

    // Hands every message waiting on this thread to the sheet.
    void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            m_sheet.Pass(message);
    }

private:
    HWND Window() const { return m_sheet.Window(); }
    HWND Item(int id) const
    {
        const HWND control = GetDlgItem(Window(), id);
        EXPECT_NE(control, nullptr) << "no control " << id;
        return control;
    }
    bool IsEdit(int id) const
    {
        wchar_t name[16] = {};
        GetClassNameW(GetDlgItem(Window(), id), name, 16);
        return lstrcmpiW(name, L"Edit") == 0;
    }
    static std::vector<int> Candidates()
    {
        std::vector<int> ids = {ids::kTotal, ids::kResto, ids::kRegistra,       ids::kAmount,
                                ids::kCash,  ids::kNote,  ids::basic::kRegistra};
        for (const sheet::Denomination& d : sheet::kDenominations)
            ids.insert(ids.end(), {d.countId, d.valueId});
        std::erase_if(ids, [](int id) { return id == 0; });
        return ids;
    }
    // Where a key goes: the focused control, or the window when none has it.
    HWND Target() const
    {
        const HWND focused = GetFocus();
        return focused != nullptr ? focused : Window();
    }
    // The left button pressed and let go in the control, as the mouse does;
    // a disabled control takes neither.
    void ClickOn(HWND control)
    {
        if (IsWindowEnabled(control)) {
            SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        }
        Pump();
    }
    // A key pressed in `to` with the modifiers down, through the sheet's
    // loop as the keyboard's messages come; the modifiers are this
    // thread's key state while it is handled.
    void Key(HWND to, WPARAM key, bool control, bool shift)
    {
        BYTE state[256] = {}, held[256] = {};
        GetKeyboardState(state);
        std::copy(std::begin(state), std::end(state), std::begin(held));
        held[VK_CONTROL] = held[VK_LCONTROL] = control ? 0x80 : 0;
        held[VK_SHIFT] = held[VK_LSHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(held);
        PostMessageW(to, WM_KEYDOWN, key, 1);
        Pump();
        PostMessageW(to, WM_KEYUP, key, 0xC0000001);
        Pump();
        SetKeyboardState(state);
    }

    // The window's own writes into a field are counted; a planted text is
    // none, and its change reaches no one.
    static LRESULT CALLBACK Counted(HWND field, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR self)
    {
        if (message == WM_SETTEXT && !reinterpret_cast<Win32Hands*>(self)->m_planting)
            ++reinterpret_cast<Win32Hands*>(self)->m_writes;
        return DefSubclassProc(field, message, w, l);
    }
    static LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR self)
    {
        if (message == WM_COMMAND && HIWORD(w) == EN_CHANGE && reinterpret_cast<Win32Hands*>(self)->m_planting)
            return 0;
        return DefSubclassProc(window, message, w, l);
    }

    win32::Sheet& m_sheet;
    numora_test::FakeWorld& m_world;
    std::filesystem::path m_folder;
    int m_writes = 0;
    bool m_planting = false;
};
