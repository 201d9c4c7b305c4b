/*
 * Turns a sheet's draft into checksummed text and back, and gives each running instance a slot, a
 * file held under its own lock, to keep that text in. Encode builds the lines and ends them with a
 * CRC; Decode checks that CRC first, then parses the lines, and only then judges owner and age.
 * Claim ties the two sides together at a start: it lists the slots whose names begin with this
 * folder's and edition's prefix, locks each before touching it, decodes it, and hands back one
 * Slot with the draft to restore, if there is one. From then on the holder works through Slot.
 */
#include "draft/draft.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <random>
#include <type_traits>

#include "draft/draft_os.h"

namespace draft {
namespace {

// Encode writes this line and Decode demands it word for word, so a change to the layout needs a
// new number here. A file with another first line reads as Damaged and stays on disk.
constexpr std::string_view kFormat = "numora-draft 1";
constexpr std::size_t kLargest = std::size_t(4) << 20;  // far above any sheet's fields

}  // namespace

// The bitwise, reflected form, which needs no table: the text "123456789" gives cbf43926.
std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

// Fills from the right, so the result has exactly the given number of digits, padded with zeros:
// Hex(0x2f, 4) is "002f". Higher digits that do not fit are dropped. Decode compares the checksum
// as text, so the lower case matters.
std::string Hex(std::uint64_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[std::size_t(i)] = kDigits[value & 0xF];
    return text;
}

// A text as one word: printable ASCII as it is, every other code unit
// (space, "%", control characters, all beyond ASCII, a lone surrogate, a
// byte of a folder name that is no text) as "%" and four hex digits, so
// any text comes back exactly.
template <class Char>
std::string Escape(std::basic_string_view<Char> text)
{
    std::string word;
    for (const Char c : text) {
        // Made unsigned first: a plain char may be negative, and a byte such as 0xE9 would
        // otherwise widen to a huge value instead of becoming "%00e9".
        const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
        if (unit > 0x20 && unit < 0x7F && unit != '%')
            word.push_back(char(unit));
        else
            word += "%" + Hex(unit, 4);
    }
    return word;
}

// The inverse of Escape, and strict about it: a raw space, control character or byte beyond ASCII
// is refused. An empty word is valid and gives an empty text.
template <class Char>
std::optional<std::basic_string<Char>> Unescape(std::string_view word)
{
    std::basic_string<Char> text;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c != '%') {
            if (c <= 0x20 || c >= 0x7F)
                return std::nullopt;
            text.push_back(Char(c));
            continue;
        }
        // Four digits must follow the "%", so its last digit, at i + 4, has to lie inside the
        // word.
        if (i + 4 >= word.size())
            return std::nullopt;
        unsigned value = 0;
        const char* first = word.data() + i + 1;
        // from_chars stops at the first character that is no hex digit, so the check of its end
        // refuses "%00g1". The last check refuses a value too large for Char, such as "%0100"
        // where Char is one byte.
        const auto [end, error] = std::from_chars(first, first + 4, value, 16);
        if (error != std::errc() || end != first + 4 || value > std::make_unsigned_t<Char>(-1))
            return std::nullopt;
        text.push_back(Char(value));
        i += 4;
    }
    return text;
}

template <class Int>
bool Number(std::string_view word, Int& value, Int low, Int high)
{
    // Plain decimal digits only, an optional "-" first: nothing from_chars
    // would also take (no "+", no spaces).
    if (word.empty() || word.size() > 20)
        return false;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() && value >= low && value <= high;
}

// The words of a line, split at single spaces; an empty last word counts.
std::vector<std::string_view> Words(std::string_view line)
{
    // An empty field relies on the empty last word: "field 1043 " splits into "field", "1043" and
    // "", the three words Decode asks for.
    std::vector<std::string_view> words;
    for (;;) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            return words;
        line.remove_prefix(space + 1);
    }
}

// The drafts of one folder and edition begin alike: the edition's name as
// far as a file name takes it, and a hash of the folder. Both are compared
// in full inside the file; this only keeps the others unopened.
std::string NamePrefix(const std::filesystem::path& folder, std::u16string_view edition)
{
    std::string name;
    for (const char16_t c : edition)
        name.push_back((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? char(c)
                                                                                                        : '_');
    // Each unit is hashed as two bytes, low byte first. Changing any of this changes the prefix,
    // and Claim would no longer find drafts saved under the old one.
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const auto c : folder.native()) {
        const unsigned unit = static_cast<std::make_unsigned_t<std::filesystem::path::value_type>>(c);
        for (const unsigned byte : {unit & 0xFF, unit >> 8}) {
            hash ^= byte;
            hash *= 0x100000001b3u;
        }
    }
    return name + "-" + Hex(hash, 16) + "-";
}

