#pragma once
// Lines for standard error, which may be the terminal the run just gave
// back: they are written only after the terminal is restored, and never
// carry a control byte (a file name may hold any byte).

#include <string>
#include <string_view>
#include <vector>

namespace hiscat {

// The text as it may go out: in a UTF-8 locale well-formed UTF-8 stays
// except for control characters (C0, DEL, C1) and the bidirectional
// controls (U+202A to U+202E, U+2066 to U+2069); elsewhere only printable
// ASCII stays, and "…" becomes "...". Everything else becomes '?'.
std::string streamSafeText(std::string_view text, bool utf8);
// Each line, made stream-safe, and a line end; write errors are ignored.
void writeErrorLines(int fd, const std::vector<std::string>& lines, bool utf8);

}  // namespace hiscat
