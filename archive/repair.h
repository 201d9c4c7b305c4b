// What to do with the archive's end before a record goes in, decided from
// what its tail holds (leftover.h), whether this instance owns the end on a
// disk of this computer (os::File::ownsEnd), and how many fields the
// edition's record has. AppendLine carries the plan out; nothing here
// touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/leftover.h"

namespace archive::repair {

// The archive's end as the append found it.
struct Tail {
    std::int64_t size = 0;
    leftover::Shape shape;
    char last = '\n';  // its last byte; a line feed when it is empty
};

enum class Action {
    Nothing,          // the record goes at the end
    TakeOffZeros,     // zero bytes and line ends only: cut off
    KeepAsideAndCut,  // a record's beginning: copied to the kept tails, then cut off
    EndTheLine,       // the leftover stays, on a line of its own
    Refuse,           // nothing is changed and nothing recorded
};

struct Plan {
    Action action = Action::Nothing;
    // Copied to the kept tails, without its zero bytes, before anything
    // else; when that fails the plan is IfNotKept's.
    std::int64_t keepFrom = 0, keepTo = 0;
    // Whether the window is told where the beginning went: only when it
    // left the archive.
    bool told = false;
    // Where the record goes: the archive is cut back to it when that is
    // before the end, and `lineEnd` goes in before the record.
    std::int64_t at = 0;
    std::string_view lineEnd{};

    [[nodiscard]] constexpr bool keeps() const { return keepTo > keepFrom; }
    constexpr bool operator==(const Plan&) const = default;
};

// The plan for `tail` before a record of `fields` fields. Where this
// instance does not own the end (a share, a folder without locks) nothing
// is cut: a leftover may be another computer's fresh record seen before its
// end, so it is only ended on a line of its own, and a beginning is kept
// aside as well.
[[nodiscard]] constexpr Plan Decide(const Tail& tail, bool ownsEnd, std::size_t fields)
{
    const leftover::Shape& shape = tail.shape;
    const leftover::Kind kind = leftover::KindOf(tail.size, shape, fields);
    Plan plan;
    plan.at = tail.size;
    if (kind == leftover::Kind::None)
        return plan;
    if (kind == leftover::Kind::Beginning) {
        plan.keepFrom = shape.start;
        plan.keepTo = shape.dataEnd;
    }
    if (!ownsEnd) {
        plan.action = Action::EndTheLine;
        plan.lineEnd = tail.last == '\n' ? "" : tail.last == '\r' ? "\n" : "\r\n";
        return plan;
    }
    switch (kind) {
    case leftover::Kind::Zeros:
        plan.action = Action::TakeOffZeros;
        plan.at = shape.start;
        break;
    case leftover::Kind::Beginning:
        plan.action = Action::KeepAsideAndCut;
        plan.told = true;
        plan.at = shape.start;
        break;
    default:  // a whole record, its line end missing
        plan.action = Action::EndTheLine;
        plan.at = shape.dataEnd;
        plan.lineEnd = "\r\n";
        break;
    }
    return plan;
}

// What `plan` becomes when its beginning could not be kept aside: nothing
// anyone typed is lost, so nothing happens at all.
[[nodiscard]] constexpr Plan IfNotKept(const Plan& plan)
{
    return plan.keeps() ? Plan{Action::Refuse} : plan;
}

}  // namespace archive::repair
