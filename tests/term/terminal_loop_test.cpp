// The terminal loop's decisions over a recorded I/O: what a stop gives back
// and takes again and in which order, what a typed Ctrl+Z, Ctrl+C and a
// hang-up do during work and during a wait for data, an output that takes
// nothing or fails, and a continue that comes before the stop is done.
#include "term/terminal_loop.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "term/frame_scheduler.hpp"

namespace hiscat {
namespace {

using namespace std::chrono_literals;

// Frames as short words, so that the record reads as what happened.
class WordScreens final : public ScreenWriter {
 public:
  std::string frame(const Screen& screen, CursorShape) override {
    return "[frame " + std::string(1, static_cast<char>(screen.cell(1, 1).code)) + "]";
  }
  std::string repaint() override { return "[repaint]"; }
  std::string bell() override { return "[bell]"; }
  bool mayHoldBack() const override { return true; }
};

struct Read {
  std::string bytes;
  bool ended = false;
  bool hungUp = false;
};

// Keys, signals and data as a test sets them; every call that changes the
// terminal or the process is written to the log.
class RecordingIo final : public TerminalIo {
 public:
  std::deque<Read> reads;
  Signals pending;
  bool dataReady = false;
  std::size_t outputRoom = std::string::npos;  // bytes the output takes before it takes none
  bool outputGone = false;
  std::string failure;                   // why, when it is gone
  std::optional<Signals> signalsAtGive;  // come while the terminal is given back
  std::string log;

  // The flags once each; the counts as they stand.
  Signals takeSignals() override {
    const Signals came = pending;
    pending.interrupt = pending.stop = pending.continued = pending.resized = false;
    return came;
  }
  Ready wait(const WaitFor& what, std::optional<Clock::duration> timeout) override {
    clock_ += timeout ? *timeout : 1s;
    Ready ready;
    ready.signal = pending.interrupt || pending.stop || pending.continued || pending.resized;
    ready.keys = what.keys && !reads.empty();
    ready.data = what.dataFd >= 0 && dataReady;
    ready.output = what.output && outputRoom > 0;
    // Nothing can ever come: the test asked for a wait that never ends.
    if (!timeout && !ready.signal && !ready.keys && !ready.data && !ready.output) ready.failed = true;
    return ready;
  }
  bool keysWaiting() override { return !reads.empty(); }
  KeyBytes readKeys() override {
    KeyBytes got;
    if (reads.empty()) return got;
    current_ = reads.front();
    reads.pop_front();
    got.bytes = current_.bytes;
    got.ended = current_.ended;
    got.hungUp = current_.hungUp;
    got.at = clock_;
    return got;
  }
  Clock::time_point now() override { return clock_; }
  void dropTypedKeys() override { log += "<drop>"; }
  std::optional<std::size_t> writeSome(std::string_view bytes) override {
    if (outputGone) {
      log += "<refused>";
      return std::nullopt;
    }
    const std::size_t taken = std::min(bytes.size(), outputRoom);
    if (outputRoom != std::string::npos) outputRoom -= taken;
    log.append(bytes.substr(0, taken));
    return taken;
  }
  std::string writeFailure() override { return failure; }
  void outputChanged() override { log += "<changed>"; }
  void restoreBytesChanged(std::string_view) override {}
  void takeTerminal() override { log += "<take>"; }
  void giveTerminalBack() override {
    log += "<give>";
    if (signalsAtGive) pending = *std::exchange(signalsAtGive, std::nullopt);
  }
  void stopProcess(bool wholeJob) override { log += wholeJob ? "<stop job>" : "<stop self>"; }

 private:
  Clock::time_point clock_{1h};
  Read current_;
};

Screen screenOf(char c) {
  Screen screen;
  screen.writeText(std::string(1, c));
  return screen;
}

constexpr KeyEvent character(char c) { return KeyEvent{Key::Character, static_cast<std::uint8_t>(c)}; }

class TerminalLoopTest : public ::testing::Test {
 protected:
  explicit TerminalLoopTest(bool keyStops = true)
      : frames(std::make_unique<WordScreens>()),
        loop(io, frames, InputEncoding::Utf8, TerminalFacts{false, keyStops}) {}