std::filesystem::path With(const std::filesystem::path& draftPath, const char* extension)
{
    std::filesystem::path path = draftPath;
    path.replace_extension(extension);
    return path;
}

}  // namespace

std::string Encode(const Draft& d)
{
    std::string text(kFormat);
    text += "\nfolder " + Escape<std::filesystem::path::value_type>(d.folder.native());
    text += "\nedition " + Escape<char16_t>(d.edition);
    const archive::Moment& m = d.moment;
    text += "\nsaved " + std::to_string(d.saved) + " " + std::to_string(m.year) + " " + std::to_string(m.month) + " " +
            std::to_string(m.day) + " " + std::to_string(m.hour) + " " + std::to_string(m.minute);
    for (const Field& f : d.fields)
        text += "\nfield " + std::to_string(f.id) + " " + Escape<char16_t>(f.text);
    text += "\n";
    // The checksum is taken before its own line is appended, so it covers everything up to and
    // including the line break just added.
    text += "crc " + Hex(Crc32(text), 8) + "\n";
    return text;
}

Read Decode(std::string_view bytes, const std::filesystem::path& folder, std::u16string_view edition, std::int64_t now)
{
    const Read damaged{Reading::Damaged, {}};
    // The checksum line, then everything it covers.
    if (bytes.size() < 2 || bytes.back() != '\n')
        return damaged;
    // Searching from the byte before the final line break finds the end of the line above, which
    // is where the checksum line starts.
    const std::size_t last = bytes.rfind('\n', bytes.size() - 2);
    if (last == std::string_view::npos)
        return damaged;
    const std::string_view body = bytes.substr(0, last + 1);
    if (bytes.substr(last + 1) != "crc " + Hex(Crc32(body), 8) + "\n")
        return damaged;

    std::vector<std::string_view> lines;
    // The body ends with a line break, so find always succeeds here and the loop ends with nothing
    // left over.
    for (std::string_view rest = body; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() < 4 || lines[0] != kFormat)
        return damaged;
    Draft d;
    std::vector<std::string_view> w = Words(lines[1]);
    using Native = std::filesystem::path::value_type;
    const std::optional<std::basic_string<Native>> native = w.size() == 2 ? Unescape<Native>(w[1]) : std::nullopt;
    if (w[0] != "folder" || !native)
        return damaged;
    d.folder = *native;
    std::optional<std::u16string> text;
    w = Words(lines[2]);
    if (w.size() != 2 || w[0] != "edition" || !(text = Unescape<char16_t>(w[1])))
        return damaged;
    d.edition = *text;
    w = Words(lines[3]);
    archive::Moment& m = d.moment;
    // The word count is tested first, which makes the indexing after it safe to evaluate. The
    // bound on the saved seconds also keeps the subtraction in the expiry check far from overflow.
    if (w.size() != 7 || w[0] != "saved" || !Number<std::int64_t>(w[1], d.saved, 0, INT64_C(1) << 40) ||
        !Number(w[2], m.year, 1, 9999) || !Number(w[3], m.month, 1, 12) || !Number(w[4], m.day, 1, 31) ||
        !Number(w[5], m.hour, 0, 23) || !Number(w[6], m.minute, 0, 59))
        return damaged;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        w = Words(lines[i]);
        Field f;
        if (w.size() != 3 || w[0] != "field" || !Number(w[1], f.id, 1, 65535) || !(text = Unescape<char16_t>(w[2])))
            return damaged;
        f.text = *text;
        // Encode writes the fields as they come, so the rule that an id occurs once is enforced
        // here, on reading.
        if (std::any_of(d.fields.begin(), d.fields.end(), [&](const Field& o) { return o.id == f.id; }))
            return damaged;
        d.fields.push_back(std::move(f));
    }
    // Ownership comes before age: Claim deletes what reads as Expired, so another folder's old
    // draft must be reported as Foreign first.
    if (d.folder.native() != folder.native() || d.edition != edition)
        return {Reading::Foreign, std::move(d)};
    // Exactly 604800 seconds is still Good and one more is Expired. A draft stamped later than now
    // gives a negative age and counts as Good.
    if (now - d.saved > kExpirySeconds)
        return {Reading::Expired, std::move(d)};
    return {Reading::Good, std::move(d)};
}

std::filesystem::path StateFolder()
{
    const std::filesystem::path base = os::StateBase();
    if (base.empty())
        return {};
#ifdef _WIN32
    return base / "Numora" / "Bozze";
#else
    return base / "numora" / "bozze";
#endif
}

