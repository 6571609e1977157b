/*
 * Covers the text cleaning done before a message goes to the error stream, and the writing of
 * finished lines to a descriptor. The table runs every text through streamSafeText twice, with the
 * UTF-8 flag on and off; the pipe test then checks the exact bytes that writeErrorLines sends.
 */
#include "posix/error_stream.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace hiscat {
namespace {

TEST(StreamSafeText, NoControlByteGoesOut) {
  struct Case {
    const char* name;
    std::string text;
    std::string utf8;   // in a UTF-8 locale
    std::string plain;  // in any other
  };
  // One question mark replaces a whole character, not each of its bytes: c2 9b becomes a single
  // mark, as does the three-byte e2 82 ac when the flag is off.
  const Case cases[] = {
      {"plain words", "hiscat: a.txt: not a regular file", "hiscat: a.txt: not a regular file",
       "hiscat: a.txt: not a regular file"},
      {"C0 controls and DEL", "a\x1b[31mb\x07\x7f", "a?[31mb??", "a?[31mb??"},
      {"a line end in a name", "a\nb\rc", "a?b?c", "a?b?c"},
      {"the C1 CSI as UTF-8", "p\xc2\x9bq", "p?q", "p?q"},
      {"a byte that is no UTF-8", "p\x9bq\xff", "p?q?", "p?q?"},
      {"letters beyond ASCII", "z\xc3\xbcrich \xe2\x82\xac", "z\xc3\xbcrich \xe2\x82\xac", "z?rich ?"},
      // They reorder the line in a terminal that does bidi; their neighbours stay.
      {"the bidirectional controls", "a\u202ab\u202ec\u2066d\u2069e\u2029f\u206ag", "a?b?c?d?e\u2029f\u206ag",
       "a?b?c?d?e?f?g"},
      {"the ellipsis", "\xe2\x80\xa6 and 2 more", "\xe2\x80\xa6 and 2 more", "... and 2 more"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(streamSafeText(c.text, true), c.utf8) << c.name;
    EXPECT_EQ(streamSafeText(c.text, false), c.plain) << c.name;
  }
}

TEST(WriteErrorLines, EachLineWithItsLineEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  writeErrorLines(fds[1], {"hiscat: one", "hiscat: t\x1bwo"}, true);
  ::close(fds[1]);
  std::string got;
  char buffer[256];
  // Read returns 0 only because the write end is already closed; with it still open, this loop
  // would block after the last byte.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(got, "hiscat: one\nhiscat: t?wo\n");
}

}  // namespace
}  // namespace hiscat
