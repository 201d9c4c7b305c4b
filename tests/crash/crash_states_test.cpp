// Every state a power cut may leave the archive in, the way ALICE ("All File
// Systems Are Not Created Equal", OSDI '14) explores them. Each operation
// (a record into a new archive, a record appended, a report, a deletion)
// runs for real in a folder of its own under strace; its system calls are
// then replayed from the folder as it was, and the replay is cut after
// every prefix of them: a write kept up to each of its bytes, or with its
// new length kept and zeros where its data had not reached the disk yet
// (at its end, or at its start), and a new file without its folder entry
// until its folder was synced.
//
// On each state the program starts again: every record confirmed before the
// cut is there byte for byte, the report shows exactly those records (and
// at most the whole one being written) with the right totals, and the next
// record lands whole on a line of its own, anything taken off to make room
// for it kept byte for byte in the file of interrupted lines.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_file.h"
#include "archive/report.h"
#include "editions/numora/numora_rules.h"
#include "tests/required.h"
#include "tests/test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;

constexpr char kArchive[] = "ArchivioNumora.csv";
// Where the program keeps the beginnings of records a cut left unended.
constexpr char kKept[] = "ArchivioNumora-interrotte.csv";
constexpr char kReportFile[] = "rapporto.csv";

// ---------------------------------------------------------------- records

// Amounts in cents, as the test's own arithmetic keeps them.
std::u16string AmountText(long long cents)
{
    std::string digits = std::to_string(cents / 100);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    const long long rest = cents % 100;
    digits += "," + std::string(rest < 10 ? "0" : "") + std::to_string(rest);
    return {digits.begin(), digits.end()};
}

long long Cents(std::string_view text)
{
    long long cents = 0;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            cents = cents * 10 + (c - '0');
    return text.starts_with("-") ? -cents : cents;
}

std::string Narrow(const std::u16string& text)
{
    return {text.begin(), text.end()};
}

// A Numora record as the till writes it, different for every `n`: a sale
// paid short (the cash is recorded twice) or a count alone (only the grand
// total), amounts in the thousands, a note with a Latin-1 letter.
std::string Record(int n)
{
    const archive::Moment moment{2026, 12, 17, 9 + n / 60 % 10, n % 60};
    archive::LastOperation last;
    std::u16string total;
    if (n % 2 == 0) {
        last = {AmountText(125050 + 100 * n), AmountText(100000 + 7 * n), AmountText(25050)};
        total = AmountText(334700);
    } else {
        total = AmountText(334700 + 1001 * n);
    }
    return numora::RecordLine(moment, last, total, u"caff\u00e8 " + std::u16string(1, char16_t(u'a' + n % 26)));
}

// The record the operation with this index appends.
std::string OpRecord(std::size_t op)
{
    return Record(100 + static_cast<int>(op));
}

// The record the program appends after starting again.
const std::string& NextRecord()
{
    static const std::string record = Record(200);
    return record;
}

std::size_t Separators(std::string_view bytes)
{
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), ';'));
}

const std::size_t kRecordSeparators = Separators(Record(0));

// What the program keeps aside of a leftover: its bytes up to its last one
// that is neither zero nor a line end, without their zeros.
std::string KeptPiece(std::string_view leftover)
{
    std::string piece;
    for (const char c : leftover)
        if (c != '\0')
            piece += c;
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n'))
        piece.pop_back();
    return piece;
}

// Whether a leftover is a record with only its line end missing: all its
// fields and no zero byte before its end.
bool WholeLeftover(std::string_view leftover)
{
    while (!leftover.empty() && leftover.back() == '\0')
        leftover.remove_suffix(1);
    return !leftover.empty() && leftover.find('\0') == std::string_view::npos &&
           leftover.find('\n') == std::string_view::npos && Separators(leftover) >= kRecordSeparators;
}

