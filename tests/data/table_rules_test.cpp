// The rules a table's bytes and fields meet before the reader's own: the
// byte-order mark, the separator sniffed from the first lines, a decimal
// comma.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/byte_order_mark.hpp"
#include "data/decimal_comma.hpp"
#include "data/separator_sniffer.hpp"

namespace hiscat {
namespace {

// The bytes in blocks of the given size.
class Blocks final : public ByteSource {
 public:
  Blocks(std::string bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {}
  std::string_view nextBlock() override {
    const std::string_view rest = std::string_view(bytes_).substr(std::min(at_, bytes_.size()), size_);
    at_ += rest.size();
    return rest;
  }

 private:
  std::string bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string allOf(ByteSource& source) {
  std::string bytes;
  for (std::string_view block = source.nextBlock(); !block.empty(); block = source.nextBlock()) bytes += block;
  EXPECT_TRUE(source.nextBlock().empty());
  return bytes;
}

TEST(ByteOrderMark, PassedOverOnlyAtTheStartInBlocksOfAnySize) {
  const std::string Mark = "\xEF\xBB\xBF";
  const struct {
    std::string bytes;
    std::string data;
  } cases[] = {
      {Mark + "686\n20899\n", "686\n20899\n"},
      {Mark, ""},
      {"", ""},
      {"686\n", "686\n"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"\xEF\xBB"
       "1\n",
       "\xEF\xBB"
       "1\n"},
      {"1\n" + Mark + "2\n", "1\n" + Mark + "2\n"},
      {Mark + Mark + "1", Mark + "1"},
  };
  for (const auto& c : cases) {
    for (const std::size_t size : {1, 2, 3, 4, 4096}) {
      Blocks blocks(c.bytes, size);
      ByteOrderMarkSkipped skipped(blocks);
      EXPECT_EQ(allOf(skipped), c.data) << "blocks of " << size;
    }
  }
}

std::optional<char> sniffed(std::vector<std::string> lines, bool decimalComma = false) {
  return sniffSeparator(lines, decimalComma);
}

TEST(SeparatorSniffer, EachKindOfTable) {
  // CSV with blanks in its text fields, with and without quotes and a header.
  EXPECT_EQ(sniffed({"Name,Size", "libfoo 2 runtime,3472", "bar tools,79", "baz,20899"}), ',');
  EXPECT_EQ(sniffed({"\"a; b\",1", "\"c\",2"}), ',');
  EXPECT_EQ(sniffed({"Datum;Betrag", "23.12.2026;1.234,50", "24.12.2026;99,95"}), ';');
  EXPECT_EQ(sniffed({"a\t1,5", "b\t2;3"}), '\t');
  // ps, ls -l, du: blanks, and the rule without a sniffer.
  EXPECT_EQ(sniffed({"  PID   RSS COMMAND", "    1 12800 /sbin/init"}), std::nullopt);
  EXPECT_EQ(sniffed({"4096\t./a", "12\t./b"}), '\t');
  // Where it falls back: one line, a header alone, mixed separators.
  EXPECT_EQ(sniffed({"1,2"}), ',');
  EXPECT_EQ(sniffed({"when;size"}), ';');
  EXPECT_EQ(sniffed({"1,2", "3 4", "5;6"}), std::nullopt);
  EXPECT_EQ(sniffed({}), std::nullopt);
  // Outside quotes only, and a quote goes on over a line end.
  EXPECT_EQ(sniffed({"\"a,b\" 1", "\"c,d\" 2"}), std::nullopt);
  EXPECT_EQ(sniffed({"\"a", "b,c\";1", "d;2"}), ';');
  EXPECT_EQ(sniffed({"1,\"a"}), ',');
  // With a decimal comma the comma is never the separator.
  EXPECT_EQ(sniffed({"1,5 2,5", "3,5 4"}, true), std::nullopt);
  EXPECT_EQ(sniffed({"a;1,5", "b;2,5"}, true), ';');
}

TEST(DecimalComma, TheCommaIsThePointAndGroupsAreJoined) {
  const struct {
    const char* field;
    const char* read;
  } cases[] = {
      {"1.234,50", "1234.50"},
      {"99,95", "99.95"},
      {"1 234,5", "1234.5"},
      {"1.234.567", "1234567"},
      {"-0,25", "-0.25"},
      {" 12,5 ", " 12.5 "},
      {"12", "12"},
      {"1.5E+3", "15E+3"},
      {",5", ".5"},
      {"12. Mai", "12. Mai"},
      {"EUR 1.000,-", "EUR 1000.-"},
  };
  for (const auto& c : cases) {
    std::string scratch;
    EXPECT_EQ(withDecimalPoint(c.field, scratch), c.read) << c.field;
  }
}

}  // namespace
}  // namespace hiscat
