// The keys and the signals wherever the program waits: on data that does
// not come (a silent pipe, a FIFO nobody writes), on a terminal that takes
// no output, in the background of a job-control shell, and before it has a
// terminal at all (too few descriptors).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

using namespace std::chrono_literals;

// The program started by bash with this script, "$0" naming it. A producer
// comes as a process substitution, which is a pipe as `producer | hiscat -`
// gives, so that the program is the shell itself (exec), the session's
// pid, and the producer its child in its process group.
SessionOptions throughShell(const TempDir& dir, const std::string& script) {
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"-c", script, HISCAT_BINARY};
  return options;
}

// The state letter of /proc/<pid>/stat ('T' stopped, 'Z' ended), or 0.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '\0' : text[close + 2];
}

// The children of a process.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child; list >> child;) children.push_back(child);
  return children;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = defaultDeadline()) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

ScreenPicture brokenPlotMenu() {
  ScreenPicture broken = plotMenu();
  broken.text(17, 1, "*Break*").text(18, 1, "Hit any key to return to system").anyCursor();
  return broken;
}

// ---------------------------------------------------------------------------
// Data that never comes: the break key, typed or as SIGINT, and Ctrl+Z act
// while the program waits for it.

struct SilentCase {
  const char* name;
  bool fifo;   // a FIFO with a writer that writes nothing, else `sleep 30 |`
  bool typed;  // Ctrl+C typed, else SIGINT
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }

class SilentData : public ::testing::TestWithParam<SilentCase> {};

// Holds a FIFO's write end open without writing, so that opening it to read
// does not wait and reading it waits for ever.
class SilentFifo {
 public:
  explicit SilentFifo(const fs::path& path) {
    ::mkfifo(path.c_str(), 0600);
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~SilentFifo() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::string silentScript(bool fifo) { return fifo ? "exec \"$0\" - < silent" : "exec \"$0\" - < <(sleep 30)"; }

TEST_P(SilentData, TheBreakKeyEndsTheWait) {
  const SilentCase& c = GetParam();
  TempDir dir;
  SilentFifo fifo(dir.path() / "silent");
  ASSERT_TRUE(fifo.open());
  PtySession session(throughShell(dir, silentScript(c.fifo)));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  session.send(Enter);
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(session.ended());
  if (c.typed) {
    session.send(CtrlC);
  } else {
    session.signal(SIGINT);
  }
  // Long before the producer could end.
  const ScreenPicture broken = brokenPlotMenu();
  ASSERT_TRUE(session.waitFor([&] { return broken.matches(session); }, 5000ms)) << "no break screen within 5 s:\n"
                                                                                << broken.differences(session);
  session.send("q");
  expectCleanEnd(session, 0);
}

// Ctrl+Z stops the whole job, the producer with it, and the continue
// redraws the screen; the wait then goes on.
class SilentDataStop : public ::testing::TestWithParam<bool> {};

TEST_P(SilentDataStop, CtrlZStopsTheJobWhileItWaits) {
  TempDir dir;
  SilentFifo fifo(dir.path() / "silent");
  ASSERT_TRUE(fifo.open());
  SessionOptions options = throughShell(dir, silentScript(GetParam()));
  options.jobControl = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  session.send(Enter);
  std::this_thread::sleep_for(300ms);
  session.send("\x1a");
  ASSERT_TRUE(session.waitFor([&] { return session.stops() == 1; }, 5000ms)) << "did not stop within 5 s";
  EXPECT_TRUE(terminalRestored(session)) << "while stopped";
  for (pid_t child : childrenOf(session.pid())) {
    EXPECT_TRUE(waitUntil([&] { return processState(child) == 'T'; })) << "the producer did not stop";
  }
  session.forgetScreen();
  ::kill(-session.pid(), SIGCONT);  // as fg does: the whole job
  ASSERT_TRUE(session.waitFor([&] { return session.continues() == 1; })) << "did not continue";
  EXPECT_TRUE(showsScreen(session, plotMenu().anyCursor(), "after continuing"));
  session.send(CtrlC);
  const ScreenPicture broken = brokenPlotMenu();
  ASSERT_TRUE(session.waitFor([&] { return broken.matches(session); }, 5000ms)) << broken.differences(session);
  session.send("q");
  expectCleanEnd(session, 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, SilentData,
                         ::testing::Values(SilentCase{"SleepPipeCtrlC", false, true},
                                           SilentCase{"SleepPipeSigint", false, false},
                                           SilentCase{"FifoCtrlC", true, true}, SilentCase{"FifoSigint", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Waits, SilentDataStop, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? std::string("Fifo") : std::string("SleepPipe"); });

// ---------------------------------------------------------------------------
// A read that would take hours (a terabyte of holes): Ctrl+Z stops at once,
// and a hang-up of the terminal (SIGHUP ignored, as under nohup) ends it at
// once, without waiting for the read.

class LongRead : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path huge = dir.path() / "huge.txt";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t{1} << 40);
  }
  TempDir dir;
};

TEST_F(LongRead, CtrlZStopsAtOnce) {
  SessionOptions options = hiscat(dir, {"huge.txt"});
  options.jobControl = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  session.send(Enter);
  std::this_thread::sleep_for(300ms);
  session.send("\x1a");
  ASSERT_TRUE(session.waitFor([&] { return session.stops() == 1; }, 5000ms)) << "no stop within 5 s";
  EXPECT_TRUE(terminalRestored(session)) << "while stopped";
  session.signal(SIGCONT);
  ASSERT_TRUE(session.waitFor([&] { return session.continues() == 1; }));
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] { return brokenPlotMenu().matches(session); }, 5000ms))
      << brokenPlotMenu().differences(session);
  session.send("q");
  EXPECT_TRUE(endsWithStatus(session, 0));
}