  RecordingIo io;
  FrameScheduler frames;
  TerminalLoop loop;
};

// The frame held back for the waiting Ctrl+Z is shown before the terminal
// is given back; the whole job stops; running again, the terminal is taken
// and repainted, and the key typed after the Ctrl+Z comes next.
TEST_F(TerminalLoopTest, TypedCtrlZInTurnStopsTheWholeJob) {
  io.reads.push_back({"x\x1aq"});
  EXPECT_EQ(loop.readKey(true), character('x'));
  loop.present(screenOf('A'), CursorShape::Hidden);
  EXPECT_EQ(io.log, "") << "held back: a key waits";
  EXPECT_EQ(loop.readKey(true), character('q'));
  EXPECT_EQ(io.log, "[frame A]<give><stop job><take>[repaint]");
}

TEST_F(TerminalLoopTest, StopSignalStopsThisProcessOnly) {
  loop.present(screenOf('A'), CursorShape::Hidden);
  io.pending.stop = true;
  io.reads.push_back({"k"});
  EXPECT_EQ(loop.readKey(true), character('k'));
  EXPECT_EQ(io.log, "[frame A]<give><stop self><take>[repaint]");
}

class TerminalLoopWithoutJobControl : public TerminalLoopTest {
 protected:
  TerminalLoopWithoutJobControl() : TerminalLoopTest(false) {}
};

TEST_F(TerminalLoopWithoutJobControl, TypedCtrlZIsNoKey) {
  io.reads.push_back({"\x1a"});
  io.reads.push_back({"k"});
  EXPECT_EQ(loop.readKey(true), character('k'));
  EXPECT_EQ(loop.takeInterruption(), Interruption::None);
  EXPECT_EQ(io.log, "");
}

// SIGINT and a typed Ctrl+C are one break each, before the keys still
// waiting; a continue from outside takes the terminal again.
TEST_F(TerminalLoopTest, BreakSignalOnceThenTheKeys) {
  io.reads.push_back({"ab"});
  EXPECT_EQ(loop.readKey(true), character('a'));
  io.pending.interrupt = true;
  EXPECT_EQ(loop.readKey(false), (KeyEvent{Key::Break, 0}));
  EXPECT_FALSE(loop.takeBreak());
  EXPECT_EQ(loop.readKey(false), character('b'));
  io.pending.continued = true;
  EXPECT_EQ(loop.readKey(false), std::nullopt);
  EXPECT_EQ(io.log, "<take>[repaint]");
}

// During work no key is read: a typed Ctrl+C is the break, a Ctrl+Z stops
// at once, a terminal that hung up ends the work, a keyboard pipe that
// ended leaves its keys for later.
struct WorkCase {
  const char* name;
  Read read;
  Interruption expected;
  const char* log;
};

class TerminalLoopDuringWork : public TerminalLoopTest, public ::testing::WithParamInterface<WorkCase> {};

TEST_P(TerminalLoopDuringWork, DecidesAtOnce) {
  const WorkCase& c = GetParam();
  io.reads.push_back(c.read);
  EXPECT_EQ(loop.takeInterruption(), c.expected);
  EXPECT_EQ(io.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, TerminalLoopDuringWork,
    ::testing::Values(WorkCase{"TypedBreak", {"x\x03"}, Interruption::Break, ""},
                      WorkCase{"TypedStop", {"x\x1a"}, Interruption::None, "<give><stop job><take>[repaint]"},
                      WorkCase{"HangUp", {"", true, true}, Interruption::InputEnded, ""},
                      WorkCase{"PipeEnded", {"", true, false}, Interruption::None, ""},
                      WorkCase{"Keys", {"abc"}, Interruption::None, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TerminalLoopTest, KeysReadDuringWorkStayForLater) {
  io.reads.push_back({"a\x1a"});
  EXPECT_EQ(loop.takeInterruption(), Interruption::None);
  io.reads.push_back({"", true, false});
  EXPECT_EQ(loop.readKey(true), character('a'));
  EXPECT_EQ(loop.readKey(true), (KeyEvent{Key::EndOfInput, 0}));
  EXPECT_EQ(loop.readKey(false), (KeyEvent{Key::EndOfInput, 0}));
}

// A wait for data ends for the data, and for a break or a hang-up first;
// a Ctrl+Z stops and the wait goes on.
TEST_F(TerminalLoopTest, WaitForDataEndsForTheDataOrABreak) {
  io.dataReady = true;
  EXPECT_TRUE(loop.waitForData(7));

  io.dataReady = false;
  io.reads.push_back({"\x1a"});
  io.reads.push_back({"\x03"});
  EXPECT_FALSE(loop.waitForData(7));
  EXPECT_EQ(io.log, "<give><stop job><take>[repaint]");
  EXPECT_EQ(loop.takeInterruption(), Interruption::Break);

  io.pending.interrupt = true;
  EXPECT_FALSE(loop.waitForData(7));
  EXPECT_TRUE(loop.takeBreak());

  io.reads.push_back({"", true, true});
  EXPECT_FALSE(loop.waitForData(7));
  EXPECT_EQ(loop.takeInterruption(), Interruption::InputEnded);
}

// An output that takes nothing: a typed break cuts the frame short, and the
// next frame starts with the whole picture.
TEST_F(TerminalLoopTest, ABreakCutsAFrameTheOutputDoesNotTake) {
  io.outputRoom = 4;
  io.reads.push_back({"\x03"});
  loop.present(screenOf('A'), CursorShape::Hidden);
  EXPECT_EQ(io.log, "[fra");
  EXPECT_EQ(loop.takeInterruption(), Interruption::Break);
  io.outputRoom = std::string::npos;
  loop.present(screenOf('B'), CursorShape::Hidden);
  EXPECT_EQ(io.log, "[fra[repaint][frame B]");
}

TEST_F(TerminalLoopTest, RestoreShowsTheLastFrameThenGivesBackOnce) {
  io.reads.push_back({"k"});
  loop.readKey(false);
  io.reads.push_back({"j"});
  loop.present(screenOf('A'), CursorShape::Hidden);
  loop.restore();
  loop.restore();
  loop.present(screenOf('B'), CursorShape::Hidden);
  EXPECT_EQ(io.log, "[frame A]<give>");
}

// A continue after the stop signal, or after the typed Ctrl+Z, and before
// the stop is done, cancels the stop: nothing would continue it later.
TEST_F(TerminalLoopTest, AContinueBeforeTheStopIsDoneCancelsIt) {
  loop.present(screenOf('A'), CursorShape::Hidden);
  io.pending.continued = true;
  io.pending.continues = 1;
  io.pending.continuesAtStop = 1;
  io.pending.stop = true;
  EXPECT_EQ(loop.readKey(false), std::nullopt);
  EXPECT_EQ(io.log, "[frame A]<give><stop self><take>[repaint]") << "the continue came before the stop signal";

  io.log.clear();
  io.pending.stop = true;
  io.pending.continuesAtStop = 1;
  io.pending.continues = 2;
  io.pending.continued = true;
  EXPECT_EQ(loop.readKey(false), std::nullopt);
  EXPECT_EQ(io.log, "<give><take>[repaint]");

  io.log.clear();
  io.pending.stop = true;
  io.pending.continuesAtStop = 2;
  io.pending.continues = 2;
  io.signalsAtGive = TerminalIo::Signals{};
  io.signalsAtGive->continued = true;
  io.signalsAtGive->continues = 3;
  io.signalsAtGive->continuesAtStop = 2;
  EXPECT_EQ(loop.readKey(false), std::nullopt);
  EXPECT_EQ(io.log, "<give><take>[repaint]") << "continued while the terminal was given back";

  io.log.clear();
  io.pending.continues = 3;
  io.pending.continuesAtStop = 2;
  io.reads.push_back({"\x1a"});
  io.signalsAtGive = TerminalIo::Signals{};
  io.signalsAtGive->continued = true;
  io.signalsAtGive->continues = 4;
  io.signalsAtGive->continuesAtStop = 2;
  EXPECT_EQ(loop.takeInterruption(), Interruption::None);
  EXPECT_EQ(io.log, "<give><take>[repaint]") << "typed Ctrl+Z, then a continue";
}

// A write that fails for another reason than the reader being gone ends the
// run once, with its line, and nothing is written after it; a reader that
// is gone ends nothing.
TEST_F(TerminalLoopTest, AFailedWriteEndsTheRunOnce) {
  io.outputGone = true;
  loop.present(screenOf('A'), CursorShape::Hidden);
  EXPECT_EQ(loop.outputFailure(), std::nullopt);
  loop.present(screenOf('B'), CursorShape::Hidden);
  EXPECT_EQ(io.log, "<refused><refused>");

  io.log.clear();
  io.failure = "No space left on device";
  const std::vector<std::string> line{"hiscat: standard output: No space left on device"};
  try {
    loop.present(screenOf('C'), CursorShape::Hidden);
    ADD_FAILURE() << "no ending";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, ExitFailed);
    EXPECT_EQ(exit.errorLines, line);
  }
  EXPECT_EQ(loop.outputFailure(), line.front());
  io.outputGone = false;
  loop.present(screenOf('D'), CursorShape::Hidden);
  loop.bell();
  loop.restore();
  EXPECT_EQ(io.log, "<refused><give>");
}

}  // namespace
}  // namespace hiscat