// Bytes shown in a message: anything but printable ASCII as \xHH.
std::string Shown(std::string_view bytes, std::size_t most = 120)
{
    std::string shown;
    for (const char c : bytes.substr(0, most)) {
        if (c >= 0x20 && c < 0x7f) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    if (bytes.size() > most)
        shown += "...";
    return "\"" + shown + "\"";
}

// ---------------------------------------------------------------- scenarios

// The archive as an operation finds it.
struct Start {
    const char* name;
    bool exists = true;
    int records = 0;        // whole records at its start, all confirmed
    bool zeroLine = false;  // a line of zero bytes after the first record, left by an earlier cut
    std::string tail;       // bytes after its last line end
};

enum class Op { Append, Report, Remove };

const char* OpName(Op op)
{
    switch (op) {
    case Op::Append: return "append";
    case Op::Report: return "report";
    case Op::Remove: return "remove";
    }
    return "?";
}

std::string Zeros(std::size_t n)
{
    return std::string(n, '\0');
}

std::string WithoutLineEnd(std::string record, std::size_t drop)
{
    record.resize(record.size() - drop);
    return record;
}

const std::vector<Start>& Starts()
{
    const std::string torn = Record(2);
    static const std::vector<Start> starts{
        {"no archive", false, 0, false, {}},
        {"an empty archive", true, 0, false, {}},
        {"two records", true, 2, false, {}},
        {"a line of zeros between records", true, 2, true, {}},
        {"two records and a record's beginning", true, 2, false, torn.substr(0, 14)},
        {"two records and a whole record without its line end", true, 2, false, WithoutLineEnd(torn, 2)},
        {"two records and a whole record ended by CR alone", true, 2, false, WithoutLineEnd(torn, 1)},
        {"two records and zeros", true, 2, false, Zeros(9)},
        {"two records and a record's beginning then zeros", true, 2, false, torn.substr(0, 23) + Zeros(6)},
        {"two records and a record with zeros inside", true, 2, false,
         torn.substr(0, 23) + Zeros(8) + WithoutLineEnd(torn, 2).substr(23)},
        {"a record's beginning alone", true, 0, false, torn.substr(0, 9)},
    };
    return starts;
}

// A cut before the second operation is a cut after the first: the first
// one's states are all among those of the pair.
const std::vector<std::vector<Op>>& OpLists()
{
    static const std::vector<std::vector<Op>> lists{
        {Op::Append, Op::Append},
        {Op::Report, Op::Append},
        {Op::Remove},
    };
    return lists;
}

std::string ArchiveBytes(const Start& start)
{
    std::string bytes;
    for (int i = 0; i < start.records; ++i) {
        bytes += Record(i);
        if (i == 0 && start.zeroLine)
            bytes += Zeros(7) + "\r\n";
    }
    return bytes + start.tail;
}

// ---------------------------------------------------------------- tracing

// What an operation did to the folder, in the order it did it.
struct Event {
    enum class Kind { Create, Empty, Write, CutTo, FileSync, FolderSync, Unlink, Rename, Returned };
    Kind kind;
    std::string name;  // a file in the folder
    std::string to;    // Rename: its new name
    bool atEnd = false;
    std::int64_t at = 0;  // Write: where, unless at the end; CutTo: the new size
    std::string bytes;
    std::string call;  // as a message tells it
};

struct Arg {
    bool quoted = false;
    std::string text;  // a quoted argument decoded to its bytes
};

struct Call {
    std::string name;
    std::vector<Arg> args;
    long long result = -1;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One line of strace's output; nullopt for its notes ("+++ exited"), and an
// error for a line it cannot read.
std::optional<Call> ParseCall(std::string_view line, std::string& error)
{
    if (line.starts_with("[pid "))
        line.remove_prefix(std::min(line.size(), line.find("] ") + 2));
    while (!line.empty() && ((line[0] >= '0' && line[0] <= '9') || line[0] == ' '))
        line.remove_prefix(1);
    if (line.empty() || line.starts_with("+++") || line.starts_with("---"))
        return std::nullopt;
    if (line.find("<unfinished") != std::string_view::npos || line.find("resumed>") != std::string_view::npos) {
        error = "a call split in two (more than one thread?)";
        return std::nullopt;
    }
    Call call;
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) {
        error = "no call";
        return std::nullopt;
    }
    call.name = line.substr(0, open);
    std::size_t at = open + 1;
    const auto fail = [&](const char* why) {
        error = why;
        return std::nullopt;
    };
    for (;;) {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            return fail("cut short");
        if (line[at] == ')')
            break;
        Arg arg;
        if (line[at] == '"') {
            arg.quoted = true;
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] != '\\') {
                    arg.text += line[at];
                    continue;
                }
                if (++at >= line.size())
                    return fail("cut short in a string");
                const char c = line[at];
                if (c == 'x' && at + 2 < line.size() && HexDigit(line[at + 1]) >= 0 && HexDigit(line[at + 2]) >= 0) {
                    arg.text += static_cast<char>(HexDigit(line[at + 1]) * 16 + HexDigit(line[at + 2]));
                    at += 2;
                } else if (c >= '0' && c <= '7') {
                    int value = 0;
                    for (int n = 0; n < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++n, ++at)
                        value = value * 8 + (line[at] - '0');
                    --at;
                    arg.text += static_cast<char>(value);
                } else {
                    const std::string_view plain = "nrtvf\\\"";
                    const std::string_view meant = "\n\r\t\v\f\\\"";
                    const std::size_t which = plain.find(c);
                    if (which == std::string_view::npos)
                        return fail("an escape it does not know");
                    arg.text += meant[which];
                }
            }
            if (at >= line.size())
                return fail("a string without its end");
            ++at;
            if (line.substr(at).starts_with("..."))
                return fail("a string cut short (raise -s)");
        } else {
            int depth = 0;
            for (; at < line.size() && (depth > 0 || (line[at] != ',' && line[at] != ')')); ++at) {
                if (line[at] == '[' || line[at] == '{' || line[at] == '(')
                    ++depth;
                if (line[at] == ']' || line[at] == '}' || line[at] == ')')
                    --depth;
                arg.text += line[at];
            }
            while (!arg.text.empty() && arg.text.back() == ' ')
                arg.text.pop_back();
        }
        call.args.push_back(std::move(arg));
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at < line.size() && line[at] == ',')
            ++at;
    }
    const std::string_view rest = line.substr(at + 1);
    const std::size_t equals = rest.find("= ");
    if (equals == std::string_view::npos || equals + 2 >= rest.size() || rest[equals + 2] == '?')
        return std::nullopt;  // a call that never returned (exit)
    try {
        call.result = std::stoll(std::string(rest.substr(equals + 2)));
    } catch (const std::exception&) {
        return fail("a result it cannot read");
    }
    return call;
}

