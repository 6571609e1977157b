// Bad input through the real program: file names that cannot be opened or
// that hold control bytes, files that are not what a data file should be,
// and number answers that do not fit. Each ends the way a run ends: a plot,
// the "not found" message, or "Redo from start"; never a control byte sent
// to the terminal, never a crash. (A missing file, a missing directory and a
// directory have their cases in not_found_test.cpp.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

namespace fs = std::filesystem;

// Problems of the bytes the program wrote, as a terminal would read them:
// bytes that are no UTF-8, C1 controls (U+0080 to U+009F, which some
// terminals obey), and bells.
std::string controlProblems(const std::string& output) {
  std::string problems;
  for (std::size_t i = 0; i < output.size();) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if (output.compare(i, 2, "\x1b]") == 0) problems += "an OSC string at byte " + std::to_string(i) + "; ";
    if (byte == 7) problems += "a BEL at byte " + std::to_string(i) + "; ";
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const int extra = byte >= 0xF0 && byte < 0xF5 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 && byte < 0xE0 ? 1 : -1;
    if (extra < 0 || byte >= 0xF5) {
      problems += "byte " + std::to_string(byte) + " outside UTF-8 at " + std::to_string(i) + "; ";
      ++i;
      continue;
    }
    char32_t c = byte & (0x3F >> extra);
    bool valid = i + static_cast<std::size_t>(extra) < output.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(output[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      problems += "broken UTF-8 at " + std::to_string(i) + "; ";
      ++i;
      continue;
    }
    if (c >= 0x80 && c <= 0x9F) problems += "a C1 control at " + std::to_string(i) + "; ";
    i += static_cast<std::size_t>(extra) + 1;
  }
  return problems;
}

// ---------------------------------------------------------------------------
// Names

