// The count sheet's controls by the names a person reads: Count("500"),
// Value("050"). Ids come from the denomination table, never written out.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dialog/control_ids.h"
#include "sheet/denominations.h"

namespace numora_test {

inline const sheet::Denomination& Row(std::string_view key)
{
    for (const sheet::Denomination& d : sheet::kDenominations)
        if (key == d.key)
            return d;
    throw std::invalid_argument("no row " + std::string(key));
}
inline int Count(std::string_view key)
{
    return Row(key).countId;
}
inline int Value(std::string_view key)
{
    return Row(key).valueId;
}

// A control's name in failure messages: "count500", "value050", "amount".
inline std::string IdName(int id)
{
    for (const sheet::Denomination& d : sheet::kDenominations) {
        if (id == d.countId)
            return "count" + std::string(d.key);
        if (id == d.valueId)
            return "value" + std::string(d.key);
    }
    const std::map<int, std::string> named = {
        {0, "the window"},
        {ids::kTotal, "total"},
        {ids::kResto, "resto"},
        {ids::kAmount, "amount"},
        {ids::kCash, "cash"},
        {ids::kNote, "note"},
        {ids::kRegistra, "registra"},
        {ids::basic::kRegistra, "registra (basic)"},
    };
    const auto it = named.find(id);
    return it == named.end() ? std::to_string(id) : it->second;
}

}  // namespace numora_test
