#include "posix/character_locale.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace hiscat {

namespace {

// Where the C library keeps its compiled locales, and its archive of them.
constexpr char LocaleDirectory[] = "/usr/lib/locale/";
constexpr char LocaleArchive[] = "/usr/lib/locale/locale-archive";

// Found by name without asking the library, which then stays in the C
// locale: nothing else of the program depends on its character type.
bool utf8Found = false;

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool isUtf8Codeset(std::string_view codeset) {
  std::string normal;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    normal += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return normal == "utf8";
}

bool namesInstalledUtf8Locale(const std::function<const char*(const char*)>& variable,
                              const std::function<bool(const char*)>& installed) {
  // The variables in the library's order; the first that is set and not
  // empty names the locale.
  const char* name = nullptr;
  for (const char* which : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = variable(which);
    if (name != nullptr && name[0] != '\0') break;
    name = nullptr;
  }
  // A search path of its own, or no locale named at all (the C locale,
  // built in): the library does it.
  const char* path = variable("LOCPATH");
  if (name == nullptr || (path != nullptr && path[0] != '\0')) return false;
  // language[_territory].codeset, nothing more (no modifier, no path).
  const std::string_view full(name);
  const std::size_t dot = full.find('.');
  if (dot == 0 || dot == std::string_view::npos || full.size() > 255) return false;
  const std::string_view base = full.substr(0, dot);
  const std::string_view codeset = full.substr(dot + 1);
  for (const char c : base) {
    if (!isLetterOrDigit(c) && c != '_') return false;
  }
  for (const char c : codeset) {
    if (!isLetterOrDigit(c) && c != '-' && c != '_') return false;
  }
  if (!isUtf8Codeset(codeset) || installed(LocaleArchive)) return false;
  // The name as given, then with the codeset written as the library writes
  // it: the two directories it would look in first.
  const std::string given = std::string(LocaleDirectory).append(full).append("/LC_CTYPE");
  const std::string normal = std::string(LocaleDirectory).append(base).append(".utf8/LC_CTYPE");
  return installed(given.c_str()) || installed(normal.c_str());
}

void setCharacterLocale() {
  utf8Found = namesInstalledUtf8Locale([](const char* which) { return std::getenv(which); },
                                       [](const char* file) { return ::access(file, F_OK) == 0; });
  if (!utf8Found) std::setlocale(LC_CTYPE, "");
}

bool characterLocaleIsUtf8() {
  if (utf8Found) return true;
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && isUtf8Codeset(codeset);
}

}  // namespace hiscat
