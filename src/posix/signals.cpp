#include "posix/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace hiscat {

namespace {

// The bytes that put the terminal back, kept where a signal handler can
// write them: two copies, the one in force named by an atomic index, so
// that a handler never reads a copy being rewritten.
struct RestoreText {
  char bytes[256];
  std::size_t size;
};

// Shared with the signal handlers. The target and the restore bytes are set
// before any handler is installed and the target is not changed while one
// is; the flags are lock-free atomics.
struct SignalShared {
  RestoreTarget target;
  RestoreText restoreTexts[2]{};
  std::atomic<int> restoreInForce{0};
  std::atomic<bool> modesChanged{false};   // the saved modes must come back
  std::atomic<bool> outputTouched{false};  // a frame was written: the restore bytes must follow
  std::atomic<bool> breakPending{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> continued{false};
  // SIGCONTs so far, and how many there were when the last SIGTSTP came (see
  // TerminalLoop: a continue after it cancels that stop).
  std::atomic<unsigned> continues{0};
  std::atomic<unsigned> continuesAtStop{0};
  // Signals recorded so far, of every kind: unchanged since the last look,
  // there is nothing new to take.
  std::atomic<unsigned> arrivals{0};
  // What an ending signal leaves on standard error after the restore.
  std::atomic<const std::string*> endingLines{nullptr};
};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

SignalShared shared;

// Async-signal-safe from here to the handlers: no allocation, no locks.

// Whether the terminal is still this process's to put back: in the
// background (started with &, or stopped and then continued by the shell)
// the shell's modes and screen are left alone, and a restore there would
// only stop the process again (SIGTTOU). A descriptor that is no
// controlling terminal of ours has no foreground group to ask.
bool terminalIsOurs() {
  if (shared.target.terminalFd < 0) return true;
  const pid_t foreground = ::tcgetpgrp(shared.target.terminalFd);
  return foreground < 0 || foreground == ::getpgrp();
}

// Writes the restore bytes without ever blocking for long: an output that
// takes nothing (a pty whose reader stopped reading) is waited for at most
// `patienceMs`, and then left.
void writeRestoreBytes(int fd, int patienceMs) {
  if (fd < 0) return;
  const int flags = ::fcntl(fd, F_GETFL);
  const bool madeNonBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const RestoreText& text = shared.restoreTexts[shared.restoreInForce.load()];
  const char* data = text.bytes;
  std::size_t left = text.size;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written > 0) {
      data += written;
      left -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, patienceMs) > 0) continue;
    }
    break;
  }
  if (madeNonBlocking) ::fcntl(fd, F_SETFL, flags);
}

// Puts back what this process changed, where the terminal is still its own.
// The flags are cleared only once that is done: a signal whose handler
// interrupts it puts back again, rather than finding nothing left to do.
void giveBackShared(int patienceMs) {
  const bool touched = shared.outputTouched.load();
  const bool modes = shared.modesChanged.load();
  if (terminalIsOurs()) {
    if (touched) writeRestoreBytes(shared.target.outputFd, patienceMs);
    // TCSANOW: waiting for the output to drain could wait forever.
    if (modes) ::tcsetattr(shared.target.modesFd, TCSANOW, &shared.target.saved);
  }
  shared.outputTouched = false;
  shared.modesChanged = false;
}

void wake() {
  if (shared.target.wakeFd < 0) return;
  const std::uint64_t one = 1;
  // A counter at its limit already holds a wake-up; nothing to do if this one is lost.
  [[maybe_unused]] const ssize_t ignored = ::write(shared.target.wakeFd, &one, sizeof one);
}

extern "C" void recordSignal(int signalNumber) {
  const int savedErrno = errno;
  switch (signalNumber) {
    case SIGINT: shared.breakPending = true; break;
    case SIGWINCH: shared.resized = true; break;
    case SIGTSTP:
      shared.continuesAtStop = shared.continues.load();
      shared.stopRequested = true;
      break;
    case SIGCONT:
      ++shared.continues;
      shared.continued = true;
      break;
    default: break;
  }
  shared.arrivals.fetch_add(1, std::memory_order_release);
  wake();
  errno = savedErrno;
}

