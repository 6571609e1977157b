#pragma once
// The character type of the locale the environment names, which decides
// whether the terminal and file names speak UTF-8.

#include <functional>
#include <string_view>

namespace hiscat {

// Takes the character type from the environment, as setlocale(LC_CTYPE, "")
// does. Called once, before anything asks characterLocaleIsUtf8.
void setCharacterLocale();

// Whether the locale set up by setCharacterLocale has the UTF-8 codeset.
bool characterLocaleIsUtf8();

// A codeset name is UTF-8 when it reads "utf8" without case, dashes and
// underlines ("UTF-8", "utf8").
bool isUtf8Codeset(std::string_view codeset);

// Whether the environment names a full UTF-8 locale that the C library would
// find as a directory of its own, with no archive to look in first: then the
// library, once it misses the archive, would read through its file of locale
// name aliases only to come back to the same name. `variable` reads the
// environment, `installed` tells whether a file exists.
bool namesInstalledUtf8Locale(const std::function<const char*(const char*)>& variable,
                              const std::function<bool(const char*)>& installed);

}  // namespace hiscat
