#pragma once
// A data file's name, built once where it comes in (the command line, the
// file prompt): the bytes the file system is given, which standard error
// shows too, and the code page 437 codes the screen shows.

#include <string>
#include <string_view>
#include <utility>

namespace hiscat {

// How text outside meets the codes inside: in a UTF-8 locale a character
// is the UTF-8 of its glyph, in any other a code is one byte.
enum class NameEncoding { CodePage, Utf8 };

class FileName {
 public:
  FileName() = default;
  // A name given on the command line, opened byte for byte whatever the
  // locale. In a UTF-8 locale it shows as the codes of its characters, '?'
  // for a character the code page lacks or a byte that is no UTF-8.
  static FileName fromCommandLine(std::string_view bytes, NameEncoding encoding);
  // A name typed at the prompt, as its codes: shown as typed, and opened as
  // the UTF-8 of its glyphs in a UTF-8 locale.
  static FileName fromTyped(std::string_view codes, NameEncoding encoding);

  const std::string& bytes() const { return bytes_; }
  const std::string& codes() const { return codes_; }
  bool empty() const { return bytes_.empty(); }

 private:
  FileName(std::string bytes, std::string codes) : bytes_(std::move(bytes)), codes_(std::move(codes)) {}

  std::string bytes_;
  std::string codes_;
};

}  // namespace hiscat
