// Standard input as the data for "-": both reading passes see the same
// bytes, the second reads on only where the first stopped, and what is kept
// is bounded.
#include "posix/standard_input.hpp"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

class StandardInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  void send(std::string_view bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void endInput() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  static std::string readAll(ByteSource& source) {
    std::string all;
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