bool HasFlag(const std::string& flags, std::string_view flag)
{
    std::size_t start = 0;
    for (std::size_t end; start <= flags.size(); start = end + 1) {
        end = flags.find('|', start);
        if (end == std::string::npos)
            end = flags.size();
        if (std::string_view(flags).substr(start, end - start) == flag)
            return true;
    }
    return false;
}

// The calls strace is asked for: every one that changes a file or a folder
// entry, or moves a descriptor's place ("?": not every system has it).
constexpr char kTraced[] =
    "trace=openat,?open,?creat,read,write,pwrite64,writev,pwritev,?pwritev2,lseek,ftruncate,?truncate,fsync,"
    "fdatasync,?rename,renameat,?renameat2,?unlink,unlinkat,close";

// What one traced run did to each folder, in the order it did it, with an
// event where each step returned; an error when the trace holds something
// the replay could not follow.
struct Traced {
    std::vector<std::vector<Event>> events;  // per folder
    std::vector<std::size_t> calls;          // system calls on each folder or its files
    std::vector<std::string> said;           // each step's word on how it went, in order
    std::string error;
};

Traced ReadTrace(const std::string& trace, const std::vector<fs::path>& folders,
                 const std::vector<std::size_t>& stepFolder)
{
    struct Open {
        std::size_t at = 0;  // which folder
        bool folder = false;
        std::string name;
        bool append = false;
        std::int64_t place = 0;
    };
    std::map<long long, Open> fds;
    Traced traced;
    traced.events.resize(folders.size());
    traced.calls.resize(folders.size());
    const auto number = [](const Arg& arg) -> long long {
        try {
            return std::stoll(arg.text);
        } catch (const std::exception&) {
            return -1;
        }
    };
    // A folder or one of its files: where a path argument leads.
    struct Place {
        bool ours = false, folder = false;
        std::size_t at = 0;
        std::string name;
    };
    const auto placeOf = [&](const Arg* dir, const Arg& path) {
        fs::path p = path.text;
        if (p.is_relative()) {
            if (dir == nullptr || dir->text == "AT_FDCWD") {
                p = fs::current_path() / p;
            } else {
                const auto found = fds.find(number(*dir));
                if (found == fds.end() || !found->second.folder)
                    return Place{};
                p = folders[found->second.at] / p;
            }
        }
        p = p.lexically_normal();
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (p == folders[i])
                return Place{true, true, i, {}};
            if (p.parent_path() == folders[i])
                return Place{true, false, i, p.filename().string()};
        }
        return Place{};
    };

    std::size_t start = 0;
    for (std::size_t end; start < trace.size(); start = end + 1) {
        end = trace.find('\n', start);
        if (end == std::string::npos)
            end = trace.size();
        const std::string_view line(trace.data() + start, end - start);
        std::string error;
        const std::optional<Call> parsed = ParseCall(line, error);
        if (!error.empty()) {
            traced.error = error + ": " + Shown(line);
            return traced;
        }
        if (!parsed)
            continue;
        const Call& c = *parsed;
        const auto arg = [&](std::size_t i) -> const Arg& {
            static const Arg none;
            return i < c.args.size() ? c.args[i] : none;
        };
        const auto unfollowed = [&] { traced.error = "a call the replay does not model: " + Shown(line); };
        const std::string& name = c.name;

        if (name == "openat" || name == "open" || name == "creat") {
            if (c.result < 0)
                continue;
            fds.erase(c.result);
            const bool at = name == "openat";
            const Place place = placeOf(at ? &arg(0) : nullptr, arg(at ? 1 : 0));
            if (!place.ours)
                continue;
            ++traced.calls[place.at];
            const std::string flags = name == "creat" ? "O_WRONLY|O_CREAT|O_TRUNC" : arg(at ? 2 : 1).text;
            std::vector<Event>& events = traced.events[place.at];
            if (!place.folder) {
                if (HasFlag(flags, "O_CREAT"))
                    events.push_back({Event::Kind::Create, place.name, {}, false, 0, {}, "create " + place.name});
                if (HasFlag(flags, "O_TRUNC"))
                    events.push_back({Event::Kind::Empty, place.name, {}, false, 0, {}, "empty " + place.name});
            }
            fds[c.result] = {place.at, place.folder, place.name, HasFlag(flags, "O_APPEND"), 0};
            continue;
        }
        if (name == "unlink" || name == "unlinkat" || name == "rename" || name == "renameat" || name == "renameat2" ||
            name == "truncate") {
            if (c.result < 0)
                continue;
            const bool at = name != "unlink" && name != "rename" && name != "truncate";
            const Place from = placeOf(at ? &arg(0) : nullptr, arg(at ? 1 : 0));
            traced.calls[from.at] += from.ours;
            if (name == "unlink" || name == "unlinkat") {
                if (from.ours && !from.folder && !HasFlag(arg(2).text, "AT_REMOVEDIR"))
                    traced.events[from.at].push_back(
                        {Event::Kind::Unlink, from.name, {}, false, 0, {}, "unlink " + from.name});
            } else if (name == "truncate") {
                if (from.ours)
                    unfollowed();
            } else {
                const Place to = placeOf(at ? &arg(2) : nullptr, arg(at ? 3 : 1));
                if (from.ours && to.ours && from.at == to.at && !from.folder && !to.folder)
                    traced.events[from.at].push_back({Event::Kind::Rename,
                                                      from.name,
                                                      to.name,
                                                      false,
                                                      0,
                                                      {},
                                                      "rename " + from.name + " to " + to.name});
                else if (from.ours || to.ours)
                    unfollowed();
            }
            if (!traced.error.empty())
                return traced;
            continue;
        }
        // The driver's word after each step: "<step> ok" or "<step> failed".
        if (name == "write" && arg(0).text == "1" && c.result > 0) {
            const std::string& said = arg(1).text;
            std::size_t step = 0;
            try {
                step = std::stoul(said);
            } catch (const std::exception&) {
                step = stepFolder.size();
            }
            if (step >= stepFolder.size()) {
                traced.error = "a step the test did not ask for: " + Shown(line);
                return traced;
            }
            traced.said.push_back(said);
            traced.events[stepFolder[step]].push_back({Event::Kind::Returned, {}, {}, false, 0, {}, "returned"});
            continue;
        }
        const auto found = fds.find(number(arg(0)));
        if (found == fds.end())
            continue;  // not a folder's file
        Open& f = found->second;
        ++traced.calls[f.at];
        std::vector<Event>& events = traced.events[f.at];
        if (name == "close") {
            fds.erase(found);  // gone even when closing failed
        } else if (c.result < 0) {
            continue;  // failed, and changed nothing
        } else if (name == "read") {
            f.place += c.result;
        } else if (name == "lseek") {
            f.place = c.result;
        } else if (f.folder) {
            if (name == "fsync" || name == "fdatasync")
                events.push_back({Event::Kind::FolderSync, {}, {}, false, 0, {}, name + " of the folder"});
        } else if (name == "write" || name == "pwrite64") {
            const std::string& data = arg(1).text;
            if (static_cast<long long>(data.size()) < c.result) {
                traced.error = "a write shows fewer bytes than it wrote: " + Shown(line);
                return traced;
            }
            const bool positioned = name == "pwrite64";
            // Linux appends even a positioned write to a file opened to append.
            const std::int64_t where = positioned ? number(arg(3)) : f.place;
            events.push_back({Event::Kind::Write,
                              f.name,
                              {},
                              f.append,
                              where,
                              data.substr(0, static_cast<std::size_t>(c.result)),
                              name + " " + f.name + " (" + std::to_string(c.result) + " bytes)"});
            if (!positioned && !f.append)
                f.place += c.result;
        } else if (name == "ftruncate") {
            events.push_back({Event::Kind::CutTo,
                              f.name,
                              {},
                              false,
                              number(arg(1)),
                              {},
                              "ftruncate " + f.name + " to " + arg(1).text});
        } else if (name == "fsync" || name == "fdatasync") {
            events.push_back({Event::Kind::FileSync, f.name, {}, false, 0, {}, name + " " + f.name});
        } else if (name.starts_with("pwritev") || name == "writev") {
            unfollowed();
            return traced;
        }
    }
    return traced;
}

