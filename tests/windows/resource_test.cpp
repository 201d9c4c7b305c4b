// An edition's compiled resources, read back from the test program that
// links them: dialog 102 (every control's kind, id, text, style and order,
// the focus order the dialog manager makes of it, and the name a screen
// reader gives each field), icon 128, the version block and the manifest.
//
// Built once per edition with NUMORA_PRODUCT, NUMORA_AMOUNT_LABEL and
// NUMORA_BASIC defined; the template it must match is dialog/'s table.
#include <windows.h>

// initguid.h first: IID_IAccessible is defined here, not only declared, or
// AccessibleObjectFromWindow answers E_NOINTERFACE.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dialog/dialog_template.h"
#include "sheet/denominations.h"

namespace {

constexpr bool kBasic = NUMORA_BASIC != 0;
constexpr WORD kItalian = MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN);

std::wstring Wide(std::string_view ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}
std::wstring Wide(std::u16string_view text);

std::string_view Resource(LPCWSTR type, LPCWSTR name, WORD language)
{
    const HRSRC found = FindResourceExW(nullptr, type, name, language);
    if (found == nullptr)
        return {};
    const HGLOBAL loaded = LoadResource(nullptr, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// ---------------------------------------------------------------------------
// Dialog 102 as the dialog manager reads it (DLGTEMPLATEEX)

struct Control {
    int id;
    std::wstring kind;  // window class
    std::wstring text;
    DWORD style;
    short x = 0, y = 0, cx = 0, cy = 0;
};

struct Template {
    DWORD style = 0, exStyle = 0;
    std::wstring caption, face;
    WORD points = 0;
    std::vector<Control> controls;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    template <class T>
    T Get()
    {
        T v{};
        if (m_at + sizeof v <= m_bytes.size())
            std::memcpy(&v, m_bytes.data() + m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    std::wstring Text()
    {
        std::wstring s;
        for (wchar_t c; (c = Get<wchar_t>()) != 0 && m_at <= m_bytes.size();)
            s.push_back(c);
        return s;
    }
    // A name or an ordinal; the dialog manager's own classes by ordinal.
    std::wstring NameOrOrdinal(bool isClass = false)
    {
        const WORD first = Get<WORD>();
        if (first == 0)
            return {};
        if (first == 0xFFFF) {
            switch (const WORD ordinal = Get<WORD>()) {
            case 0x80: return L"Button";
            case 0x81: return L"Edit";
            case 0x82: return L"Static";
            default: return L"#" + std::to_wstring(ordinal);
            }
        }
        // By name: the dialog manager matches class names in any case.
        m_at -= sizeof(WORD);
        std::wstring name = Text();
        if (isClass && name.size() > 1)
            std::transform(name.begin() + 1, name.end(), name.begin() + 1, [](wchar_t c) { return towlower(c); });
        return name;
    }
    void AlignTo4() { m_at = (m_at + 3) & ~std::size_t{3}; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

Template ReadTemplate(std::string_view bytes)
{
    Template t;
    Reader r(bytes);
    EXPECT_EQ(r.Get<WORD>(), 1) << "not an extended template";
    EXPECT_EQ(r.Get<WORD>(), 0xFFFF);
    r.Get<DWORD>();  // help id
    t.exStyle = r.Get<DWORD>();
    t.style = r.Get<DWORD>();
    const WORD count = r.Get<WORD>();
    r.Get<short>(), r.Get<short>(), r.Get<short>(), r.Get<short>();
    EXPECT_EQ(r.NameOrOrdinal(), L"") << "menu";
    EXPECT_EQ(r.NameOrOrdinal(), L"") << "window class";
    t.caption = r.Text();
    if (t.style & DS_SETFONT) {
        t.points = r.Get<WORD>();
        r.Get<WORD>(), r.Get<BYTE>(), r.Get<BYTE>();
        t.face = r.Text();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignTo4();
        Control c{};
        r.Get<DWORD>();  // help id
        r.Get<DWORD>();  // extended style
        c.style = r.Get<DWORD>();
        c.x = r.Get<short>(), c.y = r.Get<short>(), c.cx = r.Get<short>(), c.cy = r.Get<short>();
        c.id = static_cast<int>(r.Get<DWORD>());
        c.kind = r.NameOrOrdinal(true);
        c.text = r.NameOrOrdinal();
        const WORD extra = r.Get<WORD>();
        for (WORD b = 0; b < extra; ++b)
            r.Get<BYTE>();
        t.controls.push_back(c);
    }
    return t;
}

// The template the dialog is written against, as the dialog manager's
// controls: what the compiled script must hold, in the same order.
dialog::Template Table()
{
    return kBasic ? dialog::BasicTemplate() : dialog::TillTemplate(u"" NUMORA_AMOUNT_LABEL);
}

std::wstring Wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

std::vector<Control> ExpectedControls()
{
    std::vector<Control> want;
    for (const dialog::Control& c : Table().controls) {
        DWORD style = WS_CHILD | (c.Has(dialog::kHidden) ? 0 : WS_VISIBLE) | (c.Has(dialog::kTabStop) ? WS_TABSTOP : 0);
        std::wstring kind;
        switch (c.kind) {
        case dialog::Kind::Edit:
            kind = L"Edit";
            style |= WS_BORDER | ES_AUTOHSCROLL | (c.Has(dialog::kCentred) ? ES_CENTER : ES_LEFT) |
                     (c.Has(dialog::kNumber) ? ES_NUMBER : 0) | (c.Has(dialog::kReadOnly) ? ES_READONLY : 0);
            break;
        case dialog::Kind::Static:
            kind = L"Static";
            style |= SS_LEFT;
            break;
        case dialog::Kind::Button:
            kind = L"Button";
            style |= c.Has(dialog::kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        }
        want.push_back({c.id, kind, Wide(c.text), style, static_cast<short>(c.place.x), static_cast<short>(c.place.y),
                        static_cast<short>(c.place.width), static_cast<short>(c.place.height)});
    }
    return want;
}

TEST(DialogTemplateTest, WindowCaptionAndFont)
{
    const std::string_view bytes = Resource(RT_DIALOG, MAKEINTRESOURCEW(102), kItalian);
    ASSERT_FALSE(bytes.empty()) << "no Italian dialog 102";
    const Template t = ReadTemplate(bytes);
    EXPECT_EQ(t.style & ~DWORD{DS_SETFONT},
              WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_MODALFRAME);
    EXPECT_EQ(t.exStyle, DWORD{WS_EX_APPWINDOW});
    EXPECT_EQ(t.caption, Wide(Table().caption));
    EXPECT_EQ(t.points, 8);
    EXPECT_EQ(t.face, L"MS Sans Serif");
}

TEST(DialogTemplateTest, ControlsInTemplateOrder)
{
    const Template t = ReadTemplate(Resource(RT_DIALOG, MAKEINTRESOURCEW(102), kItalian));
    const std::vector<Control> want = ExpectedControls();
    ASSERT_EQ(t.controls.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("template order " + std::to_string(i + 1) + ", id " + std::to_string(want[i].id));
        EXPECT_EQ(t.controls[i].id, want[i].id);
        EXPECT_EQ(t.controls[i].kind, want[i].kind);
        EXPECT_EQ(t.controls[i].text, want[i].text);
        EXPECT_EQ(t.controls[i].style, want[i].style) << std::hex << t.controls[i].style << " " << want[i].style;
    }
    // Controls the layout leaves alone keep their template place.
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i].cx == 0)
            continue;
        SCOPED_TRACE("id " + std::to_string(want[i].id));
        EXPECT_EQ(t.controls[i].x, want[i].x);
        EXPECT_EQ(t.controls[i].y, want[i].y);
        EXPECT_EQ(t.controls[i].cx, want[i].cx);
        EXPECT_EQ(t.controls[i].cy, want[i].cy);
    }
}

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The focus order the dialog manager makes of the template, with both
// buttons enabled: each tab stop after the one before.
TEST(DialogTemplateTest, TabOrderIsTheFocusSequence)
{
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), nullptr, QuietDialog, 0);
    if (dialog == nullptr)
        GTEST_SKIP() << "no window can be made here (no display: run under Xvfb as scripts/windows.sh does)";
    // Part of the focus sequence: every tab stop the user sees, in the
    // order of the template (the hidden default button is never one).
    std::vector<int> want;
    for (const int id : {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1038, 1040,
                         1017, 1018, 1019, 1020, 1021, 1022, 1023, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1039})
        want.push_back(id);
    if (kBasic) {
        want.push_back(1003);
    } else {
        for (const int id : {1002, 1041, 1042, 1001, 1043})
            want.push_back(id);
    }
    std::vector<int> got;
    HWND at = GetDlgItem(dialog, want.front());
    for (std::size_t i = 0; i < want.size() && at != nullptr; ++i) {
        got.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(dialog, at, FALSE);
    }
    EXPECT_EQ(got, want);
    // After the last stop the walk starts again at the 500 count field.
    EXPECT_EQ(at == nullptr ? 0 : GetDlgCtrlID(at), want.front());
    DestroyWindow(dialog);
}

// What the Qt frame names edit `field`: its description, or else the text
// of the label that is its buddy.
std::wstring QtName(const dialog::Template& t, const dialog::Control& field)
{
    if (!field.description.empty())
        return Wide(field.description);
    for (const dialog::Control& c : t.controls)
        if (c.kind == dialog::Kind::Static && c.buddy == field.id && !c.Has(dialog::kHidden))
            return Wide(c.text);
    return {};
}

// The name Active Accessibility gives the window, as a screen reader asks.
std::wstring AccessibleName(HWND window)
{
    IAccessible* object = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                     reinterpret_cast<void**>(&object));
    if (FAILED(found) || object == nullptr)
        return L"<no accessible object: " + std::to_wstring(found) + L">";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT named = object->get_accName(self, &name);
    std::wstring text = named == S_OK && name != nullptr ? std::wstring(name, SysStringLen(name)) : L"<no name>";
    SysFreeString(name);
    object->Release();
    return text;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Every field is named for a screen reader as on Linux. Windows takes an
// edit's name from the static right before it, and stops at a tab stop or
// at another static; Wine's search looks further back, so the window just
// before each field is checked as well.
TEST(DialogTemplateTest, ScreenReadersNameEveryFieldAsTheQtFrameDoes)
{
    const HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), nullptr, QuietDialog, 0);
    if (dialog == nullptr)
        GTEST_SKIP() << "no window can be made here (no display: run under Xvfb as scripts/windows.sh does)";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const dialog::Template t = Table();
    for (const dialog::Control& c : t.controls) {
        if (c.kind != dialog::Kind::Edit)
            continue;
        SCOPED_TRACE("id " + std::to_string(c.id));
        const std::wstring want = QtName(t, c);
        EXPECT_FALSE(want.empty()) << "the Qt frame names every field";
        const HWND field = GetDlgItem(dialog, c.id);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(AccessibleName(field), want);
        const HWND before = GetWindow(field, GW_HWNDPREV);
        ASSERT_NE(before, nullptr);
        wchar_t kind[32] = {};
        GetClassNameW(before, kind, 32);
        EXPECT_EQ(std::wstring(kind), L"Static");
        EXPECT_EQ(WindowText(before), want);
    }
    CoUninitialize();
    DestroyWindow(dialog);
}

