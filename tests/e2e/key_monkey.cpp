// The key monkey: random keys, signals, terminal sizes and ways of starting
// against the built program on a pseudo-terminal, each run from a seed of
// its own. Every run must end when it is ended (the break key and a key, an
// ending signal, the end of the keyboard input, a hang-up), by the way it
// was ended or with status 0, 1 (a terminal too small at the start) or 2;
// afterwards the terminal's modes are as before and the cursor is shown,
// nothing was drawn outside the top-left 80 x 25 cells, plain text holds no
// escape byte, and standard error holds only the program's own lines (no
// sanitizer report).
//
//   key_monkey [--runs N] [--seed S] [--binary PATH] [--verbose]
//
// Run r uses the seed S + r; a failing run prints its seed, and
// `--seed that --runs 1 --verbose` replays it alone. --seed 0 picks a base
// seed from the clock and prints it. The exit status is the number of
// failed runs (at most 100).

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.hpp"

namespace fs = std::filesystem;
using hiscat::e2e::ExitStatus;
using hiscat::e2e::PtySession;
using hiscat::e2e::SessionOptions;
using std::chrono::milliseconds;

namespace {

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

std::string binary = HISCAT_BINARY;
bool verbose = false;

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "hiscat-monkey-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path path_;
};

// The ways of starting the program.
enum class Mode {
  FileOnTerminal,  // hiscat FILE, keys typed at the terminal
  FilePrompt,      // hiscat, the name typed at the prompt
  KeysFromPipe,    // hiscat FILE < keys
  DataFromPipe,    // DATA | hiscat -, keys at the terminal
  PlainText,       // hiscat FILE > out.txt
  InputClosed,     // hiscat FILE <&-
  OutputClosed,    // hiscat FILE >&-
  ErrorClosed,     // hiscat FILE 2>&-
};
constexpr const char* ModeNames[] = {"file",       "prompt",       "keys-pipe",     "data-pipe",
                                     "plain-text", "stdin-closed", "stdout-closed", "stderr-closed"};
constexpr int ModeCount = sizeof ModeNames / sizeof ModeNames[0];

enum class Ending { BreakKey, Signal, EndOfInput, HangUp };
constexpr const char* EndingNames[] = {"break key", "signal", "end of input", "hang-up"};

class Run {
 public:
  explicit Run(unsigned seed) : seed_(seed), random_(seed) {}

  // The faults found; empty when the run passed.
  std::vector<std::string> go();

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  std::string someNumber();
  std::string dataFile();
  std::string someKeys();
  void log(const std::string& what) {
    if (verbose) std::cerr << "  " << what << "\n";
  }
  void fault(const std::string& what) { faults_.push_back(what); }
  void act(PtySession& session);
  void end(PtySession& session);
  void check(PtySession& session, const std::optional<ExitStatus>& status);

  unsigned seed_;
  std::mt19937 random_;
  ScratchDir dir_;
  Mode mode_ = Mode::FileOnTerminal;
  bool escapes_ = true;         // the output is the terminal
  bool keysOnTerminal_ = true;  // typed keys reach the program
  bool dataOpen_ = false;       // DataFromPipe: the data pipe is still open
  bool tooSmall_ = false;       // the terminal is refused at the start
  bool shrunk_ = false;         // resized below 80 x 25 at some point
  Ending ending_ = Ending::BreakKey;
  int endingSignal_ = 0;
  // SIGINT was sent: one that comes while the program is already ending,
  // its terminal put back and its handlers gone, ends it by that signal.
  bool sentInterrupt_ = false;
  std::vector<std::string> faults_;
};

std::string Run::someNumber() {
  switch (pick(6)) {
    case 0: return std::to_string(pick(2000) - 1000);
    case 1: return std::to_string(pick(100)) + "." + std::to_string(pick(1000));
    case 2: return std::to_string(1 + pick(9)) + "E" + std::to_string(pick(80) - 40);
    case 3: return "&H" + std::to_string(pick(100));
    case 4: return std::string(1, "xyz#%-."[pick(7)]);
    default: return std::to_string(1 + pick(1000));
  }
}