struct TracedRun {
    int status = -1;  // the driver's exit status; -1 when it could not start
    std::string trace, log;
};

// Runs the driver's steps under strace, which writes its trace into `work`.
TracedRun RunTraced(const fs::path& work, const std::vector<std::string>& steps)
{
    const fs::path tracePath = work / "trace.txt", logPath = work / "strace-log.txt";
    // LeakSanitizer stops the program with ptrace at its end, which a traced
    // program cannot: the sanitizer build's leaks are looked for elsewhere.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
    std::vector<std::string> command{
        "strace",           "-f", "-qq",       "-xx", "-s",    "10000000", "-o",
        tracePath.string(), "-E", asanOptions, "-e",  kTraced, "--",       NUMORA_CRASH_OP};
    command.insert(command.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TracedRun run;
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "strace", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.log = std::string("cannot start strace: ") + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        ;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::error_code ignored;
    if (fs::exists(tracePath, ignored))
        run.trace = ReadBytes(tracePath);
    if (fs::exists(logPath, ignored))
        run.log = ReadBytes(logPath);
    fs::remove(tracePath, ignored);
    fs::remove(logPath, ignored);
    return run;
}

// ---------------------------------------------------------------- states

// The folder's files as the disk holds them, what each held when it was
// last synced, and the new ones whose folder entry no folder sync has made
// durable yet.
struct Disk {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> synced;
    std::set<std::string> fresh;
};

void Put(std::string& file, std::int64_t at, std::string_view bytes)
{
    const std::size_t from = static_cast<std::size_t>(at);
    if (file.size() < from + bytes.size())
        file.resize(from + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(from));
}

std::int64_t WhereWritten(const Disk& disk, const Event& e)
{
    const auto found = disk.files.find(e.name);
    return e.atEnd ? static_cast<std::int64_t>(found == disk.files.end() ? 0 : found->second.size()) : e.at;
}

void Apply(Disk& disk, const Event& e)
{
    switch (e.kind) {
    case Event::Kind::Create:
        if (disk.files.emplace(e.name, std::string()).second) {
            disk.fresh.insert(e.name);
            disk.synced[e.name].clear();
        }
        break;
    case Event::Kind::Empty: disk.files[e.name].clear(); break;
    case Event::Kind::Write: Put(disk.files[e.name], WhereWritten(disk, e), e.bytes); break;
    case Event::Kind::CutTo: disk.files[e.name].resize(static_cast<std::size_t>(e.at), '\0'); break;
    case Event::Kind::FolderSync: disk.fresh.clear(); break;
    case Event::Kind::FileSync: disk.synced[e.name] = disk.files[e.name]; break;
    case Event::Kind::Unlink:
        disk.files.erase(e.name);
        disk.synced.erase(e.name);
        disk.fresh.erase(e.name);
        break;
    case Event::Kind::Rename:
        disk.files[e.to] = disk.files[e.name];
        disk.synced[e.to] = disk.synced[e.name];
        disk.files.erase(e.name);
        disk.synced.erase(e.name);
        disk.fresh.erase(e.name);
        disk.fresh.insert(e.to);  // a new entry, durable once its folder is synced
        break;
    case Event::Kind::Returned: break;
    }
}

struct State {
    std::map<std::string, std::string> files;
    std::size_t done = 0;  // operations that had returned
    bool during = false;   // cut while operation `done` ran
    std::string how;
    std::string kind;  // of cut, for the tally of failures
};

// Every state a cut may leave: each call applied up to a point after all
// the calls before it, then the end. Besides, in each of them, a new file
// may lack its folder entry until its folder is synced, and another file
// than the one being changed may have lost what was written to it since it
// was last synced (the disk keeps no order between files).
std::vector<State> BuildStates(const Disk& initial, const std::vector<Event>& events)
{
    std::vector<State> states;
    std::size_t done = 0;
    const auto emit = [&](const Disk& disk, bool during, const std::string& how, const std::string& kind,
                          const std::string& changing = {}) {
        states.push_back({disk.files, done, during, how, kind});
        for (const auto& [name, bytes] : disk.files) {
            const auto synced = disk.synced.find(name);
            if (name == changing || synced == disk.synced.end() || synced->second == bytes)
                continue;
            State unsynced{disk.files, done, during, how + ", " + name + " without what was written since its sync",
                           "a cut with another file's unsynced writes lost"};
            unsynced.files[name] = synced->second;
            states.push_back(std::move(unsynced));
        }
        // Any of the new files may lack its folder entry.
        const std::vector<std::string> fresh(disk.fresh.begin(), disk.fresh.end());
        for (unsigned mask = 1; fresh.size() < 8 && mask < (1u << fresh.size()); ++mask) {
            State without{disk.files, done, during, how + ", without the folder entry of",
                          "a cut with a new file's folder entry lost"};
            for (std::size_t i = 0; i < fresh.size(); ++i)
                if (mask & (1u << i)) {
                    without.files.erase(fresh[i]);
                    without.how += " " + fresh[i];
                }
            states.push_back(std::move(without));
        }
    };
    Disk disk = initial;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const std::string at = "operation " + std::to_string(done + 1) + ", " + e.call;
        switch (e.kind) {
        case Event::Kind::Write: {
            const std::int64_t where = WhereWritten(disk, e);
            for (std::size_t k = 0; k <= e.bytes.size(); ++k) {
                Disk cut = disk;
                Put(cut.files[e.name], where, std::string_view(e.bytes).substr(0, k));
                emit(cut, true, "during " + at + ": " + std::to_string(k) + " bytes kept",
                     "a cut in a write, part of it kept", e.name);
            }
            for (std::size_t k = 0; k < e.bytes.size(); ++k) {
                Disk cut = disk;
                Put(cut.files[e.name], where, e.bytes.substr(0, k) + Zeros(e.bytes.size() - k));
                emit(cut, true, "during " + at + ": " + std::to_string(k) + " bytes kept, then zeros to its end",
                     "a cut in a write, its length kept with zeros", e.name);
            }
            // NTFS and FAT may write a write's later pages before its
            // earlier ones: its length and end on disk, its start zero.
            for (std::size_t k = 1; k < e.bytes.size(); ++k) {
                Disk cut = disk;
                Put(cut.files[e.name], where, Zeros(k) + e.bytes.substr(k));
                emit(cut, true, "during " + at + ": its first " + std::to_string(k) + " bytes zero, the rest kept",
                     "a cut in a write, its end kept and its start zero", e.name);
            }
            break;
        }
        case Event::Kind::Create:
        case Event::Kind::Empty:
        case Event::Kind::CutTo:
        case Event::Kind::Unlink:
        case Event::Kind::Rename: {
            emit(disk, true, "before " + at, "a cut before or after a call", e.name);
            Disk after = disk;
            Apply(after, e);
            emit(after, true, "after " + at, "a cut before or after a call", e.name);
            break;
        }
        case Event::Kind::Returned: ++done; break;
        case Event::Kind::FileSync:
        case Event::Kind::FolderSync: break;
        }
        Apply(disk, e);
    }
    emit(disk, false, "after every operation returned", "a cut after the last return");
    return states;
}

