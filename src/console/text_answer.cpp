/*
 * Turns a typed line into an answer in one pass: the first byte after the leading blanks picks the
 * quoted or the unquoted rule. A blank line gives an empty answer, not nullopt.
 */
#include "console/text_answer.hpp"

namespace hiscat {

namespace {
bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

std::optional<std::string> textAnswer(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && isSkipped(line[start])) ++start;
  const std::string_view rest = line.substr(start);

  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest.substr(1));
    for (std::size_t i = close + 1; i < rest.size(); ++i) {
      if (!isSkipped(rest[i])) return std::nullopt;
    }
    // For "a,b" close is 4, so the 3 bytes from index 1 are taken.
    return std::string(rest.substr(1, close - 1));
  }

  if (rest.find(',') != std::string_view::npos) return std::nullopt;
  std::string_view answer = rest;
  while (!answer.empty() && answer.back() == ' ') answer.remove_suffix(1);
  return std::string(answer);
}

}  // namespace hiscat
