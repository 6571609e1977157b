#include "posix/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "posix/character_locale.hpp"
#include "posix/error_stream.hpp"
#include "term/frame_scheduler.hpp"
#include "term/plain_text_screens.hpp"
#include "term/render.hpp"
#include "term/terminal_answers.hpp"
#include "term/terminal_loop.hpp"

namespace hiscat {

namespace {

using Clock = TerminalIo::Clock;

// The bytes that put the terminal back (TerminalAnswers::restoreBytes), kept
// where a signal handler can write them: two copies, the one in force named
// by an atomic index, so that a handler never reads a copy being rewritten.
struct RestoreText {
  char bytes[256];
  std::size_t size;
};

// Shared with the signal handlers. The descriptors, saved modes and restore
// bytes are set before any handler is installed and not changed while one
// is; the flags are lock-free atomics.
struct SignalShared {
  int inputFd = -1;
  int outputFd = -1;
  int terminalFd = -1;  // the terminal whose foreground group is asked, -1: none
  int wakeFd = -1;      // the eventfd that ends a wait
  termios saved{};
  RestoreText restoreTexts[2]{};
  std::atomic<int> restoreInForce{0};
  std::atomic<bool> rawActive{false};      // raw mode is on: the saved modes must come back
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
std::atomic<bool> instanceExists{false};

// Async-signal-safe from here to the handlers: no allocation, no locks.

// Whether the terminal is still this process's to put back: in the
// background (started with &, or stopped and then continued by the shell)
// the shell's modes and screen are left alone, and a restore there would
// only stop the process again (SIGTTOU). A descriptor that is no
// controlling terminal of ours has no foreground group to ask.
bool terminalIsOurs() {
  if (shared.terminalFd < 0) return true;
  const pid_t foreground = ::tcgetpgrp(shared.terminalFd);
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
void giveBack(int patienceMs) {
  const bool touched = shared.outputTouched.exchange(false);
  const bool raw = shared.rawActive.exchange(false);
  if (!terminalIsOurs()) return;
  if (touched) writeRestoreBytes(shared.outputFd, patienceMs);
  // TCSANOW: waiting for the output to drain could wait forever.
  if (raw) ::tcsetattr(shared.inputFd, TCSANOW, &shared.saved);
}

void wake() {
  if (shared.wakeFd < 0) return;
  const std::uint64_t one = 1;
  // A counter at its limit already holds a wake-up; nothing to do if this one is lost.
  [[maybe_unused]] const ssize_t ignored = ::write(shared.wakeFd, &one, sizeof one);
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
  giveBack(250);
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
  giveBack(250);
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

[[noreturn]] void refuseSetup(int error) {
  instanceExists = false;
  throw TerminalSetupError(error);
}

}  // namespace

TerminalSetupError::TerminalSetupError(int error)
    : std::runtime_error(std::string("cannot set up the terminal: ") + std::strerror(error)), error_(error) {}

std::optional<TerminalSize> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
  // Some pseudo-terminals report 0 x 0: no size known.
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

namespace {

std::unique_ptr<ScreenWriter> writerFor(ScreenForm form, GlyphMode mode) {
  if (form == ScreenForm::PlainText) return std::make_unique<PlainTextScreens>(mode);
  return std::make_unique<TerminalScreens>(mode);
}

}  // namespace

// The system calls the terminal loop asks for.
class PosixTerminal::State final : public TerminalIo {
 public:
  State(int input, int output, GlyphMode mode, ScreenForm form)
      : inputFd(input),
        outputFd(output),
        writeFd(output),
        frames(writerFor(form, mode)),
        escapes(form == ScreenForm::Escapes),
        encoding(mode == GlyphMode::Utf8 ? InputEncoding::Utf8 : InputEncoding::SingleByte),
        utf8(mode == GlyphMode::Utf8) {}

  Signals takeSignals() override;
  Ready wait(const WaitFor& what, std::optional<Clock::duration> timeout) override;
  bool keysWaiting() override;
  KeyBytes readKeys() override;
  Clock::time_point now() override { return Clock::now(); }
  void dropTypedKeys() override;
  std::optional<std::size_t> writeSome(std::string_view bytes) override;
  std::string writeFailure() override;
  void outputChanged() override { shared.outputTouched = true; }
  void restoreBytesChanged(std::string_view bytes) override;
  void takeTerminal() override;
  void giveTerminalBack() override { giveBack(1000); }
  void stopProcess(bool wholeJob) override;

  void openDescriptors();
  void readModes();
  void installSignalHandlers();
  void installHandler(int signalNumber, void (*handler)(int), int flags, bool keepIgnored);
  void installEndingHandlers();
  void restoreSignalHandlers();

  int inputFd;
  int outputFd;
  int writeFd;  // the output, opened again without blocking where it can be
  bool ownWriteFd = false;
  FrameScheduler frames;
  bool escapes;
  InputEncoding encoding;
  bool utf8;           // the locale's text is UTF-8
  int writeError = 0;  // the last write's error, when the output was gone
  std::unique_ptr<const std::string> endingLines;
  bool endingHandlersSet = false;  // the ending signals are ours
  bool inputIsTerminal = false;
  bool stopHandled = false;  // SIGTSTP is ours, not ignored: Ctrl+Z may stop
  termios raw{};
  int wakeFd = -1;
  char buffer[4096];
  std::optional<TerminalLoop> loop;
  bool alternateStackSet = false;
  stack_t previousStack{};
  std::vector<std::pair<int, struct sigaction>> previousActions;
  unsigned arrivalsTaken = 0;  // shared.arrivals when the signals were last taken
};

namespace {

// Takes a flag a handler set. Looked at before it is exchanged, because the
// break check runs on every console call and a plain load costs far less
// than a locked exchange.
bool takeFlag(std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed) && flag.exchange(false); }

}  // namespace

TerminalIo::Signals PosixTerminal::State::takeSignals() {
  // Read first, and before the flags (acquire): a signal that comes while
  // they are taken is looked at again.
  arrivalsTaken = shared.arrivals.load(std::memory_order_acquire);
  Signals came;
  came.interrupt = takeFlag(shared.breakPending);
  came.stop = takeFlag(shared.stopRequested);
  came.continued = takeFlag(shared.continued);
  came.resized = takeFlag(shared.resized);
  came.continuesAtStop = shared.continuesAtStop.load();
  came.continues = shared.continues.load();
  return came;
}

TerminalIo::Ready PosixTerminal::State::wait(const WaitFor& what, std::optional<Clock::duration> timeout) {
  int timeoutMs = -1;
  if (timeout) {
    // Within poll's int; a wait longer than an hour is woken early, harmlessly.
    constexpr std::chrono::milliseconds Longest = std::chrono::hours(1);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(*timeout, Longest));
    timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(ms.count(), 0));
  }
  // Unused entries keep a negative descriptor, which poll passes over.
  pollfd fds[4] = {{wakeFd, POLLIN, 0},
                   {what.keys ? inputFd : -1, POLLIN, 0},
                   {what.dataFd, POLLIN, 0},
                   {what.output ? writeFd : -1, POLLOUT, 0}};
  Ready ready;
  if (::poll(fds, 4, timeoutMs) < 0) {
    // A handler ran; what it recorded is looked at next.
    if (errno == EINTR) {
      ready.signal = true;
    } else {
      ready.failed = true;
    }
    return ready;
  }
  if (fds[0].revents != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof count);
    ready.signal = true;
  }
  ready.keys = fds[1].revents != 0;
  ready.data = fds[2].revents != 0;
  ready.output = fds[3].revents != 0;
  return ready;
}

