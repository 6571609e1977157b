#include "term/terminal_loop.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "base/limits.hpp"

namespace hiscat {

TerminalLoop::TerminalLoop(TerminalIo& io, FrameScheduler& frames, InputEncoding encoding, TerminalFacts facts)
    : io_(io), frames_(frames), keys_(encoding), facts_(facts) {
  io_.restoreBytesChanged(answers_.restoreBytes());
}

namespace {

// How long after the questions were sent the end of the run waits for the
// answers not yet in: any later would reach the shell as typed text.
constexpr std::chrono::milliseconds AnswerWait{500};

}  // namespace

// The questions, once, with the first bytes written: never a wait for them.
std::string_view TerminalLoop::questions() {
  if (facts_.answers == AnswersCome::Nowhere || questionsSent_) return {};
  questionsSent_ = true;
  askedAt_ = io_.now();
  return TerminalQuestions;
}

void TerminalLoop::takeAnswers() {
  bool changed = false;
  while (auto report = keys_.takeReport()) {
    answers_.take(*report);
    changed = true;
  }
  while (auto report = apartAnswers_.takeReport()) {
    answers_.take(*report);
    changed = true;
  }
  if (changed) io_.restoreBytesChanged(answers_.restoreBytes());
  if (answers_.complete()) closeAnswers();
}

// The terminal's bytes where they come apart from the keys: only its
// answers count, and what is typed there meanwhile is no key.
void TerminalLoop::readAnswers() {
  const TerminalIo::KeyBytes got = io_.readAnswers();
  if (got.ended) {
    closeAnswers();
    return;
  }
  apartAnswers_.feed(got.bytes);
  while (apartAnswers_.next()) {
  }
  takeAnswers();
}

void TerminalLoop::closeAnswers() {
  if (!questionsSent_ || std::exchange(answersClosed_, true)) return;
  if (facts_.answers == AnswersCome::Apart) io_.answersDone();
}

// Before the terminal is given back: answers still on their way are read
// now, up to AnswerWait after the asking, rather than left to the shell.
void TerminalLoop::awaitAnswers() {
  while (answersAwaited()) {
    const auto left = askedAt_ + AnswerWait - io_.now();
    if (left <= TerminalIo::Clock::duration::zero()) break;
    const bool withKeys = facts_.answers == AnswersCome::WithKeys;
    const TerminalIo::Ready ready = io_.wait({withKeys, -1, false, !withKeys}, left);
    if (ready.failed) break;
    if (ready.signal) pullSignals();
    if (ready.keys) readKeys();
    if (ready.answers) readAnswers();
    if (!ready.keys && !ready.answers && !ready.signal) break;
  }
  closeAnswers();
}

void TerminalLoop::send(std::string_view bytes) {
  if (bytes.empty() || outputFailure_) return;
  // The first escape bytes since the terminal was last given back take the
  // enter bytes along, in the same write, after the questions the first
  // time. Plain text needs no giving back.
  std::string withEnter;
  if (facts_.escapes && !entered_) {
    entered_ = true;
    io_.outputChanged();
    withEnter.append(questions()).append(EnterBytes).append(bytes);
    bytes = withEnter;
  }
  while (!bytes.empty()) {
    const std::optional<std::size_t> taken = io_.writeSome(bytes);
    // The output is gone (closed, hung up): there is no one left to show
    // the rest to. Any other failure (a full disk) fails the run.
    if (!taken) {
      std::string reason = io_.writeFailure();
      if (!reason.empty()) outputFailure_ = std::string(ProgramPrefix) + "standard output: " + reason;
      break;
    }
    bytes.remove_prefix(std::min(*taken, bytes.size()));
    if (bytes.empty() || *taken > 0) continue;
    // The output takes nothing now: the keys and the signals are watched
    // while it is waited for, and a break or a stop cuts the frame short.
    const TerminalIo::Ready ready = io_.wait({!keys_.ended(), -1, true}, std::nullopt);
    if (ready.failed) break;
    if (ready.signal) pullSignals();
    if (ready.keys) readKeys();
    if (interrupted() || stopSignal_ || keys_.stopWaiting()) {
      frameLost_ = true;
      break;
    }
  }
}

void TerminalLoop::pullSignals() {
  const TerminalIo::Signals came = io_.takeSignals();
  breakSignal_ = breakSignal_ || came.interrupt;
  stopSignal_ = stopSignal_ || came.stop;
  continued_ = continued_ || came.continued;
  resized_ = resized_ || came.resized;
  if (came.stop) stopMark_ = came.continuesAtStop;
  continuesSeen_ = came.continues;
}

void TerminalLoop::serviceSignals() {
  pullSignals();
  if (restored_) return;
  if (std::exchange(stopSignal_, false)) stop(false);
  if (std::exchange(continued_, false)) {
    // Stopped and continued from outside: the shell may have set its own
    // modes meanwhile, and the screen may have been drawn over.
    io_.takeTerminal();
    resized_ = false;
    repaint();
  }
  if (std::exchange(resized_, false)) repaint();
}

void TerminalLoop::repaint() {
  frameLost_ = false;
  send(frames_.repaint());
}

void TerminalLoop::stop(bool wholeJob) {
  // The picture left behind, and shown again on return, is the latest one.
  if (frameLost_) repaint();
  send(frames_.flush());
  // The shell's "Stopped" line and prompt go below the picture, not over it.
  send(frames_.stepBelow());
  awaitAnswers();
  // Given back as at the end; the repaint on continuing sets it up again.
  io_.giveTerminalBack();
  entered_ = false;
  // Checked as late as can be: a continue that came after the stop was
  // asked for would otherwise be lost on a process not stopped yet.
  pullSignals();
  if (continuesSeen_ == stopMark_) io_.stopProcess(wholeJob);
  // Running again.
  pullSignals();
  continued_ = false;
  stopSignal_ = false;
  resized_ = false;
  io_.takeTerminal();
  repaint();
}

void TerminalLoop::typedStop() {
  // A Ctrl+Z where no shell could let the job run again (keys from a pipe,
  // a session leader such as `xterm -e hiscat`, SIGTSTP ignored by whoever
  // started us) is no key at all.
  if (!facts_.keyStops || restored_) return;
  pullSignals();
  stopMark_ = continuesSeen_;
  stop(true);
}

void TerminalLoop::readKeys() {
  // A prefix whose time ran out before these bytes came is a key of its own.
  keys_.expireIfQuiet(io_.now(), [this] { return io_.keysWaiting(); });
  const TerminalIo::KeyBytes got = io_.readKeys();
  if (!got.bytes.empty()) {
    keys_.feed(got.bytes, got.at);
    takeAnswers();
  } else if (got.ended) {
    keys_.endInput();
    hungUp_ = hungUp_ || got.hungUp;
  }
}

std::optional<KeyEvent> TerminalLoop::takeReady() {
  serviceSignals();
  if (std::exchange(breakSignal_, false)) return KeyEvent{Key::Break, 0};
  return keys_.take(io_.now(), [this] { return !keys_.ended() && io_.keysWaiting(); });
}

std::optional<KeyEvent> TerminalLoop::readKey(bool wait) {
  for (bool polled = false;; polled = true) {
    if (auto key = takeReady()) {
      if (key->key != Key::Suspend) return key;
      // In turn with the keys around it: the stop comes when the keys
      // typed before it have been taken.
      typedStop();
      continue;
    }
    if (polled && !wait) return std::nullopt;
    std::optional<TerminalIo::Clock::duration> timeout = TerminalIo::Clock::duration::zero();
    if (wait) {
      timeout.reset();
      // A pending Escape is due: the wait ends then, so that it can expire.
      if (const auto expiry = keys_.wakeAt()) {
        timeout = std::max<TerminalIo::Clock::duration>(*expiry - io_.now(), std::chrono::milliseconds(1));
      }
    }
    const TerminalIo::Ready ready = io_.wait({!keys_.ended(), -1, false, watchAnswers()}, timeout);
    if (ready.failed) {
      // Waiting again would fail the same way: no more keys can come.
      keys_.endInput();
      continue;
    }
    if (ready.signal) pullSignals();
    if (ready.keys) readKeys();
    if (ready.answers) readAnswers();
  }
}

void TerminalLoop::present(const Screen& screen, CursorShape cursor) {
  if (restored_) return;
  serviceSignals();
  if (frameLost_) repaint();
  send(frames_.present(screen, cursor, keys_.keyWaiting()));
  if (outputFailure_ && !std::exchange(failureTold_, true)) throw ProgramExit{ExitFailed, {*outputFailure_}};
}

void TerminalLoop::bell() {
  if (!restored_) send(frames_.bell());
}

bool TerminalLoop::takeBreak() {
  serviceSignals();
  return std::exchange(breakSignal_, false);
}

Interruption TerminalLoop::takeInterruption() {
  if (takeBreak() || keys_.takeBreak()) return Interruption::Break;
  // A typed Ctrl+C is a byte in the input: what was typed is read now, and
  // the keys stay for later.
  if (!keys_.ended() && io_.keysWaiting()) readKeys();
  // During work no key is taken: a Ctrl+Z stops at once.
  if (keys_.takeStop()) typedStop();
  if (keys_.takeBreak()) return Interruption::Break;
  return hungUp_ ? Interruption::InputEnded : Interruption::None;
}

void TerminalLoop::discardTypedKeys() {
  // Answers still on their way are no typed keys, and half of one would be.
  if (!answersAwaited()) io_.dropTypedKeys();
  keys_.clear();
}

bool TerminalLoop::waitForData(int fd) {
  for (;;) {
    serviceSignals();
    if (interrupted()) return false;
    const TerminalIo::Ready ready = io_.wait({!keys_.ended(), fd, false, watchAnswers()}, std::nullopt);
    // The read itself then says what is wrong.
    if (ready.failed) return true;
    if (ready.signal) pullSignals();
    if (ready.keys) readKeys();
    if (ready.answers) readAnswers();
    if (keys_.takeStop()) typedStop();
    if (ready.data && !interrupted()) return true;
  }
}

void TerminalLoop::restore() {
  if (restored_) return;
  // The last picture is drawn even when keys typed ahead are left over.
  if (frameLost_) repaint();
  send(frames_.flush());
  awaitAnswers();
  restored_ = true;
  io_.giveTerminalBack();
  entered_ = false;
}

}  // namespace hiscat
