// Standard input as the data for "-": read once, keeping no bytes, and
// read as a file of the same bytes is.
#include "posix/standard_input.hpp"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "data/plot_kind.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

// Each test gets its own pipe in the place of standard input: the opener reads fds_[0] while the
// test writes to fds_[1]. The memory disk behind it serves the other names.
class StandardInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    // endInput leaves -1 behind, so an end closed by the test is not closed a second time, when
    // its number might already belong to another descriptor.
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  void send(std::string_view bytes) {
    // A write to a full pipe blocks, so a test that sends more than the pipe holds needs a reader
    // running at the same time.
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void endInput() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  static std::string readAll(ByteSource& source) {
    std::string all;
    // An empty block is the end. Each block is copied into the result before the next is asked
    // for.
    for (std::string_view block = source.nextBlock(); !block.empty(); block = source.nextBlock()) all += block;
    return all;
  }

  int fds_[2] = {-1, -1};
  testing::MemoryFiles disk;
};

TEST_F(StandardInput, NothingIsKeptAndEachOpeningReadsOn) {
  StandardInputOpener files(disk, fds_[0]);
  send("12\r\n34\r\n");
  const auto first = files.open("-");
  EXPECT_EQ(first->nextBlock(), "12\r\n34\r\n");  // one read: only what is there
  send("56\r\n");
  endInput();
  const auto second = files.open("-");
  EXPECT_EQ(readAll(*second), "56\r\n");
  EXPECT_EQ(second->nextBlock(), "");
}

TEST_F(StandardInput, TheLoaderCountsAndReadsTheSameRows) {
  StandardInputOpener files(disk, fds_[0]);
  send("1\r\n2\r\n3\r\n\r\n9\r\n");
  endInput();
  RunState state;
  state.fileName = "-";
  loadData(state, PlotKind::Histogram, files);
  // The blank line after 3 ends the rows, so the 9 is not counted. Rows are indexed from 1, hence
  // xColumn[3] for the last.
  EXPECT_EQ(state.data.rowCount, 3);
  EXPECT_EQ(state.data.xColumn[3], 3.0f);
}

TEST_F(StandardInput, OtherNamesAreFiles) {
  disk.add("data.txt", "7\r\n");
  StandardInputOpener files(disk, fds_[0]);
  EXPECT_EQ(readAll(*files.open("data.txt")), "7\r\n");
  EXPECT_THROW(files.open("missing"), Failure);
}

TEST_F(StandardInput, AReadErrorIsFileNotFound) {
  StandardInputOpener files(disk, fds_[1]);  // the write end cannot be read
  try {
    files.open("-")->nextBlock();
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::FileNotFound);
    EXPECT_EQ(failure.detail(), std::strerror(EBADF)) << "the system's reason, as for a file";
  }
}

// A line that never ends is not kept while the values wait for the rows to
// be counted: it is refused as too long, as in a file, long before its end.
TEST_F(StandardInput, AnEndlessLineIsRefusedAsTooLong) {
  StandardInputOpener files(disk, fds_[0]);
  constexpr std::size_t Blocks = 64;  // 4 MB, far more than a line may hold
  std::thread producer([this] {
    const std::string block(64 * 1024, '5');
    for (std::size_t i = 0; i < Blocks; ++i) send(block);
    endInput();
  });
  RunState state;
  state.fileName = "-";
  try {
    loadData(state, PlotKind::Histogram, files);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::StringTooLong);
  }
  char rest[64 * 1024];
  while (::read(fds_[0], rest, sizeof rest) > 0) {
  }
  producer.join();
}

// Everything a reading gives, as words to compare.
std::string describeLoad(RunState& state, PlotKind kind, FileOpener& files) {
  std::string words;
  bool read = false;
  try {
    loadData(state, kind, files);
    words = "read";
    read = true;
  } catch (const Failure& failure) {
    words = "failed " + std::to_string(static_cast<int>(failure.number())) + " " + std::string(failure.detail());
  }
  const ReadPlace& place = state.dataNotes.reading;
  words += " at " + std::to_string(place.countingPass) + "/" + std::to_string(place.line) + "/" +
           std::to_string(place.field) + "/" + place.text + "/" + std::to_string(place.numbersRead);
  words += " rows " + std::to_string(state.data.rowCount) + " over " + std::to_string(state.data.overLimit) +
           " line [" + state.lineText + "]";
  // The values are the rows' only once all are read.
  for (int row = 1; read && row <= state.data.rowCount; ++row) {
    words += " " + std::to_string(state.data.xColumn[row]);
    if (plotKindInfo(kind).columnsPerRow > 1) words += "," + std::to_string(state.data.yColumn[row]);
  }
  words += " notes " + std::to_string(state.dataNotes.count) + (state.dataNotes.headerLike ? " header-like" : "");
  for (const DataNote& note : state.dataNotes.kept) {
    words += " (" + std::to_string(static_cast<int>(note.kind)) + " " + std::to_string(note.line) + " " +
             std::to_string(note.detail) + " " + note.text + ")";
  }
  return words;
}

