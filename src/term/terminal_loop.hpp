#pragma once
// The terminal's rules, apart from the system: when keys are read and how
// long an Escape waits, when a break, the end of input and a stop are
// decided, what is given back before a stop and taken again after it, and
// how a frame reaches an output that takes its bytes slowly. Pure: every
// descriptor, wait, read, write and signal goes through TerminalIo, which
// the POSIX back end implements with system calls and the tests with a
// script.
//
// - A break comes from SIGINT or a typed Ctrl+C and is decided here only:
//   readKey gives it as Key::Break, takeBreak and takeInterruption report it.
// - The end of input comes after the keys before it, as Key::EndOfInput,
//   forever; a keyboard that hung up ends work that reads no keys as well.
// - A stop comes from SIGTSTP, which stops this process, or a typed Ctrl+Z
//   where a job-control shell can let the job run again, which stops the
//   whole job as the terminal's own stop would. Before it the last frame is
//   shown and the terminal given back; after it the terminal is taken again
//   and repainted.
// - A continue that comes after the stop signal, before the stop is done,
//   cancels that stop: the process is not left stopped with nobody to
//   continue it.
// - A write to the output that fails for another reason than its reader
//   being gone fails the run: nothing more is written, and the next present
//   ends the run (status 2, "hiscat: standard output: " and the reason).
// - Waiting for the data (a pipe that may stay silent) and waiting for the
//   output to take bytes also watch the keys and the signals, so the break
//   key and Ctrl+Z act at once there too.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "term/frame_scheduler.hpp"
#include "term/input_queue.hpp"
#include "term/terminal.hpp"
#include "term/terminal_answers.hpp"

namespace hiscat {

class TerminalIo {
 public:
  using Clock = InputQueue::Clock;
  virtual ~TerminalIo() = default;

  struct Signals {
    bool interrupt = false;  // SIGINT
    bool stop = false;       // SIGTSTP
    bool continued = false;  // SIGCONT
    bool resized = false;    // SIGWINCH
    // SIGCONTs so far, and how many there were when the last SIGTSTP came.
    unsigned continues = 0;
    unsigned continuesAtStop = 0;
  };
  // The signals that came since the last call, each reported once.
  virtual Signals takeSignals() = 0;

  struct WaitFor {
    bool keys = false;     // the keyboard has bytes or has ended
    int dataFd = -1;       // this descriptor can be read (-1: none)
    bool output = false;   // the output takes bytes again
    bool answers = false;  // the terminal's answers, where they come apart from the keys
  };
  struct Ready {
    bool keys = false;
    bool data = false;
    bool output = false;
    bool answers = false;
    bool signal = false;  // a signal came (see takeSignals)
    bool failed = false;  // waiting itself is refused: it would fail again
  };
  // Waits until one of the things asked for, or a signal, is ready, or the
  // timeout passes (none: no limit; zero: only looks).
  virtual Ready wait(const WaitFor& what, std::optional<Clock::duration> timeout) = 0;
  // Whether typed bytes wait unread right now.
  virtual bool keysWaiting() = 0;

  struct KeyBytes {
    std::string_view bytes;  // valid until the next call
    Clock::time_point at{};  // when they were read
    bool ended = false;      // no more bytes will come
    bool hungUp = false;     // ... because the terminal hung up
  };
  // Reads what the keyboard has; neither bytes nor an end when it had none.
  virtual KeyBytes readKeys() = 0;
  virtual Clock::time_point now() = 0;
  // Drops the bytes typed and not yet read.
  virtual void dropTypedKeys() = 0;
  // What the terminal sent, where its answers come apart from the keys
  // (keys from a pipe): read like the keys, never taken as keys.
  virtual KeyBytes readAnswers() { return {{}, {}, true, false}; }
  // No more answers are waited for: the terminal they came on is left as
  // it was found.
  virtual void answersDone() {}

