#include "slip/slip.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "sheet/money.h"

namespace slip {

Content MakeContent(std::u16string edition, const archive::Moment& moment, const sheet::CountTexts& counts,
                    sheet::CountReader read, const std::optional<Operation>& operation,
                    std::optional<std::u16string> note)
{
    Content content;
    content.edition = std::move(edition);
    content.moment = moment;
    content.rowsHeading = operation ? operation->rowsHeading : u"Conteggio";
    for (std::size_t row = 0; row < sheet::kRowCount; ++row)
        content.pieces[row] = read(counts[row]);
    content.total = sheet::AmountText(sheet::SheetSum(counts, read));
    if (operation)
        content.entries = operation->entries;
    if (note && !note->empty())
        content.note = std::move(note);
    return content;
}

std::u16string Shown(std::u16string_view amount)
{
    return amount.empty() ? sheet::AmountText(0.0) : sheet::FormatAmount(amount);
}

std::u16string DocumentName(const Content& content)
{
    // No "/" nor ":": the name may become a file's (a PDF printer's output).
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, " %02d-%02d-%04d %02d.%02d", content.moment.day, content.moment.month,
                  content.moment.year, content.moment.hour, content.moment.minute);
    return content.edition + sheet::Widen(stamp);
}

namespace {

constexpr double kLineHeight = 1.3;  // of the font's size
constexpr double kTitleScale = 1.4;  // of the body's size

// The label of a row on paper: "€ 500", "€ 0,50".
std::u16string RowLabel(const sheet::Denomination& d)
{
    return u"\u20ac " + sheet::Widen(d.label);
}

// A row's value in the display form, computed in whole cents: exact for
// any count a field can hold.
std::u16string RowAmount(const sheet::Denomination& d, std::int32_t pieces)
{
    const auto cents = static_cast<long long>(pieces) * d.cents;
    return sheet::AmountText(static_cast<double>(cents) / 100.0);
}

std::u16string Number(std::int32_t n)
{
    return sheet::Widen(std::to_string(n));
}

// One piece of a line: where it starts across the content, what it says.
struct Piece {
    double x;
    std::u16string text;
    Font font;
};

// The slip's lines from top to bottom, a new page where one is full.
class Flow {
public:
    Flow(const Paper& paper, const Measure& measure, double body) : m_measure(measure), m_body(body)
    {
        const double margin = std::clamp(paper.width * 0.04, 4.0, 36.0);
        m_left = margin;
        m_width = std::max(1.0, std::min(paper.width - 2 * margin, kWidest));
        m_top = std::min(margin, paper.height / 4);
        m_bottom = paper.height > 0 ? paper.height - m_top : 0;
        m_y = m_top;
        m_pages.emplace_back();
    }

    [[nodiscard]] double Width() const { return m_width; }
    [[nodiscard]] double Gap() const { return 0.8 * m_body; }
    [[nodiscard]] Font Body(bool bold = false) const { return {m_body, bold}; }
    [[nodiscard]] Font Title() const { return {m_body * kTitleScale, true}; }
    [[nodiscard]] double Measured(std::u16string_view text, const Font& font) const { return m_measure(text, font); }

    // A line of pieces; its height is that of its largest font. Returns the
    // baseline it was put on.
    double Line(const std::vector<Piece>& pieces)
    {
        double size = m_body;
        for (const Piece& p : pieces)
            size = std::max(size, p.font.size);
        const double height = size * kLineHeight;
        if (m_bottom > 0 && m_y + height > m_bottom && !Empty())
            NewPage();
        const double baseline = m_y + size;
        for (const Piece& p : pieces)
            m_pages.back().texts.push_back({m_left + p.x, baseline, p.text, p.font});
        m_y += height;
        return baseline;
    }

    // A rule across the content below the last line.
    void RuleAcross()
    {
        m_pages.back().rules.push_back({m_left, m_left + m_width, m_y + 0.15 * m_body, 0.5});
        m_y += 0.4 * m_body;
    }

    void Space(double lines) { m_y += lines * m_body * kLineHeight; }

    // `text` in lines no wider than the content: at spaces where it can,
    // inside a word only where the word alone is too wide.
    [[nodiscard]] std::vector<std::u16string> Wrap(std::u16string_view text, const Font& font) const
    {
        std::vector<std::u16string> lines;
        std::u16string line;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t space = text.find(u' ', i);
            const std::size_t end = space == std::u16string_view::npos ? text.size() : space;
            std::u16string_view word = text.substr(i, end - i);
            i = end == text.size() ? end : end + 1;
            const std::u16string joined = line.empty() ? std::u16string(word) : line + u" " + std::u16string(word);
            if (Measured(joined, font) <= m_width) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(std::move(line));
            line.clear();
            // A word wider than the line is cut where it must be, never
            // between the two halves of a character outside the BMP.
            while (!word.empty() && Measured(word, font) > m_width) {
                std::size_t fit = 1;
                while (fit < word.size()) {
                    std::size_t next = fit + 1;
                    if (next < word.size() && word[next] >= 0xDC00 && word[next] <= 0xDFFF)
                        ++next;
                    if (Measured(word.substr(0, next), font) > m_width)
                        break;
                    fit = next;
                }
                if (fit < word.size() && word[fit] >= 0xDC00 && word[fit] <= 0xDFFF)
                    ++fit;
                lines.emplace_back(word.substr(0, fit));
                word.remove_prefix(fit);
            }
            line = std::u16string(word);
        }
        if (!line.empty() || lines.empty())
            lines.push_back(std::move(line));
        return lines;
    }

