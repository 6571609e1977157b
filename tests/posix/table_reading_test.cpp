// Tables read by columns, with separators, quotes, a header, lines left out
// and row limits, and the stream reading's header note and row limits: each
// case from a file at several block sizes and from standard input.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/loader.hpp"
#include "data/passes.hpp"
#include "flow/run_report.hpp"
#include "posix/standard_input.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using testing::MemoryBytes;
using testing::MemoryFiles;

// Field numbers count from 1 here, so y = 0 stands for "no second column": columns(2) asks for
// field 2 alone, columns(2, 3) for a pair.
ReadOptions columns(int x, int y = 0) {
  ReadOptions options;
  options.xField = x;
  options.yField = y;
  return options;
}
// Takes its options by value and hands back the changed copy, so these helpers nest, as in
// withHeader(columns(1, 2)), and no case alters another's options.
ReadOptions withHeader(ReadOptions options) {
  options.header = true;
  return options;
}
ReadOptions withDelimiter(ReadOptions options, char delimiter) {
  options.delimiter = delimiter;
  return options;
}
// ReadOptions::AllRows lifts the default of 1500 rows; the memory budget and the cap on rows held
// still apply then.
ReadOptions withRows(ReadOptions options, std::size_t rows) {
  options.rowLimit = rows;
  return options;
}

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text;
}

