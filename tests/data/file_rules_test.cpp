// The loader against the file rules' oracle (tests/support): generated
// files of numbers, blanks, commas, every line end, NULs, a Ctrl-Z now and
// then and lines longer than the longest, for both plot kinds, with and
// without a header and a row limit, wherever the blocks are cut.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/file_rules_oracle.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using testing::FileRulesOracle;
using testing::MemoryBytes;
using testing::MemoryFiles;
using testing::OracleReading;

// Generates random files from a fixed seed, loads them through loadData and puts the outcome into
// the oracle's own result type, so that the two readings compare member by member. The oracle
// reads a file once for a plot kind and option set, and the loader must give that result at four
// block sizes. A second test compares the loader with itself, on a file and on the oracle's CR LF
// form of it. Both tests stop at the first file that differs.
OracleReading loaded(const std::string& bytes, PlotKind kind, const ReadOptions& options, std::size_t blockSize) {
  MemoryFiles files(blockSize);
  files.add("F", bytes);
  RunState state;
  state.fileName = "F";
  state.reading = options;
  OracleReading reading;
  try {
    loadData(state, kind, files);
  } catch (const Failure& failure) {
    reading.failure = failure.number();
  }
  // Copied after a failure as well, since the row count and the limit flag must agree with the
  // oracle even then.
  reading.rowCount = state.data.rowCount;
  reading.overLimit = state.data.overLimit != 0;
  reading.lineText = state.lineText;
  if (!reading.failure) {
    // The columns count from 1, so row 1 is element 1 and element 0 is not read.
    for (int i = 1; i <= state.data.rowCount; ++i) {
      reading.x.push_back(state.data.xColumn[i]);
      // A histogram leaves y empty, and the oracle's y is expected to be empty too.
      if (kind == PlotKind::Scatter) reading.y.push_back(state.data.yColumn[i]);
    }
  }
  return reading;
}

// Joins up to 80 random picks, possibly none, which gives an empty file. The distributions may
// differ between standard libraries, so the same seed need not give the same files everywhere.
std::string generated(std::mt19937& random) {
  static const std::string pieces[] = {"1", "25",   "-3.5", "7e2", "1e39", "&H1F", "x",     " ",  "  ", "\t",
                                       ",", "\r\n", "\n",   "\r",  "\n\r", "\n\n", "5 6\n", "2,", ".5"};
  std::string bytes;
  const int length = std::uniform_int_distribution<int>(0, 80)(random);
  for (int i = 0; i < length; ++i) {
    const int pick = std::uniform_int_distribution<int>(0, 23)(random);
    // The 19 pieces take picks 0 to 18 and NULs take 19 to 21. Three more pieces would leave no
    // pick for the NULs.
    if (pick < static_cast<int>(std::size(pieces))) {
      bytes += pieces[pick];
    } else if (pick < 22) {
      // A Ctrl-Z comes from one pick 22 in eight, about once in 192 picks, so that most files are
      // not cut short early. The other picks of 22 fall through to the long run below.
      bytes.append(std::uniform_int_distribution<std::size_t>(1, 5)(random), '\0');
    } else if (pick == 22 && std::uniform_int_distribution<int>(0, 7)(random) == 0) {
      bytes += '\x1a';
    } else if (std::uniform_int_distribution<int>(0, 30)(random) == 0) {
      // Runs of 32760 to 32776 digits lie on both sides of the longest line of 32767 bytes.
      bytes.append(32760 + std::uniform_int_distribution<std::size_t>(0, 16)(random), '9');
    }
  }
  return bytes;
}

void expectSame(const OracleReading& got, const OracleReading& want) {
  EXPECT_EQ(got.failure, want.failure);
  EXPECT_EQ(got.rowCount, want.rowCount);
  EXPECT_EQ(got.overLimit, want.overLimit);
  // After a failure the loader's values were not collected, so there is nothing further to
  // compare.
  if (want.failure) return;
  EXPECT_EQ(got.lineText, want.lineText);
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
}

TEST(FileRules, TheLoaderReadsAsTheOracle) {
  std::mt19937 random(27);
  for (int file = 0; file < 400; ++file) {
    const std::string bytes = generated(random);
    const FileRulesOracle oracle(bytes);
    for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
      // Variant 0 reads with the default options, 1 with a header and 2 with a limit of 3 rows,
      // low enough for short files to pass it.
      for (const int variant : {0, 1, 2}) {
        ReadOptions options;
        options.header = variant == 1;
        if (variant == 2) options.rowLimit = 3;
        const OracleReading want = oracle.readStream(kind, static_cast<int>(options.rowLimit), options.header);
        for (const std::size_t blockSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{4096}, MemoryBytes::WholeFile}) {
          SCOPED_TRACE(::testing::Message() << "file " << file << ", kind " << static_cast<int>(kind) << ", variant "
                                            << variant << ", blocks of " << blockSize);
          expectSame(loaded(bytes, kind, options, blockSize), want);
          // The remaining loads, out of 9600, would only bury the first difference.
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// A file with CR LF line ends reads as the same file with lone ones.
TEST(FileRules, CrLfLineEndsChangeNothing) {
  std::mt19937 random(32);
  for (int file = 0; file < 200; ++file) {
    const std::string bytes = generated(random);
    const FileRulesOracle oracle(bytes);
    for (const PlotKind kind : {PlotKind::Histogram, PlotKind::Scatter}) {
      SCOPED_TRACE(::testing::Message() << "file " << file);
      // Blocks of five bytes can part a CR from its LF, and the added bytes shift the cuts between
      // the two loads.
      const OracleReading lone = loaded(bytes, kind, {}, 5);
      const OracleReading crLf = loaded(oracle.asCrLf(), kind, {}, 5);
      EXPECT_EQ(crLf.failure, lone.failure);
      EXPECT_EQ(crLf.rowCount, lone.rowCount);
      if (!lone.failure) {
        EXPECT_EQ(crLf.x, lone.x);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace hiscat