std::string Run::dataFile() {
  std::string text;
  const int rows = pick(10) == 0 ? pick(1700) : 1 + pick(60);
  const char* lineEnd = chance(50) ? "\r\n" : "\n";
  for (int row = 0; row < rows; ++row) {
    text += someNumber();
    if (chance(60)) text += std::string(chance(50) ? ", " : "\t") + someNumber();
    if (chance(3)) text += lineEnd;  // a blank line
    if (chance(1)) text += std::string(1, static_cast<char>(pick(256)));
    text += lineEnd;
  }
  return text;
}

// A group of key bytes: menu answers, editing keys, sequences, and now and
// then stray bytes, the break key or Ctrl+Z.
std::string Run::someKeys() {
  static const std::vector<std::string> keys = {"\r",
                                                "\r",
                                                "\r",
                                                "1",
                                                "2",
                                                "3",
                                                "4",
                                                "h",
                                                "x",
                                                "-",
                                                ",",
                                                "0.5",
                                                "2",
                                                "\x1b",
                                                "\x1b[A",
                                                "\x1b[B",
                                                "\x1b[C",
                                                "\x1b[D",
                                                "\x1b[3~",
                                                "\x1b[2~",
                                                "\x1b[1;5D",
                                                "\x1b[1;5C",
                                                "\x1b[H",
                                                "\x1b[F",
                                                "\x1bOM",
                                                "\x7f",
                                                "\b",
                                                "\t",
                                                "\n",
                                                "\x1b[13;5u",
                                                "\x1b[200~1\r\x1b[201~",
                                                "\x1bOP",
                                                "\x0b",
                                                "\x0e",
                                                "\x05",
                                                "\x15",
                                                "\x12",
                                                "\x1b[7$",
                                                "\x1b[1" + std::string(40, '6') + "$~",
                                                "\xc3\xa9",
                                                "\xe2\x96\x92",
                                                "\xff",
                                                "\x1b\x1b[A",
                                                "d.txt\r"};
  std::string bytes;
  const int count = 1 + pick(6);
  for (int i = 0; i < count; ++i) {
    if (chance(4)) {
      bytes += static_cast<char>(pick(256));
    } else if (chance(2)) {
      bytes += '\x03';
      sentInterrupt_ = true;  // as a signal once the terminal is put back
    } else if (chance(2)) {
      bytes += '\x1a';
    } else {
      bytes += keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))];
    }
  }
  return bytes;
}

// One random step: keys, a pause, a resize, a signal that does not end.
void Run::act(PtySession& session) {
  const int what = pick(100);
  if (what < 70) {
    const std::string keys = someKeys();
    if (keysOnTerminal_ || mode_ == Mode::KeysFromPipe) session.send(keys);
  } else if (what < 80) {
    session.waitFor([] { return false; }, milliseconds(pick(80)));
  } else if (what < 90) {
    int rows = ScreenRows + pick(12);
    int columns = ScreenColumns + pick(50);
    if (chance(25)) {
      rows = 1 + pick(30);
      columns = 1 + pick(100);
    }
    if (rows < ScreenRows || columns < ScreenColumns) shrunk_ = true;
    log("resize " + std::to_string(columns) + "x" + std::to_string(rows));
    session.resize(rows, columns);
  } else if (what < 95) {
    log("SIGTSTP, SIGCONT");
    session.signal(SIGTSTP);
    // Not closer than that: a continue sent within microseconds of the stop
    // signal may still come before the program stops itself, and be lost.
    session.waitFor([] { return false; }, milliseconds(5 + pick(30)));
    session.signal(SIGCONT);
  } else {
    const int signals[] = {SIGWINCH, SIGCONT, SIGINT};
    const int signalNumber = signals[pick(3)];
    log("signal " + std::string(sigabbrev_np(signalNumber)));
    sentInterrupt_ = sentInterrupt_ || signalNumber == SIGINT;
    session.signal(signalNumber);
  }
}

