// Pipes both ways through the real program: data from standard input for
// the name "-" with the keys from the controlling terminal, endless
// producers read no further than the rows need, no controlling terminal at
// all, and plain-text screens when standard output is no terminal. Also
// Ctrl+Z as the stop key under a job-control shell.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"
#include "support/golden_screens.hpp"

namespace hiscat::e2e {
namespace {

ScreenPicture histogramOfOneToEleven() { return ScreenPicture::fromRows(hiscat::testing::HistogramOfOneToEleven); }

// The plain text of a screen as the program writes it.
std::string plainText(const ScreenPicture& picture) {
  std::string text;
  for (int row = 1; row <= picture.rows(); ++row) text += picture.row(row) + "\n";
  return text + "\f\n";
}

// The ASCII stand-ins of a C locale for the glyphs these screens hold.
std::string inAscii(const std::string& utf8) {
  std::string out;
  for (char32_t c : fromUtf8(utf8)) {
    switch (c) {
      case U'\u2550': out += '-'; break;
      case U'\u2551': out += '|'; break;
      case U'\u2554':
      case U'\u2557':
      case U'\u255A':
      case U'\u255D': out += '+'; break;
      case U'\u2592': out += '#'; break;
      default: out += toUtf8(c); break;
    }
  }
  return out;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct PlainRun {
  std::string output;
  std::optional<ExitStatus> status;
};

// Runs the program outside any terminal: in a session of its own (so with
// no controlling terminal), standard input from `inputFile`, standard output
// to a file.
PlainRun runWithoutTerminal(const TempDir& dir, const std::vector<std::string>& args, const std::string& inputFile,
                            const std::string& locale) {
  const fs::path outputPath = dir.path() / "output.txt";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setsid();
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    const int in = ::open(inputFile.c_str(), O_RDONLY);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> texts{HISCAT_BINARY};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::string lang = "LANG=" + locale;
    std::string all = "LC_ALL=" + locale;
    char* envp[] = {lang.data(), all.data(), nullptr};
    ::execve(HISCAT_BINARY, argv.data(), envp);
    ::_exit(127);
  }
  PlainRun run;
  run.status = waitForChild(child, child, defaultDeadline());
  run.output = readFile(outputPath);
  return run;
}

// ---------------------------------------------------------------------------
// Plain-text screens

struct PlainCase {
  const char* name;
  const char* locale;
};

class PlainTextOutput : public ::testing::TestWithParam<PlainCase> {};

// Keys from a file pass through every screen in turn: each key wait whose
// screen differs from the last written adds that screen; the end adds none
// when nothing changed.
TEST_P(PlainTextOutput, EveryScreenInTurnComparedWhole) {
  TempDir dir;
  dir.write("eleven.txt", numberLines(oneTo(11)));
  dir.write("keys", "1\r\r");
  const PlainRun run = runWithoutTerminal(dir, {"eleven.txt"}, "keys", GetParam().locale);
  ASSERT_TRUE(run.status.has_value()) << "still running";
  EXPECT_TRUE(run.status->exited && run.status->code == 0) << describe(*run.status);
  std::string expected = plainText(plotMenu()) + plainText(plotMenu("1")) + plainText(transformMenu('x')) +
                         plainText(histogramOfOneToEleven());
  if (std::string(GetParam().locale) == "C") expected = inAscii(expected);
  EXPECT_EQ(run.output, expected);
}

// Through the closing screen, which then is the last one written.
TEST_P(PlainTextOutput, EndsWithTheClosingScreen) {
  TempDir dir;
  dir.write("eleven.txt", numberLines(oneTo(11)));
  dir.write("keys", "\r\rx");
  const PlainRun run = runWithoutTerminal(dir, {"eleven.txt"}, "keys", GetParam().locale);
  ASSERT_TRUE(run.status.has_value()) << "still running";
  std::string expected = plainText(plotMenu()) + plainText(transformMenu('x')) + plainText(histogramOfOneToEleven()) +
                         plainText(closingScreen());
  if (std::string(GetParam().locale) == "C") expected = inAscii(expected);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Locales, PlainTextOutput, ::testing::Values(PlainCase{"Utf8", "C.UTF-8"}, PlainCase{"C", "C"}),
                         [](const auto& p) { return std::string(p.param.name); });

// No controlling terminal: the data waits on standard input, and the first
// key wait meets the end of the keyboard input.
TEST(NoControllingTerminal, TheFirstKeyWaitEndsTheRun) {
  TempDir dir;
  dir.write("data", numberLines(oneTo(11)));
  const PlainRun run = runWithoutTerminal(dir, {"-"}, "data", "C.UTF-8");
  ASSERT_TRUE(run.status.has_value()) << "still running";
  EXPECT_TRUE(run.status->exited && run.status->code == 0) << describe(*run.status);
  EXPECT_EQ(run.output, plainText(plotMenu()));
}

// ---------------------------------------------------------------------------
// Data from standard input, keys from the terminal

TEST(DataFromStandardInput, KeysComeFromTheControllingTerminal) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {"-"});
  options.inputFromPipe = true;
  PtySession session(options);
  session.send(numberLines(oneTo(11)));
  session.closeInput();  // what is sent from now on is typed at the terminal
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r");
  ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
  session.send("\r");
  ASSERT_TRUE(showsScreen(session, histogramOfOneToEleven().anyCursor(), "of the histogram"));
  session.send("x");
  EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
  expectCleanEnd(session, 0);
}

