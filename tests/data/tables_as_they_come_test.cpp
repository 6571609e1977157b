// Tables as real exports write them, read by the loader in blocks of every
// size: a byte-order mark in both ways of reading, the separator sniffed
// from the first records, a decimal comma, quoted fields over line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using testing::MemoryBytes;
using testing::MemoryFiles;

// What one load leaves behind. The two note vectors run in parallel: the same index in both
// belongs to the same kept note. For a histogram y stays empty.
struct Reading {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<DataNote::Kind> notes;
  std::vector<int> noteLines;
};

// Nothing is caught here, so a failure raised by loadData ends the test instead of passing for an
// empty reading.
Reading load(const std::string& bytes, PlotKind kind, const ReadOptions& options, std::size_t blockSize) {
  MemoryFiles files(blockSize);
  files.add("F", bytes);
  RunState state;
  state.fileName = "F";
  state.reading = options;
  loadData(state, kind, files);
  Reading reading;
  // Rows are numbered from 1 in the columns, while the vectors filled here start at 0.
  for (int i = 1; i <= state.data.rowCount; ++i) {
    reading.x.push_back(state.data.xColumn[i]);
    if (kind == PlotKind::Scatter) reading.y.push_back(state.data.yColumn[i]);
  }
  for (const DataNote& note : state.dataNotes.kept) {
    reading.notes.push_back(note.kind);
    reading.noteLines.push_back(note.line);
  }
  return reading;
}

// A y of 0 asks for no second column; expectEveryBlockSize then loads a histogram.
ReadOptions columns(int x, int y = 0) {
  ReadOptions options;
  options.xField = x;
  options.yField = y;
  return options;
}

// Joined to the text with + because a hex escape takes every hex digit after it: written in one
// literal, the 6 of 686 would become part of the last byte.
const std::string Mark = "\xEF\xBB\xBF";

// An empty notes list claims that no note is kept, whereas an empty noteLines list claims nothing
// about lines.
struct Case {
  const char* name;
  std::string bytes;
  ReadOptions options;
  std::vector<float> x;
  std::vector<float> y = {};
  std::vector<DataNote::Kind> notes = {};
  std::vector<int> noteLines = {};
};

void expectEveryBlockSize(const Case& c) {
  const PlotKind kind = c.options.yField > 0 ? PlotKind::Scatter : PlotKind::Histogram;
  // Blocks of one and two bytes cut through the three-byte mark and through CR LF pairs; the whole
  // file in one block has no cut at all.
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, MemoryBytes::WholeFile}) {
    SCOPED_TRACE(::testing::Message() << c.name << ", blocks of " << size);
    const Reading got = load(c.bytes, kind, c.options, size);
    EXPECT_EQ(got.x, c.x);
    EXPECT_EQ(got.y, c.y);
    EXPECT_EQ(got.notes, c.notes);
    if (!c.noteLines.empty()) {
      EXPECT_EQ(got.noteLines, c.noteLines);
    }
  }
}

TEST(TablesAsTheyCome, AByteOrderMarkIsNoData) {
  ReadOptions header = columns(1);
  header.header = true;
  const std::vector<Case> cases{
      {"stream", Mark + "686\n20899\n123\n", {}, {686, 20899, 123}},
      {"columns", Mark + "686\n20899\n123\n", columns(1), {686, 20899, 123}},
      {"columns with a header", Mark + "size\n686\n20899\n", header, {686, 20899}},
      {"a header guessed", Mark + "size\n686\n", columns(1), {686}, {}, {DataNote::Kind::HeaderLeftOut}},
      // Not at the start: text like any other.
      {"later", "686\n" + Mark + "5\n", columns(1), {686}, {}, {DataNote::Kind::FieldWithoutNumber}, {2}},
  };
  for (const Case& c : cases) expectEveryBlockSize(c);
}

// The expected numbers tell the separators apart: in "libfoo 2 runtime,3472" a split at blanks
// would give 2 as the second field, a split at commas gives 3472.
TEST(TablesAsTheyCome, TheSeparatorFromTheFirstRecords) {
  ReadOptions header = columns(2);
  header.header = true;
  ReadOptions pairs = columns(2, 3);
  pairs.header = true;
  const std::vector<Case> cases{
      {"commas with blanks in the text",
       "Name,Size\nlibfoo 2 runtime,3472\nbar tools,79\nbaz,20899\n",
       header,
       {3472, 79, 20899}},
      {"semicolons", "a;b;c\nx y;1;2\nz;3;4\n", pairs, {1, 3}, {2, 4}},
      {"tabs from cut", "4096\t./a b\n12\t./c\n", columns(1), {4096, 12}},
      {"ps", "  PID   RSS COMMAND\n    1 12800 /sbin/init splash\n  977  3200 -bash\n", header, {12800, 3200}},
      {"quoted commas", "\"a, b\",1\n\"c\",2\n", columns(2), {1, 2}},
      // Falling back: the rule without a sniffer.
      {"mixed", "1,2\n3 4\n5;6\n", columns(2), {2, 4, 6}},
      {"one line", "7,8\n", columns(2), {8}},
      // -d still rules.
      {"-d",
       "1,2;3\n4,5;6\n",
       [] {
         // Split at the semicolon, the second fields are 3 and 6; split at the comma they would
         // begin with 2 and 5.
         ReadOptions o = columns(2);
         o.delimiter = ';';
         return o;
       }(),
       {3, 6}},
  };
  for (const Case& c : cases) expectEveryBlockSize(c);
}

// In "1,5 2,25" a split at the comma would leave 1 as the first field, instead of 1.5. The floats
// are compared exactly, without a tolerance.
TEST(TablesAsTheyCome, ADecimalComma) {
  ReadOptions euro = columns(2);
  euro.header = true;
  euro.decimalComma = true;
  ReadOptions blanks = columns(1, 2);
  blanks.decimalComma = true;
  const std::vector<Case> cases{
      {"semicolons", "Datum;Betrag\n23.12.2026;1.234,50\n24.12.2026;99,95\n", euro, {1234.5f, 99.95f}},
      {"blanks, never the comma", "1,5 2,25\n3 4,5\n", blanks, {1.5f, 3}, {2.25f, 4.5f}},
      {"groups of blanks in a semicolon table", "x;1 234,5\ny;2\n", euro, {2}},
  };
  for (const Case& c : cases) expectEveryBlockSize(c);
}

TEST(TablesAsTheyCome, QuotedFieldsOverLineEnds) {
  ReadOptions header = columns(3);
  header.header = true;
  const std::vector<Case> cases{
      {"a quoted line end", "id,note,size\n1,\"two\nlines\",5\n2,plain,7\n", header, {5, 7}},
      {"CR LF inside", "1,\"a\r\n\r\nb\",5\r\n2,c,6\r\n", columns(3), {5, 6}},
      {"text after the closing quote",
       "1,\"x\"y,7\n2,\"z\"w,8\n3,ok,9\n",
       columns(3),
       {7, 8, 9},
       {},
       {DataNote::Kind::TextAfterQuote},
       {1}},
      {"a quote left open",
       "1,ok,4\n2,\"open,9\n3,no,10\n",
       columns(3),
       {4},
       {},
       {DataNote::Kind::QuoteNotClosed, DataNote::Kind::NoField},
       {2, 2}},
      // A quote inside a field is no quote at all.
      {"an inch mark", "5\" screen,120\n7\" screen,180\n", columns(2), {120, 180}},
  };
  for (const Case& c : cases) expectEveryBlockSize(c);
}

}  // namespace
}  // namespace hiscat
