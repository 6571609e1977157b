#include "data/piece_reading.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/failure.hpp"
#include "base/limits.hpp"
#include "base/number_parse.hpp"
#include "data/tokenizer.hpp"
#include "data/word_scans.hpp"

namespace hiscat {

namespace {

// How often the loader's thread looks for the break key while it waits.
constexpr auto LookEvery = std::chrono::milliseconds(20);

// Gives up, as if the piece ended, once the reading is to stop.
class StoppableSource final : public ByteSource {
 public:
  StoppableSource(std::unique_ptr<ByteSource> source, const std::atomic<bool>& stop)
      : source_(std::move(source)), stop_(stop) {}
  std::string_view nextBlock() override {
    if (stop_.load(std::memory_order_relaxed)) return {};
    return source_->nextBlock();
  }

 private:
  std::unique_ptr<ByteSource> source_;
  const std::atomic<bool>& stop_;
};

struct Piece {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool usual = false;       // nothing in it that only the passes read
  std::uint64_t lines = 0;  // its lines, each a row
  int firstRow = 0;
  std::string lastLine;  // the final piece's last line, for lineText
};

// The byte after the first LF at or after `near` (the file's size when
// none is left), within the longest line a row may be; 0 when there is no
// LF there.
std::uint64_t lineStartFrom(FilePieces& file, std::uint64_t near) {
  const std::uint64_t size = file.size();
  const std::uint64_t stop = std::min(size, near + MaxTextLength + 1);
  const std::unique_ptr<ByteSource> source = file.piece(near - 1, stop);
  std::uint64_t at = near - 1;
  for (std::string_view block = source->nextBlock(); !block.empty(); block = source->nextBlock()) {
    if (const void* lf = std::memchr(block.data(), scan::LineFeed, block.size())) {
      const std::uint64_t after = at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - block.data()) + 1;
      return after;
    }
    at += block.size();
  }
  return at >= size ? size : 0;
}

// The first look: the piece's line ends (CR LF, a lone CR, a lone LF) and
// a last line without one; a NUL or a Ctrl-Z anywhere leaves the file to
// the passes, whose bytes drop or end there.
void countLines(ByteSource& source, Piece& piece) {
  bool crLast = false;  // the bytes so far end in a CR
  bool any = false;
  char last = 0;
  std::uint64_t lines = 0;
  for (std::string_view block = source.nextBlock(); !block.empty(); block = source.nextBlock()) {
    const char* const start = block.data();
    const char* const end = start + block.size();
    if (std::memchr(start, scan::Nul, block.size()) != nullptr ||
        std::memchr(start, scan::CtrlZ, block.size()) != nullptr) {
      return;
    }
    lines += static_cast<std::uint64_t>(std::count(start, end, static_cast<char>(scan::LineFeed)));
    if (crLast && *start != scan::LineFeed) ++lines;
    for (const char* cr = start;
         (cr = static_cast<const char*>(std::memchr(cr, scan::CarriageReturn, static_cast<std::size_t>(end - cr)))) !=
         nullptr;
         ++cr) {
      if (cr + 1 != end && cr[1] != scan::LineFeed) ++lines;
    }
    crLast = end[-1] == scan::CarriageReturn;
    last = end[-1];
    any = true;
  }
  if (crLast) ++lines;
  if (any && last != scan::LineFeed && last != scan::CarriageReturn) ++lines;
  piece.lines = lines;
  piece.usual = true;
}

// The whole line as a row of plain numbers: one, or two with one blank, tab
// or comma between them (the fields the stream cuts there).
bool plainRow(std::string_view text, bool pairs, float& x, float& y) {
  const char* const end = text.data() + text.size();
  const char* const stop = readPlainNumber(text.data(), end, x);
  if (!pairs) return stop != nullptr && stop == end;
  if (stop == nullptr || stop == end) return false;
  if (*stop != scan::Blank && *stop != scan::Tab && *stop != ',') return false;
  return readPlainNumber(stop + 1, end, y) == end;
}

// The length of the first line, when it is a row of plain numbers; none
// (a header, most often) leaves the file to the passes before any piece is
// read.
std::optional<std::size_t> firstPlainRow(FilePieces& file, bool pairs) {
  const std::unique_ptr<ByteSource> source = file.piece(0, std::min<std::uint64_t>(file.size(), MaxTextLength + 2));
  Tokenizer in(*source);
  float x = 0.0f;
  float y = 0.0f;
  try {
    if (in.atEnd()) return std::nullopt;
    const Token line = in.nextLine();
    if (!plainRow(line.text, pairs, x, y)) return std::nullopt;
    return line.text.size();
  } catch (const Failure&) {
    return std::nullopt;  // too long for a row: the passes tell it
  }
}

// The second look: the piece's rows into the columns at their places. Any
// line that is no row of plain numbers, or more or fewer lines than the
// first look counted, gives the piece up.
void readRows(ByteSource& source, DataSet& data, bool pairs, bool keepLast, Piece& piece) {
  Tokenizer in(source, piece.begin == 0);
  int row = piece.firstRow;
  const int end = piece.firstRow + static_cast<int>(piece.lines);
  piece.usual = false;
  float x = 0.0f;
  float y = 0.0f;
  for (;;) {
    if (pairs) {
      for (; row < end && in.nextPlainPair(x, y); ++row) {
        data.xColumn[row] = x;
        data.yColumn[row] = y;
      }
    } else {
      for (; row < end && in.nextPlainNumber(x); ++row) data.xColumn[row] = x;
    }
    if (in.atEnd()) break;
    if (row == end) return;
    const Token line = in.nextLine();
    if (!plainRow(line.text, pairs, x, y)) return;
    data.xColumn[row] = x;
    if (pairs) data.yColumn[row] = y;
    ++row;
    if (keepLast) piece.lastLine.assign(line.text);
  }
  piece.usual = row == end;
}

// Runs work on every piece, each on a thread of its own, while this thread
// looks for the break key. Whatever is raised here (the break key, no
// thread to be had) stops the pieces' threads and waits for them first.
template <typename Work>
void onThreads(FilePieces& file, std::vector<Piece>& pieces, std::atomic<bool>& stop, Work work) {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
  std::vector<std::thread> threads;
  threads.reserve(pieces.size());
  try {
    for (Piece& piece : pieces) {
      {
        const std::lock_guard lock(mutex);
        ++running;
      }
      threads.emplace_back([&] {
        try {
          work(piece);
        } catch (...) {
          piece.usual = false;  // a line too long or a read error: the passes tell it
        }
        const std::lock_guard lock(mutex);
        --running;
        ended.notify_one();
      });
    }
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, LookEvery, [&] { return running == 0; })) {
      lock.unlock();
      file.whileWaiting();
      lock.lock();
    }
  } catch (...) {
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

bool readInPieces(FilePieces& file, DataSet& data, std::string& lineText, NoteRecorder& notes, PlotKind kind,
                  const ReadOptions& options, const RowLimit& limit) {
  const std::uint64_t size = file.size();
  const unsigned threads = options.pieceThreads > 0 ? options.pieceThreads : file.processors();
  const std::uint64_t byBytes = size / std::max<std::uint64_t>(options.pieceBytes, 1);
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(threads, byBytes));
  // One piece is worth it too: it reads the file once where the passes read
  // it twice.
  if (count < 1 || size < options.piecesFrom) return false;
  const std::optional<std::size_t> first = firstPlainRow(file, plotKindInfo(kind).columnsPerRow > 1);
  if (!first) return false;
  // Rows asked for that lines like the first would pass long before the
  // end (the default 1500 of a big file): the passes stop there.
  if (static_cast<std::uint64_t>(limit.rows) < size / (*first + 1) / 2) return false;

  // Cut at the first line start from each k-th of the file on; two cuts
  // at one line start, or one at the file's last line, make fewer pieces.
  std::vector<Piece> pieces(1);
  for (std::size_t k = 1; k < count; ++k) {
    const std::uint64_t near = std::max(pieces.back().begin + 1, size / count * k);
    if (near >= size) break;
    const std::uint64_t cut = lineStartFrom(file, near);
    if (cut == 0) return false;  // a line longer than a row may be
    if (cut >= size) break;
    pieces.back().end = cut;
    Piece next;
    next.begin = cut;
    pieces.push_back(std::move(next));
  }
  pieces.back().end = size;

  std::atomic<bool> stop{false};
  const auto sourceOf = [&](const Piece& piece) { return StoppableSource(file.piece(piece.begin, piece.end), stop); };
  // No thread to be had: the passes read the file on this one.
  try {
    onThreads(file, pieces, stop, [&](Piece& piece) {
      StoppableSource source = sourceOf(piece);
      countLines(source, piece);
    });
  } catch (const std::system_error&) {
    return false;
  }
  std::uint64_t lines = 0;
  for (Piece& piece : pieces) {
    if (!piece.usual) return false;
    piece.firstRow = static_cast<int>(lines) + 1;
    lines += piece.lines;
    if (lines > static_cast<std::uint64_t>(limit.rows)) return false;
  }
  if (lines == 0) return false;

  const bool pairs = plotKindInfo(kind).columnsPerRow > 1;
  const int rows = static_cast<int>(lines);
  data.xColumn.grow(rows);
  if (pairs) data.yColumn.grow(rows);
  bool read = true;
  try {
    onThreads(file, pieces, stop, [&](Piece& piece) {
      StoppableSource source = sourceOf(piece);
      readRows(source, data, pairs, &piece == &pieces.back(), piece);
    });
  } catch (const std::system_error&) {
    read = false;
  }
  read = read && std::all_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.usual; });
  if (!read) {
    data = DataSet{};
    return false;
  }
  // Where the passes leave it: every line a row, the last one read whole.
  data.rowCount = rows;
  data.overLimit = 0;
  lineText = pieces.back().lastLine;
  const int perRow = plotKindInfo(kind).columnsPerRow;
  notes.place() = ReadPlace{.countingPass = false,
                            .line = rows,
                            .field = perRow,
                            .text = {},
                            .numbersRead = static_cast<int>(static_cast<std::int64_t>(rows) * perRow)};
  return true;
}

}  // namespace hiscat
