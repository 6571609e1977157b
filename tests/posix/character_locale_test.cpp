// When the locale is found by its name alone: a full UTF-8 name, in the
// variable the C library reads first, installed as a directory, with no
// archive or search path of its own for the library to look in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "posix/character_locale.hpp"

namespace hiscat {
namespace {

// One table row. The environment and the files are plain data, so no row depends on the machine
// running the test. A name missing from the map is an unset variable, while one mapped to "" is
// set but empty.
struct Case {
  const char* what;
  std::map<std::string, std::string> environment;
  std::set<std::string> files;
  bool found;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

const std::string CUtf8 = "/usr/lib/locale/C.utf8/LC_CTYPE";
const std::string Archive = "/usr/lib/locale/locale-archive";

class NamesInstalledUtf8Locale : public ::testing::TestWithParam<Case> {};

TEST_P(NamesInstalledUtf8Locale, AsTheLibraryWouldFindIt) {
  const Case& c = GetParam();
  // Answers as getenv does, with nullptr for an unset name. The pointer leads into the map of the
  // parameter, which outlives the call under test.
  const auto variable = [&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  const auto installed = [&](const char* file) { return c.files.count(file) != 0; };
  EXPECT_EQ(namesInstalledUtf8Locale(variable, installed), c.found);
}

// The first variable that is not empty decides alone: with LC_ALL "C" and LC_CTYPE "C.UTF-8" the
// answer is false although the directory is there. LANG "C.UTF-8" matches the directory C.utf8, so
// the codeset is also tried in its short spelling. Tests are named by index, case0 onwards,
// because gtest allows no spaces in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesInstalledUtf8Locale,
    ::testing::Values(
        Case{"the name as the directory is called", {{"LC_ALL", "C.utf8"}}, {CUtf8}, true},
        Case{"the codeset written otherwise", {{"LANG", "C.UTF-8"}}, {CUtf8}, true},
        Case{"a directory of the name as given",
             {{"LC_CTYPE", "en_GB.UTF-8"}},
             {"/usr/lib/locale/en_GB.UTF-8/LC_CTYPE"},
             true},
        Case{"LC_ALL before LC_CTYPE", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}}, {CUtf8}, false},
        Case{"LC_CTYPE before LANG", {{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, {CUtf8}, true},
        Case{"an empty variable counts as unset",
             {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}},
             {CUtf8},
             true},
        Case{"not installed", {{"LANG", "de_DE.UTF-8"}}, {CUtf8}, false},
        Case{"an archive to look in first", {{"LANG", "C.UTF-8"}}, {CUtf8, Archive}, false},
        Case{"a search path of its own", {{"LANG", "C.UTF-8"}, {"LOCPATH", "/tmp"}}, {CUtf8}, false},
        Case{"another codeset", {{"LANG", "C.ISO-8859-1"}}, {"/usr/lib/locale/C.iso88591/LC_CTYPE"}, false},
        Case{"no codeset (it may be an alias)", {{"LANG", "C"}}, {CUtf8}, false},
        Case{"a modifier", {{"LANG", "C.UTF-8@euro"}}, {CUtf8}, false},
        Case{"a path", {{"LANG", "../C.UTF-8"}}, {CUtf8}, false}, Case{"nothing named", {}, {CUtf8}, false}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

// Letter case, "-" and "_" make no difference, so "Utf_8" equals "utf8". "utf" and "UTF-16" show
// that a shared beginning is not enough.
TEST(IsUtf8Codeset, WritingsOfTheName) {
  for (const char* name : {"UTF-8", "utf8", "Utf_8", "UTF8"}) EXPECT_TRUE(isUtf8Codeset(name)) << name;
  for (const char* name : {"ANSI_X3.4-1968", "UTF-16", "utf", ""}) EXPECT_FALSE(isUtf8Codeset(name)) << name;
}

}  // namespace
}  // namespace hiscat
