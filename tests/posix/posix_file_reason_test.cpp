// The reason a refused open carries, as the failure report shows it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/failure.hpp"
#include "posix/posix_file.hpp"

namespace hiscat {
namespace {

// An open that succeeds is recorded as a failure and yields an empty string, which matches none of
// the reasons expected below.
std::string reasonFor(PosixFileOpener& opener, const std::string& name) {
  try {
    opener.open(name);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), FailureNumber::FileNotFound) << name;
    return std::string(failure.detail());
  }
  ADD_FAILURE() << name << " was opened";
  return {};
}

TEST(PosixFileReason, EachRefusalSaysWhy) {
  std::string dir = ::testing::TempDir() + "hiscat-reason-XXXXXX";
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string fifo = dir + "/fifo";
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of returning a reason.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = dir + "/data.txt";
  std::ofstream(file) << "1\r\n";
  PosixFileOpener opener;

  EXPECT_EQ(reasonFor(opener, dir + "/missing.txt"), "No such file or directory");
  EXPECT_EQ(reasonFor(opener, ""), "No such file or directory");
  EXPECT_EQ(reasonFor(opener, file + "/below"), "Not a directory");
  EXPECT_EQ(reasonFor(opener, std::string(5000, 'a')), "File name too long");
  EXPECT_EQ(reasonFor(opener, dir), "not a regular file");
  EXPECT_EQ(reasonFor(opener, fifo), "not a regular file");
  EXPECT_EQ(reasonFor(opener, "/dev/null"), "not a regular file");
  // As a C string this name would end at the NUL and lead to data.txt, which exists and can be
  // read.
  EXPECT_EQ(reasonFor(opener, file + std::string(1, '\0')), "the name holds a NUL byte");
  // Root passes over the permission bits, so the open would succeed. The mode is cleared last,
  // after the cases that use the file; unlinking it depends on the directory's permissions, not
  // the file's.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    EXPECT_EQ(reasonFor(opener, file), "Permission denied");
  }
  ::unlink(fifo.c_str());
  ::unlink(file.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace hiscat