TEST_F(LongRead, HangUpEndsItAtOnce) {
  SessionOptions options = hiscat(dir, {"huge.txt"});
  options.ignoredSignals = {SIGHUP};
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  session.send(Enter);
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(session.ended());
  session.hangUp();
  const std::optional<ExitStatus> status = session.waitForExit(5000ms);
  ASSERT_TRUE(status.has_value()) << "still reading 5 s after the hang-up";
  EXPECT_TRUE(status->exited && status->code == 0) << describe(*status);
}

// ---------------------------------------------------------------------------
// Ctrl+Z in a pipeline stops the whole job, as the terminal's own stop would:
// `yes` blocked on the full pipe stops too, and fg (SIGCONT to the job)
// redraws.

TEST(CtrlZInAPipeline, StopsTheWholeJobAndFgRedraws) {
  TempDir dir;
  SessionOptions options = throughShell(dir, "exec \"$0\" - < <(yes 5)");
  options.jobControl = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  const std::vector<pid_t> producers = childrenOf(session.pid());
  ASSERT_FALSE(producers.empty()) << "yes is not the program's child";
  session.send("\x1a");
  ASSERT_TRUE(session.waitFor([&] { return session.stops() == 1; })) << "did not stop";
  EXPECT_TRUE(terminalRestored(session)) << "while stopped";
  for (pid_t producer : producers) {
    EXPECT_TRUE(waitUntil([&] { return processState(producer) == 'T'; })) << "yes did not stop";
  }
  session.forgetScreen();
  ::kill(-session.pid(), SIGCONT);
  ASSERT_TRUE(session.waitFor([&] { return session.continues() == 1; })) << "did not continue";
  EXPECT_TRUE(showsScreen(session, plotMenu().anyCursor(), "after fg"));
  EXPECT_EQ(session.modesNow().c_lflag & (ECHO | ICANON | ISIG), 0u) << "raw mode taken back";
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] { return session.output().find("*Break*") != std::string::npos; }));
  session.send("q");
  EXPECT_TRUE(endsWithStatus(session, 0));
}

// ---------------------------------------------------------------------------
// A background job of a job-control shell stops at its first terminal call
// (SIGTTOU). Every ending signal, followed by a continue, then ends it by
// that signal; the restore never stops it again, and the terminal keeps the
// shell's modes.

class BackgroundJob : public ::testing::TestWithParam<int> {};

std::string signalWord(int signalNumber) { return sigabbrev_np(signalNumber); }

// Runs the script under bash with job control on the terminal; the last
// row that bash prints starting with "status=" is what the script says.
SessionOptions underBash(const TempDir& dir, const std::string& script) {
  SessionOptions options = hiscat(dir, {});
  options.program = "/bin/bash";
  options.args = {"--norc", "--noprofile", "-c", "set -m\n" + script, HISCAT_BINARY};
  options.errorsToTerminal = true;
  return options;
}

std::string shown(const PtySession& session) {
  std::string text;
  for (const std::string& row : session.screenRows()) text += row + "\n";
  return text;
}

