/*
 * Shows the system's print dialog and turns the printer chosen there into an object that prints a
 * slip through GDI. AskSlipPrinter copies the device name and the settings out of the dialog's
 * memory into a GdiPrinter, which makes a new device context at each Print. Print opens the
 * document and lets slip::Print measure and draw through a GdiSurface. Draw leaves its page open,
 * so the next Draw or, after the last page, Print itself must end it. An error on the way aborts
 * the document instead of ending it.
 */
#include "win32/print_slip.h"

#include <objbase.h>  // before commdlg.h: the print dialog's COM declarations need it
#include <commdlg.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32/handles.h"
#include "win32/wide.h"

namespace win32 {
namespace {

std::error_code LastPrinterError()
{
    // To be read straight after the failed call, before another one can overwrite it. GDI may fail
    // and leave zero here, and an error_code of zero would pass for success, so Refused stands in
    // for it.
    const DWORD error = GetLastError();
    return error != 0 ? std::error_code(static_cast<int>(error), std::system_category())
                      : slip::MakeError(slip::PrinterError::Refused);
}

// For a context made by CreateDCW, which is deleted; one got from a window is released instead, as
// WindowDC does.
struct DcTraits {
    using Handle = HDC;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteDC(h); }
};
struct PenTraits {
    using Handle = HPEN;
    static Handle Empty() { return nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};

// The face of the system's message font, which the slip is printed in.
std::wstring SystemFace()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // An empty face name counts as a failure too, and the fixed name below is used.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        metrics.lfMessageFont.lfFaceName[0])
        return metrics.lfMessageFont.lfFaceName;
    return L"Segoe UI";
}

// A printer's document, open, in its own pixels; the slip's points are
// turned into them here.
class GdiSurface final : public slip::Surface {
public:
    GdiSurface(HDC dc, std::wstring face)
        : m_dc(dc),
          m_face(std::move(face)),
          m_dpiX(GetDeviceCaps(dc, LOGPIXELSX)),
          m_dpiY(GetDeviceCaps(dc, LOGPIXELSY))
    {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // Text is placed by its baseline, which is what Draw passes to TextOutW as the y
        // coordinate.
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    }
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;
    ~GdiSurface() override
    {
        // The context's first font goes back before m_fonts is destroyed: a font still selected
        // into a context must not be deleted.
        if (m_old)
            SelectObject(m_dc, m_old);
    }

    [[nodiscard]] bool PageOpen() const { return m_pageOpen; }

    slip::Paper PrintableArea() override
    {
        // Pixels to points: 4800 pixels at 600 dpi are 4800 * 72 / 600 = 576 points.
        return {GetDeviceCaps(m_dc, HORZRES) * 72.0 / m_dpiX, GetDeviceCaps(m_dc, VERTRES) * 72.0 / m_dpiY};
    }

    double Width(std::u16string_view text, const slip::Font& font) override
    {
        // The same cached font that Draw selects, so the measured width is that of the printed
        // text. If measuring fails, size stays zero and so does the width.
        Select(font);
        const std::wstring wide = Wide(text);
        SIZE size{};
        GetTextExtentPoint32W(m_dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return size.cx * 72.0 / m_dpiX;
    }

    std::error_code Draw(const slip::Page& page, bool first) override
    {
        if (!first) {
            // Cleared before EndPage, so the flag doesn't claim an open page if that call fails.
            m_pageOpen = false;
            if (EndPage(m_dc) <= 0)
                return LastPrinterError();
        }
        if (StartPage(m_dc) <= 0)
            return LastPrinterError();
        m_pageOpen = true;
        for (const slip::Text& t : page.texts) {
            Select(t.font);
            const std::wstring wide = Wide(t.text);
            if (!TextOutW(m_dc, X(t.x), Y(t.baseline), wide.c_str(), static_cast<int>(wide.size())))
                return LastPrinterError();
        }
        for (const slip::Rule& r : page.rules) {
            // At least one pixel wide: 0.5 points at 600 dpi round to 4 pixels, but 0.05 points at
            // 300 dpi would round to 0.
            const Unique<PenTraits> pen(CreatePen(
                PS_SOLID, std::max(1, static_cast<int>(std::lround(r.thickness * m_dpiY / 72.0))), RGB(0, 0, 0)));
            const HGDIOBJ old = SelectObject(m_dc, pen.get());
            MoveToEx(m_dc, X(r.x1), Y(r.y), nullptr);
            LineTo(m_dc, X(r.x2), Y(r.y));
            // Deselects the pen before it is deleted at the end of this turn of the loop.
            SelectObject(m_dc, old);
        }
        return {};
    }

private:
    [[nodiscard]] int X(double points) const { return static_cast<int>(std::lround(points * m_dpiX / 72.0)); }
    [[nodiscard]] int Y(double points) const { return static_cast<int>(std::lround(points * m_dpiY / 72.0)); }

    void Select(const slip::Font& font)
    {
        // One font per size and weight, made at first use and kept as long as the surface.
        const auto key = std::make_pair(font.size, font.bold);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            // A height in the printer's pixels: the character height of
            // the size in points, as -MulDiv(points, LOGPIXELSY, 72) gives.
            const int height = -static_cast<int>(std::lround(font.size * m_dpiY / 72.0));
            // The negative height asks for the character height, not the cell's: 10 points at 600
            // dpi give -83.
            HFONT made = CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, m_face.c_str());
            it = m_fonts.emplace(key, unique_hfont(made)).first;
        }
        const HGDIOBJ old = SelectObject(m_dc, it->second.get());
        // Only the first replaced font is kept, the one the context came with; later ones belong
        // to m_fonts.
        if (!m_old)
            m_old = old;
    }

