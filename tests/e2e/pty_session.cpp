/*
 * Starts a program on a new pseudo-terminal and feeds what it prints to a libvterm screen, so that
 * tests can type bytes and look at cells, cursor and exit status. The constructor prepares
 * terminal, pipes and screen, forks, and returns once the exec has succeeded, or throws. From then
 * on output moves when pump runs, which the waits, paste and resize call: it reads the master,
 * fills the raw log and the screen, and collects the child's status. Under job control a small
 * shell sits between test and program and sends stops, continues and the end through a pipe.
 */
#include "pty_session.hpp"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace hiscat::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The message takes its reason from errno, so the call must come straight after the one that
// failed. The constructor sets errno itself to pass on an error that happened in the child.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The inherited environment with the locale and terminal the program is
// tested under; size variables are dropped so that only the pty's size counts.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // The '=' in a prefix makes it match one whole variable name; "LC_" has none, so that
    // LC_CTYPE, LC_TIME and the rest go together.
    if (startsWith(text, "LANG=") || startsWith(text, "LC_") || startsWith(text, "TERM=") ||
        startsWith(text, "COLUMNS=") || startsWith(text, "LINES=") || startsWith(text, "LANGUAGE=")) {
      continue;
    }
    env.emplace_back(text);
  }
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("TERM=xterm-256color");
  for (const std::string& entry : extra) {
    // Without '=' find gives npos and substr takes the whole entry as the name. "TERM=dumb"
    // removes the default TERM and is then added; "TERM" alone is just removed. Of two entries
    // with the same name the later one wins.
    const std::string name = entry.substr(0, entry.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (entry.find('=') != std::string::npos) env.push_back(entry);
  }
  return env;
}

// What the job-control shell tells the test, one record a write (atomic on
// a pipe).
struct Report {
  char kind;  // 'P' program's pid, 'S' stopped by value, 'C' continued,
              // 'X' exited with value, 'K' killed by value
  int value;
};

void sendReport(int fd, char kind, int value) {
  Report report{kind, value};
  while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Signals from the terminal's keys, or from its hang-up, must not stop or end the shell, which has
// to live on to report the program's end. With SIGTTOU ignored, tcsetpgrp also works from a
// background group.
constexpr int ShellIgnored[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP};

// The pty's child under job control: the program goes into its own process
// group, which becomes the terminal's foreground group, and the shell waits
// for it the way an interactive shell does.
// startFd is the program's to report a failed start on: the shell lets go of it.
[[noreturn]] void runShell(int reportFd, int startFd, const std::function<void()>& execProgram) {
  for (int sig : ShellIgnored) ::signal(sig, SIG_IGN);
  const pid_t program = ::fork();
  if (program < 0) ::_exit(125);
  // Program and shell both set the process group and the foreground group, so it does not matter
  // which of them runs first: the program is in the foreground before its exec, and the shell has
  // done its part before it reports the pid.
  if (program == 0) {
    ::close(reportFd);
    ::setpgid(0, 0);
    // SIGTTOU is still ignored here, so a background group may take the
    // terminal.
    ::tcsetpgrp(1, ::getpid());
    // An ignored signal stays ignored across an exec, so the defaults must come back here. It has
    // to happen before execProgram, which then ignores the signals the session asked for.
    for (int sig : ShellIgnored) ::signal(sig, SIG_DFL);
    execProgram();
  }
  ::close(startFd);
  ::setpgid(program, program);
  ::tcsetpgrp(1, program);
  sendReport(reportFd, 'P', program);
  for (;;) {
    int raw = 0;
    // WUNTRACED and WCONTINUED make waitpid return for stops and continues too. Those two keep the
    // loop going; an exit or a deadly signal is the last report, and the shell ends after it.
    const pid_t got = ::waitpid(program, &raw, WUNTRACED | WCONTINUED);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::_exit(125);
    }
    if (WIFSTOPPED(raw)) {
      sendReport(reportFd, 'S', WSTOPSIG(raw));
    } else if (WIFCONTINUED(raw)) {
      sendReport(reportFd, 'C', 0);
    } else if (WIFEXITED(raw)) {
      sendReport(reportFd, 'X', WEXITSTATUS(raw));
      ::_exit(0);
    } else if (WIFSIGNALED(raw)) {
      sendReport(reportFd, 'K', WTERMSIG(raw));
      ::_exit(0);
    }
  }
}

