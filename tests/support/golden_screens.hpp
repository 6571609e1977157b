#pragma once
// Whole screens that tests at more than one level expect.

#include <string>
#include <vector>

namespace hiscat::testing {

// The histogram of the values 1 to 11 without a transform: they rescale to
// exactly 0 to 10, one value a bin and two in bin 10. Trailing blanks trimmed.
inline const std::vector<std::string> HistogramOfOneToEleven = {
    "",
    " ╔═══════════════════════════════════════════════════╗ ╔═════════════════════╗",
    " ║                                                   ║ ║                     ║",
    " ║                                                   ║ ║   x-min = 1         ║",
    " ║                                             ▒▒▒▒▒▒║ ║                     ║",
    " ║                                             ▒     ║ ║   x-max = 11        ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║                                             ▒     ║ ║                     ║",
    " ║▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒     ║ ║                     ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║   n = 11            ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║                     ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║                     ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║                     ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║                     ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║   press ENTER to    ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║   continue ...      ║",
    " ║     ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒    ▒     ║ ║                     ║",
    " ╚═══════════════════════════════════════════════════╝ ╚═════════════════════╝",
    "",
    "",
};

}  // namespace hiscat::testing