// The cases below fill this by position, so a new member belongs at the end, with a default, or
// every case shifts. Members left out expect no y values, no notes and nothing past the limit.
struct Case {
  const char* what;
  std::string bytes;
  ReadOptions options;
  std::vector<float> x;
  // Also picks the plot kind: empty means a histogram, anything else a scatter plot. It must be as
  // long as x, since expectRead indexes both by the same row.
  std::vector<float> y = {};  // a scatter plot's, when given
  std::vector<std::string> notes = {};
  // Expected to be 1 when a further row stood past the row limit, not the number of such rows:
  // 1600 lines against a limit of 1500 still give 1.
  int overLimit = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Failures then print the case's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// What one reading left behind. An empty failure means loadData returned; otherwise it holds the
// number of the Failure thrown.
struct Read {
  RunState state;
  std::optional<FailureNumber> failure;
};

// Turns a thrown Failure into a value that tests can compare; other exceptions pass through and
// fail the test. It sets read.failure but does not clear it, so each reading needs a fresh Read.
void load(Read& read, const Case& c, FileOpener& files, const std::string& name) {
  read.state.fileName = name;
  read.state.reading = c.options;
  try {
    loadData(read.state, c.y.empty() ? PlotKind::Histogram : PlotKind::Scatter, files);
  } catch (const Failure& failure) {
    read.failure = failure.number();
  }
}

// Through a pipe, as `hiscat -` reads it.
void loadFromStandardInput(Read& read, const Case& c) {
  int fds[2];
  // A fatal assertion returns from this function only, and needs it to return void; that is why
  // the result comes back through the read parameter.
  ASSERT_EQ(::pipe(fds), 0);
  // The writer needs its own thread: a pipe holds a limited number of bytes, and a write to a full
  // one blocks until somebody reads. The 540,000 bytes of the memory budget test would otherwise
  // hang before the reading began.
  std::thread writer([&] {
    std::size_t sent = 0;
    while (sent < c.bytes.size()) {
      // write may take fewer bytes than it was offered, so sent keeps the place and the loop
      // offers the rest.
      const ssize_t wrote = ::write(fds[1], c.bytes.data() + sent, c.bytes.size() - sent);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    ::close(fds[1]);
  });
  // No file is added to this disk, so the bytes of the case can come only from the pipe.
  MemoryFiles disk;
  StandardInputOpener files(disk, fds[0]);
  load(read, c, files, "-");
  // What a reading that ended early left in the pipe, so the writer ends.
  char rest[4096];
  // Runs until read reports the end, which comes once the writer has closed its side. It must
  // stand before the join: a writer blocked on a full pipe would otherwise never finish.
  while (::read(fds[0], rest, sizeof rest) > 0) {
  }
  // The reading end is closed only after the writer is done, because writing to a pipe without a
  // reader raises SIGPIPE, which by default ends the whole test program.
  writer.join();
  ::close(fds[0]);
}

// Checks a finished reading against its case, from the outcome through the row count and the
// values to the notes. The file and pipe readings share it, so both must give the same result.
void expectRead(const Read& read, const Case& c) {
  EXPECT_EQ(read.failure, std::nullopt);
  const DataSet& data = read.state.data;
  // Fatal, because the loop below runs to data.rowCount and would index past the end of c.x if the
  // counts differed.
  ASSERT_EQ(data.rowCount, static_cast<int>(c.x.size()));
  EXPECT_EQ(data.overLimit, c.overLimit);
  // The data columns count rows from 1, the case's vectors from 0: row 1 is xColumn[1] and is
  // compared with c.x[0].
  for (int i = 1; i <= data.rowCount; ++i) {
    // Exact comparison is right for these floats: the expected values are whole numbers well below
    // 2^24, which a float holds without rounding.
    EXPECT_EQ(data.xColumn[i], c.x[static_cast<std::size_t>(i - 1)]) << "x of row " << i;
    if (!c.y.empty()) {
      EXPECT_EQ(data.yColumn[i], c.y[static_cast<std::size_t>(i - 1)]) << "y of row " << i;
    }
  }
  const PlotKind kind = c.y.empty() ? PlotKind::Histogram : PlotKind::Scatter;
  // The name in the notes is the one passed here, not state.fileName, so the reading of "-" can be
  // held to the same "hiscat: t:" lines. The whole list is compared, so an extra, missing or
  // reordered note fails.
  EXPECT_EQ(dataNoteLines(read.state, kind, "t"), c.notes);
}

class TableReading : public ::testing::TestWithParam<Case> {};

TEST_P(TableReading, FromAFileAndFromStandardInput) {
  const Case& c = GetParam();
  // Small blocks put block ends inside numbers, words and line ends. With one byte a block, CR and
  // LF arrive separately; with three, "1,2\r\n3,4" comes as "1,2", "\r\n3" and ",4".
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{3}, MemoryBytes::WholeFile}) {
    SCOPED_TRACE(blockSize);
    MemoryFiles files(blockSize);
    files.add("t", c.bytes);
    // Declared inside the loop so that a failure or rows from one block size cannot carry over to
    // the next.
    Read read;
    load(read, c, files, "t");
    expectRead(read, c);
  }
  SCOPED_TRACE("standard input");
  Read read;
  loadFromStandardInput(read, c);
  expectRead(read, c);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, TableReading,
    ::testing::Values(
        Case{"ps-like, blanks before the first field",
             "  PID   RSS CMD\n    1  1200 init\n  345 88000 bash -l\n",
             withHeader(columns(2)),
             {1200, 88000}},
        Case{"ps-like, two columns",
             "  PID   RSS CMD\n    1  1200 init\n  345 88000 bash\n",
             withHeader(columns(1, 2)),
             {1, 345},
             {1200, 88000}},
        Case{"ls -l-like, the total line lacks the field",
             "total 12\n-rw-r--r-- 1 me me 1234 Dec 25 10:00 a\ndrwxr-xr-x 2 me me 4096 Dec 24 09:00 b\n",
             columns(5),
             {1234, 4096},
             {},
             {"hiscat: t: line 1: no field 5; 1 line left out"}},
        Case{"CSV, header and quotes",
             "\"name\",\"size\"\n\"a\",\"16788\"\n\"b\",\"92772\"\n",
             withHeader(columns(2)),
             {16788, 92772}},
        Case{"quotes keep a separator and a doubled quote", "\"x, y\";7\n\"a\"\"b\";8\n", columns(2), {7, 8}},
        Case{"semicolons", "a;b\n1;2\n3;4\n", withHeader(columns(1, 2)), {1, 3}, {2, 4}},
        Case{"a leading comma starts an empty first field", ",123,456\n,7,8\n", columns(2, 3), {123, 7}, {456, 8}},
        Case{"two commas hold an empty field", "1,,3\n4,,6\n", columns(3), {3, 6}},
        Case{"blanks around a comma are one separator", "1 , 2\n3\t;\t4\n", columns(2), {2, 4}},
        Case{"one delimiter only", "a b\t5\n c\t6\n", withDelimiter(columns(2), '\t'), {5, 6}},
        Case{"a delimiter makes blanks part of a field", "1 2;3\n4 5;6\n", withDelimiter(columns(2), ';'), {3, 6}},
        Case{"lines left out, one note for each reason",
             "1 2\n3\n4 x\n5 6\n7\n8 -\n",
             columns(1, 2),
             {1, 5},
             {2, 6},
             {"hiscat: t: line 2: no field 2; 2 lines left out",
              "hiscat: t: line 3: field 2, \"x\", holds no number; 2 lines left out"}},
        Case{"a first line of no number is left out as a header",
             "Installed-Size\n5\n7\n",
             columns(1),
             {5, 7},
             {},
             {"hiscat: t: line 1: \"Installed-Size\" holds no number and was left out (a header? -H says so)"}},
        Case{"the header option takes any first line", "12 13\n5\n7\n", withHeader(columns(1)), {5, 7}},
        Case{"a blank line ends the rows",
             "1\r\n2\r\n\r\n3\r\n",
             columns(1),
             {1, 2},
             {},
             {"hiscat: t: line 4: not read, nor any line after it: the blank line 3 ends the rows"}},
        Case{"every line end", "1,2\r\n3,4\n5,6\r7,8", columns(2), {2, 4, 6, 8}},
        Case{"text after a number is noted",
             "5kB\n7\n",
             columns(1),
             {5, 7},
             {},
             {"hiscat: t: line 1: the text after the number in \"5kB\" was ignored"}},
        Case{"a row limit by columns",
             "x\n1\n2\n3\n4\n",
             withRows(columns(1), 2),
             {1, 2},
             {},
             {"hiscat: t: line 1: \"x\" holds no number and was left out (a header? -H says so)",
              "hiscat: t: line 4: not read, nor any line after it: only the first 2 rows are read"},
             1},
        Case{"lines left out past the limit do not pass it",
             "1\n2\nx\n",
             withRows(columns(1), 2),
             {1, 2},
             {},
             {"hiscat: t: line 3: field 1, \"x\", holds no number; 1 line left out"}}));