struct PipeCase {
  const char* name;
  std::string bytes;
  PlotKind kind;
  std::size_t rows;  // -n
  bool header;
  std::size_t memory = ReadOptions{}.memoryBudget;
};

// A pipe of the same bytes reads as the file does, in every result, though
// its two passes go together over one reading.
TEST(StandardInputAsAFile, EveryResultIsTheFilesOfTheSameBytes) {
  const PlotKind H = PlotKind::Histogram;
  const PlotKind S = PlotKind::Scatter;
  std::string plainRows;
  for (int k = 0; k < 40000; ++k) plainRows += std::to_string(k % 977) + "\n";
  const std::vector<PipeCase> cases = {
      {"blank lines", "1\n2\n\n3\n4\n", H, MaxRows, false},
      {"blank lines, pairs across", "1\n2\n\n3\n4\n", S, MaxRows, false},
      {"-n limit", "1\n2\n3\n4\n", H, 2, false},
      {"-n limit, pairs across lines", "1\n2\n3\n4\n5\n6\n", S, 2, false},
      {"pairs across lines", "1\n2\n3\n4\n5\n6\n", S, MaxRows, false},
      {"pairs run out", "1\n2\n3\n", S, MaxRows, false},
      {"NUL", std::string("1\n2\0\0003\n4\n", 10), H, MaxRows, false},
      {"Ctrl-Z",
       "1\n2\n3\x1a"
       "9\n",
       H, MaxRows, false},
      {"CR line ends", "1\r2\r\n3\r4\n", H, MaxRows, false},
      {"a long line", std::string(30000, '7') + "\n2\n", H, MaxRows, false},
      {"a line too long", std::string(40000, '7') + "\n2\n", H, MaxRows, false},
      {"lines of no number", "abc\n1\nx y\n2\n", H, MaxRows, false},
      {"a field that fails", "1\n1e99\n2\n", H, MaxRows, false},
      {"a header", "name\n1\n2\n", H, MaxRows, true},
      {"many rows", plainRows, H, ReadOptions::AllRows, false},
      {"many rows, a blank line and more", plainRows + "\n" + plainRows, S, ReadOptions::AllRows, false},
      {"many rows past -n", plainRows, H, 30000, false},
      // The value pass fails long before the counting pass fills the
      // memory: the file's counting pass fails first.
      {"a failing field, then more rows than the memory holds", "1\n1e99\n" + plainRows, H, ReadOptions::AllRows, false,
       4 * 30000},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryFiles disk;
    disk.add("data.txt", c.bytes);
    RunState fromFile;
    fromFile.fileName = "data.txt";
    fromFile.reading.rowLimit = c.rows;
    fromFile.reading.header = c.header;
    fromFile.reading.memoryBudget = c.memory;
    const std::string fileWords = describeLoad(fromFile, c.kind, disk);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread producer([&] {
      for (std::size_t at = 0; at < c.bytes.size(); at += 1000) {
        const std::string_view chunk = std::string_view(c.bytes).substr(at, 1000);
        if (::write(fds[1], chunk.data(), chunk.size()) < 0) break;
      }
      ::close(fds[1]);
    });
    StandardInputOpener files(disk, fds[0]);
    RunState fromPipe;
    fromPipe.fileName = "-";
    fromPipe.reading = fromFile.reading;
    const std::string pipeWords = describeLoad(fromPipe, c.kind, files);
    char rest[4096];
    while (::read(fds[0], rest, sizeof rest) > 0) {
    }
    producer.join();
    ::close(fds[0]);
    EXPECT_EQ(pipeWords, fileWords);
  }
}

// A header is passed over however long; from a pipe its bytes beyond a
// fixed buffer take memory as rows do, so an endless one is refused.
TEST_F(StandardInput, AnEndlessHeaderIsRefusedWithinTheMemoryARunMayUse) {
  StandardInputOpener files(disk, fds_[0]);
  constexpr std::size_t Blocks = 64;  // 4 MB: the buffer and the budget, and more
  std::thread producer([this] {
    const std::string block(64 * 1024, 'a');
    for (std::size_t i = 0; i < Blocks; ++i) send(block);
    endInput();
  });
  RunState state;
  state.fileName = "-";
  state.reading.header = true;
  state.reading.memoryBudget = std::size_t{1} << 20;
  try {
    loadData(state, PlotKind::Histogram, files);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::OutOfMemory);
  }
  char rest[64 * 1024];
  while (::read(fds_[0], rest, sizeof rest) > 0) {
  }
  producer.join();
}

TEST(DataFromStandardInput, OnlyForTheNameDashAndInputThatIsNoTerminal) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_TRUE(dataFromStandardInput("-", pipeFds[0]));
  EXPECT_FALSE(dataFromStandardInput("-x", pipeFds[0]));
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(dataFromStandardInput("-", slave));
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace hiscat
