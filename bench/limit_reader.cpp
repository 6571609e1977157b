// The limit of reading every row: the job of `hiscat --rows=all -p h FILE`
// (read the file, parse one number a line, find the range, count ten bins),
// of `-p s` (two numbers a line, both ranges, the marked cells) or of
// `-c N` on a CSV file (field N of each comma-separated line), done directly
// with fast_float, on one thread or split at line boundaries over several.
// Prints the count and the bins (or the marked cells) so that no work can be
// skipped; `bench/limits.sh` times it against hiscat and cat.
//   limit_reader [--threads=N] [--pairs | --field=N] FILE
// N threads defaults to every hardware thread; --threads=1 is the one-core
// program, the same code with one piece.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fast_float/fast_float.h>

namespace {

enum class Job { Histogram, Pairs, Field };

struct Options {
  Job job = Job::Histogram;
  int field = 1;
  unsigned threads = 0;
  const char* path = nullptr;
};

// Values in pieces of fixed size, so that a growing column is never copied.
class Column {
 public:
  static constexpr std::size_t PieceSize = 1 << 16;

  void push(float value) {
    if (used_ == PieceSize || pieces_.empty()) {
      pieces_.push_back(std::make_unique_for_overwrite<float[]>(PieceSize));
      used_ = 0;
    }
    pieces_.back()[used_++] = value;
  }
  float operator[](std::size_t i) const { return pieces_[i / PieceSize][i % PieceSize]; }
  std::size_t size() const { return pieces_.empty() ? 0 : (pieces_.size() - 1) * PieceSize + used_; }
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
      const std::size_t count = p + 1 == pieces_.size() ? used_ : PieceSize;
      const float* values = pieces_[p].get();
      for (std::size_t i = 0; i < count; ++i) visit(values[i]);
    }
  }

 private:
  std::vector<std::unique_ptr<float[]>> pieces_;
  std::size_t used_ = 0;
};

struct Range {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();
  void take(const Range& other) {
    low = std::min(low, other.low);
    high = std::max(high, other.high);
  }
};

// What one piece of the file gives: its values and their ranges.
struct Piece {
  off_t begin = 0;
  off_t end = 0;
  Column x;
  Column y;
  Range xRange;
  Range yRange;
  bool failed = false;
};

constexpr int BinCount = 10;
constexpr int CellColumns = 51;
constexpr int CellRows = 21;

// The end of the number, or nullptr where there is none (a header's field).
const char* parseFloat(const char* at, const char* end, float& value) {
  const auto [ptr, error] = fast_float::from_chars(at, end, value);
  return error == std::errc() ? ptr : nullptr;
}

void readLine(const Options& options, const char* at, const char* end, Piece& piece) {
  if (at == end) return;
  float x = 0;
  switch (options.job) {
    case Job::Histogram:
      if (parseFloat(at, end, x) == nullptr) return;
      break;
    case Job::Pairs: {
      const char* const next = parseFloat(at, end, x);
      float y = 0;
      if (next == nullptr || next == end || parseFloat(next + 1, end, y) == nullptr) return;
      piece.y.push(y);
      piece.yRange.low = std::min(piece.yRange.low, y);
      piece.yRange.high = std::max(piece.yRange.high, y);
      break;
    }
    case Job::Field: {
      for (int skip = 1; skip < options.field && at != nullptr; ++skip) {
        at = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(end - at)));
        if (at != nullptr) ++at;
      }
      if (at == nullptr || parseFloat(at, end, x) == nullptr) return;
      break;
    }
  }
  piece.x.push(x);
  piece.xRange.low = std::min(piece.xRange.low, x);
  piece.xRange.high = std::max(piece.xRange.high, x);
}

// Reads the lines of [begin, end), which start and end at line boundaries,
// in blocks of its own.
void readPiece(const Options& options, int fd, Piece& piece) {
  constexpr std::size_t BlockSize = 256 * 1024;
  std::vector<char> buffer(BlockSize);
  std::size_t kept = 0;  // an unfinished line at the buffer's start
  off_t offset = piece.begin;
  while (offset < piece.end) {
    if (kept + BlockSize > buffer.size()) buffer.resize(kept + BlockSize);
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(BlockSize, piece.end - offset));
    const ssize_t got = ::pread(fd, buffer.data() + kept, want, offset);
    if (got <= 0) {
      piece.failed = true;
      return;
    }
    offset += got;
    const char* at = buffer.data();
    const char* const end = buffer.data() + kept + static_cast<std::size_t>(got);
    for (;;) {
      const char* const lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (lineEnd == nullptr) break;
      readLine(options, at, lineEnd, piece);
      at = lineEnd + 1;
    }
    kept = static_cast<std::size_t>(end - at);
    std::memmove(buffer.data(), at, kept);
  }
  if (kept > 0) readLine(options, buffer.data(), buffer.data() + kept, piece);
}