// ---------------------------------------------------------------- checks

struct Expected {
    std::string line;
    bool optional = false;
};

// The lines the archive may hold after a cut in `state`: the confirmed
// records, and perhaps a whole line not yet confirmed.
std::vector<Expected> ExpectedLines(const Start& start, const std::vector<Op>& ops, const State& state,
                                    bool archiveMissing, bool& removed)
{
    std::vector<Expected> lines;
    for (int i = 0; i < start.records; ++i)
        lines.push_back({Record(i)});
    // A tail with all its fields and no zero inside becomes a line when a
    // record is appended.
    std::string tail = start.tail;
    while (!tail.empty() && tail.back() == '\0')
        tail.pop_back();
    std::optional<std::size_t> tailLine;
    if (WholeLeftover(tail)) {
        if (tail.back() == '\r')
            tail.pop_back();
        tailLine = lines.size();
        lines.push_back({tail + "\r\n", true});
    }
    removed = false;
    for (std::size_t j = 0; j < state.done; ++j) {
        if (ops[j] == Op::Append) {
            if (tailLine)
                lines[*tailLine].optional = false;
            lines.push_back({OpRecord(j)});
        } else if (ops[j] == Op::Remove) {
            lines.clear();
            tailLine.reset();
            removed = true;
        }
    }
    if (state.during && ops[state.done] == Op::Append)
        lines.push_back({OpRecord(state.done), true});
    if (state.during && ops[state.done] == Op::Remove && archiveMissing) {
        lines.clear();
        removed = true;
    }
    return lines;
}

