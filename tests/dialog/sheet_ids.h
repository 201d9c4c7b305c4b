// The count sheet's controls by the names a person reads: Count("500"),
// Value("050"). Ids come from the denomination table, never written out.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sheet/denominations.h"

namespace dialog_test {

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

}  // namespace dialog_test