// The values expected from numberedLines(count) when every line is read.
std::vector<float> oneTo(int count) {
  std::vector<float> values;
  for (int i = 1; i <= count; ++i) values.push_back(static_cast<float>(i));
  return values;
}

// Without columns, the lines before the first blank one set the number of rows, but the numbers
// are taken in order wherever lines end. "5 kB" and "7" are two lines, so two rows: 5, then "kB"
// as 0, and the 7 is not reached. Text that holds no number thus takes a row here, where reading
// by columns leaves its line out.
INSTANTIATE_TEST_SUITE_P(
    Stream, TableReading,
    ::testing::Values(
        Case{"a header read as 0 says so",
             "Installed-Size\n5\n7\n",
             ReadOptions{},
             {0, 5, 7},
             {},
             {"hiscat: t: line 1: \"Installed-Size\" read as 0 (a header? -H leaves it out)"}},
        Case{"the header option leaves it out", "Installed-Size\n5\n7\n", withHeader(ReadOptions{}), {5, 7}},
        Case{
            "a first line with a number is no header",
            "5 kB\n7\n",
            ReadOptions{},
            {5, 0},
            {},
            {"hiscat: t: line 1: \"kB\" holds no number and was read as 0",
             "hiscat: t: line 1: 2 numbers, and a histogram reads one a row",
             "hiscat: t: line 2: not read, nor any line after it: the numbers for the 2 rows were all read before it"}},
        Case{"a row limit",
             numberedLines(10),
             withRows(ReadOptions{}, 3),
             {1, 2, 3},
             {},
             {"hiscat: t: line 4: not read, nor any line after it: only the first 3 rows are read"},
             1},
        Case{"every row", numberedLines(2000), withRows(ReadOptions{}, ReadOptions::AllRows), oneTo(2000)},
        Case{"every row by columns", numberedLines(2000), withRows(columns(1), ReadOptions::AllRows), oneTo(2000)},
        Case{"the default limit",
             numberedLines(1600),
             ReadOptions{},
             oneTo(1500),
             {},
             {"hiscat: t: line 1501: not read, nor any line after it: only the first 1500 rows are read"},
             1},
        Case{"the default limit by columns",
             numberedLines(1600),
             columns(1),
             oneTo(1500),
             {},
             {"hiscat: t: line 1501: not read, nor any line after it: only the first 1500 rows are read"},
             1}));