// What the child tells through a close-on-exec pipe when it could not get as
// far as the program: nothing at all when the exec succeeded.
struct StartFailure {
  char step;  // 'D' the working directory, 'U' becoming nobody, 'E' the exec
  int error;
};

// Saves errno before any other call can change it. It leaves with _exit, so the forked copy runs
// none of the test's exit handlers or static destructors.
[[noreturn]] void reportStartFailure(int fd, char step) {
  const StartFailure failure{step, errno};
  [[maybe_unused]] const ssize_t ignored = ::write(fd, &failure, sizeof failure);
  ::_exit(127);
}

struct Nobody {
  uid_t uid;
  gid_t gid;
};

Nobody findNobody() {
  // getpwnam returns a pointer to storage that a later lookup may overwrite, so the two ids are
  // copied out at once.
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody to run the program as");
  return {nobody->pw_uid, nobody->pw_gid};
}

// Whether the user may search every folder on the way to path and the mode
// asks of path itself (X_OK: run it, or enter it).
bool userMay(const Nobody& user, const std::string& path, int mode) {
  // A process that has given up root cannot take it back, so the question is put in a child that
  // becomes the user and asks there.
  const pid_t child = ::fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    // The groups go first and the user id last: after setuid the process no longer has the right
    // to change its groups. As root, setuid changes the real id as well, and that is the one
    // access checks.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(2);
    ::_exit(::access(path.c_str(), mode) == 0 ? 0 : 1);
  }
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  // Exit status 1 (access refused), 2 (the ids could not be changed) and death by a signal all
  // count as no.
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

