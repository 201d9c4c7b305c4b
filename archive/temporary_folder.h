// Whether the program runs from the user's temporary folder. A program
// opened from inside a zip runs from a copy there, and Windows empties that
// folder later, with the archive written beside the program.
#pragma once

#include <string_view>

namespace archive {

// Whether `folder` is `parent` or lies inside it, compared as Windows
// compares paths: "\" and "/" alike, separators doubled or at the end
// ignored, a "\\?\" prefix ignored, letters without regard to case (ASCII,
// Latin-1 and Latin Extended-A, the letters of European names). Both are
// full paths in the same form: long names, not 8.3 ones. An empty `parent`
// holds nothing.
[[nodiscard]] bool LiesIn(std::u16string_view folder, std::u16string_view parent);

}  // namespace archive