// The first line boundary at or after `near`: the byte after an LF.
off_t lineBoundary(int fd, off_t near, off_t size) {
  if (near == 0) return 0;
  std::array<char, 4096> probe{};
  off_t at = near - 1;
  while (at < size) {
    const ssize_t got = ::pread(fd, probe.data(), probe.size(), at);
    if (got <= 0) return size;
    const void* const lf = std::memchr(probe.data(), '\n', static_cast<std::size_t>(got));
    if (lf != nullptr) return at + (static_cast<const char*>(lf) - probe.data()) + 1;
    at += got;
  }
  return size;
}

int fraction(float value, const Range& range, int span) {
  const double width = static_cast<double>(range.high) - range.low;
  return width > 0 ? static_cast<int>((value - range.low) / width * span + 0.5) : 0;
}

template <typename Work>
void onEveryPiece(std::vector<Piece>& pieces, Work work) {
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < pieces.size(); ++k) threads.emplace_back([&, k] { work(pieces[k], k); });
  work(pieces[0], 0);
  for (std::thread& thread : threads) thread.join();
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with("--threads=")) {
      options.threads = static_cast<unsigned>(std::atoi(argv[i] + 10));
    } else if (word == "--pairs") {
      options.job = Job::Pairs;
    } else if (word.starts_with("--field=")) {
      options.job = Job::Field;
      options.field = std::atoi(argv[i] + 8);
      if (options.field < 1) return false;
    } else if (options.path == nullptr && !word.starts_with("--")) {
      options.path = argv[i];
    } else {
      return false;
    }
  }
  return options.path != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: limit_reader [--threads=N] [--pairs | --field=N] FILE\n");
    return 1;
  }
  const int fd = ::open(options.path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    std::perror(options.path);
    return 1;
  }
  const unsigned threads = options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  std::vector<Piece> pieces(threads);
  const off_t size = status.st_size;
  for (unsigned k = 0; k < threads; ++k) {
    pieces[k].begin = k == 0 ? 0 : pieces[k - 1].end;
    pieces[k].end =
        k + 1 == threads ? size : std::max(pieces[k].begin, lineBoundary(fd, size / threads * (k + 1), size));
  }
  onEveryPiece(pieces, [&](Piece& piece, std::size_t) { readPiece(options, fd, piece); });
  ::close(fd);

  std::size_t count = 0;
  Range xRange;
  Range yRange;
  for (const Piece& piece : pieces) {
    if (piece.failed) {
      std::perror(options.path);
      return 1;
    }
    count += piece.x.size();
    xRange.take(piece.xRange);
    yRange.take(piece.yRange);
  }
  if (count == 0) return 1;

  // The second pass over the values, on the same pieces: bins or cells.
  std::vector<std::array<std::size_t, CellColumns * CellRows>> tallies(threads);
  onEveryPiece(pieces, [&](Piece& piece, std::size_t k) {
    auto& tally = tallies[k];
    tally.fill(0);
    if (options.job == Job::Pairs) {
      for (std::size_t i = 0; i < piece.x.size(); ++i) {
        const int column = fraction(piece.x[i], xRange, CellColumns - 1);
        const int row = CellRows - 1 - fraction(piece.y[i], yRange, CellRows - 1);
        ++tally[static_cast<std::size_t>(row * CellColumns + column)];
      }
    } else {
      const double width = static_cast<double>(xRange.high) - xRange.low;
      piece.x.forEach([&](float x) {
        const double scaled = width > 0 ? (x - xRange.low) / width * BinCount : 0;
        const int bin = scaled < 1 ? 0 : scaled >= BinCount - 1 ? BinCount - 1 : static_cast<int>(scaled);
        ++tally[static_cast<std::size_t>(bin)];
      });
    }
  });
  std::array<std::size_t, CellColumns * CellRows> total{};
  for (const auto& tally : tallies)
    for (std::size_t i = 0; i < total.size(); ++i) total[i] += tally[i];

  std::printf("n = %zu, x %g to %g", count, static_cast<double>(xRange.low), static_cast<double>(xRange.high));
  if (options.job == Job::Pairs) {
    std::size_t marked = 0;
    for (const std::size_t cell : total) marked += cell > 0 ? 1 : 0;
    std::printf(", y %g to %g, %zu cells marked\n", static_cast<double>(yRange.low), static_cast<double>(yRange.high),
                marked);
  } else {
    std::printf(", bins");
    for (int bin = 0; bin < BinCount; ++bin) std::printf(" %zu", total[static_cast<std::size_t>(bin)]);
    std::printf("\n");
  }
  return 0;
}