// Whether `got` is `want` with some of its optional lines left out.
bool Matches(const std::vector<std::string>& got, const std::vector<Expected>& want)
{
    std::size_t g = 0;
    for (const Expected& w : want) {
        if (g < got.size() && got[g] == w.line)
            ++g;
        else if (!w.optional)
            return false;
    }
    return g == got.size();
}

std::string Listed(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n      " + Shown(line, 70);
    return lines.empty() ? " (none)" : text;
}

std::string Listed(const std::vector<Expected>& lines)
{
    std::string text;
    for (const Expected& line : lines)
        text += "\n      " + Shown(line.line, 70) + (line.optional ? " (may be missing)" : "");
    return lines.empty() ? " (none)" : text;
}

// The archive's ended lines, each with its line feed, less those holding a
// zero byte (what a cut can leave, never a record); and what follows the
// last of them.
struct Lines {
    std::vector<std::string> lines;
    std::string tail;
    std::size_t ended = 0;  // bytes up to and with the last record line's feed
};

Lines SplitArchive(const std::string& bytes)
{
    Lines split;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = bytes.substr(start, end + 1 - start);
        if (line.find('\0') == std::string::npos) {
            split.lines.push_back(line);
            split.ended = end + 1;
        }
    }
    split.tail = bytes.substr(split.ended);
    return split;
}

std::string Joined(const archive::ReportColumns::Words& words)
{
    std::string line;
    for (const char* word : words)
        line += std::string(word) + ";";
    return line;
}

