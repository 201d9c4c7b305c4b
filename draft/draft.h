// The draft of a sheet being typed: a copy of its fields kept in a file of
// the user's own, so that a count survives an end the user did not choose
// (a kill, a crash, a power cut, the session ending) and comes back at the
// next start of the same program. A closing and a record remove it.
//
// One draft per program folder, edition and running instance. Each lies in
// the user's state folder as "<edition>-<folder hash>-<token>.draft", held
// by its instance through the lock file beside it ("….lock"), so a start
// never takes a draft another running instance keeps. A draft is written
// whole or not at all (a temporary file, synced, renamed over it) and read
// only when its checksum, version, folder and edition all agree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "archive/record.h"

namespace draft {

// One field of the sheet by its control id, with its text.
struct Field {
    int id = 0;
    std::u16string text;
    friend bool operator==(const Field&, const Field&) = default;
};

// What a draft holds: whose it is, when it was saved, and the fields.
struct Draft {
    std::filesystem::path folder;  // the program's folder, in the system's own characters
    std::u16string edition;        // the program's name, which names its archive too
    std::int64_t saved = 0;        // seconds since 1970 (UTC): which draft is newest, which expired
    archive::Moment moment;        // the same instant on the local clock, as the window tells it
    std::vector<Field> fields;
    friend bool operator==(const Draft& a, const Draft& b)
    {
        const auto when = [](const archive::Moment& m) { return std::tie(m.year, m.month, m.day, m.hour, m.minute); };
        return a.folder.native() == b.folder.native() && a.edition == b.edition && a.saved == b.saved &&
               when(a.moment) == when(b.moment) && a.fields == b.fields;
    }
};

// A draft older than this is removed at the next start.
inline constexpr std::int64_t kExpirySeconds = 7 * 24 * 60 * 60;

// The draft as the bytes of its file: a first line naming the format and its
// version, one line per item, and a last line with the CRC-32 of all before.
[[nodiscard]] std::string Encode(const Draft& draft);

// The CRC-32 (as zlib's) that ends a draft's file.
[[nodiscard]] std::uint32_t Crc32(std::string_view bytes);

// How a draft file reads for a program of `folder` and `edition` at `now`.
enum class Reading {
    Good,     // to be restored
    Damaged,  // not a whole draft of this format (cut short, altered, another version): left alone
    Foreign,  // whole, but another folder's or edition's: left alone
    Expired,  // whole and ours, but saved more than a week before `now`: removed
};
struct Read {
    Reading reading = Reading::Damaged;
    Draft draft;  // what it holds, when not Damaged
};
[[nodiscard]] Read Decode(std::string_view bytes, const std::filesystem::path& folder, std::u16string_view edition,
                          std::int64_t now);

// The folder the drafts lie in: "numora/bozze" in $XDG_STATE_HOME (by
// default ~/.local/state) on Linux, "Numora\Bozze" in %LOCALAPPDATA% on
// Windows. Empty when the environment names no such folder of the user's.
[[nodiscard]] std::filesystem::path StateFolder();

namespace os {
class Lock;
}

// The draft file this instance holds, with its lock. Written, read and
// removed only by its holder; released when this goes (or the process
// ends, however it ends).
class Slot {
public:
    Slot(std::filesystem::path path, std::unique_ptr<os::Lock> lock);
    ~Slot();
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // Replaces the draft with `bytes`, whole or not at all.
    [[nodiscard]] std::error_code Write(std::string_view bytes) const;
    // Removes the draft (the sheet is empty or recorded); the slot stays held.
    [[nodiscard]] std::error_code Clear() const;
    // Removes the draft and then its lock file: the instance closes.
    void Remove();

private:
    std::filesystem::path m_path;
    std::unique_ptr<os::Lock> m_lock;
};

// What a start finds: the slot it keeps its draft in, and the draft to
// restore. Among this folder's and edition's drafts that no running
// instance holds, the newest good one is restored and its slot taken; the
// expired ones are removed; damaged and foreign ones are left alone. With
// none to restore, a new slot. No slot when the folder cannot be made or
// held (the sheet then simply keeps no draft).
struct Claimed {
    std::unique_ptr<Slot> slot;
    std::optional<Draft> draft;
};
[[nodiscard]] Claimed Claim(const std::filesystem::path& stateFolder, const std::filesystem::path& folder,
                            std::u16string_view edition, std::int64_t now);

// Seconds since 1970 now, as drafts are stamped.
[[nodiscard]] std::int64_t SecondsNow();

}  // namespace draft
