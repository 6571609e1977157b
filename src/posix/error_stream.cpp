#include "posix/error_stream.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hiscat {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

// The length of the well-formed UTF-8 character at text[i] and its scalar
// value, or 0.
std::size_t utf8Length(std::string_view text, std::size_t i, char32_t& scalar) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  scalar = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    scalar = (scalar << 6) | (next & 0x3F);
  }
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (scalar < Smallest[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return 0;
  return length;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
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
    char32_t scalar = 0;
    const std::size_t length = utf8Length(text, i, scalar);
    if (length == 0 || isControl(scalar) || (!utf8 && length > 1)) {
      safe += '?';
      i += length == 0 ? 1 : length;
      continue;
    }
    safe.append(text.substr(i, length));
    i += length;
  }
  return safe;
}

void writeErrorLines(int fd, const std::vector<std::string>& lines, bool utf8) {
  for (const std::string& line : lines) writeAll(fd, streamSafeText(line, utf8) + '\n');
}

}  // namespace hiscat
