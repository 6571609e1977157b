#pragma once
// The separator of a table's fields when --delimiter does not name one,
// from its first lines (a header among them), as a CSV reader's sniffer
// finds it: outside double quotes (lines a quote runs over are one record),
// a tab if every line holds one, else a
// semicolon if every line holds one, else a comma if every line holds one
// (never with a decimal comma), else none: the fields are then separated as
// without the sniffer, by runs of blanks and tabs or by one comma or one
// semicolon.

#include <optional>
#include <span>
#include <string>

namespace hiscat {

// The lines the sniffer looks at: at most this many, up to the first blank.
inline constexpr int SniffedLines = 10;

std::optional<char> sniffSeparator(std::span<const std::string> lines, bool decimalComma);

}  // namespace hiscat
