// A break that comes while a file is read ends the run before the next
// block is read, with the break key's own screen.
#include "flow/break_checked_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/failure.hpp"
#include "data/loader.hpp"
#include "support/memory_files.hpp"
#include "support/virtual_terminal.hpp"

namespace hiscat {
namespace {

using testing::VirtualTerminal;

// Rows of "1\r\n" in blocks of one row each, without end; the break comes
// as a signal while the third block is read.
class SlowRows : public ByteSource {
 public:
  SlowRows(VirtualTerminal& terminal, int& blocks) : terminal_(terminal), blocks_(blocks) {}
  std::string_view nextBlock() override {
    if (++blocks_ == 3) terminal_.breakAfterKeys(0);
    return "1\r\n";
  }

 private:
  VirtualTerminal& terminal_;
  int& blocks_;
};

class SlowFiles : public FileOpener {
 public:
  explicit SlowFiles(VirtualTerminal& terminal) : terminal_(terminal) {}
  std::unique_ptr<ByteSource> open(const std::string&) override {
    return std::make_unique<SlowRows>(terminal_, blocks);
  }
  int blocks = 0;

 private:
  VirtualTerminal& terminal_;
};

TEST(BreakCheckedFiles, BreakDuringAReadEndsTheRunBeforeTheNextBlock) {
  VirtualTerminal terminal;
  terminal.pressAfterDiscard(Key::Character, 'q');
  Console console(terminal);
  SlowFiles files(terminal);
  BreakCheckedFiles checked(files, console);
  RunState state;
  state.fileName = "slow.txt";
  try {
    loadData(state, PlotKind::Histogram, checked);
    ADD_FAILURE() << "the read went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(files.blocks, 3);
  EXPECT_EQ(testing::screenRow(terminal.presentedScreen(), 1).substr(0, 7), "*Break*");
  EXPECT_EQ(testing::screenRow(terminal.presentedScreen(), 2).substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(terminal.discards(), 1);
}

TEST(BreakCheckedFiles, WithoutABreakReadsAsTheFilesDo) {
  VirtualTerminal terminal;
  Console console(terminal);
  testing::MemoryFiles files(2);
  files.add("d.txt", "4\r\n5\r\n\r\n");
  BreakCheckedFiles checked(files, console);
  RunState state;
  state.fileName = "d.txt";
  loadData(state, PlotKind::Histogram, checked);
  EXPECT_EQ(state.data.rowCount, 2);
  EXPECT_EQ(state.data.xColumn[2], 5.0f);
}

}  // namespace
}  // namespace hiscat
