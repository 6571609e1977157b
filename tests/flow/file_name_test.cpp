#include "flow/file_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace hiscat {
namespace {

struct NameCase {
  const char* name;
  std::string given;
  NameEncoding encoding;
  std::string bytes;  // what the file system is given
  std::string codes;  // what the screen shows
};

// A name from the command line is opened as given in every locale; only
// what the screen shows depends on it.
TEST(FileName, FromTheCommandLineIsOpenedAsGiven) {
  const NameCase cases[] = {
      {"ASCII", "data.txt", NameEncoding::Utf8, "data.txt", "data.txt"},
      // Code page 437 has one code for both: the screen shows the look-alike.
      {"beta", "\xce\xb2.txt", NameEncoding::Utf8, "\xce\xb2.txt", "\xe1.txt"},
      {"micro", "\xc2\xb5.txt", NameEncoding::Utf8, "\xc2\xb5.txt", "\xe6.txt"},
      {"ohm", "\xe2\x84\xa6.txt", NameEncoding::Utf8, "\xe2\x84\xa6.txt", "\xea.txt"},
      {"a character without a code", "na\xc3\xafve\xe2\x82\xac", NameEncoding::Utf8, "na\xc3\xafve\xe2\x82\xac",
       "na\x8bve?"},
      {"a byte that is no UTF-8", "a\xff", NameEncoding::Utf8, "a\xff", "a?"},
      {"outside UTF-8 a byte is a code", "\xce\xb2.txt", NameEncoding::CodePage, "\xce\xb2.txt", "\xce\xb2.txt"},
  };
  for (const NameCase& c : cases) {
    const FileName name = FileName::fromCommandLine(c.given, c.encoding);
    EXPECT_EQ(name.bytes(), c.bytes) << c.name;
    EXPECT_EQ(name.codes(), c.codes) << c.name;
  }
}

// A typed name is codes: in a UTF-8 locale each meets the file system as
// the UTF-8 of its glyph, once.
TEST(FileName, TypedAtThePromptIsConvertedOnce) {
  const NameCase cases[] = {
      {"ASCII", "data.txt", NameEncoding::Utf8, "data.txt", "data.txt"},
      {"a glyph", "\xe1.txt", NameEncoding::Utf8, "\xc3\x9f.txt", "\xe1.txt"},
      {"outside UTF-8 a code is a byte", "\xe1.txt", NameEncoding::CodePage, "\xe1.txt", "\xe1.txt"},
  };
  for (const NameCase& c : cases) {
    const FileName name = FileName::fromTyped(c.given, c.encoding);
    EXPECT_EQ(name.bytes(), c.bytes) << c.name;
    EXPECT_EQ(name.codes(), c.codes) << c.name;
  }
  EXPECT_TRUE(FileName().empty());
}

}  // namespace
}  // namespace hiscat