bool screenHolds(const PtySession& session, const std::string& text) {
  for (const std::string& row : session.screenRows()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_P(BackgroundJob, EndsByTheSignalAfterAContinue) {
  const int signalNumber = GetParam();
  TempDir dir;
  dir.write("data.txt", numberLines(oneTo(11)));
  const std::string name = signalWord(signalNumber);
  // Stopped in the background first, then the signal and the continue, as
  // `kill %1` does for a stopped job.
  PtySession session(
      underBash(dir,
                "\"$0\" data.txt & pid=$!\n"
                "state() { cut -d' ' -f3 /proc/$pid/stat; }\n"
                "for i in $(seq 100); do [ \"$(state)\" = T ] && break; sleep 0.1; done\n"
                "echo \"was=$(state)\"\n"
                "kill -s " +
                    name +
                    " $pid; kill -s CONT $pid\n"
                    // wait reports a stop it saw before the continue: the end first.
                    "for i in $(seq 100); do [ -e /proc/$pid ] && [ \"$(state)\" != Z ] || break; sleep 0.1; done\n"
                    "wait $pid; echo \"status=$?\"\n"));
  ASSERT_TRUE(session.waitFor([&] { return screenHolds(session, "status="); })) << shown(session);
  EXPECT_TRUE(screenHolds(session, "was=T")) << "not stopped in the background first\n" << shown(session);
  EXPECT_TRUE(screenHolds(session, "status=" + std::to_string(128 + signalNumber)))
      << "expected the end by SIG" << name << "\n"
      << shown(session);
  EXPECT_TRUE(endsWithStatus(session, 0));
  EXPECT_TRUE(terminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Signals, BackgroundJob, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU),
                         [](const auto& p) { return signalWord(p.param); });

// timeout runs its command in a process group of its own, in the background:
// the program stops there and timeout's TERM and CONT end it.
TEST(BackgroundJob, TimeoutEndsIt) {
  TempDir dir;
  dir.write("data.txt", numberLines(oneTo(11)));
  PtySession session(underBash(dir, "timeout 1 \"$0\" - < data.txt; echo \"status=$?\"\n"));
  ASSERT_TRUE(session.waitFor([&] { return screenHolds(session, "status="); })) << shown(session);
  EXPECT_TRUE(screenHolds(session, "status=124")) << shown(session);
  EXPECT_TRUE(endsWithStatus(session, 0));
  EXPECT_TRUE(terminalRestored(session));
}

// ---------------------------------------------------------------------------
// A terminal that takes no output: the reader has stopped reading, so the
// program's writes wait. SIGTERM still ends it at once, by SIGTERM.

TEST(OutputNotTaken, SigtermEndsTheProgram) {
  TempDir dir;
  dir.write("data.txt", numberLines(oneTo(11)));
  PtySession session(hiscat(dir, {"data.txt"}));
  ASSERT_TRUE(showsScreen(session, plotMenu(), "at the start"));
  // Every resize repaints the whole screen; nothing reads them any more,
  // until far more is written than the terminal holds.
  for (int i = 0; i < 300; ++i) {
    ::kill(session.pid(), SIGWINCH);
    std::this_thread::sleep_for(2ms);
  }
  ::kill(session.pid(), SIGTERM);
  EXPECT_TRUE(waitUntil([&] { return processState(session.pid()) == 'Z'; }, 5000ms))
      << "still running 5 s after SIGTERM with the output not taken (state " << processState(session.pid()) << ")";
  EXPECT_TRUE(endsBySignal(session, SIGTERM));
  // The restore bytes could not all go out; the modes came back.
  EXPECT_EQ(session.modesNow().c_lflag, session.modesBefore().c_lflag);
}

// ---------------------------------------------------------------------------
// Too few descriptors for the back end: status 1 and one line, before the
// terminal is touched.

struct LimitCase {
  const char* name;
  const char* script;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class DescriptorLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DescriptorLimit, RefusesWithStatus1AndOneLine) {
#ifdef HISCAT_SANITIZED
  GTEST_SKIP() << "under so low a limit the sanitizers' own checks fail (they open a pipe to probe memory)";
#endif
  TempDir dir;
  dir.write("data.txt", numberLines(oneTo(11)));
  // Descriptors the test runner left open would take the program's places.
  const std::string closeInherited =
      "for f in /proc/$$/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\" 2>/dev/null; done; ";
  PtySession session(throughShell(dir, closeInherited + GetParam().script));
  EXPECT_TRUE(endsWithStatus(session, 1));
  EXPECT_EQ(session.errorOutput(), "hiscat: cannot set up the terminal: Too many open files\n");
  EXPECT_EQ(session.output(), "") << "the terminal was written to";
  EXPECT_EQ(session.modesNow().c_lflag, session.modesBefore().c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Limits, DescriptorLimit,
                         ::testing::Values(LimitCase{"File", "ulimit -n 4; exec \"$0\" data.txt"},
                                           LimitCase{"Help", "ulimit -n 4; exec \"$0\" -h"},
                                           LimitCase{"StandardInput", "ulimit -n 5; exec \"$0\" - < data.txt"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hiscat::e2e
