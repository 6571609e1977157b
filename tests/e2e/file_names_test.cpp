// A file named on the command line is opened by the bytes given, whatever
// the locale: a name with characters that code page 437 shows by a
// look-alike (beta as sharp s, micro as mu, ohm as omega) opens the file
// named, and standard error names it as given.

#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

// bash -c on the terminal; $0 is the program, $1 the file's name.
PtySession run(const TempDir& dir, const std::string& command, const std::string& name, const std::string& locale) {
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", command, HISCAT_BINARY, name};
  options.environment = {"LANG=" + locale, "LC_ALL=" + locale};
  return PtySession(options);
}

TEST(FileNameOnTheCommandLine, IsOpenedByItsBytesInEveryLocale) {
  TempDir dir;
  for (const std::string name : {"\xce\xb2.txt", "\xc2\xb5.txt", "\xe2\x84\xa6.txt", "na\xc3\xafve\xe2\x82\xac.txt"}) {
    dir.write(name, "1\n2\n3\n");
    for (const std::string locale : {"C.UTF-8", "C"}) {
      SCOPED_TRACE(name + " in " + locale);
      PtySession session = run(dir, "\"$0\" -p h \"$1\" > plot.txt", name, locale);
      expectCleanEnd(session, 0);
      EXPECT_EQ(session.errorOutput(), "");
    }
  }
}

TEST(FileNameOnTheCommandLine, IsNamedAsGivenWhenMissing) {
  TempDir dir;
  PtySession session = run(dir, "\"$0\" -p h \"$1\" > plot.txt", "\xce\xb2x.txt", "C.UTF-8");
  expectCleanEnd(session, 2);
  EXPECT_EQ(session.errorOutput(), "hiscat: \xce\xb2x.txt: No such file or directory\n");
}

}  // namespace
}  // namespace hiscat::e2e
