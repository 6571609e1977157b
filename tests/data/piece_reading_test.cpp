// A big file read in pieces on several threads must leave exactly what the
// two passes leave: the same rows, values, line text, notes, place and
// failure. Here every file is "big" (the pieces start at 0 bytes, one byte
// a piece at least, up to seven of them, handed out in blocks of a few
// bytes), read both ways over a table of tricky inputs and many random ones.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "data/loader.hpp"
#include "data/piece_reading.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

using namespace std::string_literals;

constexpr std::size_t PieceBlock = 5;

// The file in pieces, each piece handed out in small blocks; optionally
// slow, a pause before each block.
class MemoryPieces final : public FilePieces {
 public:
  explicit MemoryPieces(std::shared_ptr<const std::string> bytes, std::chrono::microseconds pause = {})
      : bytes_(std::move(bytes)), pause_(pause) {}
  std::uint64_t size() const override { return bytes_->size(); }
  unsigned processors() const override { return 1; }  // the options give the threads
  std::unique_ptr<ByteSource> piece(std::uint64_t begin, std::uint64_t end) override {
    return std::make_unique<Stretch>(bytes_, begin, end, pause_, served);
  }
  void whileWaiting() override {
    ++waits;
    if (breakAfterWaits > 0 && waits >= breakAfterWaits) raiseFailure(FailureNumber::IllegalFunctionCall, "break");
  }

  std::atomic<long> served{0};  // blocks handed out, over every piece
  int waits = 0;
  int breakAfterWaits = 0;  // whileWaiting raises at this call; 0: never

 private:
  class Stretch final : public ByteSource {
   public:
    Stretch(std::shared_ptr<const std::string> bytes, std::uint64_t begin, std::uint64_t end,
            std::chrono::microseconds pause, std::atomic<long>& served)
        : bytes_(std::move(bytes)), at_(begin), end_(end), pause_(pause), served_(served) {}
    std::string_view nextBlock() override {
      if (at_ >= end_) return {};
      if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
      ++served_;
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(PieceBlock, end_ - at_));
      const std::string_view block(bytes_->data() + at_, size);
      at_ += size;
      return block;
    }

   private:
    std::shared_ptr<const std::string> bytes_;
    std::uint64_t at_;
    std::uint64_t end_;
    std::chrono::microseconds pause_;
    std::atomic<long>& served_;
  };

  std::shared_ptr<const std::string> bytes_;
  std::chrono::microseconds pause_;
};

// The same file, opened whole (as the passes read it) and in pieces.
class PieceFiles final : public FileOpener {
 public:
  explicit PieceFiles(const std::string& bytes) : bytes_(std::make_shared<const std::string>(bytes)) {}
  std::unique_ptr<ByteSource> open(const std::string&) override {
    return std::make_unique<testing::MemoryBytes>(bytes_, 3);
  }
  std::unique_ptr<FilePieces> openPieces(const std::string&) override {
    ++pieceOpens;
    return std::make_unique<MemoryPieces>(bytes_);
  }
  int pieceOpens = 0;

 private:
  std::shared_ptr<const std::string> bytes_;
};

ReadOptions smallPieces(std::size_t rowLimit, bool header) {
  ReadOptions options;
  options.rowLimit = rowLimit;
  options.header = header;
  options.piecesFrom = 0;
  options.pieceBytes = 1;
  options.pieceThreads = 7;
  return options;
}

struct Reading {
  std::optional<std::tuple<FailureNumber, std::string>> failure;
  int rows = 0;
  int overLimit = 0;
  std::string lineText;
  std::vector<float> x, y;
  std::vector<std::tuple<DataNote::Kind, int, int, std::string, int>> notes;
  int noteCount = 0;
  std::tuple<bool, int, int, std::string, int> place;
  bool headerLike = false;
  std::tuple<float, float, float, float> ranges;

  bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "rows " << r.rows << ", over " << r.overLimit << ", line text \"" << r.lineText << "\", " << r.notes.size()
      << " notes of " << r.noteCount << ", at line " << std::get<1>(r.place) << " field " << std::get<2>(r.place)
      << ", numbers " << std::get<4>(r.place) << (r.failure ? ", failed: " + std::get<1>(*r.failure) : "");
}

Reading read(FileOpener& files, PlotKind kind, const ReadOptions& options) {
  RunState state;
  state.fileName = "data.txt";
  state.reading = options;
  Reading r;
  try {
    loadData(state, kind, files);
  } catch (const Failure& failure) {
    r.failure = {failure.number(), std::string(failure.detail())};
  }
  r.rows = state.data.rowCount;
  r.overLimit = state.data.overLimit;
  r.lineText = state.lineText;
  for (int i = 1; !r.failure && i <= r.rows; ++i) {
    r.x.push_back(state.data.xColumn[i]);
    if (kind == PlotKind::Scatter) r.y.push_back(state.data.yColumn[i]);
  }
  const DataNotes& notes = state.dataNotes;
  for (const DataNote& note : notes.kept)
    r.notes.emplace_back(note.kind, note.line, note.detail, note.text, note.lines);
  r.noteCount = notes.count;
  const ReadPlace& at = notes.reading;
  r.place = {at.countingPass, at.line, at.field, at.text, at.numbersRead};
  r.headerLike = notes.headerLike;
  r.ranges = {state.rawX.min, state.rawX.max, state.rawY.min, state.rawY.max};
  return r;
}

// Both ways; true when the pieces read the file themselves.
bool readBothWays(const std::string& bytes, PlotKind kind, std::size_t rowLimit = MaxRows, bool header = false) {
  ReadOptions serial;
  serial.rowLimit = rowLimit;
  serial.header = header;
  testing::MemoryFiles whole(7);
  whole.add("data.txt", bytes);
  PieceFiles pieces(bytes);
  const ReadOptions options = smallPieces(rowLimit, header);
  EXPECT_EQ(read(pieces, kind, options), read(whole, kind, serial));

  MemoryPieces direct(std::make_shared<const std::string>(bytes));
  DataSet data;
  std::string lineText;
  NoteRecorder notes(nullptr);
  return readInPieces(direct, data, lineText, notes, kind, options, rowLimitOf(options, kind));
}

std::string plainLines(int count, int perLine, const std::string& end) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < perLine; ++k) text += (k == 0 ? "" : " ") + std::to_string((i * 37 + k * 11) % 1000 - 300);
    text += end;
  }
  return text;
}

struct PieceCase {
  const char* name;
  std::string bytes;
  PlotKind kind = PlotKind::Histogram;
  bool inPieces = false;  // the pieces read it, rather than the passes
  std::size_t rowLimit = MaxRows;
  bool header = false;
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class Pieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, ReadWhatThePassesRead) {
  const PieceCase& c = GetParam();
  EXPECT_EQ(readBothWays(c.bytes, c.kind, c.rowLimit, c.header), c.inPieces);
}

constexpr PlotKind S = PlotKind::Scatter;
const std::string Plain = plainLines(200, 1, "\n");
const std::string PlainPairs = plainLines(200, 2, "\n");
const std::string Head = plainLines(50, 1, "\n");

