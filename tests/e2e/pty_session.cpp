#include "pty_session.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace hiscat::e2e {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The inherited environment with the locale and terminal the program is
// tested under; size variables are dropped so that only the pty's size counts.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (startsWith(text, "LANG=") || startsWith(text, "LC_") || startsWith(text, "TERM=") ||
        startsWith(text, "COLUMNS=") || startsWith(text, "LINES=") || startsWith(text, "LANGUAGE=")) {
      continue;
    }
    env.emplace_back(text);
  }
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("TERM=xterm-256color");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      fail("write to the program's input");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

struct SessionCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursorShape_ = value->number;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // Answers the terminal sends (such as a cursor position report) go back
  // to the program's input, as a real terminal's would.
  static void output(const char* bytes, size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    int fd = session->inputWrite_ >= 0 ? session->inputWrite_ : session->master_;
    if (fd >= 0 && !session->ended()) {
      try {
        writeAll(fd, std::string_view(bytes, length));
      } catch (const std::exception&) {
        // The program has gone; nothing reads the answer.
      }
    }
  }
};

namespace {
const VTermScreenCallbacks screenCallbacks = {
    nullptr,                        // damage
    nullptr,                        // moverect
    nullptr,                        // movecursor
    &SessionCallbacks::settermprop, // settermprop
    &SessionCallbacks::bell,        // bell
    nullptr,                        // resize
    nullptr,                        // sb_pushline
    nullptr,                        // sb_popline
};
}  // namespace

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exit status " + std::to_string(status.code);
  return std::string("killed by signal ") + std::to_string(status.signal) + " (" +
         strsignal(status.signal) + ")";
}

std::chrono::milliseconds defaultDeadline() {
  if (const char* text = std::getenv("HISCAT_E2E_DEADLINE_MS")) {
    long value = std::strtol(text, nullptr, 10);
    if (value > 0) return std::chrono::milliseconds(value);
  }
  return std::chrono::milliseconds(10000);
}

PtySession::PtySession(SessionOptions options) : rows_(options.rows), columns_(options.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // On Linux the master reports the slave's modes: these are the modes the
  // program must leave behind.
  if (::tcgetattr(master_, &modesBefore_) != 0) fail("tcgetattr");

  int inputPipe[2] = {-1, -1};
  if (options.inputFromPipe) {
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) fail("pipe");
    inputWrite_ = inputPipe[1];
  }

  std::vector<std::string> argvText;
  argvText.push_back(options.program);
  for (const auto& arg : options.args) argvText.push_back(arg);
  std::vector<std::string> envText = childEnvironment();
  std::vector<char*> argv = pointers(argvText);
  std::vector<char*> envp = pointers(envText);

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &SessionCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  vterm_screen_reset(screen_, 1);
  if (!options.initialScreen.empty()) {
    vterm_input_write(vt_, options.initialScreen.data(), options.initialScreen.size());
  }

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(options.inputFromPipe ? inputPipe[0] : slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGTSTP, SIGCHLD, SIGWINCH}) {
      ::signal(sig, SIG_DFL);
    }
    // A signal that dumps core (SIGQUIT) leaves no file behind.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(options.program.c_str(), argv.data(), envp.data());
    const char message[] = "pty_session: exec failed\r\n";
    [[maybe_unused]] ssize_t ignored = ::write(2, message, sizeof message - 1);
    ::_exit(127);
  }
  ::close(slave);
  if (options.inputFromPipe) ::close(inputPipe[0]);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (inputWrite_ >= 0) ::fcntl(inputWrite_, F_SETFL, ::fcntl(inputWrite_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (inputWrite_ >= 0) ::close(inputWrite_);
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void PtySession::send(std::string_view bytes) {
  writeAll(inputWrite_ >= 0 ? inputWrite_ : master_, bytes);
}

void PtySession::closeInput() {
  if (inputWrite_ < 0) throw std::logic_error("closeInput needs input from a pipe");
  ::close(inputWrite_);
  inputWrite_ = -1;
}

void PtySession::signal(int signalNumber) {
  if (pid_ > 0 && !status_) ::kill(pid_, signalNumber);
}

void PtySession::forgetScreen() {
  vterm_input_write(vt_, "\x1b[H\x1b[2J", 7);
}

bool PtySession::pump(std::chrono::milliseconds timeout) {
  if (outputClosed_) return false;
  pollfd p{master_, POLLIN, 0};
  int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) fail("poll");
  if (ready > 0) {
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      // EIO: every holder of the slave has closed it, all output is read.
      outputClosed_ = true;
      break;
    }
  }
  reap(false);
  return !outputClosed_;
}

void PtySession::reap(bool block) {
  if (status_ || pid_ <= 0) return;
  int raw = 0;
  pid_t got = ::waitpid(pid_, &raw, block ? 0 : WNOHANG);
  if (got != pid_) return;
  ExitStatus status;
  if (WIFEXITED(raw)) {
    status.exited = true;
    status.code = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
  }
  status_ = status;
}

bool PtySession::waitFor(const std::function<bool()>& predicate,
                         std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (predicate()) return true;
    if (outputClosed_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(200)));
  }
}

std::optional<ExitStatus> PtySession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!outputClosed_ && Clock::now() < end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pump(std::max(std::chrono::milliseconds(1), std::min(left, std::chrono::milliseconds(200))));
  }
  // The slave is closed once the program is gone; the status follows at once.
  while (!status_ && Clock::now() < end) {
    reap(false);
    if (status_) break;
    timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return status_;
}

char32_t PtySession::cell(int row, int column) const {
  VTermScreenCell c{};
  VTermPos pos{row - 1, column - 1};
  if (!vterm_screen_get_cell(screen_, pos, &c)) return U' ';
  if (c.chars[0] == 0 || c.chars[0] == static_cast<uint32_t>(-1)) return U' ';
  return static_cast<char32_t>(c.chars[0]);
}

std::string PtySession::row(int row) const {
  std::u32string text;
  for (int column = 1; column <= columns_; ++column) text.push_back(cell(row, column));
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return toUtf8(text);
}

std::vector<std::string> PtySession::screenRows() const {
  std::vector<std::string> result;
  for (int r = 1; r <= rows_; ++r) result.push_back(row(r));
  return result;
}

CursorPosition PtySession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return CursorPosition{pos.row + 1, pos.col + 1};
}

termios PtySession::modesNow() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) fail("tcgetattr");
  return modes;
}

std::string toUtf8(char32_t c) {
  std::string out;
  auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += toUtf8(c);
  return out;
}

std::u32string fromUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace hiscat::e2e
