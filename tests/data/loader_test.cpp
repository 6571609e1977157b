/*
 * Checks the loader at three levels: the counting pass, the value pass, and loadData, which runs
 * both and leaves the value ranges. Sources in memory cut the same bytes into blocks of different
 * sizes and count what is asked of them, so the tests see how far a pass reads as well as what it
 * returns. For loadData, an opener hands out a new source per open and tracks how many are alive,
 * which shows that the first pass has let go before the second begins and that failures release
 * the file. The last tests call scanRange directly on columns filled by hand, counted from 1.
 */
#include "data/loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;

// As the largest size_t it loses every std::min against the bytes left, so the first block holds
// them all. Dividing an offset by it gives 0, which keeps the expected block counts below right
// for this size too.
constexpr std::size_t WholeFile = std::string::npos;
// Block sizes that put block ends between every pair of bytes, at every
// other one, and nowhere.
constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, WholeFile};

// Bytes from memory in blocks of blockSize; counts the blocks asked for.
class MemorySource : public ByteSource {
 public:
  // The live counter is optional and belongs to the caller, who must keep it alive longer than the
  // source.
  explicit MemorySource(std::string bytes, std::size_t blockSize = WholeFile, int* live = nullptr)
      : bytes_(std::move(bytes)), blockSize_(blockSize), live_(live) {
    if (live_ != nullptr) ++*live_;
  }
  // The destructor also runs while a failure unwinds the stack, so the counter drops back even
  // when a pass ends by an exception.
  ~MemorySource() override {
    if (live_ != nullptr) --*live_;
  }
  std::string_view nextBlock() override {
    // Every request counts, including one that gets an empty block at the end of the bytes.
    ++calls_;
    // position_ never passes the size, so the subtraction cannot wrap; once all bytes are given,
    // the size is 0 and the block is empty. With 8 bytes in blocks of 3, the sizes are 3, 3, 2, 0.
    const std::size_t size = std::min(blockSize_, bytes_.size() - position_);
    const std::string_view block(bytes_.data() + position_, size);
    position_ += size;
    return block;
  }
  std::size_t calls() const { return calls_; }

 private:
  std::string bytes_;
  std::size_t blockSize_;
  int* live_;
  std::size_t position_ = 0;
  std::size_t calls_ = 0;
};

// One byte repeated without end (capped, so that a loader that never stops
// fails the test instead of hanging it), in blocks that do not divide the
// length limit.
class EndlessSource : public ByteSource {
 public:
  explicit EndlessSource(char byte) : block_(Block, byte) {}
  std::string_view nextBlock() override {
    // Without this stop a loader with no length limit would loop for good. An empty block then
    // ends the data, and the tests see the excess in served_.
    if (served_ >= Cap) return {};
    served_ += Block;
    return block_;
  }
  static constexpr std::size_t Block = 1000;
  static constexpr std::size_t Cap = 64 * 1024 * 1024;
  std::size_t served_ = 0;

 private:
  std::string block_;
};

// Named files in memory. Checks that a pass never opens the file while the
// other pass still holds it.
class MemoryFiles : public FileOpener {
 public:
  // Adding a name again replaces its earlier bytes.
  void add(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    // The name is noted before any refusal, so refused opens are in the list too and its length is
    // the number of the current open.
    opened.push_back(name);
    EXPECT_EQ(live, 0) << "file opened while the previous pass still holds it";
    auto found = files_.find(name);
    // The length is at least 1 here, so a failOpenNumber of 0 never matches. With 2, the first
    // open succeeds and the second is refused.
    if (found == files_.end() || static_cast<int>(opened.size()) == failOpenNumber) {
      raiseFailure(FailureNumber::FileNotFound);
    }
    // Each source gets its own copy of the bytes and starts at their beginning. It points at live,
    // so the opener has to outlive the sources it gives out.
    return std::make_unique<MemorySource>(found->second, WholeFile, &live);
  }
  std::vector<std::string> opened;
  int live = 0;
  int failOpenNumber = 0;  // the n-th open is refused; 0: none