INSTANTIATE_TEST_SUITE_P(
    Loader, Pieces,
    ::testing::Values(
        PieceCase{"LineFeeds", Plain, PlotKind::Histogram, true},
        PieceCase{"CrLf", plainLines(200, 1, "\r\n"), PlotKind::Histogram, true},
        PieceCase{"LoneCrsAmongLineFeeds", "1\r2\n3\r4\n5\r\n6\r7\n8\n9\r10\n11\n12\r", PlotKind::Histogram, true},
        PieceCase{"NoLineEndAtTheEnd", Plain + "42", PlotKind::Histogram, true},
        PieceCase{"SignsAndPoints", "1\n-2\n+3\n.5\n6.\n-0\n7.25\n-.5\n", PlotKind::Histogram, true},
        PieceCase{"EveryRowWithTheLimitAll", Plain, PlotKind::Histogram, true, ReadOptions::AllRows},
        PieceCase{"PairsByBlankTabOrComma", "1 2\n3,4\n5\t6\n7 8\n9,10\n11 12\n", S, true},
        PieceCase{"PlainPairs", PlainPairs, S, true}, PieceCase{"OneLine", "12345\n", PlotKind::Histogram, true},
        PieceCase{"EmptyFile", ""}, PieceCase{"OnlyLineEnds", "\n\n\n\n"},
        PieceCase{"ABlankLineInTheMiddle", Head + "\n" + Plain}, PieceCase{"ABlankLineAtTheEnd", Plain + "\n"},
        PieceCase{"BlanksOnlyLine", Head + "   \n" + Plain}, PieceCase{"AHeaderLine", "Size\n" + Plain},
        PieceCase{"TheHeaderOption", "Size\n" + Plain, PlotKind::Histogram, false, MaxRows, true},
        PieceCase{"ANulInANumber", Head + "1\0002\n"s + Plain}, PieceCase{"ACtrlZInTheMiddle", Head + "\x1a" + Plain},
        PieceCase{"TextAfterANumber", Plain + "12mm\n" + Plain}, PieceCase{"NoNumberAtAll", Plain + "abc\n" + Plain},
        PieceCase{"TrailingBlank", Plain + "5 \n" + Plain}, PieceCase{"LeadingBlank", Plain + " 5\n" + Plain},
        PieceCase{"SixteenDigits", Plain + "1234567890123456\n" + Plain},
        PieceCase{"ExponentAndBased", Plain + "1E3\n&H10\n" + Plain},
        PieceCase{"TwoNumbersALineForAHistogram", PlainPairs}, PieceCase{"FieldsPairAcrossLines", Plain, S},
        PieceCase{"ThreeNumbersALine", plainLines(100, 3, "\n"), S},
        PieceCase{"PairsWithTwoBlanks", "1  2\n3 4\n5 6\n7 8\n", S},
        PieceCase{"PairsCommaAndBlank", "1, 2\n3 4\n5 6\n7 8\n", S},
        PieceCase{"FewerRowsAskedThanLines", Plain, PlotKind::Histogram, false, 50},
        PieceCase{"AsManyRowsAskedAsLines", Plain, PlotKind::Histogram, true, 200},
        PieceCase{"MoreThanTheDefaultRows", plainLines(1600, 1, "\n")},
        // The mark is passed over where it starts the file, and is data where
        // it starts a piece further on.
        PieceCase{"AMarkStartsTheFile", "\xEF\xBB\xBF" + Plain, PlotKind::Histogram, true},
        // (cut into seven, the piece of the fourth line starts at the mark)
        PieceCase{"MarkBytesStartAPiece",
                  "0.5\r\n2\r\n300\r\n\xEF\xBB\xBF"
                  "20\r\n"},
        PieceCase{"ALineLongerThanALineMayBe", Plain + std::string(MaxTextLength + 10, '7') + "\n" + Plain}),
    [](const auto& p) { return std::string(p.param.name); });