    // Wrapped text, each line at the left edge or against the right one.
    void Paragraph(std::u16string_view text, const Font& font, bool right = false)
    {
        for (std::u16string& line : Wrap(text, font)) {
            const double x = right ? m_width - Measured(line, font) : 0;
            Line({{std::max(0.0, x), std::move(line), font}});
        }
    }

    // A label and its value on one line, the value against the right edge;
    // on two (or more) where they do not fit side by side.
    void Pair(std::u16string_view label, std::u16string_view value, const Font& font)
    {
        const double v = Measured(value, font);
        if (Measured(label, font) + Gap() + v <= m_width) {
            Line({{0, std::u16string(label), font}, {m_width - v, std::u16string(value), font}});
            return;
        }
        Paragraph(label, font);
        Paragraph(value, font, true);
    }

    std::vector<Page> Take() { return std::move(m_pages); }

private:
    [[nodiscard]] bool Empty() const { return m_pages.back().texts.empty() && m_pages.back().rules.empty(); }
    void NewPage()
    {
        m_pages.emplace_back();
        m_y = m_top;
    }

    const Measure& m_measure;
    double m_body;
    double m_left = 0, m_width = 0, m_top = 0, m_bottom = 0, m_y = 0;
    std::vector<Page> m_pages;
};

// The three columns of the rows: what each must hold at the body size.
struct Columns {
    double label = 0, pieces = 0, value = 0;
};

Columns Needed(const Flow& flow, const Content& content)
{
    const Font head = flow.Body(true), body = flow.Body();
    Columns c{flow.Measured(u"Taglio", head), flow.Measured(u"Pezzi", head), flow.Measured(u"Valore", head)};
    for (std::size_t row = 0; row < sheet::kRowCount; ++row) {
        const std::int32_t pieces = content.pieces[row];
        if (pieces == 0)
            continue;
        const sheet::Denomination& d = sheet::kDenominations[row];
        c.label = std::max(c.label, flow.Measured(RowLabel(d), body));
        c.pieces = std::max(c.pieces, flow.Measured(Number(pieces), body));
        c.value = std::max(c.value, flow.Measured(RowAmount(d, pieces), body));
    }
    return c;
}

bool Fits(const Flow& flow, const Columns& c)
{
    return c.label + c.pieces + c.value + 2 * flow.Gap() <= flow.Width();
}

// One row of the table: side by side where the columns fit, else the
// denomination and its pieces on one line and the value on the next.
void Row(Flow& flow, bool side, const Columns& c, std::u16string_view label, std::u16string_view pieces,
         std::u16string_view value, const Font& font)
{
    const double w = flow.Width();
    const double v = flow.Measured(value, font);
    const double p = flow.Measured(pieces, font);
    if (side) {
        const double piecesRight = w - c.value - flow.Gap();
        flow.Line({{0, std::u16string(label), font},
                   {piecesRight - p, std::u16string(pieces), font},
                   {w - v, std::u16string(value), font}});
        return;
    }
    flow.Pair(label, pieces, font);
    flow.Paragraph(value, font, true);
}

void Lay(Flow& flow, const Content& content, bool side, const Columns& columns)
{
    const Font body = flow.Body(), bold = flow.Body(true);
    flow.Paragraph(content.edition, flow.Title());
    flow.Pair(u"Data", archive::DateText(content.moment), body);
    flow.Pair(u"Ora", archive::TimeText(content.moment), body);
    flow.Space(0.5);
    flow.Paragraph(content.rowsHeading, bold);
    Row(flow, side, columns, u"Taglio", u"Pezzi", u"Valore", bold);
    flow.RuleAcross();
    bool any = false;
    for (std::size_t row = 0; row < sheet::kRowCount; ++row) {
        const std::int32_t pieces = content.pieces[row];
        if (pieces == 0)
            continue;
        any = true;
        const sheet::Denomination& d = sheet::kDenominations[row];
        Row(flow, side, columns, RowLabel(d), Number(pieces), RowAmount(d, pieces), body);
    }
    if (!any)
        flow.Paragraph(u"Nessun pezzo contato", body);
    flow.RuleAcross();
    flow.Pair(u"Totale", content.total, bold);
    if (!content.entries.empty())
        flow.Space(0.5);
    for (const Entry& e : content.entries)
        flow.Pair(e.label, e.value, body);
    if (content.note) {
        flow.Space(0.5);
        flow.Paragraph(u"Nota", bold);
        flow.Paragraph(*content.note, body);
    }
    // Room to sign by hand, on the line drawn for it.
    flow.Space(2);
    flow.Line({{0, u"Firma", body}});
}

}  // namespace

std::vector<Page> Layout(const Content& content, const Paper& paper, const Measure& measure)
{
    // The largest size at which the three columns fit side by side; at the
    // smallest, they go one under the other.
    double size = kBodySize;
    bool side = false;
    Columns columns;
    for (; size >= kSmallest; size -= 0.5) {
        const Flow probe(paper, measure, size);
        columns = Needed(probe, content);
        if (Fits(probe, columns)) {
            side = true;
            break;
        }
    }
    size = std::max(size, kSmallest);
    Flow flow(paper, measure, size);
    if (!side)
        columns = Needed(flow, content);
    Lay(flow, content, side, columns);
    std::vector<Page> pages = flow.Take();
    // The signature's line runs from after "Firma" to the right edge.
    Page& last = pages.back();
    const Text& sign = last.texts.back();
    const double start = sign.x + measure(sign.text, sign.font) + 0.4 * size;
    const double right = std::max(start, sign.x + flow.Width());
    last.rules.push_back({start, right, sign.baseline + 1, 0.5});
    return pages;
}

}  // namespace slip
