#include "data/separator_sniffer.hpp"

#include <array>

namespace hiscat {

std::optional<char> sniffSeparator(std::span<const std::string> lines, bool decimalComma) {
  if (lines.empty()) return std::nullopt;
  constexpr std::array<char, 3> Candidates{'\t', ';', ','};
  std::array<bool, Candidates.size()> everyLine{true, true, true};
  // A quote left open at a line's end goes on over the next line: the
  // lines are one record, and the record is what holds a separator.
  bool quoted = false;
  std::array<bool, Candidates.size()> holds{};
  for (const std::string& line : lines) {
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      for (std::size_t k = 0; k < Candidates.size(); ++k) holds[k] = holds[k] || c == Candidates[k];
    }
    if (quoted) continue;
    for (std::size_t k = 0; k < Candidates.size(); ++k) everyLine[k] = everyLine[k] && holds[k];
    holds = {};
  }
  // A record the lines end inside counts as it stands.
  if (quoted) {
    for (std::size_t k = 0; k < Candidates.size(); ++k) everyLine[k] = everyLine[k] && holds[k];
  }
  for (std::size_t k = 0; k < Candidates.size(); ++k) {
    if (Candidates[k] == ',' && decimalComma) continue;
    if (everyLine[k]) return Candidates[k];
  }
  return std::nullopt;
}

}  // namespace hiscat
