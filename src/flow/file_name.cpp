/*
 * Builds both forms of a name from the one that came in: that one is kept unchanged, the other is
 * converted in a UTF-8 locale and copied elsewhere.
 */
#include "flow/file_name.hpp"

#include "term/cp437.hpp"

namespace hiscat {

FileName FileName::fromCommandLine(std::string_view bytes, NameEncoding encoding) {
  std::string codes = encoding == NameEncoding::Utf8 ? utf8TextToCp437Shown(bytes) : std::string(bytes);
  return FileName(std::string(bytes), std::move(codes));
}

FileName FileName::fromTyped(std::string_view codes, NameEncoding encoding) {
  std::string bytes = encoding == NameEncoding::Utf8 ? cp437TextToUtf8(codes) : std::string(codes);
  return FileName(std::move(bytes), std::string(codes));
}

}  // namespace hiscat