std::int64_t SecondsNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

Slot::Slot(std::filesystem::path path, std::unique_ptr<os::Lock> lock)
    : m_path(std::move(path)), m_lock(std::move(lock))
{
}

// Defined here, where os::Lock is a complete type; the header only declares it, and unique_ptr
// needs the whole type to delete it.
Slot::~Slot() = default;

std::error_code Slot::Write(std::string_view bytes) const
{
    return os::ReplaceWhole(m_path, With(m_path, ".tmp"), bytes);
}

std::error_code Slot::Clear() const
{
    // A draft that is already gone is no error, so clearing twice succeeds.
    std::error_code error;
    std::filesystem::remove(m_path, error);
    return error;
}

void Slot::Remove()
{
    (void)Clear();
    // The temporary file goes while the lock is still held; the lock is given up last, so no other
    // instance can take the slot halfway through.
    std::error_code ignored;
    std::filesystem::remove(With(m_path, ".tmp"), ignored);
    if (m_lock)
        m_lock->RemoveAndRelease();
}

Claimed Claim(const std::filesystem::path& stateFolder, const std::filesystem::path& folder,
              std::u16string_view edition, std::int64_t now)
{
    // A program whose folder cannot be known records nothing, and keeps no draft.
    if (stateFolder.empty() || folder.empty() || os::MakeFolder(stateFolder))
        return {};
    const std::string prefix = NamePrefix(folder, edition);

    // Every slot of this folder and edition by its name, with what it holds.
    std::vector<std::filesystem::path> stems;
    std::error_code error;
    for (std::filesystem::directory_iterator it(stateFolder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& path = it->path();
        const std::string name = path.filename().string();
        const std::string extension = path.extension().string();
        if (name.rfind(prefix, 0) != 0 || (extension != ".draft" && extension != ".tmp"))
            continue;
        // A slot's ".draft" and ".tmp" map to the same stem, so it is listed once, and a slot with
        // only a ".tmp" is still found and tidied up.
        const std::filesystem::path stem = With(path, ".draft");
        if (std::find(stems.begin(), stems.end(), stem) == stems.end())
            stems.push_back(stem);
    }
    // Makes the outcome independent of the order in which the folder is listed: of two drafts
    // saved in the same second, the later name wins below.
    std::sort(stems.begin(), stems.end());

    struct Found {
        std::filesystem::path path;
        std::unique_ptr<os::Lock> lock;
        Draft draft;
    };
    std::optional<Found> newest;
    for (const std::filesystem::path& stem : stems) {
        // The lock comes before any reading or removing; without it the next step could delete the
        // temporary file of an instance in the middle of a write.
        std::unique_ptr<os::Lock> lock = os::Lock::Take(With(stem, ".lock"));
        if (!lock)
            continue;  // a running instance keeps it
        // A write cut short by the end of its instance: never a draft.
        std::filesystem::remove(With(stem, ".tmp"), error);
        const std::optional<std::string> bytes = os::ReadSmall(stem, kLargest);
        if (!bytes) {
            if (!std::filesystem::exists(stem, error))
                lock->RemoveAndRelease();  // only the leftovers of a slot were there
            continue;
        }
        Read read = Decode(*bytes, folder, edition, now);
        if (read.reading == Reading::Expired) {
            std::filesystem::remove(stem, error);
            lock->RemoveAndRelease();
            continue;
        }
        if (read.reading != Reading::Good)
            continue;  // left as it is, for whoever can tell what it is
        // Replacing the newest drops the lock of the one before it, whose file stays for a later
        // start to find. An older draft's lock goes at the end of this pass.
        if (!newest || read.draft.saved >= newest->draft.saved)
            newest = Found{stem, std::move(lock), std::move(read.draft)};
    }
    if (newest)
        return {std::make_unique<Slot>(newest->path, std::move(newest->lock)), std::move(newest->draft)};

    std::random_device random;
    // A token whose file exists or whose lock cannot be taken is passed over for a fresh one.
    // After eight failures the caller gets no slot and no draft.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t token = (std::uint64_t(random()) << 32) ^ random();
        const std::filesystem::path path = stateFolder / (prefix + Hex(token, 16) + ".draft");
        if (std::filesystem::exists(path, error))
            continue;
        if (std::unique_ptr<os::Lock> lock = os::Lock::Take(With(path, ".lock")))
            return {std::make_unique<Slot>(path, std::move(lock)), std::nullopt};
    }
    return {};
}

}  // namespace draft
