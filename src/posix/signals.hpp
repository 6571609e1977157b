#pragma once
// The signals the terminal needs: what the handlers record for the terminal
// loop (a break, a resize, a stop, a continue), and the restore that an
// ending or crash signal does from its handler before the process ends by
// that same signal. Only one SignalHandling may be started at a time: the
// handlers share one state.

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "term/terminal_loop.hpp"

namespace hiscat {

// What a handler puts back, and where.
struct RestoreTarget {
  int modesFd = -1;     // the terminal whose modes are changed, -1: none
  int outputFd = -1;    // where the restore bytes go
  int terminalFd = -1;  // the terminal whose foreground group is asked, -1: none
  int wakeFd = -1;      // the eventfd that ends a wait
  termios saved{};      // the modes of modesFd as found
};

class SignalHandling {
 public:
  SignalHandling() = default;
  ~SignalHandling();
  SignalHandling(const SignalHandling&) = delete;
  SignalHandling& operator=(const SignalHandling&) = delete;

  // Clears what the handlers record and sets what they put back; before
  // any handler is installed.
  void start(const RestoreTarget& target);
  // The bytes that put the output back; kept where a handler can write them.
  void setRestoreBytes(std::string_view bytes);
  // The modes of the target were changed: they must come back.
  void modesChanged();
  // Escape bytes were written: the restore bytes must follow.
  void outputChanged();
  // The saved modes back now, where they were changed and the terminal is
  // still this process's; the output is left as it is.
  void putModesBack();
  // Puts back what was changed, where the terminal is still this process's;
  // an output that takes nothing is waited for at most `patienceMs`.
  void giveBack(int patienceMs);

  // The signals that came since the last call, each reported once.
  TerminalIo::Signals take();
  // Whether a signal came since the last take: none, and there is nothing new.
  bool arrivedSinceTake() const;

  // Every handler the terminal needs. The ending and crash handlers only
  // where there is a terminal to put back; a signal ignored by whoever
  // started us (nohup) stays ignored, but for the crash signals.
  void install(bool terminalToPutBack);
  // The ending signals' handlers (once), for lines due at their ending.
  void installEndingHandlers();
  bool endingHandlersSet() const { return endingHandlersSet_; }
  // SIGTSTP is ours, not ignored: a stop may be acted on.
  bool stopHandled() const { return stopHandled_; }
  // What an ending signal leaves on standard error after the restore; the
  // text must outlive its use (nullptr: nothing).
  void setEndingLines(const std::string* lines);
  // The handlers found at the start back, and the alternate stack.
  void uninstall();

 private:
  void installHandler(int signalNumber, void (*handler)(int), int flags, bool keepIgnored);
  void installEndingHandlersHeld();

  bool started_ = false;
  bool endingHandlersSet_ = false;
  bool stopHandled_ = false;
  bool alternateStackSet_ = false;
  stack_t previousStack_{};
  std::vector<std::pair<int, struct sigaction>> previousActions_;
  unsigned arrivalsTaken_ = 0;  // the signals recorded when they were last taken
};

}  // namespace hiscat
