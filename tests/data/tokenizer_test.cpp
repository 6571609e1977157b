// The tokenizer's scans over runs of NULs, blanks and long lines, which go
// a word at a time: the same lines, tokens and looks on as a byte at a time
// (a source of one-byte blocks leaves the words nothing to do), wherever the
// blocks are cut and however many NULs stand between the bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "data/tokenizer.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;
using testing::MemoryBytes;

constexpr std::size_t BlockSizes[] = {1, 3, 8, 31, 64, 4096, MemoryBytes::WholeFile};

// Everything the passes ask of a tokenizer, written down in order: the
// lines by the line rule, then the tokens by the stream's rules.
std::vector<std::string> walk(const std::string& bytes, std::size_t blockSize) {
  std::vector<std::string> seen;
  const auto bytesShared = std::make_shared<const std::string>(bytes);
  try {
    MemoryBytes source(bytesShared, blockSize);
    Tokenizer in(source);
    while (!in.atEnd()) {
      const std::string line(in.nextLine().text);
      seen.push_back("line " + std::to_string(in.line()) + " [" + line + "]");
      if (isBlankLine(line)) {
        const std::optional<int> next = in.lineOfNextRow();
        seen.push_back("blank, next row " + (next ? std::to_string(*next) : "none"s));
        break;
      }
    }
  } catch (const Failure& failure) {
    seen.push_back("lines failed " + std::to_string(static_cast<int>(failure.number())));
  }
  try {
    MemoryBytes source(bytesShared, blockSize);
    Tokenizer in(source);
    constexpr const char* Kinds[] = {"text", "blank", "separator", "line end", "end"};
    for (int k = 0; k < 200; ++k) {
      const Token token = in.next();
      seen.push_back(std::string(Kinds[static_cast<int>(token.kind)]) + " " + std::to_string(token.line) + " [" +
                     std::string(token.text) + "]");
      if (token.kind == Token::Kind::End) break;
      if (token.kind == Token::Kind::Text) seen.push_back(in.moreOnLine() ? "more" : "no more");
    }
  } catch (const Failure& failure) {
    seen.push_back("tokens failed " + std::to_string(static_cast<int>(failure.number())));
  }
  return seen;
}

std::string withoutNuls(std::string bytes) {
  std::erase(bytes, '\0');
  return bytes;
}

// Random files of numbers, blanks, tabs, commas, line ends of all kinds and
// runs of NULs from one to a few hundred bytes, now and then a Ctrl-Z.
TEST(TokenizerScan, NulRunsAndBlockCutsChangeNothing) {
  std::mt19937 random(18);
  const std::string pieces[] = {"1",    "25", "-3.5", "7e2", "x",  " ",    "   ",          "\t",
                                " \t ", ",",  "\r\n", "\n",  "\r", "\n\r", "            ", "\t\t\t\t\t\t\t\t\t"};
  for (int file = 0; file < 300; ++file) {
    std::string bytes;
    const int length = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < length; ++i) {
      const int pick = std::uniform_int_distribution<int>(0, 19)(random);
      if (pick < 16) {
        bytes += pieces[pick];
      } else if (pick < 19) {
        bytes.append(std::uniform_int_distribution<std::size_t>(1, pick == 18 ? 300 : 9)(random), '\0');
      } else if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
        bytes += '\x1a';
      }
    }
    const std::vector<std::string> expected = walk(withoutNuls(bytes), MemoryBytes::WholeFile);
    for (const std::size_t blockSize : BlockSizes) {
      ASSERT_EQ(walk(bytes, blockSize), expected) << "file " << file << ", blocks of " << blockSize;
    }
  }
}

TEST(TokenizerScan, LongNulRuns) {
  const std::string nuls(1 << 20, '\0');
  for (const std::size_t blockSize :
       {std::size_t{4096}, std::size_t{65536}, std::size_t{1000}, MemoryBytes::WholeFile}) {
    SCOPED_TRACE(blockSize);
    EXPECT_EQ(walk(nuls, blockSize), walk("", MemoryBytes::WholeFile));
    // A number at every offset of the scan's steps, after and inside NULs.
    for (std::size_t offset = 0; offset < 40; ++offset) {
      const std::string bytes = nuls.substr(0, 70000 + offset) + "1" + nuls.substr(0, offset) + "2\r\n" + nuls;
      EXPECT_EQ(walk(bytes, blockSize), walk("12\r\n", MemoryBytes::WholeFile)) << offset;
    }
    EXPECT_EQ(walk(nuls + "\x1a" + "5\r\n", blockSize), walk("", MemoryBytes::WholeFile));
  }
}

// Text with tabs and other control bytes between words of plain text, and
// a line end at every offset, read over blocks that cut it anywhere.
TEST(TokenizerScan, LongLinesAcrossBlocks) {
  std::string text;
  for (int i = 0; text.size() < 30000; ++i) {
    text += std::to_string(i * 7919);
    text += i % 5 == 0 ? "\t" : i % 7 == 0 ? "\x01\x1b" : " ";
  }
  for (const std::size_t blockSize : {std::size_t{7}, std::size_t{1000}, std::size_t{4096}, MemoryBytes::WholeFile}) {
    for (std::size_t cut = text.size() - 20; cut <= text.size(); ++cut) {
      const std::string line = text.substr(0, cut);
      const auto bytes = std::make_shared<const std::string>(line + "\r\n" + line + "\n");
      MemoryBytes source(bytes, blockSize);
      Tokenizer in(source);
      ASSERT_EQ(in.nextLine().text, line) << blockSize << " " << cut;
      // A lone line feed ends a line as CR LF does.
      ASSERT_EQ(in.nextLine().text, line) << blockSize << " " << cut;
      EXPECT_TRUE(in.atEnd());
    }
  }
}

// The look on after a blank line stops after 32768 blanks, tabs, NULs and
// line ends, each counting one, wherever the blocks are cut.
TEST(TokenizerScan, LookOnLimitCountsEveryBlankAndLineEnd) {
  const std::string items[] = {" ", "\t", std::string(1, '\0'), "\r\n"};
  for (const int count : {32767, 32768}) {
    std::string bytes = "\r\n";
    int lineEnds = 0;
    for (int i = 0; i < count; ++i) {
      const int pick = (i * 31 + i / 97) % 4;
      bytes += items[pick];
      lineEnds += pick == 3 ? 1 : 0;
    }
    bytes += "5\r\n";
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{333}, std::size_t{4096}, MemoryBytes::WholeFile}) {
      MemoryBytes source(std::make_shared<const std::string>(bytes), blockSize);
      Tokenizer in(source);
      ASSERT_EQ(in.nextLine().text, "");
      const std::optional<int> next = in.lineOfNextRow();
      if (count == 32767) {
        EXPECT_EQ(next, 2 + lineEnds) << blockSize;
      } else {
        EXPECT_EQ(next, std::nullopt) << blockSize;
      }
    }
  }
}

TEST(TokenizerScan, BlankLines) {
  EXPECT_TRUE(isBlankLine(""));
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string line(length, ' ');
    for (std::size_t i = 0; i < length; i += 3) line[i] = '\t';
    EXPECT_TRUE(isBlankLine(line)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char other : {'0', '\0', '\r', '\x0b', '!', '\xa0'}) {
        std::string marked = line;
        marked[at] = other;
        EXPECT_FALSE(isBlankLine(marked)) << length << " " << at << " " << int(other);
      }
    }
  }
}

}  // namespace
}  // namespace hiscat