// With a terminal on standard input "-" is a file name like any other.
TEST(DataFromStandardInput, WithATerminalOnInputTheNameIsAFile) {
  TempDir dir;
  dir.write("-", numberLines(oneTo(11)));
  PtySession session(hiscat(dir, {"-"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r\r");
  ASSERT_TRUE(showsScreen(session, histogramOfOneToEleven().anyCursor(), "of the histogram"));
  session.send("x");
  expectCleanEnd(session, 0);
}

// The program's process under the shell that runs a pipeline into it.
pid_t programUnder(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t pid = 0;
  while (children >> pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (comm >> name && name == "hiscat") return pid;
  }
  return 0;
}

// Bytes the process has read (rchar), or -1 when not known.
long long bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// The same lines with other line ends than CR-LF.
std::string withLineEnds(const std::string& text, std::string_view lineEnd) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out.append(lineEnd);
    else if (c != '\r')
      out += c;
  }
  return out;
}

struct EndlessCase {
  const char* name;
  const char* producer;     // a shell command that never ends
  std::string fileContent;  // the same start as a file
};

void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class EndlessProducer : public ::testing::TestWithParam<EndlessCase> {};

// An endless producer ends as a file of its first rows does, after reading
// no more than the rows need.
TEST_P(EndlessProducer, EndsAsItsFirstRowsInAFileDo) {
  const EndlessCase& c = GetParam();
  TempDir dir;
  dir.write("-", c.fileContent);
  PtySession fromFile(hiscat(dir, {"-"}));
  ASSERT_TRUE(showsScreen(fromFile, plotMenu(), "of the plot menu"));
  fromFile.send("\r");
  ASSERT_TRUE(showsScreen(fromFile, transformMenu('x'), "of the x transform menu"));
  fromFile.send("\r");
  ASSERT_TRUE(fromFile.waitFor([&] { return !transformMenu('x').matches(fromFile); }));
  fromFile.waitFor([] { return false; }, std::chrono::milliseconds(300));  // settled

  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", std::string(c.producer) + " | " + HISCAT_BINARY + " -"};
  PtySession fromPipe(options);
  ASSERT_TRUE(showsScreen(fromPipe, plotMenu(), "of the plot menu"));
  fromPipe.send("\r");
  ASSERT_TRUE(showsScreen(fromPipe, transformMenu('x'), "of the x transform menu"));
  // The data is loaded and the program waits: what it read is all it reads.
  const pid_t program = programUnder(fromPipe.pid());
  const long long read = program == 0 ? -1 : bytesRead(program);
  fromPipe.send("\r");
  const std::vector<std::string> wanted = fromFile.screenRows();
  EXPECT_TRUE(fromPipe.waitFor([&] { return fromPipe.screenRows() == wanted; }))
      << "from the pipe:\n"
      << ::testing::PrintToString(fromPipe.screenRows()) << "\nfrom the file:\n"
      << ::testing::PrintToString(wanted);

  if (read < 0) GTEST_SKIP() << "what the program read is not known (/proc)";
  EXPECT_LT(read, 1 << 20) << "bytes read from an endless producer";
}

INSTANTIATE_TEST_SUITE_P(
    Producers, EndlessProducer,
    ::testing::Values(EndlessCase{"Counting", "seq 1 inf", withLineEnds(numberLines(oneTo(1600)), "\n")},
                      EndlessCase{"EqualValues", "yes 5", withLineEnds(numberLines(Column(1600, 5.0f)), "\n")},
                      EndlessCase{"CountingInDosLines", "seq -s $'\\r\\n' 1 inf", numberLines(oneTo(1600))},
                      EndlessCase{"EqualValuesInDosLines", "yes $'5\\r'", numberLines(Column(1600, 5.0f))}),
    [](const auto& p) { return std::string(p.param.name); });

// NULs are dropped before they count against what a pipe may hold: a long
// run of them between rows plots as the same bytes in a file do.
TEST(NulsOnStandardInput, PlotAsTheSameFileDoes) {
  TempDir dir;
  dir.write("nul.txt", "1\n2\n" + std::string(60'000'000, '\0') + "3\n");
  std::vector<std::vector<std::string>> screens;
  for (const std::string& command :
       {std::string(HISCAT_BINARY) + " nul.txt", "cat nul.txt | " + std::string(HISCAT_BINARY) + " -"}) {
    SCOPED_TRACE(command);
    SessionOptions options = hiscat(dir, {});
    options.program = "/bin/bash";
    options.args = {"-c", command};
    PtySession session(options);
    ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
    session.send("\r");
    ASSERT_TRUE(showsScreen(session, transformMenu('x'), "of the x transform menu"));
    session.send("\r");
    ASSERT_TRUE(session.waitFor([&] { return session.row(15).find("n = 3") != std::string::npos; }))
        << ::testing::PrintToString(session.screenRows());
    screens.push_back(session.screenRows());
    session.send("x");
    EXPECT_TRUE(showsScreen(session, closingScreen(), "of the closing screen"));
    expectCleanEnd(session, 0);
    EXPECT_EQ(session.errorOutput(), "");
  }
  EXPECT_EQ(screens.front(), screens.back());
}

// An endless run of NULs is read as a file of them would be, until the
// break key: memory never runs out.
TEST(NulsOnStandardInput, EndlessAreReadUntilTheBreak) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", "cat /dev/zero | " + std::string(HISCAT_BINARY) + " -"};
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu"));
  session.send("\r");
  // Far more than the rows may hold goes by meanwhile.
  session.waitFor([] { return false; }, std::chrono::milliseconds(1500));
  ASSERT_FALSE(session.ended()) << session.errorOutput();
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] {
    for (int row = 1; row <= 24; ++row) {
      if (session.row(row).find("Hit any key to return to system") != std::string::npos) return true;
    }
    return false;
  })) << "no break message";
  session.send("q");
  expectCleanEnd(session, 0);
  EXPECT_EQ(session.errorOutput(), "");
}