// A folder under the temporary directory that everyone may enter, made
// once for the copies of the program and removed at the end.
class SharedProgramFolder {
 public:
  SharedProgramFolder() {
    // mkdtemp replaces the X's inside this string, which therefore holds the real name afterwards.
    // The folder is created for its owner alone, hence the chmod that lets other users enter.
    std::string pattern = (std::filesystem::temp_directory_path() / "hiscat-e2e-program-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
  }
  ~SharedProgramFolder() {
    // The overload with an error code reports a failed removal without throwing, as a destructor
    // should not throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // The copy of program, made on the first call.
  std::string copyOf(const std::string& program) {
    const std::filesystem::path copy = path_ / std::filesystem::path(program).filename();
    if (!std::filesystem::exists(copy)) {
      std::filesystem::copy_file(program, copy);
      ::chmod(copy.c_str(), 0755);
    }
    return copy.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

// Must be called before the session is constructed, since it may change options.program. When the
// test is not root, or the option is off, it changes nothing and returns an empty string.
std::string prepareUnprivileged(SessionOptions& options) {
  if (!options.unprivileged || ::geteuid() != 0) return {};
  const Nobody nobody = findNobody();
  if (!userMay(nobody, options.program, X_OK)) {
    // Created when a copy is first needed and shared by later calls; being static, it is removed
    // at the end of the test process, after the sessions that ran from it.
    static SharedProgramFolder folder;
    const std::string copy = folder.copyOf(options.program);
    if (!userMay(nobody, copy, X_OK)) {
      return "the user nobody can run neither " + options.program + " nor its copy " + copy +
             " (is the temporary directory mounted noexec?)";
    }
    options.program = copy;
  }
  if (!options.workDir.empty() && !userMay(nobody, options.workDir, X_OK)) {
    return "the user nobody cannot enter the working folder " + options.workDir;
  }
  return {};
}

namespace {

// The pointers lead into the strings themselves, so texts must stay alive and unchanged while the
// result is in use. The closing null pointer marks the end of the list for execve.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// A write may take only part of the bytes, so the rest is offered again until nothing is left.
// When the input is full it waits up to 100 ms for room and retries, without reading the program's
// output; paste does that for large input.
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

// libvterm takes plain function pointers, so these are static and get their session through the
// user pointer set in the constructor. They run inside the vterm calls the session makes.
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
  // to the terminal's input, as a real terminal's do, also when the
  // program's keys come from a pipe.
  static void output(const char* bytes, size_t length, void* user) {
    auto* session = static_cast<PtySession*>(user);
    int fd = session->master_;
    if (fd >= 0 && !session->ended() && session->terminalAnswers_) {
      // The caller is libvterm's C code, and an exception must not pass through it, so a failed
      // write ends here.
      try {
        writeAll(fd, std::string_view(bytes, length));
      } catch (const std::exception&) {
        // The program has gone; nothing reads the answer.
      }
    }
  }
};

namespace {
// libvterm keeps the pointer to this table rather than a copy, so the table has to outlive every
// screen.
const VTermScreenCallbacks screenCallbacks = {
    nullptr,                         // damage
    nullptr,                         // moverect
    nullptr,                         // movecursor
    &SessionCallbacks::settermprop,  // settermprop
    &SessionCallbacks::bell,         // bell
    nullptr,                         // resize
    nullptr,                         // sb_pushline
    nullptr,                         // sb_popline
};
}  // namespace

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exit status " + std::to_string(status.code);
  return std::string("killed by signal ") + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
}

std::chrono::milliseconds defaultDeadline() {
  if (const char* text = std::getenv("HISCAT_E2E_DEADLINE_MS")) {
    // strtol gives 0 for text that does not start with a number, so "abc", "0" and "-5" all lead
    // to the default, while "250" gives 250 ms.
    long value = std::strtol(text, nullptr, 10);
    if (value > 0) return std::chrono::milliseconds(value);
  }
  return std::chrono::milliseconds(10000);
}

PtySession::PtySession(SessionOptions options)
    : rows_(options.rows), columns_(options.columns), terminalAnswers_(options.terminalAnswers) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  // The size is set as the terminal is created, so the program finds it at its first query. The
  // master is then marked close-on-exec: a program that inherited it would keep the terminal alive
  // after hangUp.
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Comes before modesBefore_ is read, so that the quiet modes are the ones the program is
  // expected to restore.
  if (options.quietTerminal) {
    termios modes{};
    if (::tcgetattr(slave, &modes) != 0) fail("tcgetattr");
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
    if (::tcsetattr(slave, TCSANOW, &modes) != 0) fail("tcsetattr");
  }
  // On Linux the master reports the slave's modes: these are the modes the
  // program must leave behind.
  if (::tcgetattr(master_, &modesBefore_) != 0) fail("tcgetattr");

  int inputPipe[2] = {-1, -1};
  if (options.inputFromPipe) {
    // The copies dup2 makes at 0 to 2 lose the close-on-exec flag, and the original ends vanish at
    // the exec. If the program kept a write end of its own input, closeInput would not give it an
    // end of file.
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) fail("pipe");
    inputWrite_ = inputPipe[1];
  }

  int errorPipe[2] = {-1, -1};
  if (!options.errorsToTerminal) {
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) fail("pipe");
    errorRead_ = errorPipe[0];
  }

  std::vector<std::string> argvText;
  argvText.push_back(options.program);
  for (const auto& arg : options.args) argvText.push_back(arg);
  std::vector<std::string> envText = childEnvironment(options.environment);
  std::vector<char*> argv = pointers(argvText);
  std::vector<char*> envp = pointers(envText);

  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &SessionCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
  vterm_screen_reset(screen_, 1);
  // Goes straight to libvterm and not through feedScreen or output_, so output() holds the
  // program's bytes alone.
  if (!options.initialScreen.empty()) {
    vterm_input_write(vt_, options.initialScreen.data(), options.initialScreen.size());
  }