 private:
  std::map<std::string, std::string> files_;
};

// Turns a raised Failure into its number so that a test can compare it. If the action returns
// normally, the test is marked failed and the value returned carries no meaning.
FailureNumber failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  ADD_FAILURE() << "no failure raised";
  return FailureNumber{};
}

// The opener stays beside the state so that a test can look at the opens and the live count after
// loading.
struct Loaded {
  RunState state;
  MemoryFiles files;
};

// If loadData raises, the half-filled object is destroyed and only the failure reaches the caller.
// Tests that inspect the files after a failure therefore build a Loaded themselves.
std::unique_ptr<Loaded> load(const std::string& bytes, PlotKind kind) {
  auto loaded = std::make_unique<Loaded>();
  loaded->state.fileName = "data.txt";
  loaded->files.add("data.txt", bytes);
  loadData(loaded->state, kind, loaded->files);
  return loaded;
}

// Copies indices 1 to count into an ordinary vector; index 0 is left out.
std::vector<float> column(const Column& values, int count) {
  std::vector<float> result;
  for (int i = 1; i <= count; ++i) result.push_back(values[i]);
  return result;
}

// The length comes from the loaded row count, so comparing with an expected list checks the count
// as well as the values.
std::vector<float> xValues(const Loaded& loaded) {
  return column(loaded.state.data.xColumn, loaded.state.data.rowCount);
}
std::vector<float> yValues(const Loaded& loaded) {
  return column(loaded.state.data.yColumn, loaded.state.data.rowCount);
}

// Reads `count` histogram fields straight from the bytes.
std::vector<float> readFields(const std::string& bytes, int count, std::size_t blockSize) {
  MemorySource source(bytes, blockSize);
  DataSet data;
  // The value pass trusts rowCount to say how much to read, and a histogram reads one field per
  // row, so the counting pass can be left out here.
  data.rowCount = static_cast<std::int16_t>(count);
  readValues(source, data, PlotKind::Histogram);
  return column(data.xColumn, count);
}

// Each line holds its own number, so a line text of "1501" tells directly which line was read
// last.
std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

// --- counting pass -------------------------------------------------------

struct RowCase {
  const char* what;
  std::string bytes;
  int rows;
  std::string lastLine;
};

class CountRowsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(CountRowsTest, CountsRowsUpToTheEndOfData) {
  const RowCase& c = GetParam();
  for (const std::size_t blockSize : BlockSizes) {
    SCOPED_TRACE(blockSize);
    MemorySource source(c.bytes, blockSize);
    DataSet data;
    // The stale 99 and 1 prove that countRows sets both members itself, even for an empty file.
    data.rowCount = 99;
    data.overLimit = 1;
    std::string lineText;
    countRows(source, data, lineText);
    EXPECT_EQ(data.rowCount, c.rows);
    EXPECT_EQ(data.overLimit, 0);
    EXPECT_EQ(lineText, c.lastLine);
  }
}