// Termination and crash signals: put the terminal back at once, then die of
// the same signal by its default action. It is done here rather than from the
// main flow because the main flow may be stuck (in open() of a file that
// never answers) or not be able to go on at all (a crash).
extern "C" void restoreAndDie(int signalNumber) {
  const int savedErrno = errno;
  giveBackShared(250);
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signalNumber, &defaultAction, nullptr);
  // Blocked while this handler runs: delivered, by its default action, as
  // soon as the handler returns.
  ::raise(signalNumber);
  errno = savedErrno;
}

// Bounded: a standard error that takes nothing is given up on.
void writeEndingLines() {
  const std::string* lines = shared.endingLines.load();
  if (lines == nullptr) return;
  const char* data = lines->data();
  std::size_t left = lines->size();
  constexpr int WaitMilliseconds = 200;
  while (left > 0) {
    pollfd out{2, POLLOUT, 0};
    if (::poll(&out, 1, WaitMilliseconds) <= 0) return;
    const ssize_t written = ::write(2, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// The ending signals: the restore, then the lines the run left due (a drawn
// plot's notes), as main writes them at any other ending.
extern "C" void restoreAndEnd(int signalNumber) {
  const int savedErrno = errno;
  giveBackShared(250);
  writeEndingLines();
  errno = savedErrno;
  restoreAndDie(signalNumber);
}

// Every signal whose default action ends the process is handled: one left
// to its default would end it with raw mode still on. The real-time signals
// (SIGRTMIN to SIGRTMAX) are terminating ones too; their numbers are known
// only at run time.
constexpr int RecordedSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int TerminatingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1, SIGUSR2,   SIGALRM,
                                      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};
// Raised by the process's own faults (a bad system call and a breakpoint
// trap among them): taken over whatever disposition was found.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// Lets the crash handler run after a stack overflow.
alignas(16) char alternateStack[64 * 1024];

// Takes a flag a handler set. Looked at before it is exchanged, because the
// break check runs on every console call and a plain load costs far less
// than a locked exchange.
bool takeFlag(std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed) && flag.exchange(false); }

// Every signal held back while handlers change, so that one ignored by
// whoever started us (nohup, a background job) and set back to ignored at
// once never meets the handler: setting it ignored drops one that came in
// between.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t everything;
    sigfillset(&everything);
    ::sigprocmask(SIG_SETMASK, &everything, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

SignalHandling::~SignalHandling() {
  if (started_) uninstall();
}

void SignalHandling::start(const RestoreTarget& target) {
  started_ = true;
  shared.target = target;
  shared.modesChanged = false;
  shared.outputTouched = false;
  shared.breakPending = false;
  shared.resized = false;
  shared.stopRequested = false;
  shared.continued = false;
  shared.continues = 0;
  shared.continuesAtStop = 0;
  shared.arrivals = 0;
  shared.endingLines = nullptr;
  arrivalsTaken_ = 0;
}

void SignalHandling::setRestoreBytes(std::string_view bytes) {
  const int next = 1 - shared.restoreInForce.load();
  RestoreText& text = shared.restoreTexts[next];
  text.size = std::min(bytes.size(), sizeof text.bytes);
  std::copy_n(bytes.data(), text.size, text.bytes);
  shared.restoreInForce = next;
}

void SignalHandling::modesChanged() { shared.modesChanged = true; }

void SignalHandling::outputChanged() { shared.outputTouched = true; }

void SignalHandling::giveBack(int patienceMs) { giveBackShared(patienceMs); }

void SignalHandling::putModesBack() {
  if (!shared.modesChanged.load()) return;
  if (terminalIsOurs()) ::tcsetattr(shared.target.modesFd, TCSANOW, &shared.target.saved);
  shared.modesChanged = false;
}

TerminalIo::Signals SignalHandling::take() {
  // Read first, and before the flags (acquire): a signal that comes while
  // they are taken is looked at again.
  arrivalsTaken_ = shared.arrivals.load(std::memory_order_acquire);
  TerminalIo::Signals came;
  came.interrupt = takeFlag(shared.breakPending);
  came.stop = takeFlag(shared.stopRequested);
  came.continued = takeFlag(shared.continued);
  came.resized = takeFlag(shared.resized);
  came.continuesAtStop = shared.continuesAtStop.load();
  came.continues = shared.continues.load();
  return came;
}

bool SignalHandling::arrivedSinceTake() const {
  return shared.arrivals.load(std::memory_order_relaxed) != arrivalsTaken_;
}

void SignalHandling::install(bool terminalToPutBack) {
  if (terminalToPutBack) {
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    alternateStackSet_ = ::sigaltstack(&stack, &previousStack_) == 0;
  }
  {
    const SignalsHeld held;
    for (int signalNumber : RecordedSignals) {
      installHandler(signalNumber, recordSignal, SA_RESTART, signalNumber == SIGINT || signalNumber == SIGTSTP);
    }
    if (terminalToPutBack) {
      installEndingHandlersHeld();
      for (int signalNumber : CrashSignals) {
        installHandler(signalNumber, restoreAndDie, SA_RESETHAND | SA_ONSTACK, false);
      }
    }
  }
  stopHandled_ = std::any_of(previousActions_.begin(), previousActions_.end(),
                             [](const auto& entry) { return entry.first == SIGTSTP; });
}

// Sets the handler and reads what it replaces, in one call. A signal
// ignored by whoever started us (nohup, a background job) stays ignored.
void SignalHandling::installHandler(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A restore that meets the background would stop the process instead
  // of ending it: blocked, the terminal calls go through or fail.
  if (handler == restoreAndDie || handler == restoreAndEnd) {
    sigaddset(&action.sa_mask, SIGTTOU);
    sigaddset(&action.sa_mask, SIGTTIN);
  }
  // A continue that comes while the stop is being noted is counted after
  // it, so that it cancels that stop.
  if (signalNumber == SIGTSTP) sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = flags;
  struct sigaction previous {};
  if (::sigaction(signalNumber, &action, &previous) != 0) return;
  if (keepIgnored && previous.sa_handler == SIG_IGN) {
    ::sigaction(signalNumber, &previous, nullptr);
    return;
  }
  previousActions_.emplace_back(signalNumber, previous);
}

void SignalHandling::installEndingHandlers() {
  if (endingHandlersSet_) return;
  const SignalsHeld held;
  installEndingHandlersHeld();
}

// The terminating signals: restored, then the due lines, then the signal.
void SignalHandling::installEndingHandlersHeld() {
  if (endingHandlersSet_) return;
  endingHandlersSet_ = true;
  for (int signalNumber : TerminatingSignals) installHandler(signalNumber, restoreAndEnd, 0, true);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    installHandler(signalNumber, restoreAndEnd, 0, true);
  }
}

void SignalHandling::setEndingLines(const std::string* lines) { shared.endingLines = lines; }

void SignalHandling::uninstall() {
  for (auto it = previousActions_.rbegin(); it != previousActions_.rend(); ++it) {
    ::sigaction(it->first, &it->second, nullptr);
  }
  previousActions_.clear();
  endingHandlersSet_ = false;
  if (alternateStackSet_) {
    if (previousStack_.ss_flags & SS_DISABLE) {
      stack_t disable{};
      disable.ss_flags = SS_DISABLE;
      ::sigaltstack(&disable, nullptr);
    } else {
      ::sigaltstack(&previousStack_, nullptr);
    }
    alternateStackSet_ = false;
  }
  // No handler of ours is left to wake a wait or to write the lines.
  shared.target.wakeFd = -1;
  shared.endingLines = nullptr;
}

}  // namespace hiscat
