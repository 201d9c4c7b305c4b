// Numora's Win32 window when the desktop's colours change while it runs:
// High Contrast, which Wine cannot switch on, and colours that another
// process's SetSysColors would not bring to a running Wine program, are
// answered through the frame's DesktopColours, and the messages Windows
// sends then are sent to the window. The count, its row value and the
// total are measured by their pixels.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/control_ids.h"
#include "dialog/field_colours.h"
#include "dialog/till_dialog.h"
#include "editions/numora/numora_rules.h"
#include "sheet/denominations.h"
#include "win32/frame.h"

namespace {

constexpr int kCount500 = sheet::kDenominations[0].countId;
constexpr int kValue500 = sheet::kDenominations[0].valueId;
constexpr int kCount200 = sheet::kDenominations[1].countId;

dialog::Rgb Rgb(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}
std::string Name(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The desktop as a case says it is, asked from the window's thread while
// the test's thread changes it.
class AnsweredColours final : public win32::DesktopColours {
public:
    COLORREF SystemColour(int index) const override { return m_colours[std::size_t(index)]; }
    bool HighContrast() const override { return m_highContrast; }

    void Answer(COLORREF window, COLORREF windowText, COLORREF face, COLORREF buttonText, bool highContrast)
    {
        for (int i = 0; i < kColours; ++i)
            m_colours[std::size_t(i)] = GetSysColor(i);
        m_colours[COLOR_WINDOW] = window;
        m_colours[COLOR_WINDOWTEXT] = windowText;
        m_colours[COLOR_BTNFACE] = face;
        m_colours[COLOR_BTNTEXT] = buttonText;
        m_highContrast = highContrast;
    }

private:
    static constexpr int kColours = COLOR_MENUBAR + 1;
    std::array<std::atomic<COLORREF>, kColours> m_colours{};
    std::atomic<bool> m_highContrast{false};
};

// A window's pixels as drawn, its controls included: top-down rows of 0x00RRGGBB.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> bits;
    [[nodiscard]] COLORREF At(int x, int y) const
    {
        const std::uint32_t p = bits[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
};

Pixels Capture(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    Pixels pixels{r.right, r.bottom, std::vector<std::uint32_t>(std::size_t(r.right) * std::size_t(r.bottom))};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC source = GetDC(window);
    const HDC memory = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.bits.size(), pixels.bits.begin());
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return pixels;
}

// The window's picture as a .bmp in NUMORA_SHOTS, for a person to look at.
void Save(HWND window, const std::string& name)
{
    const char* folder = std::getenv("NUMORA_SHOTS");
    if (folder == nullptr)
        return;
    CreateDirectoryA(folder, nullptr);
    Pixels p = Capture(window);
    for (std::uint32_t& pixel : p.bits)
        pixel |= 0xff000000u;  // opaque: a .bmp reader takes the fourth byte as alpha
    const DWORD size = DWORD(p.bits.size() * 4);
    BITMAPFILEHEADER file{0x4d42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) + size, 0, 0,
                          DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    BITMAPINFOHEADER header{sizeof header, p.width, -p.height, 1, 32, BI_RGB, size, 0, 0, 0, 0};
    std::ofstream out(std::string(folder) + "\\" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(p.bits.data()), std::streamsize(size));
}

// A field as drawn in its dialog's picture: the colour most of its inside
// has, and the colour furthest from it in contrast, where the text is
// drawn whole.
struct Drawn {
    COLORREF background = 0, text = 0;
    double ratio = 1;
};

Drawn Measure(const Pixels& shot, HWND dialog, HWND field)
{
    RECT r{};
    GetClientRect(field, &r);
    MapWindowPoints(field, dialog, reinterpret_cast<POINT*>(&r), 2);
    std::map<COLORREF, int> seen;
    for (int y = std::max(0L, r.top + 2); y < std::min<LONG>(shot.height, r.bottom - 2); ++y)
        for (int x = std::max(0L, r.left + 2); x < std::min<LONG>(shot.width, r.right - 2); ++x)
            ++seen[shot.At(x, y)];
    Drawn drawn;
    int most = 0;
    for (const auto& [colour, count] : seen)
        if (count > most)
            most = count, drawn.background = colour;
    for (const auto& [colour, count] : seen)
        if (const double ratio = dialog::ContrastRatio(Rgb(colour), Rgb(drawn.background)); ratio > drawn.ratio)
            drawn.ratio = ratio, drawn.text = colour;
    return drawn;
}

// Keeps the first visible dialog EnumThreadWindows meets (a CALLBACK: on
// 32-bit Windows the system calls it with the stdcall convention).
BOOL CALLBACK KeepVisibleDialog(HWND window, LPARAM result)
{
    wchar_t kind[16] = {};
    GetClassNameW(window, kind, 16);
    if (std::wstring(kind) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// The sheet's dialog on `thread`, once it shows: its controls are made
// before that.
HWND DialogOf(DWORD thread)
{
    HWND found = nullptr;
    for (int tries = 0; tries < 600 && found == nullptr; ++tries) {
        EnumThreadWindows(thread, KeepVisibleDialog, reinterpret_cast<LPARAM>(&found));
        if (found == nullptr)
            Sleep(50);
    }
    return found;
}

std::wstring TextOf(HWND dialog, int id)
{
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kBlue = RGB(0, 0, 255);

// One desktop the window is told about, and what its fields must show:
// editable ones on the window colour, read-only ones on the face colour.
struct Desktop {
    const char* name;
    COLORREF window, windowText, face, buttonText;
    bool highContrast;
    UINT message;
    WPARAM wParam;
    COLORREF editText, readOnlyText;
};

TEST(SheetColoursTest, FollowTheDesktopWhileOpen)
{
    const Desktop light{"light", kWhite, kBlack, RGB(240, 240, 240), kBlack, false, 0, 0, kBlue, kBlue};
    const Desktop changes[] = {
        {"dark", RGB(30, 30, 30), kWhite, RGB(45, 45, 45), RGB(230, 230, 230), false, WM_SYSCOLORCHANGE, 0, kWhite,
         RGB(230, 230, 230)},
        {"high_contrast_black", kBlack, kWhite, kBlack, kWhite, true, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, kWhite,
         kWhite},
        // Blue would read on white; the user's pair wins all the same.
        {"high_contrast_white", kWhite, kBlack, kWhite, kBlack, true, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, kBlack,
         kBlack},
        {"light_again", kWhite, kBlack, RGB(240, 240, 240), kBlack, false, WM_THEMECHANGED, 0, kBlue, kBlue},
    };

    AnsweredColours colours;
    colours.Answer(light.window, light.windowText, light.face, light.buttonText, light.highContrast);
    const DWORD thread = GetCurrentThreadId();

    std::thread user([&] {
        const HWND dialog = DialogOf(thread);
        ASSERT_NE(dialog, nullptr);
        const HWND count = GetDlgItem(dialog, kCount500), value = GetDlgItem(dialog, kValue500),
                   total = GetDlgItem(dialog, ids::kTotal);
        const auto check = [&](const Desktop& d) {
            SCOPED_TRACE(d.name);
            RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            Save(dialog, std::string("numora_") + d.name + ".bmp");
            const Pixels shot = Capture(dialog);
            for (const auto& [field, name, background, text] : {std::tuple{count, "count500", d.window, d.editText},
                                                                std::tuple{value, "value500", d.face, d.readOnlyText},
                                                                std::tuple{total, "total", d.face, d.readOnlyText}}) {
                const Drawn drawn = Measure(shot, dialog, field);
                std::printf("  %s %s: %s on %s, %.2f:1\n", d.name, name, Name(drawn.text).c_str(),
                            Name(drawn.background).c_str(), drawn.ratio);
                EXPECT_EQ(Name(drawn.background), Name(background)) << name;
                EXPECT_EQ(Name(drawn.text), Name(text)) << name;
                EXPECT_GE(drawn.ratio, dialog::kReadableContrast) << name;
            }
        };

        SetDlgItemTextW(dialog, kCount500, L"3");
        SendMessageW(count, EM_SETSEL, 0, 1);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kCount200)), TRUE);
        const HWND focus = FocusOf(thread);
        EXPECT_EQ(focus, GetDlgItem(dialog, kCount200));
        check(light);

        // New colours alone change nothing on the screen until Windows says so.
        colours.Answer(changes[0].window, changes[0].windowText, changes[0].face, changes[0].buttonText, false);
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_EQ(Name(Measure(Capture(dialog), dialog, count).text), Name(kBlue)) << "drawn again unasked";

        for (const Desktop& d : changes) {
            colours.Answer(d.window, d.windowText, d.face, d.buttonText, d.highContrast);
            SendMessageW(dialog, d.message, d.wParam, 0);
            check(d);
            EXPECT_EQ(TextOf(dialog, kCount500), L"3");
            EXPECT_EQ(TextOf(dialog, kValue500), L"1500");
            EXPECT_EQ(TextOf(dialog, ids::kTotal), L"1.500,00");
            EXPECT_EQ(FocusOf(thread), focus) << d.name;
            DWORD start = 0, end = 0;
            SendMessageW(count, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 1u);
        }
    });
    // Whatever happened on the other thread, the window is closed once it is done.
    std::thread closer([&] {
        user.join();
        if (const HWND dialog = DialogOf(thread))
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    win32::RunDialog(
        GetModuleHandleW(nullptr), numora::kRules.resource(),
        [](dialog::Controls& frame, dialog::World& world) {
            return std::make_unique<till::TillDialog>(frame, world, numora::kRules);
        },
        colours);
    closer.join();
}

}  // namespace