// The export's row of an archive line: its shown fields, each with its ";".
std::string ReportRow(std::string_view line)
{
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    std::vector<std::string_view> fields;
    for (std::size_t start = 0, end; (end = line.find(';', start)) != std::string_view::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    std::string row;
    for (const int field : numora::kReport.field)
        row += std::string(static_cast<std::size_t>(field) < fields.size() ? fields[field] : "") + ";";
    return row;
}

const archive::ReportStamp kStamp{u"17/12/2026", u"18:00", u"chiusura"};

// What is wrong with the report of the archive in `folder`, if anything.
std::string CheckReport(const fs::path& folder, const std::vector<Expected>& expected)
{
    const fs::path out = folder / "controllo.csv";
    const archive::FileStatus st =
        archive::WriteReport(folder / kArchive, out, archive::ReportKind::Csv, numora::kReport, kStamp);
    if (!st.ok())
        return "the report failed: " + st.error.message();
    const std::string bytes = ReadBytes(out);
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        rows.push_back(bytes.substr(start, end - start));
    if (start != bytes.size() || rows.size() < 3 || rows.front() != Joined(numora::kReport.csvHeads) ||
        rows[rows.size() - 2] != Joined(numora::kReport.csvTotalHeads))
        return "the report is not heads, rows, total heads and totals: " + Shown(bytes, 400);
    const std::vector<std::string> data(rows.begin() + 1, rows.end() - 2);
    std::vector<Expected> want;
    for (const Expected& line : expected)
        want.push_back({ReportRow(line.line), line.optional});
    if (!Matches(data, want))
        return "the report's rows are" + Listed(data) + "\n    where they should be" + Listed(want);

    // Amounts are cells 2 to 4; no rows, no totals.
    long long sums[3] = {};
    for (const std::string& row : data) {
        std::size_t cell = 0;
        for (std::size_t s = 0, e; (e = row.find(';', s)) != std::string::npos; s = e + 1, ++cell)
            if (cell >= 2 && cell <= 4)
                sums[cell - 2] += Cents(std::string_view(row).substr(s, e - s));
    }
    std::string totals = Narrow(kStamp.date) + ";" + Narrow(kStamp.time) + ";";
    for (const long long sum : sums)
        totals += (data.empty() ? "" : Narrow(AmountText(sum))) + ";";
    totals += Narrow(kStamp.note) + ";";
    if (rows.back() != totals)
        return "the report's totals are " + Shown(rows.back()) + " where they should be " + Shown(totals);
    return {};
}

std::vector<std::string> Check(const fs::path& folder, const Start& start, const std::vector<Op>& ops,
                               const State& state)
{
    std::vector<std::string> problems;
    const fs::path archivePath = folder / kArchive, keptPath = folder / kKept;
    const bool archiveMissing = !state.files.count(kArchive);
    const std::string before = archiveMissing ? std::string() : state.files.at(kArchive);
    const std::string keptBefore = state.files.count(kKept) ? state.files.at(kKept) : std::string();
    bool removed = false;
    const std::vector<Expected> expected = ExpectedLines(start, ops, state, archiveMissing, removed);

    // Confirmed records byte for byte, and no line but a whole record.
    const Lines found = SplitArchive(before);
    if (!Matches(found.lines, expected))
        problems.push_back("the archive's lines are" + Listed(found.lines) + "\n    where they should be" +
                           Listed(expected));
    // The beginning of a record the operation found is either still where
    // it was or kept in the file beside.
    std::string piece = start.tail;
    while (!piece.empty() && piece.back() == '\0')
        piece.pop_back();
    const std::size_t pieceAt = ArchiveBytes(start).size() - start.tail.size();
    if (!removed && !piece.empty() && !WholeLeftover(piece) &&
        before.compare(std::min(pieceAt, before.size()), piece.size(), piece) != 0 &&
        keptBefore.find(KeptPiece(piece) + "\r\n") == std::string::npos)
        problems.push_back("the record's beginning " + Shown(piece) + " is neither in the archive nor in " + kKept);

    if (const std::string why = CheckReport(folder, expected); !why.empty())
        problems.push_back(why);

    // The next record, whole on a line of its own after whatever the cut left.
    const archive::FileStatus appended = archive::AppendLine(archivePath, NextRecord());
    if (!appended.ok()) {
        problems.push_back("the next record was refused: " + appended.error.message());
        return problems;
    }
    const std::string after = ReadBytes(archivePath);
    const std::string keptAfter = fs::exists(keptPath) ? ReadBytes(keptPath) : std::string();
    std::string tail = found.tail;
    while (!tail.empty() && tail.back() == '\0')
        tail.pop_back();
    const Lines now = SplitArchive(after);
    std::vector<Expected> expectedAfter = expected;
    expectedAfter.push_back({NextRecord()});
    const std::size_t middle = after.size() >= found.ended + NextRecord().size()
                                   ? after.size() - found.ended - NextRecord().size()
                                   : std::string::npos;
    if (after.compare(0, found.ended, before, 0, found.ended) != 0 || middle == std::string::npos ||
        !after.ends_with(NextRecord())) {
        problems.push_back("after the next record the archive is " + Shown(after, 400) +
                           ": not the ended lines it had, then the record");
    } else {
        const std::string_view ended = std::string_view(after).substr(found.ended, middle);
        const std::string_view kept = tail.ends_with('\r') ? std::string_view(tail).substr(0, tail.size() - 1) : tail;
        if (!ended.empty() && (!WholeLeftover(tail) || ended != std::string(kept) + "\r\n"))
            problems.push_back("the unended line " + Shown(tail) + " became " + Shown(ended) +
                               ", no whole record on a line of its own");
        if (ended.empty() && !KeptPiece(tail).empty() && keptAfter.find(KeptPiece(tail) + "\r\n") == std::string::npos)
            problems.push_back("the unended line " + Shown(tail) + " was taken off and is not in " + kKept + " (" +
                               Shown(keptAfter) + ")");
    }
    if (!Matches(now.lines, expectedAfter) || !now.tail.empty())
        problems.push_back("after the next record the archive's lines are" + Listed(now.lines) +
                           (now.tail.empty() ? "" : "\n      and the unended " + Shown(now.tail)) +
                           "\n    where they should be" + Listed(expectedAfter));
    if (!keptAfter.starts_with(keptBefore))
        problems.push_back(std::string(kKept) + " lost bytes: it was " + Shown(keptBefore) + ", now " +
                           Shown(keptAfter));
    return problems;
}

// The states are checked where syncing costs nothing: a check syncs two or
// three times, and thousands of checks on the disk would take minutes. The
// traced runs themselves work on the disk.
class CheckFolder {
public:
    explicit CheckFolder(const fs::path& fallback)
    {
        std::string pattern = "/dev/shm/numora-states-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
            m_own = true;
        } else {
            m_path = fallback;
        }
    }
    ~CheckFolder()
    {
        std::error_code ignored;
        if (m_own)
            fs::remove_all(m_path, ignored);
    }
    CheckFolder(const CheckFolder&) = delete;
    CheckFolder& operator=(const CheckFolder&) = delete;

    // An empty folder holding the state's files.
    fs::path Holding(const State& state) const
    {
        const fs::path folder = m_path / "state";
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (const auto& [name, bytes] : state.files)
            WriteBytes(folder / name, bytes);
        return folder;
    }

private:
    fs::path m_path;
    bool m_own = false;
};