    // Borrowed from Print, which deletes it after the surface is gone.
    HDC m_dc;
    std::wstring m_face;
    int m_dpiX, m_dpiY;
    std::map<std::pair<double, bool>, unique_hfont> m_fonts;
    HGDIOBJ m_old = nullptr;
    bool m_pageOpen = false;
};

class GdiPrinter final : public slip::Printer {
public:
    GdiPrinter(std::wstring device, std::vector<BYTE> devMode, std::wstring documentName)
        : m_device(std::move(device)), m_devMode(std::move(devMode)), m_documentName(std::move(documentName))
    {
    }

    std::u16string Name() const override { return U16(m_device); }

    std::error_code Print(const slip::Content& content) override
    {
        // A device context of this thread's own, made from the settings
        // the dialog left: nothing of the window's thread is touched.
        const auto* mode = m_devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(m_devMode.data());
        // A null mode gives the printer's default settings.
        const Unique<DcTraits> dc(CreateDCW(nullptr, m_device.c_str(), nullptr, mode));
        if (!dc)
            return LastPrinterError();
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = m_documentName.c_str();
        if (StartDocW(dc.get(), &doc) <= 0)
            return LastPrinterError();
        std::error_code error;
        {
            // Confined to this block so that its fonts are deselected and deleted before the
            // document is ended or aborted.
            GdiSurface surface(dc.get(), SystemFace());
            error = slip::Print(content, surface);
            // Ends the last page, which no further Draw follows; if nothing was drawn, no page is
            // open and the call is skipped.
            if (!error && surface.PageOpen() && EndPage(dc.get()) <= 0)
                error = LastPrinterError();
        }
        if (error) {
            AbortDoc(dc.get());
            return error;
        }
        if (EndDoc(dc.get()) <= 0)
            return LastPrinterError();
        return {};
    }

private:
    std::wstring m_device;
    std::vector<BYTE> m_devMode;
    std::wstring m_documentName;
};

// The bytes of a global memory block, and the block freed.
std::vector<BYTE> TakeGlobal(HGLOBAL block)
{
    // Stays empty for a null block or one that can't be locked; the latter is still freed.
    std::vector<BYTE> bytes;
    if (block == nullptr)
        return bytes;
    if (const void* data = GlobalLock(block)) {
        const auto* first = static_cast<const BYTE*>(data);
        bytes.assign(first, first + GlobalSize(block));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return bytes;
}

}  // namespace

std::unique_ptr<slip::Printer> AskSlipPrinter(HWND owner, std::u16string_view documentName)
{
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // One slip: no pages to choose, no selection, no file instead.
    dialog.Flags =
        PD_NOPAGENUMS | PD_NOSELECTION | PD_NOCURRENTPAGE | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    // The copies the user asks for stay in the DEVMODE, because of the flag above, and reach the
    // printer through CreateDCW; Print draws the pages once.
    dialog.nCopies = 1;
    dialog.nStartPage = START_PAGE_GENERAL;
    const HRESULT shown = PrintDlgExW(&dialog);
    // Both blocks are taken before the result is checked, so they are freed on a cancel too.
    const std::vector<BYTE> names = TakeGlobal(dialog.hDevNames);
    std::vector<BYTE> mode = TakeGlobal(dialog.hDevMode);
    // Success alone is not enough: the dialog also returns it when cancelled, and only
    // PD_RESULT_PRINT asks for printing.
    if (FAILED(shown) || dialog.dwResultAction != PD_RESULT_PRINT || names.size() < sizeof(DEVNAMES))
        return nullptr;
    const auto* devNames = reinterpret_cast<const DEVNAMES*>(names.data());
    const auto* chars = reinterpret_cast<const wchar_t*>(names.data());
    // The offset counts characters from the start of the structure, not bytes: an offset of 4 is
    // byte 8, just past the four WORDs of DEVNAMES. The name runs to its terminating null.
    std::wstring device(chars + devNames->wDeviceOffset);
    return std::make_unique<GdiPrinter>(std::move(device), std::move(mode), Wide(documentName));
}

}  // namespace win32