// A file that exists but that the program may not read. As root every file
// is readable, so the program then runs as nobody; the directory is opened
// up so that only the file's own permission refuses. The readable file
// beside it shows that the refusal is that permission's.
struct PermissionCase {
  const char* name;
  mode_t mode;
  bool readable;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class Permission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permission, AFileWithoutReadPermissionIsNotFound) {
  const PermissionCase& c = GetParam();
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  dir.write("values.txt", numberLines(oneTo(10)));
  ASSERT_EQ(::chmod((dir.path() / "values.txt").c_str(), c.mode), 0);
  SessionOptions options = hiscat(dir, {"values.txt"});
  options.unprivileged = true;
  if (const std::string why = prepareUnprivileged(options); !why.empty()) GTEST_SKIP() << why;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  if (c.readable) {
    ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x menu: the file was read"));
    endWithBreak(session);
  } else {
    EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "VALUES.TXT"), "after the menu"));
    expectCleanEnd(session, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Permission,
                         ::testing::Values(PermissionCase{"NoPermission", 0, false},
                                           PermissionCase{"WriteOnly", 0222, false},
                                           PermissionCase{"Readable", 0644, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// A name longer than the system takes: its message wraps over 52 rows and
// scrolls the window; the last two rows show its end and the empty row the
// cursor is left on.
TEST(LongName, OfFourThousandCharactersIsNotFound) {
  TempDir dir;
  PtySession session(hiscat(dir, {std::string(4096, 'a')}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  ScreenPicture expected;
  for (int row = 1; row <= 22; ++row) expected.text(row, 1, std::string(80, 'A'));
  expected.text(23, 1, std::string(16, 'A') + " not found");
  expected.cursorAt(24, 1);
  EXPECT_TRUE(showsScreen(session, expected, "after the menu"));
  expectCleanEnd(session, 2);
}

// Control bytes in a name given on the command line are shown as the glyphs
// of their codes and never reach the terminal as controls. A name that is
// no valid UTF-8, or holds a character the code page lacks (U+009B, the C1
// CSI, as the bytes 194 155), shows a '?' for each such byte or character.
struct ControlNameCase {
  const char* name;
  std::string bytes;
  std::string shown;  // the upper-cased name as the screen shows it
  std::vector<std::string> environment;
};

void PrintTo(const ControlNameCase& c, std::ostream* os) { *os << c.name; }

class ControlName : public ::testing::TestWithParam<ControlNameCase> {};

TEST_P(ControlName, IsShownAsGlyphsAndSendsNoControl) {
  const ControlNameCase& c = GetParam();
  TempDir dir;
  SessionOptions options = hiscat(dir, {c.bytes});
  options.environment = c.environment;
  PtySession session(options);
  const bool utf8 = c.environment.empty();
  const ScreenPicture menu = utf8 ? plotMenu() : inDecGraphics(plotMenu());
  ASSERT_TRUE(showsScreen(session, menu, "of the plot menu"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(menu, 18, c.shown), "after the menu"));
  expectCleanEnd(session, 2);
  EXPECT_EQ(controlProblems(session.output()), "");
  std::string upper = c.bytes;
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  EXPECT_EQ(session.output().find(c.bytes), std::string::npos) << "the name reached the terminal as it is";
  EXPECT_EQ(session.output().find(upper), std::string::npos) << "the upper-cased name reached the terminal";
  EXPECT_EQ(session.bells(), 0);
}

const std::vector<std::string> CLocale = {"LANG=C", "LC_ALL=C"};

INSTANTIATE_TEST_SUITE_P(Names, ControlName,
                         ::testing::Values(ControlNameCase{"Escape",
                                                           "a\x1b"
                                                           "b",
                                                           "A\u2190B",
                                                           {}},
                                           ControlNameCase{"Bell", "ring\x07", "RING\u2022", {}},
                                           // Upper-cased, "ESC [ 3 1 M" would even delete lines.
                                           ControlNameCase{"CsiSequence", "x\x1b[31my", "X\u2190[31MY", {}},
                                           ControlNameCase{"RawByte155", "p\x9bq", "P?Q", {}},
                                           ControlNameCase{"Utf8OfU009B", "p\xc2\x9bq", "P?Q", {}},
                                           // Outside UTF-8 a code that is no printable ASCII is a '?', or
                                           // a line of the DEC set (194 is a box piece).
                                           ControlNameCase{"AllInTheCLocale",
                                                           "a\x1b[31m\x07\x9b\xc2\x9b"
                                                           "b",
                                                           "A?[31M??\u252C?B", CLocale}),
                         [](const auto& p) { return std::string(p.param.name); });

// Control characters typed into the answer (Ctrl+A, Ctrl+D, Ctrl+X are
// characters there) show as their glyphs while typed and in the message.
TEST(ControlNameTyped, IsShownAsGlyphsAndSendsNoControl) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send(
      "a\x01\x04\x18"
      "b");
  ASSERT_TRUE(showsScreen(session, filePrompt("a\u263A\u2666\u2191b").cursorAt(16, 36), "with the name typed"));
  session.send(Enter);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(), 18, "A\u263A\u2666\u2191B"), "after the menu"));
  expectCleanEnd(session, 2);
  EXPECT_EQ(controlProblems(session.output()), "");
  for (char control : {'\x01', '\x04', '\x18'}) {
    EXPECT_EQ(session.output().find(control), std::string::npos) << "byte " << static_cast<int>(control);
  }
}

// ---------------------------------------------------------------------------
// Contents

// A file of n_total rows whose first 1600 are 1 to 1600, then 5s: written in
// blocks, so that ten million rows take a moment only.
void writeManyRows(const fs::path& path, long rows) {
  std::ofstream out(path, std::ios::binary);
  out << numberLines(oneTo(1600));
  std::string block;
  for (int i = 0; i < 100000; ++i) block += "5\r\n";
  long left = rows - 1600;
  while (left > 0) {
    const long now = std::min<long>(left, 100000);
    out.write(block.data(), static_cast<std::streamsize>(now * 3));
    left -= now;
  }
}

std::string withNulsEverywhere(const std::string& text) {
  std::string out(1, '\0');
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

enum class Outcome { NotFound, Plot };

struct ContentCase {
  const char* name;
  std::string bytes;  // "" for the ten million rows
  std::string plotAnswer;
  Outcome outcome;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class Content : public ::testing::TestWithParam<ContentCase> {};

TEST_P(Content, EndsAsItShould) {
  const ContentCase& c = GetParam();
  TempDir dir;
  const bool manyRows = c.bytes.empty();
  if (manyRows) {
    writeManyRows(dir.path() / "data.txt", 10'000'000);
    ASSERT_GT(fs::file_size(dir.path() / "data.txt"), 30'000'000u);
  } else {
    dir.write("data.txt", c.bytes);
  }
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(c.plotAnswer + Enter);
  if (c.outcome == Outcome::NotFound) {
    EXPECT_TRUE(showsScreen(session, withNotFound(plotMenu(c.plotAnswer), 18, "DATA.TXT"), "after the menu"));
    expectCleanEnd(session, 2);
    return;
  }
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x menu"));
  session.send(Enter);
  ScreenPicture plot = manyRows ? plotScreen({"x-min = 1", "x-max = 1500", "", "", "n > 1500"})
                                : plotScreen({"x-min = 1", "x-max = 4", "", "", "n = 3"});
  drawBars(plot, histogramModel(manyRows ? oneTo(1500) : Column{1, 2, 4}).tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Content,
    ::testing::Values(
        // Longer than a line may be: 32767 bytes.
        ContentCase{"LineOf40000Bytes", "1\r\n" + std::string(40000, '5') + "\r\n", "", Outcome::NotFound},
        // Two rows before a blank line; the scatter plot's fourth field runs
        // on past it, and is too long.
        ContentCase{"FieldOf40000Bytes", "1\r\n2\r\n\r\n" + std::string(40000, '7'), "2", Outcome::NotFound},
        ContentCase{"NulBytesEverywhere", withNulsEverywhere("1\r\n2\r\n4\r\n"), "", Outcome::Plot},
        // The data ends at the Ctrl-Z, within the third number.
        ContentCase{"CtrlZInTheMiddle",
                    "1\r\n2\r\n4\x1a"
                    "9\r\n100\r\n",
                    "", Outcome::Plot},
        ContentCase{"TooLargeForASingle", "1\r\n1E39\r\n", "", Outcome::NotFound},
        ContentCase{"HexTooLargeForPercent", "1\r\n&H1FFFF%\r\n", "", Outcome::NotFound},
        ContentCase{"PointWithPercent", "1\r\n1.5%\r\n", "", Outcome::NotFound},
        // The outcome of 1501 rows: the rows after them are never read.
        ContentCase{"TenMillionRows", "", "", Outcome::Plot}),
    [](const auto& p) { return std::string(p.param.name); });

// Random bytes: whatever the loader makes of them, the run ends as a run
// ends, with the message or with a plot that a key closes.
class Garbage : public ::testing::TestWithParam<int> {};

TEST_P(Garbage, EndsWithTheMessageOrAPlot) {
  std::mt19937 random(static_cast<std::uint32_t>(GetParam()));
  std::string bytes;
  // Mostly digits and separators, so that some files get as far as a plot.
  const std::string common = "0123456789.,- \r\n\r\nE";
  for (int i = 0; i < 20000; ++i) {
    const auto r = random();
    bytes += (r & 1) != 0 ? static_cast<char>(r >> 8) : common[(r >> 8) % common.size()];
  }
  TempDir dir;
  dir.write("data.txt", bytes);
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send(GetParam() % 2 == 0 ? "1\r" : "2\r");
  auto anyRow = [&](const std::string& text) {
    for (int row = 1; row <= 24; ++row) {
      if (session.row(row).find(text) != std::string::npos) return true;
    }
    return false;
  };
  std::string ending;
  for (int step = 0; step < 4 && ending.empty(); ++step) {
    ASSERT_TRUE(session.waitFor([&] {
      return anyRow("DATA.TXT not found") || anyRow("continue ...") || anyRow("transform ");
    })) << "neither a message, a menu nor a plot:\n"
        << ScreenPicture().differences(session);
    if (anyRow("DATA.TXT not found")) {
      ending = "message";
    } else if (anyRow("continue ...")) {
      ending = "plot";
      session.send(Enter);
      EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
    } else {
      const std::string before = session.row(9);
      session.send(Enter);
      ASSERT_TRUE(session.waitFor([&] { return session.row(9) != before; }));
    }
  }
  RecordProperty("ending", ending);
  EXPECT_FALSE(ending.empty());
  expectCleanEnd(session, ending == "message" ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Garbage, ::testing::Range(1, 9));

// ---------------------------------------------------------------------------
// Number answers that do not fit: the failure's message, then "Redo from
// start", and the prompt again below; a good answer then goes on.

struct AnswerCase {
  const char* name;
  std::string answer;
  std::string message;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ExponentAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ExponentAnswer, ShowsTheMessageAndAsksAgain) {
  const AnswerCase& c = GetParam();
  TempDir dir;
  writePlacesData(dir);  // the values 1 to 10
  PtySession session(hiscat(dir, ExponentPromptPlace.args));
  ASSERT_TRUE(reach(session, ExponentPromptPlace));
  session.send(c.answer + Enter);
  ScreenPicture redo = exponentPrompt('x', c.answer);
  redo.text(19, 1, c.message);
  redo.text(20, 1, "Redo from start");
  redo.text(21, 1, "               a ? ");
  redo.cursorAt(21, 20);
  ASSERT_TRUE(showsScreen(session, redo, "after the answer " + c.answer));
  session.send("2\r");
  ScreenPicture plot = plotScreen({"x-min = 1", "x-max = 10", "", "", "n = 10"});
  drawBars(plot, histogramModel(powerColumn(oneTo(10), 2)).tops);
  ASSERT_TRUE(showsScreen(session, plot, "of the histogram of the squares"));
  session.send(Enter);
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExponentAnswer,
                         ::testing::Values(AnswerCase{"TooLargeForASingle", "1E39", "Overflow"},
                                           AnswerCase{"HexTooLargeForPercent", "&H1FFFF%", "Type mismatch"},
                                           AnswerCase{"PointWithPercent", "1.5%", "Type mismatch"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