// Random files of plain rows with a few other lines and bytes among them.
TEST(PiecesAtRandom, ReadWhatThePassesRead) {
  std::mt19937 random(31);
  const std::vector<std::string> odd{"",    " ",  "\t", "x", "1 2", "3,4", "5\t6", "1e2",  "\x1a",
                                     "\0"s, "\r", "-",  ".", "7 ",  " 8",  "9,",   "1 2 3"};
  const std::vector<std::string> ends{"\n", "\r\n", "\r"};
  int inPieces = 0;
  for (int file = 0; file < 300; ++file) {
    std::string bytes;
    const int lines = static_cast<int>(random() % 60);
    const bool pairs = random() % 2 == 0;
    const unsigned oddChance = random() % 4 == 0 ? 0 : 30;
    for (int i = 0; i < lines; ++i) {
      if (oddChance > 0 && random() % oddChance == 0) {
        bytes += odd[random() % odd.size()];
      } else {
        bytes += std::to_string(static_cast<int>(random() % 2000) - 1000);
        if (pairs) bytes += " " + std::to_string(random() % 100);
      }
      bytes += ends[random() % 7 == 0 ? random() % ends.size() : 0];
    }
    if (random() % 5 == 0 && !bytes.empty()) bytes.pop_back();
    SCOPED_TRACE("file " + std::to_string(file));
    const PlotKind kind = random() % 3 == 0 ? (pairs ? PlotKind::Histogram : PlotKind::Scatter)
                                            : (pairs ? PlotKind::Scatter : PlotKind::Histogram);
    const std::size_t limit = random() % 4 == 0 ? random() % 50 + 1 : MaxRows;
    inPieces += readBothWays(bytes, kind, limit) ? 1 : 0;
  }
  // Both ways are taken often enough to mean something.
  EXPECT_GT(inPieces, 30);
  EXPECT_LT(inPieces, 270);
}

// The break key while the pieces are read: it acts on the loader's thread
// within one look, and the pieces' threads stop and are waited for.
TEST(PiecesWhileWaiting, TheBreakKeyStopsEveryPiece) {
  const auto bytes = std::make_shared<const std::string>(plainLines(20000, 1, "\n"));
  MemoryPieces pieces(bytes, std::chrono::microseconds(200));
  pieces.breakAfterWaits = 2;
  const ReadOptions options = smallPieces(ReadOptions::AllRows, false);
  DataSet data;
  std::string lineText;
  NoteRecorder notes(nullptr);
  try {
    readInPieces(pieces, data, lineText, notes, PlotKind::Histogram, options, rowLimitOf(options, PlotKind::Histogram));
    ADD_FAILURE() << "no break";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.detail(), "break");
  }
  const long servedAtBreak = pieces.served.load();
  // Every block of every piece would be many more than those served.
  EXPECT_LT(servedAtBreak, static_cast<long>(bytes->size() / PieceBlock));
  EXPECT_EQ(pieces.waits, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(pieces.served.load(), servedAtBreak) << "a piece was still read after the break";
}

// Rows asked for that end long before the file does (the default 1500 of a
// big file): the passes stop there, so no piece is read at all.
TEST(PiecesWhileWaiting, FewRowsAskedOfABigFileAreLeftToThePasses) {
  const auto bytes = std::make_shared<const std::string>(plainLines(20000, 1, "\n"));
  for (const std::size_t rows : {std::size_t{10}, std::size_t{1500}}) {
    MemoryPieces pieces(bytes);
    const ReadOptions options = smallPieces(rows, false);
    DataSet data;
    std::string lineText;
    NoteRecorder notes(nullptr);
    EXPECT_FALSE(readInPieces(pieces, data, lineText, notes, PlotKind::Histogram, options,
                              rowLimitOf(options, PlotKind::Histogram)));
    // Only the first line was looked at.
    EXPECT_LE(pieces.served.load(), 2) << rows << " rows";
  }
}

// The pieces are asked for only where the stream is read without a header.
TEST(PiecesWhileWaiting, NotAskedForByColumnsOrWithAHeader) {
  PieceFiles files(Plain);
  ReadOptions options = smallPieces(MaxRows, true);
  RunState state;
  state.fileName = "data.txt";
  state.reading = options;
  loadData(state, PlotKind::Histogram, files);
  options.header = false;
  options.xField = 1;
  state.reading = options;
  loadData(state, PlotKind::Histogram, files);
  EXPECT_EQ(files.pieceOpens, 0);
  state.reading = smallPieces(MaxRows, false);
  loadData(state, PlotKind::Histogram, files);
  EXPECT_EQ(files.pieceOpens, 1);
}

}  // namespace
}  // namespace hiscat