// ---------------------------------------------------------------------------
// Ctrl+Z stops the program as SIGTSTP does, under a job-control shell.

class CtrlZ : public ::testing::TestWithParam<Place> {};

TEST_P(CtrlZ, GivesTheTerminalBackAndTakesItAgainOnContinue) {
  const Place& place = GetParam();
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, place.args);
  options.jobControl = true;
  PtySession session(options);
  ASSERT_TRUE(reach(session, place));
  const bool cursorShown = session.cursorVisible();
  session.send("\x1a");
  ASSERT_TRUE(session.waitFor([&] { return session.stops() == 1; })) << "did not stop";
  EXPECT_TRUE(terminalRestored(session)) << "while stopped";
  session.forgetScreen();
  session.signal(SIGCONT);
  ASSERT_TRUE(session.waitFor([&] { return session.continues() == 1; })) << "did not continue";
  EXPECT_TRUE(showsScreen(session, pictureOf(place), "after continuing"));
  EXPECT_EQ((session.modesNow().c_lflag & (ECHO | ICANON | ISIG)), 0u) << "raw mode taken back";
  EXPECT_EQ(session.cursorVisible(), cursorShown);
  // The answer did not get a character for the key.
  session.send("\x03");
  ASSERT_TRUE(session.waitFor([&] { return session.output().find("*Break*") != std::string::npos; }));
  session.send("x");
  EXPECT_TRUE(endsWithStatus(session, 0));
}

INSTANTIATE_TEST_SUITE_P(Places, CtrlZ, ::testing::Values(FilePromptPlace, ResultPanelPlace),
                         [](const auto& p) { return std::string(p.param.name); });

// With SIGTSTP ignored by whoever started it, the signal does not stop the
// program, and neither does the key.
TEST(CtrlZWithStopIgnored, DoesNotStop) {
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, PlotMenuPlace.args);
  options.jobControl = true;
  options.ignoredSignals = {SIGTSTP};
  PtySession session(options);
  ASSERT_TRUE(reach(session, PlotMenuPlace));
  session.send("\x1a");
  session.send("2");
  EXPECT_TRUE(showsScreen(session, plotMenu("2"), "after Ctrl+Z and a key"));
  EXPECT_EQ(session.stops(), 0);
  session.send("\x03");
  ASSERT_TRUE(session.waitFor([&] { return session.output().find("*Break*") != std::string::npos; }));
  session.send("x");
  EXPECT_TRUE(endsWithStatus(session, 0));
}

}  // namespace
}  // namespace hiscat::e2e
