// The data notes of a drawn plot are due however the run ends, a signal at
// the panel too: the signal handler must hold them before the panel is on
// the screen, or a signal that comes as soon as it shows loses them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/run_driver.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

// Records the lines a signal would leave at the moment of each present.
class SignalWatchingTerminal : public testing::VirtualTerminal {
 public:
  void present(const Screen& screen, CursorShape cursor) override {
    if (testing::screenText(screen).find("continue ...") != std::string::npos) linesAtPanel.push_back(signalLines_);
    VirtualTerminal::present(screen, cursor);
  }
  void setSignalLines(const std::vector<std::string>& lines) override { signalLines_ = lines; }

  std::vector<std::vector<std::string>> linesAtPanel;

 private:
  std::vector<std::string> signalLines_;
};

TEST(EndingLines, AreTheSignalsBeforeThePanelShows) {
  const std::vector<std::string> note{"hiscat: text.txt: line 2: \"abc\" holds no number and was read as 0"};
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "plain text" : "a terminal");
    SignalWatchingTerminal terminal;
    if (toFile) terminal.outputToFile();
    terminal.type("\r\r");
    Console console(terminal);
    testing::MemoryFiles files;
    files.add("text.txt", "5\nabc\n7\n12\n");
    std::vector<std::string> errorLines;
    try {
      runProgram(console, files, "text.txt");
    } catch (const ProgramExit& exit) {
      errorLines = exit.errorLines;
    }
    ASSERT_FALSE(terminal.linesAtPanel.empty()) << "the panel was never presented";
    for (const auto& lines : terminal.linesAtPanel) EXPECT_EQ(lines, note);
    EXPECT_EQ(errorLines, note);
  }
}

}  // namespace
}  // namespace hiscat
