#include <gtest/gtest.h>

#include <string>

#include "term/cp437.hpp"

namespace hiscat {
namespace {

// A name is shown in the code page; what the code page lacks is a '?', one
// for each character or for each byte that is no UTF-8.
TEST(Utf8TextToCp437Shown, LackingCharactersAndBrokenBytesBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"ascii and controls stay",
       "a\x1b"
       "b\x07",
       "a\x1b"
       "b\x07"},
      {"a glyph the code page has", "na\xc3\xafve", "na\x8bve"},
      {"the euro sign it lacks", "na\xc3\xafve\xe2\x82\xac.txt", "na\x8bve?.txt"},
      {"a four-byte character",
       "a\xf0\x9f\x98\x80"
       "b",
       "a?b"},
      {"the C1 CSI", "p\xc2\x9bq", "p?q"},
      {"a lone byte 155", "p\x9bq", "p?q"},
      {"a cut sequence at the end", "ab\xe2\x82", "ab??"},
      {"an overlong slash",
       "a\xc0\xaf"
       "b",
       "a??b"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8TextToCp437Shown(c.text), c.shown) << c.name;
}

TEST(Utf8TextToCp437Shown, AgreesWithTheStrictConversionWhereThatSucceeds) {
  for (const std::string text : {"", "data.txt", "z\xc3\xbcrich", "\xe2\x95\x94\xe2\x95\x90"}) {
    const auto strict = utf8TextToCp437(text);
    ASSERT_TRUE(strict.has_value()) << text;
    EXPECT_EQ(utf8TextToCp437Shown(text), *strict) << text;
  }
  EXPECT_FALSE(utf8TextToCp437("\xe2\x82\xac").has_value());
  EXPECT_EQ(utf8TextToCp437("a\x01z"), "a\x01z");
}

}  // namespace
}  // namespace hiscat
