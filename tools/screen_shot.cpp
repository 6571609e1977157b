// hiscat-screen: runs hiscat on a pseudo-terminal, types a key script into
// it and prints the screen it leaves, one line a row, trailing blanks
// trimmed. The README's screens are made with it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "pty_session.hpp"

namespace {

using hiscat::e2e::PtySession;
using hiscat::e2e::SessionOptions;
using std::chrono::milliseconds;

constexpr char Usage[] =
    "usage: hiscat-screen [options] [--] [hiscat arguments...]\n"
    "Runs hiscat on a pseudo-terminal, types the keys and prints the screen.\n"
    "  --keys SCRIPT   keys to type; \\r and \\n Enter, \\t Tab, \\e Escape, \\b Backspace,\n"
    "                  \\xHH any byte, \\\\ a backslash, \\w wait until the screen\n"
    "                  settles before the keys after it\n"
    "  --size CxR      terminal columns x rows (default 80x25)\n"
    "  --dir DIR       working directory of hiscat (default: this one)\n"
    "  --program PATH  the hiscat to run (default: the one built beside this tool)\n"
    "  --settle MS     output quiet for this long counts as settled (default 250)\n"
    "  --trim          leave out the blank rows at the bottom\n"
    "  --status        add a line telling whether and how hiscat ended\n";

struct Options {
  SessionOptions session;
  std::vector<std::string> keySteps{""};
  milliseconds settle{250};
  bool trim = false;
  bool status = false;
};

[[noreturn]] void usageError(const std::string& what) {
  std::cerr << "hiscat-screen: " << what << "\n" << Usage;
  std::exit(2);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The script as steps of bytes; every \w starts a new step.
std::vector<std::string> parseKeys(std::string_view script) {
  std::vector<std::string> steps{""};
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c != '\\') {
      steps.back().push_back(c);
      continue;
    }
    if (++i == script.size()) usageError("--keys ends with a lone backslash");
    switch (script[i]) {
      case 'r': steps.back().push_back('\r'); break;
      case 'n': steps.back().push_back('\n'); break;
      case 't': steps.back().push_back('\t'); break;
      case 'e': steps.back().push_back('\x1b'); break;
      case 'b': steps.back().push_back('\b'); break;
      case '\\': steps.back().push_back('\\'); break;
      case 'w': steps.emplace_back(); break;
      case 'x': {
        int high = i + 1 < script.size() ? hexDigit(script[i + 1]) : -1;
        int low = i + 2 < script.size() ? hexDigit(script[i + 2]) : -1;
        if (high < 0 || low < 0) usageError("\\x needs two hex digits");
        steps.back().push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default: usageError(std::string("unknown escape \\") + script[i] + " in --keys");
    }
  }
  return steps;
}

int positiveNumber(const std::string& text, const char* what) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value <= 0 || value > 100000) {
    usageError(std::string("bad ") + what + ": " + text);
  }
  return static_cast<int>(value);
}

Options parseArguments(int argc, char** argv) {
  Options options;
  options.session.program = HISCAT_BINARY;
  int i = 1;
  auto value = [&](const char* name) -> std::string {
    if (i + 1 >= argc) usageError(std::string(name) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--keys") {
      options.keySteps = parseKeys(value("--keys"));
    } else if (arg == "--size") {
      std::string size = value("--size");
      std::size_t x = size.find('x');
      if (x == std::string::npos) usageError("--size wants COLUMNSxROWS, e.g. 80x25");
      options.session.columns = positiveNumber(size.substr(0, x), "column count");
      options.session.rows = positiveNumber(size.substr(x + 1), "row count");
    } else if (arg == "--dir") {
      options.session.workDir = value("--dir");
    } else if (arg == "--program") {
      options.session.program = value("--program");
    } else if (arg == "--settle") {
      options.settle = milliseconds(positiveNumber(value("--settle"), "settle time"));
    } else if (arg == "--trim") {
      options.trim = true;
    } else if (arg == "--status") {
      options.status = true;
    } else if (arg == "--help") {
      std::cout << Usage;
      std::exit(0);
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      usageError("unknown option " + arg);
    } else {
      break;  // hiscat's own arguments start here
    }
  }
  for (; i < argc; ++i) options.session.args.emplace_back(argv[i]);
  return options;
}

// Whether the process is running or runnable rather than asleep (in Linux's
// /proc); a program starved of processor time is not yet waiting for a key.
bool busy(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  char state = line[close + 2];
  return state == 'R' || state == 'D';
}

// Waits for the program to answer the last keys, then until its output has
// been quiet for `quiet` while it sleeps. The program writes only when it
// waits for a key or ends, so then the terminal shows a whole screen.
void settle(PtySession& session, milliseconds quiet) {
  const std::size_t before = session.output().size();
  session.waitFor([&] { return session.output().size() != before; }, std::max(quiet, milliseconds(2000)));
  const auto giveUp = std::chrono::steady_clock::now() + hiscat::e2e::defaultDeadline();
  for (;;) {
    const std::size_t seen = session.output().size();
    if (session.waitFor([&] { return session.output().size() != seen; }, quiet)) continue;
    if (session.ended() || !busy(session.pid()) || std::chrono::steady_clock::now() > giveUp) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parseArguments(argc, argv);
  try {
    PtySession session(options.session);
    // The start-up screen, then each step's keys and the screen they bring.
    settle(session, options.settle);
    for (const std::string& step : options.keySteps) {
      if (step.empty() || session.ended()) continue;
      session.send(step);
      settle(session, options.settle);
    }
    // A program that is ending gets the settle time to be reaped.
    std::optional<hiscat::e2e::ExitStatus> status;
    if (options.status) status = session.waitForExit(options.settle);

    std::vector<std::string> rows = session.screenRows();
    if (options.trim) {
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
    }
    for (const std::string& row : rows) std::cout << row << '\n';
    if (options.status) {
      std::cout << "[" << (status ? describe(*status) : std::string("still running")) << "]\n";
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
  } catch (const std::exception& fault) {
    std::cerr << "hiscat-screen: " << fault.what() << "\n";
    return 1;
  }
}
