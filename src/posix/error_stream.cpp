/*
 * Cleans each line character by character, then writes it with its line end straight to the
 * descriptor.
 */
#include "posix/error_stream.hpp"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "term/cp437.hpp"

namespace hiscat {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    // A result of zero also gives up, since trying again without progress could loop forever.
    if (wrote <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

}  // namespace

std::string streamSafeText(std::string_view text, bool utf8) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    // Tested before decoding, because outside UTF-8 the three bytes would otherwise count as one
    // long character and come out as a single '?'.
    if (!utf8 && text.substr(i, Ellipsis.size()) == Ellipsis) {
      safe += "...";
      i += Ellipsis.size();
      continue;
    }
    const std::optional<Utf8Character> character = utf8CharacterAt(text, i);
    if (!character || isControl(character->scalar) || (!utf8 && character->length > 1)) {
      safe += '?';
      // A refused character is skipped whole and leaves one '?'; a malformed byte is skipped
      // alone, so decoding resumes at the very next byte.
      i += character ? character->length : 1;
      continue;
    }
    safe.append(text.substr(i, character->length));
    i += character->length;
  }
  return safe;
}

void writeErrorLines(int fd, const std::vector<std::string>& lines, bool utf8) {
  for (const std::string& line : lines) writeAll(fd, streamSafeText(line, utf8) + '\n');
}

}  // namespace hiscat
