// A file that changes between the two passes: the counting pass fixes the
// rows on one version, the value pass reads another. Fewer fields than rows
// is reading past the end of the file; otherwise the values are those of the
// second version, never bytes kept from the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

// Hands out the next version of the file at each open (the last one for
// every open after that), in blocks of blockSize.
class ChangingFile : public FileOpener {
 public:
  ChangingFile(std::vector<std::string> versions, std::size_t blockSize)
      : versions_(std::move(versions)), blockSize_(blockSize) {}
  std::unique_ptr<ByteSource> open(const std::string&) override {
    const std::size_t version = std::min(opens_, versions_.size() - 1);
    ++opens_;
    return std::make_unique<testing::MemoryBytes>(std::make_shared<const std::string>(versions_[version]), blockSize_);
  }
  std::size_t opens() const { return opens_; }

 private:
  std::vector<std::string> versions_;
  std::size_t blockSize_;
  std::size_t opens_ = 0;
};

struct ChangeCase {
  const char* name;
  PlotKind kind;
  std::string first, second;
  int rows;               // counted on the first version
  std::vector<float> xs;  // read from the second, when it holds enough
  std::vector<float> ys;  // Scatter only
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

std::optional<FailureNumber> load(RunState& state, const ChangeCase& c, std::size_t blockSize) {
  ChangingFile file({c.first, c.second}, blockSize);
  state.fileName = "data.txt";
  try {
    loadData(state, c.kind, file);
  } catch (const Failure& failure) {
    return failure.number();
  }
  EXPECT_EQ(file.opens(), 2u);
  return std::nullopt;
}

class FileChangesBetweenPasses : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FileChangesBetweenPasses, ValuesComeFromTheSecondVersion) {
  const ChangeCase& c = GetParam();
  for (std::size_t blockSize : {std::size_t{1}, std::size_t{3}, testing::MemoryBytes::WholeFile}) {
    SCOPED_TRACE("block size " + std::to_string(blockSize));
    RunState state;
    const std::optional<FailureNumber> failure = load(state, c, blockSize);
    EXPECT_EQ(state.data.rowCount, c.rows);
    if (c.xs.empty()) {
      EXPECT_EQ(failure, FailureNumber::InputPastEndOfFile);
      continue;
    }
    ASSERT_EQ(failure, std::nullopt);
    for (int i = 1; i <= c.rows; ++i) {
      EXPECT_EQ(state.data.xColumn[i], c.xs[static_cast<std::size_t>(i - 1)]) << "x " << i;
      if (c.kind == PlotKind::Scatter) {
        EXPECT_EQ(state.data.yColumn[i], c.ys[static_cast<std::size_t>(i - 1)]) << "y " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangesBetweenPasses,
    ::testing::Values(
        ChangeCase{"ShrinksByARow", PlotKind::Histogram, "1\r\n2\r\n3\r\n", "1\r\n2\r\n", 3, {}, {}},
        ChangeCase{"ShrinksToNothing", PlotKind::Histogram, "1\r\n2\r\n3\r\n", "", 3, {}, {}},
        // Cut inside the last number: the field ends with the data.
        ChangeCase{"ShrinksInsideTheLastNumber",
                   PlotKind::Histogram,
                   "10\r\n20\r\n30\r\n",
                   "10\r\n20\r\n3",
                   3,
                   {10, 20, 3},
                   {}},
        ChangeCase{"ShrinksByHalfAPair", PlotKind::Scatter, "1 2\r\n3 4\r\n", "1 2\r\n3", 2, {}, {}},
        // What the first version held after its rows does not count.
        ChangeCase{
            "LosesOnlyWhatFollowedTheRows", PlotKind::Histogram, "1\r\n2\r\n\r\n9\r\n", "1\r\n2\r\n", 2, {1, 2}, {}},
        ChangeCase{"GrowsAndChanges", PlotKind::Scatter, "1 1\r\n", "5 6\r\n7 8\r\n", 1, {5}, {6}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat
