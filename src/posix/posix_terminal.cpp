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
#include "posix/signals.hpp"
#include "term/frame_scheduler.hpp"
#include "term/plain_text_screens.hpp"
#include "term/render.hpp"
#include "term/terminal_answers.hpp"
#include "term/terminal_loop.hpp"

namespace hiscat {

namespace {

std::atomic<bool> instanceExists{false};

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

  Signals takeSignals() override { return signals.take(); }
  Ready wait(const WaitFor& what, std::optional<Clock::duration> timeout) override;
  bool keysWaiting() override;
  KeyBytes readKeys() override;
  Clock::time_point now() override { return Clock::now(); }
  void dropTypedKeys() override;
  std::optional<std::size_t> writeSome(std::string_view bytes) override;
  std::string writeFailure() override;
  void outputChanged() override { signals.outputChanged(); }
  void restoreBytesChanged(std::string_view bytes) override { signals.setRestoreBytes(bytes); }
  void takeTerminal() override;
  void giveTerminalBack() override { signals.giveBack(1000); }
  void stopProcess(bool wholeJob) override;
  KeyBytes readAnswers() override;
  void answersDone() override;

  void openDescriptors();
  void readModes();
  AnswersCome answersPath();
  void openAnswers();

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
  bool inputIsTerminal = false;
  termios saved{};           // the modes of the terminal changed: the keyboard's, or the answers'
  termios raw{};             // ... while the program runs
  int answersFd = -1;        // the output's terminal read for its answers, when the keys come from elsewhere
  bool answersOpen = false;  // answers are still waited for there
  int wakeFd = -1;
  char buffer[4096];
  std::optional<TerminalLoop> loop;
  SignalHandling signals;
};

TerminalIo::Ready PosixTerminal::State::wait(const WaitFor& what, std::optional<Clock::duration> timeout) {
  int timeoutMs = -1;
  if (timeout) {
    // Within poll's int; a wait longer than an hour is woken early, harmlessly.
    constexpr std::chrono::milliseconds Longest = std::chrono::hours(1);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(*timeout, Longest));
    timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(ms.count(), 0));
  }
  // Unused entries keep a negative descriptor, which poll passes over.
  pollfd fds[5] = {{wakeFd, POLLIN, 0},
                   {what.keys ? inputFd : -1, POLLIN, 0},
                   {what.dataFd, POLLIN, 0},
                   {what.output ? writeFd : -1, POLLOUT, 0},
                   {what.answers && answersOpen ? answersFd : -1, POLLIN, 0}};
  Ready ready;
  if (::poll(fds, 5, timeoutMs) < 0) {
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
  ready.answers = fds[4].revents != 0;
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

void PosixTerminal::State::takeTerminal() {
  if (inputIsTerminal) {
    signals.modesChanged();
    ::tcsetattr(inputFd, TCSANOW, &raw);
  } else if (answersOpen) {
    signals.modesChanged();
    ::tcsetattr(answersFd, TCSANOW, &raw);
  }
}

TerminalIo::KeyBytes PosixTerminal::State::readAnswers() {
  KeyBytes got;
  if (!answersOpen) {
    got.ended = true;
    return got;
  }
  const ssize_t count = ::read(answersFd, buffer, sizeof buffer);
  if (count > 0) {
    got.bytes = std::string_view(buffer, static_cast<std::size_t>(count));
    got.at = Clock::now();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    got.ended = true;
  }
  return got;
}

// The terminal's own modes back at once: it was changed only so that its
// answers would neither show nor wait for a line end.
void PosixTerminal::State::answersDone() {
  if (!answersOpen) return;
  answersOpen = false;
  signals.putModesBack();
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
  if (::tcgetattr(inputFd, &saved) != 0) {
    openAnswers();
    return;
  }
  inputIsTerminal = true;
  raw = saved;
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

// Keys that are no terminal (a pipe, /dev/null): the terminal written to is
// asked all the same, its answers read on a descriptor of their own. Only
// from the foreground of our own terminal (elsewhere a read or a change of
// modes would stop the process, or take another program's input), and only
// while the answers are awaited: no echo and no line editing, so that they
// neither show nor wait for a line end; the signal keys stay.
void PosixTerminal::State::openAnswers() {
  if (!escapes || ::isatty(outputFd) == 0 || ::tcgetpgrp(outputFd) != ::getpgrp()) return;
  char name[256];
  if (::ttyname_r(outputFd, name, sizeof name) != 0) return;
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // Too few descriptors, or no permission: the terminal is not asked.
  if (fd < 0) return;
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return;
  }
  answersFd = fd;
  answersOpen = true;
  raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
}

// Where the terminal's answers come back: with the keys when the keyboard is
// the terminal written to (the same device, or both our controlling
// terminal, /dev/tty for the keys of `-`), apart when the keys come from
// elsewhere and the terminal could be opened for them.
AnswersCome PosixTerminal::State::answersPath() {
  if (!escapes) return AnswersCome::Nowhere;
  if (answersOpen) return AnswersCome::Apart;
  if (!inputIsTerminal || ::isatty(outputFd) == 0) return AnswersCome::Nowhere;
  struct stat input {};
  struct stat output {};
  if (::fstat(inputFd, &input) == 0 && ::fstat(outputFd, &output) == 0 && S_ISCHR(input.st_mode) &&
      input.st_rdev == output.st_rdev) {
    return AnswersCome::WithKeys;
  }
  // A process has one controlling terminal at most.
  if (::tcgetpgrp(inputFd) >= 0 && ::tcgetpgrp(outputFd) >= 0) return AnswersCome::WithKeys;
  return AnswersCome::Nowhere;
}

PosixTerminal::PosixTerminal(int inputFd, int outputFd)
    : PosixTerminal(inputFd, outputFd, localeGlyphMode(),
                    ::isatty(outputFd) ? ScreenForm::Escapes : ScreenForm::PlainText) {}

PosixTerminal::PosixTerminal(int inputFd, int outputFd, GlyphMode mode, ScreenForm form) {
  if (instanceExists.exchange(true)) throw std::logic_error("only one PosixTerminal may exist at a time");
  state_ = std::make_unique<State>(inputFd, outputFd, mode, form);
  State& s = *state_;
  s.openDescriptors();
  s.readModes();
  RestoreTarget target;
  target.modesFd = s.answersOpen ? s.answersFd : inputFd;
  target.outputFd = s.writeFd;
  target.terminalFd = s.inputIsTerminal ? inputFd : (s.escapes && ::isatty(outputFd) != 0 ? outputFd : -1);
  target.wakeFd = s.wakeFd;
  target.saved = s.saved;
  s.signals.start(target);
  s.signals.setRestoreBytes(TerminalAnswers().restoreBytes());
  // The handlers that put the terminal back are needed only where there is
  // something to put back: raw mode, or escape bytes written. Plain text
  // from keys that are no terminal ends by any signal as it would anyway.
  s.signals.install(s.inputIsTerminal || s.escapes);
  // Ctrl+Z stops the job where a job-control shell can let it run again:
  // not for keys from a pipe or a file, nor for a session leader (`xterm -e
  // hiscat`), which no shell is above, nor when whoever started us ignores
  // SIGTSTP.
  const bool keyStops = s.signals.stopHandled() && s.inputIsTerminal && ::getsid(0) != ::getpid();
  s.loop.emplace(s, s.frames, s.encoding, TerminalFacts{s.escapes, keyStops, s.answersPath()});
  // No keyboard at all: the first wait for a key meets the end of input.
  if (inputFd < 0) s.loop->endInput();
  s.takeTerminal();
}

PosixTerminal::~PosixTerminal() {
  restore();
  State& s = *state_;
  ::close(s.wakeFd);
  if (s.ownWriteFd) ::close(s.writeFd);
  if (s.answersFd >= 0) ::close(s.answersFd);
  instanceExists = false;
}

void PosixTerminal::restore() {
  State& s = *state_;
  // The terminal first, the handlers after: a terminating signal that comes
  // in between still finds its handler, which then has nothing left to put
  // back, instead of a default action that would leave raw mode on. A stop
  // or resize recorded now is never acted on.
  s.loop->restore();
  s.signals.uninstall();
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
  if (kept && !s.loop->restored()) s.signals.installEndingHandlers();
  // The handlers run on this thread: once the new text is published, none
  // still reads the old one.
  s.signals.setEndingLines(kept.get());
  s.endingLines = std::move(kept);
}

std::optional<KeyEvent> PosixTerminal::readKey(bool wait) { return state_->loop->readKey(wait); }

void PosixTerminal::bell() { state_->loop->bell(); }

bool PosixTerminal::takeBreak() {
  // The check runs on every console call; almost always no signal has come
  // since the last, and the loop holds none, so there is nothing to take.
  const State& s = *state_;
  if (!s.signals.arrivedSinceTake() && !s.loop->holdsSignal()) return false;
  return state_->loop->takeBreak();
}

Interruption PosixTerminal::takeInterruption() { return state_->loop->takeInterruption(); }

void PosixTerminal::discardTypedKeys() { state_->loop->discardTypedKeys(); }

bool PosixTerminal::waitForData(int fd) { return state_->loop->waitForData(fd); }

bool PosixTerminal::outputIsTerminal() const { return state_->escapes; }

}  // namespace hiscat
