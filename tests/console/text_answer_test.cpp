#include "console/text_answer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hiscat {
namespace {

struct AnswerCase {
  const char* line;
  std::optional<std::string> answer;  // nullopt: rejected
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '[' << c.line << ']'; }

class TextAnswerTable : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TextAnswerTable, GivesAnswerOrRejects) { EXPECT_EQ(textAnswer(GetParam().line), GetParam().answer); }

INSTANTIATE_TEST_SUITE_P(Lines, TextAnswerTable,
                         ::testing::Values(
                             // Unquoted: leading blanks, tabs and line feeds go, trailing blanks go.
                             AnswerCase{" data.txt ", "data.txt"}, AnswerCase{"h", "h"}, AnswerCase{"H", "H"},
                             AnswerCase{"", ""}, AnswerCase{"   ", ""}, AnswerCase{"\t\n x y ", "x y"},
                             AnswerCase{"abc\t", "abc\t"},    // only code 32 is trimmed at the end
                             AnswerCase{"a\"b\"", "a\"b\""},  // a quote not at the start is ordinary
                             AnswerCase{"\t", ""},
                             // A comma ends an unquoted answer and rejects it.
                             AnswerCase{"a,b", std::nullopt}, AnswerCase{"x,", std::nullopt},
                             AnswerCase{",", std::nullopt}, AnswerCase{"  ,  ", std::nullopt},
                             // Quoted: commas and blanks kept; only blanks, tabs, line feeds after it.
                             AnswerCase{"\"a,b\"", "a,b"}, AnswerCase{" \"  a b  \"", "  a b  "},
                             AnswerCase{"\"\"", ""}, AnswerCase{"\"abc\" \t\n", "abc"}, AnswerCase{"\"abc", "abc"},
                             AnswerCase{"\"a,b  ", "a,b  "}, AnswerCase{"\"abc\"x", std::nullopt},
                             AnswerCase{"\"abc\" ,", std::nullopt}, AnswerCase{"\"a\"\"b\"", std::nullopt}));

}  // namespace
}  // namespace hiscat
