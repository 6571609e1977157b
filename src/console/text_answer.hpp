#pragma once
// How the line typed for a text answer becomes the answer.

#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// Leading blanks, tabs and line feeds are skipped. A quoted answer runs to the
// next double quote (or the end) and may hold commas; only blanks, tabs and
// line feeds may follow it. An unquoted answer runs to the end with its
// trailing blanks removed; a comma in it rejects the line (nullopt).
std::optional<std::string> textAnswer(std::string_view line);

}  // namespace hiscat
