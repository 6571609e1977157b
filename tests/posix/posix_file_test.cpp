/*
 * Exercises the opener on real files: reading whole files through nextBlock, reading stretches
 * through openPieces, and refusing whatever is not a readable regular file. The fixture gives each
 * test its own temporary directory and removes the paths registered there. Descriptor counts taken
 * before and after show that sources, pieces and refused opens leave nothing open.
 */
#include "posix/posix_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/failure.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;

// The count includes the descriptor that opendir itself holds. That adds one to each result, so
// only differences between two calls mean anything. Without /proc the result is -1.
int openDescriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

class PosixFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "hiscat-posix-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // The rmdir works only on an empty directory, so whatever a test creates there must get its name
  // from path(). Unlink removes a symbolic link itself, not its target.
  void TearDown() override {
    for (const std::string& path : created_) ::unlink(path.c_str());
    ::rmdir(dir_.c_str());
  }
  // Registers the name without creating anything; the caller makes the file, FIFO or link.
  std::string path(const std::string& name) {
    created_.push_back(dir_ + "/" + name);
    return created_.back();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  static std::string readAll(ByteSource& source) {
    std::string bytes;
    // An empty block is the only end mark, so a source that returned one early would cut the
    // result short.
    for (std::string_view block = source.nextBlock(); !block.empty(); block = source.nextBlock()) bytes += block;
    return bytes;
  }
  FailureNumber refusal(const std::string& name) {
    try {
      opener_.open(name);
    } catch (const Failure& failure) {
      return failure.number();
    }
    ADD_FAILURE() << name << " was opened";
    // Reached only after the test has been marked as failed; the value just satisfies the return
    // type.
    return FailureNumber{};
  }

  PosixFileOpener opener_;
  std::string dir_;
  std::vector<std::string> created_;
};

TEST_F(PosixFileTest, ReadsBackEveryByteThenStaysAtTheEnd) {
  // Longer than one read buffer, with every byte value in it.
  std::string bytes;
  // Each run of 256 bytes holds every byte value, since 7 is odd, and i / 256 shifts the next run
  // by one: byte 0 is 0, byte 256 is 1. A block repeated or dropped therefore shows up in the
  // comparison.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xff));
  // The s suffix keeps the leading NUL; as a plain C string this literal would append nothing.
  bytes += "\0\x1a\r\n\xff"s;
  const std::string file = write("data.txt", bytes);
  const auto source = opener_.open(file);
  EXPECT_EQ(readAll(*source), bytes);
  EXPECT_TRUE(source->nextBlock().empty());
  EXPECT_TRUE(source->nextBlock().empty());
}

TEST_F(PosixFileTest, EmptyFileEndsAtOnce) {
  const auto source = opener_.open(write("empty.txt", ""));
  EXPECT_TRUE(source->nextBlock().empty());
}

TEST_F(PosixFileTest, ReopeningStartsAtTheBeginning) {
  const std::string file = write("data.txt", "12\r\n");
  for (int pass = 0; pass < 2; ++pass) {
    const auto source = opener_.open(file);
    EXPECT_EQ(source->nextBlock().substr(0, 1), "1");
  }
}

TEST_F(PosixFileTest, AnythingButARegularFileIsRefused) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkedDir = path("dir-link");
  ASSERT_EQ(::symlink(dir_.c_str(), linkedDir.c_str()), 0);
  // The link resolves to a directory and must be refused like one. The last name would reach the
  // existing cut.txt if it were cut at its NUL.
  const std::string names[] = {
      dir_ + "/missing.txt",
      dir_ + "/missing/data.txt",
      dir_,
      linkedDir,
      fifo,
      "/dev/null",
      "/dev/zero",
      "",
      write("cut.txt", "1\r\n") + "\0.extra"s,
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(refusal(name), FailureNumber::FileNotFound);
  }
}

TEST_F(PosixFileTest, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string file = write("secret.txt", "1\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  EXPECT_EQ(refusal(file), FailureNumber::FileNotFound);
}

TEST_F(PosixFileTest, DescriptorIsClosedOnDestructionAndOnRefusal) {
  const std::string file = write("data.txt", "1\r\n");
  const int before = openDescriptors();
  // Stops here if the descriptors could not be counted, as -1 on both sides would prove nothing.
  ASSERT_GT(before, 0);
  {
    const auto source = opener_.open(file);
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
  // A directory can be opened read-only at the system level, so a refusal made after that open
  // still has a descriptor to close.
  refusal(dir_);
  EXPECT_EQ(openDescriptors(), before);
}

// The pieces of a file: any stretch reads back as it stands, on threads of
// its own; anything but a regular file has none (open then refuses it), and
// the descriptor goes with the pieces.
TEST_F(PosixFileTest, PiecesReadBackEveryStretch) {
  std::string bytes;
  for (int i = 0; i < 150000; ++i) bytes.push_back(static_cast<char>((i * 13 + i / 300) & 0xff));
  const std::string file = write("data.txt", bytes);
  const int before = openDescriptors();
  {
    const auto pieces = opener_.openPieces(file);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->size(), bytes.size());
    EXPECT_EQ(openDescriptors(), before + 1);
    // Begin is included and end is not: {0, 0} is empty, and {65535, 65537} is two bytes on either
    // side of offset 65536.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> stretches{
        {0, 0}, {0, 1}, {7, 70000}, {65535, 65537}, {100000, 150000}, {149999, 150000}, {0, 150000}};
    // Sized before any thread starts, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::string> read(stretches.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      // The index is captured by value because the loop goes on changing it; the references stay
      // valid because all threads are joined before this block ends.
      threads.emplace_back([&, k] {
        const auto source = pieces->piece(stretches[k].first, stretches[k].second);
        read[k] = readAll(*source);
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      const auto [begin, end] = stretches[k];
      EXPECT_EQ(read[k], bytes.substr(begin, end - begin)) << begin << ".." << end;
    }
    // Past the end, as a file that shrank: the stretch ends where the file does.
    EXPECT_EQ(readAll(*pieces->piece(149990, 160000)), bytes.substr(149990));
  }
  EXPECT_EQ(openDescriptors(), before);
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {dir_ + "/missing.txt", dir_, fifo, std::string("/dev/zero"), std::string()}) {
    // Here the answer is a null pointer rather than the Failure that open throws for such names.
    EXPECT_EQ(opener_.openPieces(name), nullptr) << name;
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace hiscat