void Run::end(PtySession& session) {
  switch (ending_) {
    case Ending::BreakKey:
      // Then any key ends it. An Escape typed last would make Alt+Ctrl+C of
      // it: the break comes once its timeout has passed.
      if (mode_ == Mode::KeysFromPipe || keysOnTerminal_) {
        sentInterrupt_ = true;
        session.waitFor([] { return false; }, milliseconds(150));
        session.send("\x03");
        for (int i = 0; i < 3 && !session.waitFor([] { return false; }, milliseconds(300)); ++i) {
          session.send("q");
        }
      } else {
        sentInterrupt_ = true;
        session.signal(SIGINT);
        session.waitFor([] { return false; }, milliseconds(300));
        session.send("q");
      }
      break;
    case Ending::Signal: session.signal(endingSignal_); break;
    case Ending::EndOfInput: session.closeInput(); break;
    case Ending::HangUp: session.hangUp(); break;
  }
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

void Run::check(PtySession& session, const std::optional<ExitStatus>& status) {
  if (!status) {
    // How it stands: its state letter (T: stopped) and where it waits.
    std::string state;
    std::ifstream(("/proc/" + std::to_string(session.pid()) + "/stat").c_str()) >> state >> state >> state;
    std::string wchan;
    std::ifstream(("/proc/" + std::to_string(session.pid()) + "/wchan").c_str()) >> wchan;
    fault("did not end within the deadline after the " + std::string(EndingNames[static_cast<int>(ending_)]) +
          " (state " + state + ", waiting in " + wchan + ")");
    if (verbose) {
      for (int r = 1; r <= session.rows(); ++r) std::cerr << "  |" << session.row(r) << "\n";
    }
    return;
  }
  const bool bySignal = !status->exited;
  if (bySignal) {
    const bool expected = (ending_ == Ending::Signal && status->signal == endingSignal_) ||
                          (ending_ == Ending::HangUp && status->signal == SIGHUP) ||
                          (sentInterrupt_ && status->signal == SIGINT);
    if (!expected) fault("ended by signal " + std::to_string(status->signal));
  } else if (status->code == 1 ? !tooSmall_ : status->code != 0 && status->code != 2) {
    fault("ended with status " + std::to_string(status->code) + "; standard error: " + session.errorOutput());
  }

  std::istringstream errors(session.errorOutput());
  for (std::string line; std::getline(errors, line);) {
    if (line.rfind("hiscat: ", 0) != 0) {
      fault("standard error: " + (verbose ? session.errorOutput() : line));
      break;
    }
  }

  if (!session.hungUp()) {
    if (!sameModes(session.modesNow(), session.modesBefore())) fault("the terminal's modes are not restored");
    if (escapes_ && !session.cursorVisible()) fault("the cursor is left hidden");
    if (!shrunk_) {
      for (int row = 1; row <= session.rows(); ++row) {
        for (int column = 1; column <= session.columns(); ++column) {
          if (row <= ScreenRows && column <= ScreenColumns) continue;
          if (session.cell(row, column) != U' ') {
            fault("drawn outside 80 x 25: row " + std::to_string(row) + ", column " + std::to_string(column));
            if (verbose) {
              for (int r = 1; r <= session.rows(); ++r) std::cerr << "  |" << session.row(r) << "\n";
            }
            row = session.rows();
            break;
          }
        }
      }
    }
  }
  if (!escapes_ && session.output().find('\x1b') != std::string::npos) {
    fault("escape bytes on the terminal, whose output is not the program's");
  }
  if (mode_ == Mode::PlainText) {
    const std::string text = dir_.read("out.txt");
    if (text.find('\x1b') != std::string::npos) fault("escape bytes in plain text");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (codePoints(line) > ScreenColumns) {
        fault("a plain text line of " + std::to_string(codePoints(line)) + " characters");
        break;
      }
    }
  }
}