// ---------------------------------------------------------------------------
// Icon, version block, manifest

TEST(ProgramResourcesTest, IconInEverySize)
{
    const std::string_view group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(128), kItalian);
    ASSERT_GE(group.size(), 6u) << "no icon group 128";
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto side = static_cast<unsigned char>(group[6 + 14 * i]);
        sizes.push_back(side == 0 ? 256 : side);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)), nullptr);
}

std::wstring VersionText(const std::vector<char>& block, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041004B0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return L"<missing>";
    return std::wstring(value, wcsnlen(value, length));
}

TEST(ProgramResourcesTest, VersionBlock)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const DWORD size = GetFileVersionInfoSizeW(self, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));

    const std::wstring product = Wide(NUMORA_PRODUCT);
    EXPECT_EQ(VersionText(block, L"FileDescription"), product);
    EXPECT_EQ(VersionText(block, L"ProductName"), product);
    EXPECT_EQ(VersionText(block, L"InternalName"), product + L".exe");
    EXPECT_EQ(VersionText(block, L"OriginalFilename"), product + L".exe");
    EXPECT_EQ(VersionText(block, L"FileVersion"), L"1.0.0.1");

    DWORD* translation = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(*translation, MAKELONG(0x0410, 1200));
}

TEST(ProgramResourcesTest, ManifestAsksForDpiAwarenessAndCommonControls6)
{
    const std::string_view manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1), kItalian);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    const std::string text(manifest);
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(text.find(">true</dpiAware>"), std::string::npos);
    // Windows 10 from 1607 on, where long paths are switched on, takes any
    // path length from the program; elsewhere its files go by "\\?\".
    EXPECT_NE(text.find(">true</longPathAware>"), std::string::npos);
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

}  // namespace