  // Writes what the output takes without waiting: the count taken (0 when
  // it takes nothing now), or nothing once the output is gone.
  virtual std::optional<std::size_t> writeSome(std::string_view bytes) = 0;
  // Why the output was gone at the last writeSome: empty when its reader is
  // gone (closed, hung up), else the reason (a full disk).
  virtual std::string writeFailure() { return {}; }
  // The escape bytes of a frame are about to be written: from now on the
  // terminal must be given back.
  virtual void outputChanged() = 0;
  // The bytes that put the terminal back, as the answers have made them.
  virtual void restoreBytesChanged(std::string_view bytes) = 0;
  // Raw mode for the keys, or the modes found at the start, with the
  // bytes that put the output back when it was changed.
  virtual void takeTerminal() = 0;
  virtual void giveTerminalBack() = 0;
  // Stops this process, or its whole job, until it is continued.
  virtual void stopProcess(bool wholeJob) = 0;
};

// Where the terminal's answers to the questions come back, if it is asked.
enum class AnswersCome {
  Nowhere,   // not asked: no terminal to ask, or one the answers cannot be read from
  WithKeys,  // the keyboard is the terminal written to
  Apart,     // the keys come from elsewhere (a pipe, /dev/null): see readAnswers
};

struct TerminalFacts {
  bool escapes = true;    // the output gets escape sequences, not plain text
  bool keyStops = false;  // a typed Ctrl+Z may stop the job: a job-control shell can continue it
  AnswersCome answers = AnswersCome::Nowhere;
};

class TerminalLoop {
 public:
  TerminalLoop(TerminalIo& io, FrameScheduler& frames, InputEncoding encoding, TerminalFacts facts);

  // No keyboard at all: the first wait for a key meets the end of input.
  void endInput() { keys_.endInput(); }

  // Throws ProgramExit (status 2, the failure's line) once the output failed.
  void present(const Screen& screen, CursorShape cursor);
  std::optional<KeyEvent> readKey(bool wait);
  void bell();
  bool takeBreak();
  // Whether a signal taken from the I/O still waits to be acted on; if not,
  // and none has come since, takeBreak has nothing to do.
  bool holdsSignal() const { return breakSignal_ || stopSignal_ || continued_ || resized_; }
  Interruption takeInterruption();
  void discardTypedKeys();
  // Waits until the descriptor can be read; false, without waiting longer,
  // when a break or the keyboard's hang-up waits to be taken (see
  // takeInterruption). A stop, a continue and a resize are served meanwhile.
  bool waitForData(int fd);
  // The last frame, then the terminal given back. Nothing is shown or acted
  // on afterwards. Safe to call more than once.
  void restore();

  std::size_t keysHeld() const { return keys_.keysHeld(); }
  bool restored() const { return restored_; }
  // "hiscat: standard output: " and the reason, once a write failed for
  // another reason than its reader being gone.
  const std::optional<std::string>& outputFailure() const { return outputFailure_; }

 private:
  void send(std::string_view bytes);
  void repaint();
  void serviceSignals();
  void pullSignals();
  void stop(bool wholeJob);
  void typedStop();
  void readKeys();
  std::optional<KeyEvent> takeReady();
  bool interrupted() const { return breakSignal_ || keys_.breakWaiting() || hungUp_; }
  // The questions to the terminal and their answers.
  std::string_view questions();
  void takeAnswers();
  void readAnswers();
  void awaitAnswers();
  void closeAnswers();
  bool answersAwaited() const {
    return questionsSent_ && !answersClosed_ && !answers_.complete() &&
           (facts_.answers == AnswersCome::Apart || !keys_.ended());
  }
  // Whether a wait also reads the answers that come apart from the keys.
  bool watchAnswers() const { return facts_.answers == AnswersCome::Apart && answersAwaited(); }

  TerminalIo& io_;
  FrameScheduler& frames_;
  InputQueue keys_;
  TerminalFacts facts_;
  bool entered_ = false;      // escape bytes went out since the terminal was last given back
  bool frameLost_ = false;    // a frame was cut short: the next one starts with a repaint
  bool breakSignal_ = false;  // SIGINT came, not yet taken
  bool stopSignal_ = false;
  bool continued_ = false;
  bool resized_ = false;
  bool hungUp_ = false;
  bool restored_ = false;
  std::optional<std::string> outputFailure_;
  bool failureTold_ = false;    // present has ended the run for it
  unsigned continuesSeen_ = 0;  // the SIGCONTs so far, as last taken
  unsigned stopMark_ = 0;       // ... when the stop in hand was asked for
  TerminalAnswers answers_;
  KeyDecoder apartAnswers_{InputEncoding::SingleByte};  // the bytes of answers that come apart
  bool questionsSent_ = false;
  bool answersClosed_ = false;  // no more answers are waited for
  TerminalIo::Clock::time_point askedAt_{};
};

}  // namespace hiscat