  // Looked up before the fork: the child only makes system calls.
  const bool dropToNobody = options.unprivileged && ::geteuid() == 0;
  const Nobody nobody = dropToNobody ? findNobody() : Nobody{0, 0};
  int reportPipe[2] = {-1, -1};
  if (options.jobControl && ::pipe2(reportPipe, O_CLOEXEC) != 0) fail("pipe");
  int startPipe[2] = {-1, -1};
  if (::pipe2(startPipe, O_CLOEXEC) != 0) fail("pipe");

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  // Only a session leader without a terminal can take one, so setsid has to precede TIOCSCTTY.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(options.inputFromPipe ? inputPipe[0] : slave, 0);
    ::dup2(slave, 1);
    ::dup2(options.errorsToTerminal ? slave : errorPipe[1], 2);
    // If the test itself ran with a standard descriptor closed, the slave may already be one of 0
    // to 2, and closing it would take away what dup2 has just set up.
    if (slave > 2) ::close(slave);
    // The signal mask and ignored signals pass through fork and exec, so the test's own settings
    // would otherwise reach the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGTSTP, SIGCHLD, SIGWINCH}) {
      ::signal(sig, SIG_DFL);
    }
    // A signal that dumps core (SIGQUIT) leaves no file behind.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::close(startPipe[0]);
    // A relative options.program is looked up by execve after this step, so it counts from the new
    // working directory.
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) {
      reportStartFailure(startPipe[1], 'D');
    }
    auto execProgram = [&] {
      // Has to follow the resets to the default, both the one above and the one in runShell, or
      // they would undo it.
      for (int sig : options.ignoredSignals) ::signal(sig, SIG_IGN);
      if (dropToNobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody.gid) != 0 || ::setuid(nobody.uid) != 0)) {
        reportStartFailure(startPipe[1], 'U');
      }
      ::execve(options.program.c_str(), argv.data(), envp.data());
      reportStartFailure(startPipe[1], 'E');
    };
    if (options.jobControl) {
      ::close(reportPipe[0]);
      runShell(reportPipe[1], startPipe[1], execProgram);
    }
    execProgram();
  }
  ::close(slave);
  // The pipe ends at the exec; a report before it says what stopped the start.
  ::close(startPipe[1]);
  StartFailure failure{};
  ssize_t got = 0;
  while ((got = ::read(startPipe[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  ::close(startPipe[0]);
  // A successful exec closes the last write end and read gives 0; a full record means the start
  // failed. Under job control pid_ is still the shell here, which ends by itself after collecting
  // the failed program, so the wait below returns in both cases.
  if (got == static_cast<ssize_t>(sizeof failure)) {
    // The destructor does not run for a constructor that throws.
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    if (reportPipe[0] >= 0) ::close(reportPipe[0]);
    if (reportPipe[1] >= 0) ::close(reportPipe[1]);
    for (int fd : {inputPipe[0], inputPipe[1], errorPipe[0], errorPipe[1], master_}) {
      if (fd >= 0) ::close(fd);
    }
    vterm_free(vt_);
    errno = failure.error;
    if (failure.step == 'D') fail("the program could not be started in " + options.workDir);
    if (failure.step == 'U') fail("the program could not be started as nobody");
    fail("exec of " + options.program + (dropToNobody ? " as nobody" : "") + " failed");
  }
  if (options.jobControl) {
    ::close(reportPipe[1]);
    reportRead_ = reportPipe[0];
    // Up to here pid_ was the shell. From now on shellPid_ is the child to wait for and pid_ the
    // program to send signals to.
    shellPid_ = pid_;
    pid_ = -1;
    // The program's pid comes first.
    Report report{};
    pollfd p{reportRead_, POLLIN, 0};
    // The pipe still blocks at this point, so poll limits the wait for the first report. It
    // becomes non-blocking only afterwards, for readReports, which reads until nothing is left.
    if (::poll(&p, 1, static_cast<int>(defaultDeadline().count())) <= 0 ||
        ::read(reportRead_, &report, sizeof report) != static_cast<ssize_t>(sizeof report) || report.kind != 'P') {
      fail("the job-control shell did not start the program");
    }
    pid_ = report.value;
    ::fcntl(reportRead_, F_SETFL, ::fcntl(reportRead_, F_GETFL) | O_NONBLOCK);
  }
  if (options.inputFromPipe) ::close(inputPipe[0]);
  if (errorRead_ >= 0) {
    ::close(errorPipe[1]);
    ::fcntl(errorRead_, F_SETFL, ::fcntl(errorRead_, F_GETFL) | O_NONBLOCK);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // pump reads the master until EAGAIN, and paste needs EAGAIN to know when to turn to the output.
  // The flag belongs to the test's ends alone; the slave and the pipe's read end stay blocking for
  // the program.
  if (inputWrite_ >= 0) ::fcntl(inputWrite_, F_SETFL, ::fcntl(inputWrite_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (shellPid_ > 0) {
    // The shell collects the program and then ends.
    if (!status_) ::kill(pid_, SIGKILL);
    // Waiting for the shell is enough: the killed program makes its waitpid return, and it exits
    // after that report.
    int raw = 0;
    while (::waitpid(shellPid_, &raw, 0) < 0 && errno == EINTR) {
    }
    if (reportRead_ >= 0) ::close(reportRead_);
  } else if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  if (inputWrite_ >= 0) ::close(inputWrite_);
  if (errorRead_ >= 0) ::close(errorRead_);
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// Appends what has arrived since the last call and does not wait for more. pump leaves this pipe
// alone, so only calls to this method empty it; with errors on the terminal the result stays
// empty.
const std::string& PtySession::errorOutput() {
  char buffer[4096];
  for (;;) {
    if (errorRead_ < 0) break;
    const ssize_t got = ::read(errorRead_, buffer, sizeof buffer);
    if (got > 0) {
      errorOutput_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  return errorOutput_;
}

// Once closeInput has closed the pipe, bytes go to the terminal instead.
void PtySession::send(std::string_view bytes) { writeAll(inputWrite_ >= 0 ? inputWrite_ : master_, bytes); }

void PtySession::closeInput() {
  if (inputWrite_ < 0) throw std::logic_error("closeInput needs input from a pipe");
  ::close(inputWrite_);
  inputWrite_ = -1;
}

void PtySession::signal(int signalNumber) {
  // After the status has been collected the kernel may give the number to another process, so
  // nothing is sent then.
  if (pid_ > 0 && !status_) ::kill(pid_, signalNumber);
}

// Three bytes move the cursor home and four clear the screen, seven in all. They reach the screen
// model alone: the program is not told, and output() does not show them.
void PtySession::forgetScreen() { vterm_input_write(vt_, "\x1b[H\x1b[2J", 7); }

void PtySession::paste(std::string_view bytes) {
  const int fd = inputWrite_ >= 0 ? inputWrite_ : master_;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is busy or blocked on its own output: read that.
      if (!pump(std::chrono::milliseconds(5)) && ended()) fail("the program ended during the paste");
      continue;
    }
    fail("write to the program's input");
  }
}

void PtySession::resize(int rows, int columns) {
  pump(std::chrono::milliseconds(0));
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The model changes before the ioctl, because the ioctl sets off SIGWINCH and the program's
  // redraw must meet a screen of the new size.
  vterm_set_size(vt_, rows, columns);
  rows_ = rows;
  columns_ = columns;
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtySession::hangUp() {
  if (master_ < 0) return;
  ::close(master_);
  master_ = -1;
  // With this set pump returns at once and does not touch the closed master, and waitForExit goes
  // straight to asking for the status.
  outputClosed_ = true;
}

void PtySession::readReports() {
  if (reportRead_ < 0) return;
  Report report{};
  for (;;) {
    const ssize_t got = ::read(reportRead_, &report, sizeof report);
    if (got == 0) {
      // The shell has ended.
      ::close(reportRead_);
      reportRead_ = -1;
      return;
    }
    // Usually -1 with EAGAIN, meaning no report is waiting. Records are written whole, so a read
    // does not end in the middle of one.
    if (got != static_cast<ssize_t>(sizeof report)) return;
    switch (report.kind) {
      case 'S':
        ++stops_;
        stopped_ = true;
        lastStopSignal_ = report.value;
        break;
      case 'C':
        ++continues_;
        stopped_ = false;
        break;
      // An exit with 3 becomes {true, 3, 0}; death by signal 9 becomes {false, -1, 9}, as reap
      // would record it without the shell.
      case 'X': status_ = ExitStatus{true, report.value, 0}; break;
      case 'K': status_ = ExitStatus{false, -1, report.value}; break;
      default: break;
    }
  }
}

void PtySession::feedScreen(std::string_view bytes) {
  std::string text = std::move(partialCharacter_);
  partialCharacter_.clear();
  text.append(bytes);
  // Holds back a character cut off at the end: its lead byte and the
  // continuation bytes after it, when fewer than the lead byte announces.
  std::size_t keep = 0;
  // Three bytes back are enough, as the longest cut-off piece is three bytes of a four-byte
  // character. If the text ends in E2 82, the first step skips 82, the second finds E2, which
  // announces 3 bytes with 2 present, so keep is 2. Once AC arrives, the third step finds 3 of 3
  // and nothing is held back.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) keep = back;
    break;
  }
  partialCharacter_ = text.substr(text.size() - keep);
  vterm_input_write(vt_, text.data(), text.size() - keep);
}

bool PtySession::pump(std::chrono::milliseconds timeout) {
  if (outputClosed_) return false;
  // A report of the job-control shell (a stop, say) ends the wait as well.
  pollfd polled[2] = {{master_, POLLIN, 0}, {reportRead_, POLLIN, 0}};
  // poll skips negative descriptors, so without job control the second entry has no effect.
  int ready = ::poll(polled, 2, static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) fail("poll");
  // Tests for any event and not just POLLIN, because a closed slave shows up as POLLHUP; the read
  // below then tells data from the end.
  if (ready > 0 && polled[0].revents != 0) {
    char buffer[8192];
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        feedScreen(std::string_view(buffer, static_cast<std::size_t>(n)));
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
  // Depends on the output and not on status_: a program that has ended may have left output still
  // to be read.
  return !outputClosed_;
}

void PtySession::reap(bool block) {
  // The program is the shell's child, not the test's, so waitpid cannot collect it here and its
  // status comes from the reports.
  if (shellPid_ > 0) {
    readReports();
    return;
  }
  if (status_ || pid_ <= 0) return;
  int raw = 0;
  // With WNOHANG a running program gives 0, and the status stays unset for a later call.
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

std::optional<ExitStatus> waitForChild(pid_t child, pid_t killTarget, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  int raw = 0;
  // waitpid has no time limit, so it is asked every 10 ms. The first question comes before the
  // clock is checked, so a child that has already ended is collected even with a deadline of zero.
  while (::waitpid(child, &raw, WNOHANG) != child) {
    if (Clock::now() > end) {
      ::kill(killTarget, SIGKILL);
      ::waitpid(child, &raw, 0);
      return std::nullopt;
    }
    timespec pause{0, 10'000'000L};
    ::nanosleep(&pause, nullptr);
  }
  ExitStatus status;
  status.exited = WIFEXITED(raw);
  status.code = status.exited ? WEXITSTATUS(raw) : -1;
  status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  return status;
}

bool PtySession::waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    // Asked before the two ways to give up, so that output from the last pump still counts even if
    // it was the end of the output or came at the deadline.
    if (predicate()) return true;
    if (outputClosed_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    // A wait lasts at most 200 ms, so a predicate that depends on something other than output is
    // asked again too.
    pump(std::min(left, std::chrono::milliseconds(200)));
  }
}

std::optional<ExitStatus> PtySession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!outputClosed_ && Clock::now() < end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // At least 1 ms: less than a millisecond left is cut to 0, and poll would then return at once
    // over and over until the end.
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
  // An empty cell holds 0, and the right half of a double-width character holds -1. A wide
  // character in column 5 thus gives itself at 5 and a blank at 6. Marks combined with the first
  // code point are not returned.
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
  // libvterm counts from 0 and the tests from 1, so the top left corner is row 1, column 1.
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

// Expects valid UTF-8 and does not check it. E2 82 AC has 2 further bytes: c starts as 2, becomes
// 0x82, then 0x20AC.
std::u32string fromUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    // The test of i keeps a character cut off at the end from reading past the text; what was
    // gathered so far is then stored as it is.
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace hiscat::e2e