bool PosixTerminal::State::keysWaiting() {
  if (inputFd < 0) return false;
  pollfd input{inputFd, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

TerminalIo::KeyBytes PosixTerminal::State::readKeys() {
  const ssize_t count = ::read(inputFd, buffer, sizeof buffer);
  KeyBytes got;
  if (count > 0) {
    got.bytes = std::string_view(buffer, static_cast<std::size_t>(count));
    got.at = Clock::now();
    return got;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return got;
  // End of file, or an error such as EIO from a hung-up terminal: no more
  // keys will come. A terminal ends only by hanging up.
  got.ended = true;
  got.hungUp = inputIsTerminal;
  return got;
}

void PosixTerminal::State::dropTypedKeys() {
  if (inputIsTerminal) ::tcflush(inputFd, TCIFLUSH);
}

std::optional<std::size_t> PosixTerminal::State::writeSome(std::string_view bytes) {
  for (;;) {
    const ssize_t written = ::write(writeFd, bytes.data(), bytes.size());
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    writeError = errno;
    return std::nullopt;
  }
}

// EIO: the terminal hung up, which ends the run quietly. EPIPE comes only
// with SIGPIPE ignored (else the signal ends the run): the plain text was
// not written, and the run fails for it as for a full disk.
std::string PosixTerminal::State::writeFailure() {
  if (writeError == EIO) return {};
  return std::strerror(writeError);
}

void PosixTerminal::State::restoreBytesChanged(std::string_view bytes) {
  const int next = 1 - shared.restoreInForce.load();
  RestoreText& text = shared.restoreTexts[next];
  text.size = std::min(bytes.size(), sizeof text.bytes);
  std::copy_n(bytes.data(), text.size, text.bytes);
  shared.restoreInForce = next;
}

void PosixTerminal::State::takeTerminal() {
  if (!inputIsTerminal) return;
  shared.rawActive = true;
  ::tcsetattr(inputFd, TCSANOW, &raw);
}

void PosixTerminal::State::stopProcess(bool wholeJob) {
  // The whole job, as the terminal's own stop would: a producer such as
  // `yes` in `yes | hiscat -` stops with it, and the shell sees the job stop.
  if (wholeJob) {
    ::kill(0, SIGSTOP);
  } else {
    ::raise(SIGSTOP);
  }
}

GlyphMode PosixTerminal::localeGlyphMode() {
  return characterLocaleIsUtf8() ? GlyphMode::Utf8 : GlyphMode::DecGraphics;
}

// Every descriptor the back end needs, before the terminal is touched: a
// limit too low for them is a refusal, not a terminal left half set up.
void PosixTerminal::State::openDescriptors() {
  wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) refuseSetup(errno);
  // The terminal's output opened once more, non-blocking, so that a
  // terminal that takes no output never holds a write: the keys and the
  // signals are watched meanwhile. Its own open file, so the shell's
  // descriptor keeps its flags. Where it cannot be opened again (no name,
  // no permission), the output is written as it is.
  if (!escapes || ::isatty(outputFd) == 0) return;
  char name[256];
  if (::ttyname_r(outputFd, name, sizeof name) != 0) return;
  int fd;
  do {
    fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE) {
      const int error = errno;
      ::close(wakeFd);
      refuseSetup(error);
    }
    return;
  }
  writeFd = fd;
  ownWriteFd = true;
}

void PosixTerminal::State::readModes() {
  if (::tcgetattr(inputFd, &shared.saved) != 0) return;
  inputIsTerminal = true;
  raw = shared.saved;
  // Bytes exactly as typed: no CR to LF, no flow control, no parity
  // stripping, no break as a signal.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // No echo, no line editing, Ctrl+C, Ctrl+Z, Ctrl+V as bytes. Output
  // processing stays as it was.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // read() returns as soon as one byte is there; poll() does the waiting.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
}

// Every handler the terminal needs, installed in one place.
void PosixTerminal::State::installSignalHandlers() {
  // The handlers that put the terminal back are needed only where there is
  // something to put back: raw mode, or escape bytes written. Plain text
  // from keys that are no terminal ends by any signal as it would anyway.
  const bool terminalToPutBack = inputIsTerminal || escapes;
  if (terminalToPutBack) {
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    alternateStackSet = ::sigaltstack(&stack, &previousStack) == 0;
  }

  // One call a signal sets the handler and reads what it replaces. Signals
  // are held back meanwhile, so that one ignored by whoever started us
  // (nohup, a background job) and set back to ignored at once never meets
  // the handler: setting it ignored drops one that came in between.
  sigset_t everything;
  sigset_t before;
  sigfillset(&everything);
  ::sigprocmask(SIG_SETMASK, &everything, &before);
  auto install = [this](int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
    installHandler(signalNumber, handler, flags, keepIgnored);
  };
  for (int signalNumber : RecordedSignals) {
    install(signalNumber, recordSignal, SA_RESTART, signalNumber == SIGINT || signalNumber == SIGTSTP);
  }
  if (terminalToPutBack) {
    installEndingHandlers();
    for (int signalNumber : CrashSignals) install(signalNumber, restoreAndDie, SA_RESETHAND | SA_ONSTACK, false);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  stopHandled = std::any_of(previousActions.begin(), previousActions.end(),
                            [](const auto& entry) { return entry.first == SIGTSTP; });
}

// Sets the handler and reads what it replaces, in one call. A signal
// ignored by whoever started us (nohup, a background job) stays ignored.
void PosixTerminal::State::installHandler(int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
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
  previousActions.emplace_back(signalNumber, previous);
}

// The terminating signals: restored, then the due lines, then the signal.
void PosixTerminal::State::installEndingHandlers() {
  if (endingHandlersSet) return;
  endingHandlersSet = true;
  for (int signalNumber : TerminatingSignals) installHandler(signalNumber, restoreAndEnd, 0, true);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    installHandler(signalNumber, restoreAndEnd, 0, true);
  }
}

void PosixTerminal::State::restoreSignalHandlers() {
  for (auto it = previousActions.rbegin(); it != previousActions.rend(); ++it) {
    ::sigaction(it->first, &it->second, nullptr);
  }
  previousActions.clear();
  endingHandlersSet = false;
  if (alternateStackSet) {
    if (previousStack.ss_flags & SS_DISABLE) {
      stack_t disable{};
      disable.ss_flags = SS_DISABLE;
      ::sigaltstack(&disable, nullptr);
    } else {
      ::sigaltstack(&previousStack, nullptr);
    }
    alternateStackSet = false;
  }
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : PosixTerminal(inputFd, outputFd, localeGlyphMode(),
                    ::isatty(outputFd) ? ScreenForm::Escapes : ScreenForm::PlainText) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, GlyphMode mode, ScreenForm form) {
  if (instanceExists.exchange(true)) throw std::logic_error("only one PosixTerminal may exist at a time");
  state_ = std::make_unique<State>(inputFd, outputFd, mode, form);
  State& s = *state_;
  s.openDescriptors();

  s.restoreBytesChanged(TerminalAnswers().restoreBytes());
  shared.inputFd = inputFd;
  shared.outputFd = s.writeFd;
  shared.wakeFd = s.wakeFd;
  shared.rawActive = false;
  shared.outputTouched = false;
  shared.breakPending = false;
  shared.resized = false;
  shared.stopRequested = false;
  shared.continued = false;
  shared.continues = 0;
  shared.continuesAtStop = 0;
  shared.arrivals = 0;
  shared.endingLines = nullptr;

  s.readModes();
  shared.terminalFd = s.inputIsTerminal ? inputFd : (s.escapes && ::isatty(outputFd) != 0 ? outputFd : -1);
  s.installSignalHandlers();
  // Ctrl+Z stops the job where a job-control shell can let it run again:
  // not for keys from a pipe or a file, nor for a session leader (`xterm -e
  // hiscat`), which no shell is above, nor when whoever started us ignores
  // SIGTSTP.
  const bool keyStops = s.stopHandled && s.inputIsTerminal && ::getsid(0) != ::getpid();
  // The terminal is asked only when its answers come back on the keyboard
  // read: input and output are the same terminal device.
  struct stat input {};
  struct stat output {};
  const bool askTerminal = s.escapes && s.inputIsTerminal && ::fstat(inputFd, &input) == 0 &&
                           ::fstat(outputFd, &output) == 0 && S_ISCHR(input.st_mode) && input.st_rdev == output.st_rdev;
  s.loop.emplace(s, s.frames, s.encoding, TerminalFacts{s.escapes, keyStops, askTerminal});
  // No keyboard at all: the first wait for a key meets the end of input.
  if (inputFd < 0) s.loop->endInput();
  s.takeTerminal();
}

PosixTerminal::~PosixTerminal() {
  restore();
  State& s = *state_;
  shared.wakeFd = -1;
  shared.endingLines = nullptr;
  ::close(s.wakeFd);
  if (s.ownWriteFd) ::close(s.writeFd);
  instanceExists = false;
}

void PosixTerminal::restore() {
  State& s = *state_;
  // The terminal first, the handlers after: a terminating signal that comes
  // in between still finds its handler, which then has nothing left to put
  // back, instead of a default action that would leave raw mode on. A stop
  // or resize recorded now is never acted on.
  s.loop->restore();
  s.restoreSignalHandlers();
}

void PosixTerminal::present(const Screen& screen, CursorShape cursor) { state_->loop->present(screen, cursor); }

std::optional<std::string> PosixTerminal::outputFailure() const { return state_->loop->outputFailure(); }

void PosixTerminal::setSignalLines(const std::vector<std::string>& lines) {
  State& s = *state_;
  std::string text;
  for (const std::string& line : lines) text += streamSafeText(line, s.utf8) + '\n';
  auto kept = text.empty() ? nullptr : std::make_unique<const std::string>(std::move(text));
  // With no terminal to put back the ending signals were left alone; lines
  // due at their ending need the handlers now.
  if (kept && !s.loop->restored() && !s.endingHandlersSet) {
    sigset_t everything;
    sigset_t before;
    sigfillset(&everything);
    ::sigprocmask(SIG_SETMASK, &everything, &before);
    s.installEndingHandlers();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  // The handlers run on this thread: once the new text is published, none
  // still reads the old one.
  shared.endingLines = kept.get();
  s.endingLines = std::move(kept);
}

std::optional<KeyEvent> PosixTerminal::readKey(bool wait) { return state_->loop->readKey(wait); }

void PosixTerminal::bell() { state_->loop->bell(); }

bool PosixTerminal::takeBreak() {
  // The check runs on every console call; almost always no signal has come
  // since the last, and the loop holds none, so there is nothing to take.
  const State& s = *state_;
  if (shared.arrivals.load(std::memory_order_relaxed) == s.arrivalsTaken && !s.loop->holdsSignal()) return false;
  return state_->loop->takeBreak();
}

Interruption PosixTerminal::takeInterruption() { return state_->loop->takeInterruption(); }

void PosixTerminal::discardTypedKeys() { state_->loop->discardTypedKeys(); }

bool PosixTerminal::waitForData(int fd) { return state_->loop->waitForData(fd); }

bool PosixTerminal::outputIsTerminal() const { return state_->escapes; }

}  // namespace hiscat
