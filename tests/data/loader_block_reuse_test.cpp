// The loader reads lines and fields where they stand in the source's block,
// so these sources hand out one buffer that each block overwrites (as the
// file source does) and one that fails when asked for a block too many.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;

// Blocks of blockSize in one buffer, scribbled over before each block.
class ReusedBufferSource : public ByteSource {
 public:
  ReusedBufferSource(std::string bytes, std::size_t blockSize) : bytes_(std::move(bytes)), buffer_(blockSize, '\0') {}
  std::string_view nextBlock() override {
    std::memset(buffer_.data(), '7', buffer_.size());
    const std::size_t size = std::min(buffer_.size(), bytes_.size() - position_);
    std::memcpy(buffer_.data(), bytes_.data() + position_, size);
    position_ += size;
    return {buffer_.data(), size};
  }

 private:
  std::string bytes_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
};

// The bytes as one block; then the refusal a failed read raises.
class FailingAfterOneBlock : public ByteSource {
 public:
  explicit FailingAfterOneBlock(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view nextBlock() override {
    if (given_) raiseFailure(FailureNumber::FileNotFound);
    given_ = true;
    return bytes_;
  }

 private:
  std::string bytes_;
  bool given_ = false;
};

struct Loaded {
  int rows = 0;
  std::string lastLine;
  std::vector<float> x;
  std::vector<float> y;
};

Loaded load(const std::string& bytes, std::size_t blockSize) {
  Loaded loaded;
  DataSet data;
  ReusedBufferSource lines(bytes, blockSize);
  countRows(lines, data, loaded.lastLine);
  loaded.rows = data.rowCount;
  ReusedBufferSource values(bytes, blockSize);
  readValues(values, data, PlotKind::Scatter);
  for (int i = 1; i <= data.rowCount; ++i) {
    loaded.x.push_back(data.xColumn[i]);
    loaded.y.push_back(data.yColumn[i]);
  }
  return loaded;
}

TEST(LoaderBlockReuse, ReadsAsFromOneWholeBlock) {
  const std::string files[] = {
      "11.2 74.2\r\n13.0 70.3\r\n-0.05,6e3\r\n4.1   55.8\r\n\r\n99 99\r\n"s,
      "1.5 2.5\r\n3.5 4.5\r\n5.5 6.5"s,               // no line end at the end
      "1.5 2.5\r\x00\n3.5 4.5\r\n\x00\x00 7 8\r\n"s,  // NULs beside the line ends
      "1.5 2.5\r\r3.5 4.5\r\n6 7\x1a 9 9\r\n"s,       // a bare CR, then a Ctrl-Z
      "12 34\n\r56 78\r\n  \r\n"s,                    // a line feed inside a line
      "&H10 2%\r\n1D2 .5\r\n+7. 8\r\n"s,
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Loaded whole = load(file, file.size());
    for (const std::size_t blockSize : {1u, 2u, 3u, 4u, 5u, 7u, 11u}) {
      SCOPED_TRACE(blockSize);
      const Loaded split = load(file, blockSize);
      EXPECT_EQ(split.rows, whole.rows);
      EXPECT_EQ(split.lastLine, whole.lastLine);
      EXPECT_EQ(split.x, whole.x);
      EXPECT_EQ(split.y, whole.y);
    }
  }
}

// A field is read to its end, separator and all, before its number: a read
// that fails while the separator is taken is the failure, not the number's.
TEST(LoaderBlockReuse, ReadFailureWhileTakingTheSeparatorComesFirst) {
  struct Case {
    std::string bytes;
    FailureNumber failure;
  };
  const Case cases[] = {
      {"1E99 ", FailureNumber::FileNotFound},   // the blank looks on for more blanks
      {"1E99\r", FailureNumber::FileNotFound},  // the CR looks on for a line feed
      {"1E99,", FailureNumber::Overflow},       // a comma ends the field at once
      {"1E99 5", FailureNumber::Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    DataSet data;
    data.rowCount = 1;
    FailingAfterOneBlock source(c.bytes);
    try {
      readValues(source, data, PlotKind::Histogram);
      ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), c.failure);
    }
  }
}

}  // namespace
}  // namespace hiscat