// Why the system calls cannot be traced here, or nothing.
std::string WhyNoTracing(const fs::path& work)
{
    const TracedRun run = RunTraced(work, {});
    if (run.status == -1)
        return run.log + " (scripts/deps.sh installs strace)";
    if (run.status != 0)
        return "strace cannot trace here (ptrace forbidden?): " + run.log;
    return {};
}

// One row of the table: the archive as found, and the operations run on it
// one after another.
struct Scenario {
    const Start* start;
    std::vector<Op> ops;
    std::string name;
    fs::path folder;
    Disk initial;
};

TEST(CrashStatesTest, EveryStateACutLeavesKeepsTheConfirmedRecordsAndTakesTheNextOne)
{
    TempDir dir;
    if (const std::string why = WhyNoTracing(dir.path()); !why.empty())
        NUMORA_SKIP_OUTSIDE_CI(why);
    CheckFolder checks(dir / "checks");
    fs::create_directories(dir / "checks");

    // Every scenario's operations for real, each in a folder of its own, in
    // one traced run of the driver.
    std::vector<Scenario> scenarios;
    std::vector<fs::path> folders;
    std::vector<std::string> steps;
    std::vector<std::size_t> stepFolder;
    for (const Start& start : Starts()) {
        for (const std::vector<Op>& ops : OpLists()) {
            Scenario s{
                &start, ops, start.name, fs::canonical(dir.path()) / ("run-" + std::to_string(folders.size())), {}};
            fs::create_directory(s.folder);
            if (start.exists) {
                s.initial.files[kArchive] = s.initial.synced[kArchive] = ArchiveBytes(start);
                WriteBytes(s.folder / kArchive, s.initial.files[kArchive]);
            }
            for (std::size_t j = 0; j < ops.size(); ++j) {
                s.name += std::string(", ") + OpName(ops[j]);
                steps.insert(steps.end(), {OpName(ops[j]), (s.folder / kArchive).string()});
                if (ops[j] == Op::Append)
                    steps.push_back(OpRecord(j));
                if (ops[j] == Op::Report)
                    steps.push_back((s.folder / kReportFile).string());
                stepFolder.push_back(folders.size());
            }
            folders.push_back(s.folder);
            scenarios.push_back(std::move(s));
        }
    }
    const TracedRun run = RunTraced(dir.path(), steps);
    ASSERT_EQ(run.status, 0) << run.log;
    const Traced traced = ReadTrace(run.trace, folders, stepFolder);
    ASSERT_EQ(traced.error, "");
    ASSERT_EQ(traced.said.size(), stepFolder.size()) << "steps that never returned: " << run.log;
    for (std::size_t i = 0; i < traced.said.size(); ++i)
        EXPECT_EQ(traced.said[i], std::to_string(i) + " ok\n") << "a step failed when run whole: " << run.log;

    std::size_t calls = 0, built = 0, checked = 0, failing = 0;
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        const Scenario& s = scenarios[i];
        SCOPED_TRACE(s.name);
        const std::vector<State> states = BuildStates(s.initial, traced.events[i]);
        // Each state checked once for what it may show.
        std::set<std::string> seen;
        std::size_t scenarioChecked = 0, scenarioFailing = 0;
        std::string firstFailures;
        std::map<std::string, std::size_t> failingKinds;
        for (const State& state : states) {
            std::string key = std::to_string(state.done) + (state.during ? "+" : "=");
            for (const char* file : {kArchive, kKept}) {
                const auto f = state.files.find(file);
                key += f == state.files.end() ? std::string("\x01missing") : "\x01" + f->second;
            }
            if (!seen.insert(key).second)
                continue;
            ++scenarioChecked;
            const std::vector<std::string> problems = Check(checks.Holding(state), *s.start, s.ops, state);
            if (problems.empty())
                continue;
            ++failingKinds[state.kind];
            if (++scenarioFailing <= 2) {
                firstFailures += "\n  cut " + state.how + ":";
                for (const std::string& problem : problems)
                    firstFailures += "\n    " + problem;
            }
        }
        std::string tally;
        for (const auto& [kind, count] : failingKinds)
            tally += "\n  " + std::to_string(count) + ": " + kind;
        EXPECT_EQ(scenarioFailing, 0u) << scenarioFailing << " of " << scenarioChecked << " states fail:" << tally
                                       << "\nThe first:" << firstFailures;
        std::printf("%-70s %3zu calls %5zu states built %5zu checked %4zu failing\n", s.name.c_str(), traced.calls[i],
                    states.size(), scenarioChecked, scenarioFailing);
        calls += traced.calls[i];
        built += states.size();
        checked += scenarioChecked;
        failing += scenarioFailing;
    }
    std::printf(
        "%zu operations traced (%zu system calls on their folders), %zu states built, %zu checked, "
        "%zu failing\n",
        steps.size() == 0 ? 0 : stepFolder.size(), calls, built, checked, failing);
}

}  // namespace