std::vector<std::string> Run::go() {
  mode_ = static_cast<Mode>(pick(ModeCount));
  dir_.write("d.txt", dataFile());
  const std::string data = dataFile();

  SessionOptions options;
  options.program = binary;
  options.workDir = dir_.path().string();
  options.quietTerminal = true;
  options.rows = ScreenRows + pick(10);
  options.columns = ScreenColumns + pick(40);
  if (chance(5)) {
    options.rows = 10 + pick(15);
    options.columns = 40 + pick(40);
  }
  if (chance(30)) options.environment = {"LANG=C", "LC_ALL=C"};
  const std::string program = "exec '" + binary + "' d.txt";
  switch (mode_) {
    case Mode::FileOnTerminal: options.args = {"d.txt"}; break;
    case Mode::FilePrompt: break;
    case Mode::KeysFromPipe:
      options.args = {"d.txt"};
      options.inputFromPipe = true;
      keysOnTerminal_ = false;
      break;
    case Mode::DataFromPipe:
      options.args = {"-"};
      options.inputFromPipe = true;
      dataOpen_ = true;
      break;
    case Mode::PlainText:
      options.program = "/bin/bash";
      options.args = {"-c", program + " > out.txt"};
      escapes_ = false;
      break;
    case Mode::InputClosed:
      options.program = "/bin/bash";
      options.args = {"-c", program + " <&-"};
      keysOnTerminal_ = false;
      break;
    case Mode::OutputClosed:
      options.program = "/bin/bash";
      options.args = {"-c", program + " >&-"};
      escapes_ = false;
      break;
    case Mode::ErrorClosed:
      options.program = "/bin/bash";
      options.args = {"-c", program + " 2>&-"};
      break;
  }
  // Only a terminal is measured; 24 rows show every screen.
  tooSmall_ = escapes_ && (options.rows < ScreenRows - 1 || options.columns < ScreenColumns);
  if (options.rows < ScreenRows || options.columns < ScreenColumns) shrunk_ = true;

  const int signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE};
  ending_ = static_cast<Ending>(pick(mode_ == Mode::KeysFromPipe ? 4 : 2));
  if (chance(5)) ending_ = Ending::HangUp;
  if (ending_ == Ending::Signal) endingSignal_ = signals[pick(6)];
  log(std::string("mode ") + ModeNames[static_cast<int>(mode_)] + ", " + std::to_string(options.columns) + "x" +
      std::to_string(options.rows) + ", ending by " + EndingNames[static_cast<int>(ending_)] +
      (endingSignal_ != 0 ? std::string(" SIG") + sigabbrev_np(endingSignal_) : std::string()));

  PtySession session(options);
  // Signals wait until the program has set up: it has drawn, put the
  // terminal in raw mode or written its first plain screen (or ended).
  const bool ready = session.waitFor([&] {
    const bool raw = (session.modesNow().c_lflag & ICANON) == 0;
    return !session.output().empty() || raw || !dir_.read("out.txt").empty() || session.ended();
  });
  // A run refused at the start writes nothing and ends.
  if (!ready && !session.ended() && !session.waitForExit(milliseconds(2000))) fault("did not start");
  try {
    if (mode_ == Mode::DataFromPipe) {
      session.send(data);
      session.closeInput();  // keys go to the terminal from now on
      dataOpen_ = false;
    }
    const int steps = pick(30);
    for (int step = 0; step < steps && !session.ended(); ++step) {
      act(session);
      session.waitFor([] { return false; }, milliseconds(pick(20)));
    }
    end(session);
  } catch (const std::runtime_error& error) {
    // Keys written after the program ended (a key at the panel, the end of
    // its input) find no reader; anything else is the harness's fault.
    session.waitForExit(milliseconds(2000));
    if (!session.ended()) fault(std::string("harness: ") + error.what());
  }
  check(session, session.waitForExit(milliseconds(20000)));
  if (!session.ended()) ::kill(session.pid(), SIGKILL);
  return faults_;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seed = 1;
  int runs = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--binary" && i + 1 < argc) {
      binary = argv[++i];
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::cerr << "usage: key_monkey [--runs N] [--seed S] [--binary PATH] [--verbose]\n";
      return 100;
    }
  }
  if (seed == 0) {
    seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000);
    std::cout << "key monkey: seed " << seed << "\n";
  }
  ::signal(SIGPIPE, SIG_IGN);
  int failed = 0;
  for (int r = 0; r < runs; ++r) {
    const unsigned runSeed = seed + static_cast<unsigned>(r);
    if (verbose) std::cerr << "run seed " << runSeed << "\n";
    const std::vector<std::string> faults = Run(runSeed).go();
    if (faults.empty()) continue;
    ++failed;
    std::cout << "run seed " << runSeed << " failed:\n";
    for (const std::string& f : faults) std::cout << "  " << f << "\n";
    std::cout.flush();
  }
  std::cout << "key monkey: " << runs - failed << " of " << runs << " runs passed (seeds " << seed << " to "
            << seed + static_cast<unsigned>(runs) - 1 << ")\n";
  return failed > 100 ? 100 : failed;
}
