// A file that changes between the loader's passes: each open of the name
// after the first must find the file the first found, or the run ends with
// "the file changed while it was read" instead of data of neither version.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "posix/posix_file.hpp"

namespace hiscat {
namespace {

// Public, so that the changes in the tables below can use it.
class ChangedFile : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "hiscat-changed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ + "/f";
  }
  void TearDown() override {
    ::unlink(file_.c_str());
    ::unlink((dir_ + "/g").c_str());
    ::rmdir(dir_.c_str());
  }
  void write(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Sets the file's time of last write, to the nanosecond.
  void setWritten(const std::string& path, long nanoseconds) const {
    const timespec times[2] = {{1700000000, 0}, {1700000000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // The reason the second open gives, after `change`; empty when it opens.
  std::string secondOpen(const std::function<void()>& change) {
    PosixFileOpener opener;
    opener.open(file_);
    change();
    try {
      opener.open(file_);
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), FailureNumber::FileNotFound);
      return std::string(failure.detail());
    }
    return {};
  }

  std::string dir_;
  std::string file_;
};

constexpr const char* Changed = "the file changed while it was read";

TEST_F(ChangedFile, EveryChangeBetweenTheOpensIsRefused) {
  struct Case {
    const char* name;
    std::function<void(ChangedFile&)> change;
  };
  const Case cases[] = {
      {"rewritten longer", [](ChangedFile& t) { t.write(t.file_, "1000\n1001\n1002\n1003\n"); }},
      {"cut short", [](ChangedFile& t) { t.write(t.file_, "1\n"); }},
      // Same size, same bytes: only the time of the write tells.
      {"written again alike",
       [](ChangedFile& t) {
         t.write(t.file_, "1\n2\n3\n");
         t.setWritten(t.file_, 2);
       }},
      // Same size and time, another file by the same name.
      {"replaced",
       [](ChangedFile& t) {
         t.write(t.dir_ + "/g", "7\n8\n9\n");
         t.setWritten(t.dir_ + "/g", 1);
         ASSERT_EQ(std::rename((t.dir_ + "/g").c_str(), t.file_.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(file_, "1\n2\n3\n");
    setWritten(file_, 1);
    EXPECT_EQ(secondOpen([&] { c.change(*this); }), Changed);
  }
}

TEST_F(ChangedFile, AnUnchangedFileOpensAgain) {
  write(file_, "1\n2\n3\n");
  EXPECT_EQ(secondOpen([] {}), "");
  // Read, or only looked at: the file stays the same version.
  EXPECT_EQ(secondOpen([&] { ::chmod(file_.c_str(), 0644); }), "");
}

// The loader's passes through the opener: the file rewritten after the
// counting pass ends the load, however the new version would have read.
TEST_F(ChangedFile, EndsTheLoadBetweenThePasses) {
  class RewrittenAtSecondOpen : public FileOpener {
   public:
    RewrittenAtSecondOpen(ChangedFile& test, std::string bytes) : test_(test), bytes_(std::move(bytes)) {}
    std::unique_ptr<ByteSource> open(const std::string& name) override {
      if (++opens_ == 2) test_.write(name, bytes_);
      return files_.open(name);
    }

   private:
    ChangedFile& test_;
    std::string bytes_;
    PosixFileOpener files_;
    int opens_ = 0;
  };
  for (const std::string second : {"1000\n1001\n1002\n", "1\n\n2\n3\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"}) {
    SCOPED_TRACE(second);
    write(file_, "1\n2\n3\n");
    setWritten(file_, 1);
    RewrittenAtSecondOpen files(*this, second);
    RunState state;
    state.fileName = file_;
    try {
      loadData(state, PlotKind::Histogram, files);
      ADD_FAILURE() << "loaded " << state.data.rowCount << " rows";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), FailureNumber::FileNotFound);
      EXPECT_EQ(std::string(failure.detail()), Changed);
    }
  }
}

// A big file read in pieces is opened once; written while its pieces are
// read, the pieces hold no one version, and the load ends as between passes.
TEST_F(ChangedFile, EndsAReadInPieces) {
  class RewrittenWhilePiecesAreRead : public FileOpener {
   public:
    RewrittenWhilePiecesAreRead(ChangedFile& test, bool rewrite) : test_(test), rewrite_(rewrite) {}
    std::unique_ptr<ByteSource> open(const std::string& name) override { return files_.open(name); }
    std::unique_ptr<FilePieces> openPieces(const std::string& name) override {
      std::unique_ptr<FilePieces> pieces = files_.openPieces(name);
      if (rewrite_) {
        test_.write(name, "7\n8\n9\n");
        test_.setWritten(name, 2);
      }
      return pieces;
    }

   private:
    ChangedFile& test_;
    bool rewrite_;
    PosixFileOpener files_;
  };
  for (const bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "rewritten" : "left alone");
    write(file_, "1\n2\n3\n");
    setWritten(file_, 1);
    RewrittenWhilePiecesAreRead files(*this, rewrite);
    RunState state;
    state.fileName = file_;
    state.reading.piecesFrom = 0;
    state.reading.pieceBytes = 1;
    state.reading.pieceThreads = 2;
    try {
      loadData(state, PlotKind::Histogram, files);
      EXPECT_FALSE(rewrite) << "loaded " << state.data.rowCount << " rows";
      EXPECT_EQ(state.data.rowCount, 3);
    } catch (const Failure& failure) {
      EXPECT_TRUE(rewrite) << failure.detail();
      EXPECT_EQ(std::string(failure.detail()), Changed);
    }
  }
}

}  // namespace
}  // namespace hiscat
