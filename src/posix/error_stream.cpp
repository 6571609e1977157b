#include "posix/error_stream.hpp"

#include <optional>

#include "posix/standard_descriptors.hpp"
#include "term/cp437.hpp"

namespace hiscat {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

// A control character (C0, DEL, C1), or a bidirectional control, which
// reorders the rest of the line in a terminal that does bidi.
bool isUnsafe(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  return control || bidi;
}

}  // namespace

std::string streamSafeText(std::string_view text, bool utf8) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    if (!utf8 && text.substr(i, Ellipsis.size()) == Ellipsis) {
      safe += "...";
      i += Ellipsis.size();
      continue;
    }
    const std::optional<Utf8Character> character = utf8CharacterAt(text, i);
    if (!character || isUnsafe(character->scalar) || (!utf8 && character->length > 1)) {
      safe += '?';
      i += character ? character->length : 1;
      continue;
    }
    safe.append(text.substr(i, character->length));
    i += character->length;
  }
  return safe;
}

void writeErrorLines(int fd, const std::vector<std::string>& lines, bool utf8) {
  for (const std::string& line : lines) {
    // Nowhere left to tell of a failure here.
    static_cast<void>(writeAll(fd, streamSafeText(line, utf8) + '\n'));
  }
}

}  // namespace hiscat