// In "0\r1\n\r2\r\n3\r\n" the CR after the LF closes an empty line, so the count is 2 and the last
// line is empty. A blank line is not counted, but its text is what remains. The literals need
// care: \000 takes three digits so that the 2 after it stays a character, and "\x1a" stands apart
// because the hex escape would swallow the 1.
INSTANTIATE_TEST_SUITE_P(Lines, CountRowsTest,
                         ::testing::Values(RowCase{"empty file", "", 0, ""},
                                           RowCase{"CR-LF line ends", "1\r\n2\r\n3\r\n", 3, "3"},
                                           RowCase{"CR alone ends a line", "1\r2\r3\r", 3, "3"},
                                           RowCase{"last line without line end", "1\r\n2\r\n3", 3, "3"},
                                           RowCase{"a lone LF after CR LF makes a blank line", "1\r\n\n2\r\n", 1, ""},
                                           RowCase{"CR first, then LFs: each ends a line", "0\r1\n2\n3\n", 4, "3"},
                                           RowCase{"LF then CR are two line ends", "0\r1\n\r2\r\n3\r\n", 2, ""},
                                           RowCase{"CR LF, LF and CR mixed", "1\r\n2\n3\r4", 4, "4"},
                                           RowCase{"NUL bytes dropped", "1\0\r\n\0\r\n2\r\n"s, 1, ""},
                                           RowCase{"NUL bytes inside a line", "1\0\0002\r\n"s, 1, "12"},
                                           RowCase{"first line blank", "   \r\n1\r\n", 0, "   "},
                                           RowCase{"first line empty", "\r\n1\r\n", 0, ""},
                                           RowCase{"blank line stops the rows", "1\r\n2\r\n  \r\n3\r\n4\r\n", 2, "  "},
                                           RowCase{"line holding only a tab is blank", "1\r\n\t\r\n2\r\n", 1, "\t"},
                                           RowCase{"blanks around a tab", "  \t  \r\n", 0, "  \t  "},
                                           RowCase{"tab inside a row", "1\t2\r\n3\r\n", 2, "3"},
                                           RowCase{"blanks only up to the end", "1\r\n   ", 1, "   "},
                                           RowCase{"Ctrl-Z after the last line end", "1\r\n2\r\n\x1a", 2, "2"},
                                           RowCase{"Ctrl-Z ends the data", "1\r\n2\x1a\r\n3\r\n", 2, "2"},
                                           RowCase{"Ctrl-Z first",
                                                   "\x1a"
                                                   "1\r\n",
                                                   0, ""}),
                         [](const ::testing::TestParamInfo<RowCase>& param) {
                           // Builds the test name from the label, with an underscore for each
                           // character that is not a letter or digit; the labels must stay
                           // distinct after that.
                           std::string name;
                           for (const char c : std::string(param.param.what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(CountRows, StopsAtTheRowLimit) {
  struct Case {
    int lines;
    int rows;
    int overLimit;
    std::string lastLine;
  };
  for (const Case& c : {Case{1499, 1499, 0, "1499"}, Case{1500, 1500, 0, "1500"}, Case{1501, 1500, 1, "1501"},
                        Case{3000, 1500, 1, "1501"}}) {
    SCOPED_TRACE(c.lines);
    MemorySource source(numberedLines(c.lines));
    DataSet data;
    std::string lineText;
    countRows(source, data, lineText);
    EXPECT_EQ(data.rowCount, c.rows);
    EXPECT_EQ(data.overLimit, c.overLimit);
    EXPECT_EQ(lineText, c.lastLine);
  }
}

TEST(CountRows, NoBlockAfterTheCtrlZIsAskedOfTheFile) {
  const std::string bytes =
      "1\r\n2\r\n\x1a"
      "3\r\n4\r\n";
  for (const std::size_t blockSize : BlockSizes) {
    SCOPED_TRACE(blockSize);
    MemorySource source(bytes, blockSize);
    DataSet data;
    std::string lineText;
    countRows(source, data, lineText);
    // The Ctrl-Z has offset 6, so blocks of 1, 2, 3 and 7 bytes allow 7, 4, 3 and 1 requests, and
    // the whole file allows 1. The block holding it must be the last one asked for.
    EXPECT_EQ(source.calls(), bytes.find('\x1a') / blockSize + 1);
  }
}

TEST(CountRows, LineLimitIs32767Bytes) {
  {
    // The line end does not count towards the length: 32767 bytes followed by CR LF are accepted,
    // and one byte more is refused.
    MemorySource source(std::string(32767, 'x') + "\r\n");
    DataSet data;
    std::string lineText;
    countRows(source, data, lineText);
    EXPECT_EQ(data.rowCount, 1);
    EXPECT_EQ(lineText.size(), 32767u);
  }
  MemorySource source(std::string(32768, 'x') + "\r\n");
  DataSet data;
  std::string lineText;
  EXPECT_EQ(failureOf([&] { countRows(source, data, lineText); }), FailureNumber::StringTooLong);
}

TEST(CountRows, OverLongLineFailsWithoutReadingOn) {
  // Neither the length of the file nor its lack of line ends makes the
  // pass read further than the longest line it may hold.
  for (const char byte : {'x', ' ', '\t'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    EndlessSource source(byte);
    DataSet data;
    std::string lineText;
    EXPECT_EQ(failureOf([&] { countRows(source, data, lineText); }), FailureNumber::StringTooLong);
    // The 32768th byte arrives in the 33rd block, at 33000 bytes served, within the bound of
    // 33768. The extra block allows for the limit falling inside a block.
    EXPECT_LE(source.served_, 32768u + EndlessSource::Block);
    // Room for growth by doubling is allowed, but the text must not be gathered far beyond the
    // limit before the failure. Blanks and tabs are tried too, since a line of them alone could
    // look like one to be skipped.
    EXPECT_LE(lineText.capacity(), 2u * 32768u);
  }
}

// --- value pass ----------------------------------------------------------

// The cutting of fields, whatever the block ends of the source.
class ReadValuesTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  // The parameter is the block size, so every TEST_P of this suite runs once for each entry of
  // BlockSizes.
  std::vector<float> fields(const std::string& bytes, int count) { return readFields(bytes, count, GetParam()); }
};

TEST_P(ReadValuesTest, SeparatorsReadTheSame) {
  // Blanks around one comma or one line end belong to the same separator, so none of these makes
  // an empty field. Each is used twice, which also tests it after a field that itself followed a
  // separator.
  const char* const separators[] = {",", " ", "   ", " ,", ", ", "  ,  ", "\r\n", "\r", " \r\n", "  \r", "\r\n  "};
  for (const char* separator : separators) {
    const std::string bytes = "5"s + separator + "7" + separator + "9";
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(fields(bytes, 3), (std::vector<float>{5, 7, 9}));
  }
}

TEST_P(ReadValuesTest, FieldCutting) {
  struct Case {
    std::string bytes;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"  5,7", {5, 7}},                  // blanks before a field skipped
      {"5,,7", {5, 0, 7}},                // two commas: an empty field between
      {"5 ,,7", {5, 0, 7}},               // the first comma goes with the blank
      {"5 \r\n\r\n7", {5, 0, 7}},         // a second line end is an empty field
      {"5\r\n\n7", {5, 0, 7}},            // a lone LF after CR LF is a second line end
      {"0\r1\n2\n3\n", {0, 1, 2, 3}},     // a lone LF ends a field as a CR does
      {"0\r1\n\r2\r3", {0, 1, 0, 2, 3}},  // LF CR: two line ends, an empty field
      {"0\r\n1\n\n2", {0, 1, 0, 2}},      // an LF is never part of a field
      {"1\t2,3", {1, 2, 3}},              // a tab is a blank
      {"1\0002,3"s, {12, 3}},             // NUL dropped
      {"12abc 4", {12, 4}},               // the file rules of the number
      {"-3E2,7.5", {-300, 7.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // The number of fields asked for is the length of the expected list. For "5 ,,7" that is
    // three: the blank and first comma end the 5, the second comma ends an empty field read as 0,
    // and then comes 7.
    EXPECT_EQ(fields(c.bytes, static_cast<int>(c.values.size())), c.values);
  }
}

TEST_P(ReadValuesTest, ReadingPastTheEndOfDataFails) {
  struct Case {
    std::string bytes;
    int count;
  };
  // Blanks alone do not make a field: in "5 ,  " the comma goes with the 5, and the blanks after
  // it run into the end. NULs are dropped, so "5,\0\0" likewise has nothing left for a second
  // field.
  const Case cases[] = {
      {"", 1}, {"   ", 1}, {"5,", 2}, {"5 ,  ", 2}, {"5\r\n", 2}, {"5\r\n  ", 2}, {"5\x1a 7", 2}, {"5,\0\0"s, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(failureOf([&] { fields(c.bytes, c.count); }), FailureNumber::InputPastEndOfFile);
  }
}

TEST_P(ReadValuesTest, EndOfDataEndsTheLastField) {
  EXPECT_EQ(fields("5,7", 2), (std::vector<float>{5, 7}));
  // The literal is split because the hex escape would otherwise take in the 8. The result must be
  // 7, not 78, as the Ctrl-Z ends both the field and the data.
  EXPECT_EQ(fields("5,7\x1a"
                   "8",
                   2),
            (std::vector<float>{5, 7}));
  // Here a line end follows the blank, so there is an empty second field, which reads as 0.
  // Without that line end the read would fail as past the end.
  EXPECT_EQ(fields("5, \r\n", 2), (std::vector<float>{5, 0}));
}

TEST(ReadValues, RowCountZeroReadsNothing) {
  for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
    MemorySource source("1\r\n2\r\n");
    DataSet data;
    readValues(source, data, kind);
    // With no rows to fill, not even the first block may be requested.
    EXPECT_EQ(source.calls(), 0u);
  }
}

TEST_P(ReadValuesTest, NoBlockAfterTheCtrlZIsAskedOfTheFile) {
  const std::string bytes = "1 2\r\n3\x1a 4\r\n";
  MemorySource source(bytes, GetParam());
  DataSet data;
  data.rowCount = 2;
  // Two scatter rows need four fields, but the Ctrl-Z leaves three, so the y of row 2 is missing.
  EXPECT_EQ(failureOf([&] { readValues(source, data, PlotKind::Scatter); }), FailureNumber::InputPastEndOfFile);
  EXPECT_EQ(source.calls(), bytes.find('\x1a') / GetParam() + 1);
  // The x of row 2 is stored before its y is read, so it stays in the column after the failure.
  EXPECT_EQ(data.xColumn[2], 3.0f);
}

TEST_P(ReadValuesTest, FieldLimitIs32767Bytes) {
  // The comma is not part of the length, so a field of 32767 zeros still reads as 0 and the 5
  // after it is found.
  EXPECT_EQ(fields(std::string(32767, '0') + ",5", 2), (std::vector<float>{0, 5}));
  EXPECT_EQ(failureOf([&] { fields(std::string(32768, '0') + ",5", 2); }), FailureNumber::StringTooLong);
}

TEST(ReadValues, OverLongFieldFailsWithoutReadingOn) {
  for (const char byte : {'0', 'x'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    EndlessSource source(byte);
    DataSet data;
    data.rowCount = 1;
    // The limit goes by length and not by content: digits and letters that could never form a
    // number fail alike, before any conversion is seen.
    EXPECT_EQ(failureOf([&] { readValues(source, data, PlotKind::Histogram); }), FailureNumber::StringTooLong);
    EXPECT_LE(source.served_, 32768u + EndlessSource::Block);
  }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, ReadValuesTest, ::testing::ValuesIn(BlockSizes),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           // Without its own name this size would show up as the huge number
                           // behind npos.
                           return param.param == WholeFile ? std::string("WholeFile")
                                                           : "Blocks" + std::to_string(param.param);
                         });

// --- the whole loader ----------------------------------------------------

TEST(LoadData, HistogramOfOneColumn) {
  const auto loaded = load("3\r\n1.5\r\n-2\r\n8\r\n", PlotKind::Histogram);
  EXPECT_EQ(loaded->state.data.rowCount, 4);
  EXPECT_EQ(loaded->state.data.overLimit, 0);
  EXPECT_EQ(xValues(*loaded), (std::vector<float>{3, 1.5f, -2, 8}));
  EXPECT_EQ(loaded->state.rawX.min, -2.0f);
  EXPECT_EQ(loaded->state.rawX.max, 8.0f);
  // One open for each pass, both of the same name; the live count of 0 then shows that the second
  // source was released as well.
  EXPECT_EQ(loaded->files.opened, (std::vector<std::string>{"data.txt", "data.txt"}));
  EXPECT_EQ(loaded->files.live, 0);
}

TEST(LoadData, HistogramOfTwoNumbersPerLineTakesTheStream) {
  // Four lines give four rows, and a histogram takes one field for each row regardless of line
  // ends. Only 1 to 4 are read, so the maximum is 4 and not 8.
  const auto loaded = load("1 2\r\n3 4\r\n5 6\r\n7 8\r\n", PlotKind::Histogram);
  EXPECT_EQ(loaded->state.data.rowCount, 4);
  EXPECT_EQ(xValues(*loaded), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(loaded->state.rawX.max, 4.0f);
}

TEST(LoadData, ScatterTakesTwoFieldsPerRow) {
  // The three rows use a comma with a blank after it, a blank alone and a comma with a blank
  // before it, and each must give one pair.
  const auto loaded = load("1, 10\r\n2 20\r\n3 ,30\r\n", PlotKind::Scatter);
  EXPECT_EQ(xValues(*loaded), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(yValues(*loaded), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(loaded->state.rawX.min, 1.0f);
  EXPECT_EQ(loaded->state.rawY.max, 30.0f);
}

TEST(LoadData, ScatterOfOneNumberPerLineRunsOutOfData) {
  // Three lines ask for six fields but only three exist: 1 and 2 fill row 1, 3 becomes the x of
  // row 2, and its y runs past the end.
  EXPECT_EQ(failureOf([] { load("1\r\n2\r\n3\r\n", PlotKind::Scatter); }), FailureNumber::InputPastEndOfFile);
}

TEST(LoadData, ScatterReadsOnAcrossTheBlankLine) {
  // The count stops at the blank line with 2 rows, but the four fields are taken straight on: 1,
  // 2, the empty line as 0, then 3. So the rows are (1, 2) and (0, 3), and the 4 is never read.
  const auto loaded = load("1\r\n2\r\n\r\n3\r\n4\r\n", PlotKind::Scatter);
  EXPECT_EQ(loaded->state.data.rowCount, 2);
  EXPECT_EQ(xValues(*loaded), (std::vector<float>{1, 0}));
  EXPECT_EQ(yValues(*loaded), (std::vector<float>{2, 3}));
}

TEST(LoadData, OverLimitReadsTheFirst1500Rows) {
  const auto loaded = load(numberedLines(1600), PlotKind::Histogram);
  EXPECT_EQ(loaded->state.data.rowCount, 1500);
  EXPECT_EQ(loaded->state.data.overLimit, 1);
  EXPECT_EQ(loaded->state.data.xColumn[1500], 1500.0f);
  EXPECT_EQ(loaded->state.rawX.max, 1500.0f);
}

TEST(LoadData, NoRowsKeepsTheStartRanges) {
  // Three ways to get no rows: no bytes, a blank first line, and a Ctrl-Z before anything else.
  for (const std::string& bytes : {""s, "   \r\n5 6\r\n"s,
                                   "\x1a"
                                   "5 6\r\n"s}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const auto loaded = load(bytes, PlotKind::Scatter);
    EXPECT_EQ(loaded->state.data.rowCount, 0);
    // With no rows the minimum stays above the maximum, so code using these ranges has to allow
    // for an empty set.
    EXPECT_EQ(loaded->state.rawX.min, 1E+11f);
    EXPECT_EQ(loaded->state.rawX.max, -1E+11f);
    EXPECT_EQ(loaded->state.rawY.min, 1E+11f);
    EXPECT_EQ(loaded->state.rawY.max, -1E+11f);
    // The file is opened for the value pass even when the count found no rows.
    EXPECT_EQ(loaded->files.opened.size(), 2u);
  }
}

TEST(LoadData, HistogramLeavesTheYSideAlone) {
  Loaded loaded;
  loaded.state.fileName = "d";
  loaded.files.add("d", "4\r\n5\r\n");
  // Both y members get values that loading would not produce, so any write to them by a histogram
  // shows.
  loaded.state.data.yColumn[1] = 42.0f;
  loaded.state.rawY = ValueRange{-7.0f, 7.0f};
  loadData(loaded.state, PlotKind::Histogram, loaded.files);
  EXPECT_EQ(loaded.state.data.yColumn[1], 42.0f);
  EXPECT_EQ(loaded.state.rawY.min, -7.0f);
  EXPECT_EQ(loaded.state.rawY.max, 7.0f);
}

TEST(LoadData, RefusedOpenAtEitherPassFails) {
  // 1 refuses the counting pass and 2 the value pass. In the second case the live count also shows
  // that the source of the first pass is gone.
  for (const int refused : {1, 2}) {
    SCOPED_TRACE(refused);
    Loaded loaded;
    loaded.state.fileName = "data.txt";
    loaded.files.add("data.txt", "1\r\n");
    loaded.files.failOpenNumber = refused;
    EXPECT_EQ(failureOf([&] { loadData(loaded.state, PlotKind::Histogram, loaded.files); }),
              FailureNumber::FileNotFound);
    EXPECT_EQ(loaded.files.live, 0);
  }
}

TEST(LoadData, FileIsClosedWhenAPassFails) {
  Loaded loaded;
  loaded.state.fileName = "data.txt";
  loaded.files.add("data.txt", "1\r\n2\r\n");
  // Counting succeeds with 2 rows, then the value pass needs four fields and finds two. It fails
  // while holding its source, so a live count of 0 means that unwinding released it.
  EXPECT_EQ(failureOf([&] { loadData(loaded.state, PlotKind::Scatter, loaded.files); }),
            FailureNumber::InputPastEndOfFile);
  EXPECT_EQ(loaded.files.opened.size(), 2u);
  EXPECT_EQ(loaded.files.live, 0);
}

// --- range scan ----------------------------------------------------------

TEST(ScanRange, StartsFromPlusAndMinus1E11WithStrictTests) {
  struct Case {
    std::vector<float> values;
    float min;
    float max;
  };
  // A value equal to the start changes nothing under a strict test: 1E+11 leaves the minimum where
  // it began, and 5E+11 is not below it either. One value such as 3 passes both tests, so both
  // ends must be checked for each value rather than one or the other.
  const Case cases[] = {
      {{}, 1E+11f, -1E+11f},
      {{3}, 3, 3},  // one value sets both
      {{2, -1, 5, 0}, -1, 5},
      {{1E+11f, 5E+11f}, 1E+11f, 5E+11f},      // min never goes below its start
      {{-1E+11f, -3E+11f}, -3E+11f, -1E+11f},  // nor max above its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    Column values;
    // The list counts from 0 and the column from 1, hence the shift by one.
    for (std::size_t i = 0; i < c.values.size(); ++i) values[static_cast<int>(i) + 1] = c.values[i];
    const ValueRange range = scanRange(values, static_cast<int>(c.values.size()));
    EXPECT_EQ(range.min, c.min);
    EXPECT_EQ(range.max, c.max);
  }
}

TEST(ScanRange, LooksOnlyAtTheFirstCountValues) {
  Column values;
  values[1] = 4;
  values[2] = 6;
  // This lies beyond the count of 2, as leftovers from an earlier load might. If the scan ran one
  // too far, the minimum would be -100 instead of 4.
  values[3] = -100;
  const ValueRange range = scanRange(values, 2);
  EXPECT_EQ(range.min, 4.0f);
  EXPECT_EQ(range.max, 6.0f);
}

}  // namespace
}  // namespace hiscat
