// The yardstick for a histogram of every row: the same job done directly
// with fast_float. Reads the named file (one number a line), parses every
// number to a float, finds the range and counts the ten bins the histogram
// counts; prints the count and the bins so that the work cannot be skipped.
//   fast_float_histogram FILE
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fast_float/fast_float.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fast_float_histogram FILE\n");
    return 1;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr std::size_t BlockSize = 64 * 1024;
  std::vector<float> values;
  std::vector<char> buffer(BlockSize + 64);
  std::size_t kept = 0;  // bytes of an unfinished line at the buffer's start
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data() + kept, BlockSize);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    const char* at = buffer.data();
    const char* const end = buffer.data() + kept + static_cast<std::size_t>(got);
    for (;;) {
      const char* const lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (lineEnd == nullptr && got > 0) break;
      const char* const stop = lineEnd != nullptr ? lineEnd : end;
      if (stop != at) {
        float value = 0;
        fast_float::from_chars(at, stop, value);
        values.push_back(value);
      }
      if (lineEnd == nullptr) break;
      at = lineEnd + 1;
    }
    if (got == 0) break;
    kept = static_cast<std::size_t>(end - at);
    std::memmove(buffer.data(), at, kept);
    if (kept + BlockSize > buffer.size()) buffer.resize(kept + BlockSize);
  }
  ::close(fd);
  if (values.empty()) return 1;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double min = *low;
  const double width = static_cast<double>(*high) - min;
  std::array<long, 10> bins{};
  for (const float value : values) {
    const double scaled = width > 0 ? (value - min) / width * 10 : 0;
    const int bin = scaled < 1 ? 0 : scaled >= 9 ? 9 : static_cast<int>(scaled);
    ++bins[static_cast<std::size_t>(bin)];
  }
  std::printf("n = %zu:", values.size());
  for (const long count : bins) std::printf(" %ld", count);
  std::printf("\n");
  return 0;
}