std::string linesOf(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// Where the ways of reading used to part, and notes that were lost, doubled
// or counted under the wrong reason.
INSTANTIATE_TEST_SUITE_P(
    OneReader, TableReading,
    ::testing::Values(
        Case{"a line lacking the second field is counted under that field",
             "1\n3,4,5\n5,6,7\n8,9,10,11,12\n8,9,11,11,13\n",
             columns(3, 5),
             {10, 11},
             {12, 13},
             {"hiscat: t: line 1: no field 3; 1 line left out", "hiscat: t: line 2: no field 5; 2 lines left out"}},
        Case{"one field for both columns notes its text once",
             "5kB\n7\n",
             columns(1, 1),
             {5, 7},
             {5, 7},
             {"hiscat: t: line 1: the text after the number in \"5kB\" was ignored"}},
        Case{"the header test cuts the first line by the delimiter",
             "a|1\nb|2\nc|3\n",
             withDelimiter(columns(2), '|'),
             {1, 2, 3}},
        Case{"a header longer than a line may be is passed over",
             std::string(40000, 'h') + "\n5\n7\n",
             withHeader(columns(1)),
             {5, 7}},
        Case{"a header longer than a line may be is passed over in the stream",
             std::string(40000, 'h') + "\n5\n7\n",
             withHeader(ReadOptions{}),
             {5, 7}},
        Case{"by columns, rows behind a blank run longer than the look are noted",
             "1\n2\n\n" + std::string(40000, ' ') + "\n3\n4\n",
             columns(1),
             {1, 2},
             {},
             {"hiscat: t: line 4: not read, nor any line after it: the blank line 3 ends the rows"}},
        Case{"the notes come in the order of their lines",
             "date\n1\n2 3\n4\n\n9\n",
             ReadOptions{},
             {0, 1, 2, 3},
             {},
             {"hiscat: t: line 1: \"date\" read as 0 (a header? -H leaves it out)",
              "hiscat: t: line 3: 2 numbers, and a histogram reads one a row",
              "hiscat: t: line 4: not read, nor any line after it: the numbers for the 4 rows were all read before it",
              "hiscat: t: line 6: not read, nor any line after it: the blank line 5 ends the rows"}},
        Case{"one pass by columns keeps no bytes for lines left out",
             linesOf("x", 60000) + "1\n2\n3\n",
             withRows(columns(1), 2),
             {1, 2},
             {},
             {"hiscat: t: line 1: \"x\" holds no number and was left out (a header? -H says so)",
              "hiscat: t: line 2: field 1, \"x\", holds no number; 59999 lines left out",
              "hiscat: t: line 60003: not read, nor any line after it: only the first 2 rows are read"},
             1}));

// At the memory a run may use, the reading ends with a line that says how
// many rows it read and what reads fewer, from a file and from a pipe.
TEST(TableReadingFailures, RowsPastTheMemoryBudget) {
  // With no row limit in the way, the memory budget is what ends the reading.
  ReadOptions every = withRows(ReadOptions{}, ReadOptions::AllRows);
  // 1 MB is 1,048,576 bytes, which at four bytes a row makes the 262,144 rows named in the
  // expected line.
  every.memoryBudget = std::size_t{1} << 20;
  // 7,856 rows more than the budget holds, yet only 540,000 bytes of text, so the file itself is
  // smaller than the budget.
  const std::string ones = linesOf("1", 270000);
  const std::string line = "hiscat: t: 262,144 rows read fill the memory a run may use (1 MB); -n N reads fewer";
  // The same budget is tried for both ways of reading; the lambda, called on the spot, copies the
  // options and asks for field 1.
  for (const ReadOptions& options : {every, [&] {
                                       ReadOptions byColumns = every;
                                       byColumns.xField = 1;
                                       return byColumns;
                                     }()}) {
    SCOPED_TRACE(options.byColumns() ? "by columns" : "a stream");
    // The expected x stays empty because expectRead is not called here; the empty y makes load
    // read a histogram.
    const Case c{"", ones, options, {}};
    MemoryFiles disk;
    disk.add("t", ones);
    Read fromFile;
    load(fromFile, c, disk, "t");
    Read fromPipe;
    loadFromStandardInput(fromPipe, c);
    // Both sources must fail alike. A pipe that could not be set up leaves its failure empty and
    // is caught here too.
    for (const Read* read : {&fromFile, &fromPipe}) {
      EXPECT_EQ(read->failure, FailureNumber::OutOfMemory);
    }
    // The words, with the failure's own detail.
    RunState state;
    // The data is read once more because Read keeps only the failure's number, while the row count
    // in the expected line comes with its detail. That the reading fails at all is checked by the
    // loop above.
    state.reading = options;
    state.fileName = "t";
    try {
      loadData(state, PlotKind::Histogram, disk);
    } catch (const Failure& failure) {
      EXPECT_EQ(failureLine(failure.number(), failure.detail(), state, PlotKind::Histogram, "t"), line);
    }
  }
}

// Every row asked for, more than a run can hold: the cap is named, not
// memory that ran out.
TEST(TableReadingFailures, TheRowCapSaysSo) {
  // Only the limit is worked out here, with no data read: asking for all rows must come back as
  // the most a run can hold, with the cap as the reason for stopping.
  const RowLimit limit = rowLimitOf(withRows(ReadOptions{}, ReadOptions::AllRows), PlotKind::Histogram);
  EXPECT_EQ(limit.rows, MostRowsHeld);
  ASSERT_EQ(limit.past, RowLimit::Past::RowCap);
  RunState state;
  state.fileName = "t";
  try {
    // Raised directly, since reaching the cap by reading would take over two thousand million
    // lines. The limit, its reason and the row count are passed as a reading stopped at the cap
    // would have them.
    raiseRowsFill(limit, limit.past, limit.rows);
  } catch (const Failure& failure) {
    EXPECT_EQ(failureLine(failure.number(), failure.detail(), state, PlotKind::Histogram, "t"),
              "hiscat: t: more rows than the 2,147,483,646 a run can hold; -n N reads fewer");
  }
}

// With -H, a file of the header alone holds no rows after it: said so, not
// that the file is empty.
TEST(TableReadingFailures, AHeaderAloneHoldsNoRows) {
  for (const char* bytes : {"size\n", "size\n\n5\n"}) {
    MemoryFiles files;
    files.add("t", bytes);
    RunState state;
    state.fileName = "t";
    state.reading = withHeader(ReadOptions{});
    // An empty result is not a failure of the loading: this call returns with no rows, and only
    // the plotting stage has something to report.
    loadData(state, PlotKind::Histogram, files);
    EXPECT_EQ(state.data.rowCount, 0);
    // No plot runs in this test, so the stage is set by hand before asking for the line of an
    // overflow met while plotting.
    state.step.stage = RunStep::Stage::Plotting;
    EXPECT_EQ(failureLine(FailureNumber::Overflow, "", state, PlotKind::Histogram, "t"),
              "hiscat: t: no rows to draw: the file holds nothing after its header, or the line after it is blank "
              "(Overflow)");
  }
}

// A run whose columns do not fit the plot kind picked at the menu ends as a
// failure that says so, before the file is opened.
TEST(TableReadingFailures, ColumnsThatDoNotFitThePlotKind) {
  // Names the plot kind outright, unlike Case, where it follows from y and so could not contradict
  // the columns.
  struct Mismatch {
    ReadOptions options;
    PlotKind kind;
    std::string line;
  };
  const Mismatch cases[] = {
      {columns(2, 3), PlotKind::Histogram,
       "hiscat: t: --columns=2,3 names two columns, and a histogram reads one (--columns=N) (Illegal function call)"},
      {columns(2), PlotKind::Scatter,
       "hiscat: t: --columns=2 names one column, and a scatter plot reads two (--columns=N,M) (Illegal function "
       "call)"},
  };
  // Each mismatch gets its own MemoryFiles, so the count of opened files starts afresh.
  for (const Mismatch& c : cases) {
    MemoryFiles files;
    files.add("t", "1 2 3\n");
    RunState state;
    state.fileName = "t";
    state.reading = c.options;
    try {
      loadData(state, c.kind, files);
      // Reached only if loadData returns, which would mean the mismatch was accepted.
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), FailureNumber::IllegalFunctionCall);
      EXPECT_EQ(failureLine(failure.number(), failure.detail(), state, c.kind, "t"), c.line);
    }
    // Stands after the try block so that it is checked either way: the options must be refused
    // before any file is opened, even though "t" exists and holds enough fields.
    EXPECT_EQ(files.opens(), 0);
  }
}

// No row left: the run goes on as for an empty file, whose plot then fails.
TEST(TableReadingFailures, NoRowLeftIsAnEmptyFile) {
  MemoryFiles files;
  // Field 2 is "b" and then "d", neither a number, so both lines are left out and no row remains.
  files.add("t", "a b\nc d\n");
  RunState state;
  state.fileName = "t";
  state.reading = columns(2);
  loadData(state, PlotKind::Histogram, files);
  EXPECT_EQ(state.data.rowCount, 0);
  // With no value to narrow it, the range stays inside out, its min above its max. Code that uses
  // the range has to reckon with this when rowCount is 0.
  EXPECT_EQ(state.rawX.min, 1E+11f);
  EXPECT_EQ(state.rawX.max, -1E+11f);
  // The histogram's 0/0 then says why there is nothing to draw.
  state.step.stage = RunStep::Stage::Plotting;
  // The same Overflow as for a header alone, but worded differently: here lines were present and
  // none held a number in the asked column.
  EXPECT_EQ(failureLine(FailureNumber::Overflow, "", state, PlotKind::Histogram, "t"),
            "hiscat: t: no rows to draw: no line before the first blank one holds a number in the columns asked "
            "for (Overflow)");
}

}  // namespace
}  // namespace hiscat
