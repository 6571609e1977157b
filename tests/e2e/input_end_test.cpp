// Keyboard input through the real program where its handling shows: the
// end of the input wherever a key is awaited, a paste far longer than an
// answer, and the pause that tells a lone Escape from the start of a
// sequence.

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

void pause(int milliseconds) {
  timespec time{0, milliseconds * 1'000'000L};
  while (::nanosleep(&time, &time) != 0) {
  }
}

// The end of standard input while a key is awaited ends the program at once
// with status 0, the screen as it is (the file prompt has its case in
// file_prompt_test.cpp), the cursor on a fresh line below the last row drawn, where
// the shell's prompt goes.
class EndOfInputAt : public ::testing::TestWithParam<Place> {};

TEST_P(EndOfInputAt, EndsAtOnceWithStatus0) {
  const Place& place = GetParam();
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, place.args);
  options.inputFromPipe = true;
  PtySession session(options);
  ASSERT_TRUE(reach(session, place));
  session.closeInput();
  expectCleanEnd(session, 0);
  const ScreenPicture picture = pictureOf(place);
  EXPECT_TRUE(anyCursor(picture).matches(session)) << "the screen stays as it is\n"
                                                   << anyCursor(picture).differences(session);
  int lastDrawn = 0;
  for (int row = 1; row <= picture.rows(); ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (picture.at(row, column) != U' ') lastDrawn = row;
    }
  }
  EXPECT_EQ(session.cursor().row, std::min(lastDrawn + 1, 25));
  EXPECT_EQ(session.cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Places, EndOfInputAt, ::testing::Values(PlotMenuPlace, ExponentPromptPlace, ResultPanelPlace),
                         [](const auto& p) { return std::string(p.param.name); });

// A key typed into the input that then ends, at the file prompt: the key
// still counts, then the end ends the run.
TEST(EndOfInput, AfterTypedKeysTheKeysShowFirst) {
  TempDir dir;
  SessionOptions options = hiscat(dir, {});
  options.inputFromPipe = true;
  PtySession session(options);
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  session.send("abc");
  session.closeInput();
  expectCleanEnd(session, 0);
  EXPECT_TRUE(anyCursor(filePrompt("abc")).matches(session)) << anyCursor(filePrompt("abc")).differences(session);
}

// 64 KiB pasted at the file prompt: the line takes 255 characters, every
// further one rings the bell, and the Enter at the end is still seen.
TEST(Paste, Of64KiBIsTakenAtOnce) {
  TempDir dir;
  PtySession session(hiscat(dir, {}));
  ASSERT_TRUE(showsScreen(session, filePrompt(), "of the file prompt"));
  constexpr int Size = 64 * 1024;
  session.paste(std::string(Size - 1, 'x') + Enter);
  ASSERT_TRUE(showsScreen(session, plotMenu(), "of the plot menu: the pasted Enter came through"));
  EXPECT_EQ(session.bells(), Size - 1 - 255) << "one bell for each character past the 255th";
  session.send(Enter);
  // The name of 255 characters: it does not fit after "file ", so it starts
  // on the next row and wraps.
  ScreenPicture expected = plotMenu();
  expected.text(18, 1, "file ");
  for (int row = 19; row <= 21; ++row) expected.text(row, 1, std::string(80, 'X'));
  expected.text(22, 1, std::string(15, 'X') + " not found");
  expected.cursorAt(23, 1);
  EXPECT_TRUE(showsScreen(session, expected, "after the menu"));
  expectCleanEnd(session, 2);
}

// Escape, then the rest of a sequence 30 ms later, is that sequence (Up: a
// bell, the answer unchanged); Escape with 80 ms of silence is the Escape key
// (the answer cleared), and the x after it a character.
TEST(EscapeTiming, ThirtyMillisecondsIsOneKeyEightyAreTwo) {
  TempDir dir;
  // A busy machine can hold this process up so long that the 30 ms pause
  // becomes more than the program's 50: such a try proves nothing either
  // way, so it is made again in a fresh session.
  std::unique_ptr<PtySession> session;
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 5) << "the test could not keep its pause under 45 ms";
    session = std::make_unique<PtySession>(hiscat(dir, {"nope.txt"}));
    ASSERT_TRUE(showsScreen(*session, plotMenu(), "of the plot menu"));
    session->send("ab");
    ASSERT_TRUE(showsScreen(*session, plotMenu("ab"), "with ab typed"));
    const auto start = std::chrono::steady_clock::now();
    session->send("\x1b");
    pause(30);
    session->send("[A");
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(45)) break;
  }
  ASSERT_TRUE(session->waitFor([&] { return session->bells() == 1; })) << "Up rings the bell";
  EXPECT_TRUE(showsScreen(*session, plotMenu("ab"), "after Escape, 30 ms, [A"));

  session->send("\x1b");
  pause(80);
  session->send("x");
  EXPECT_TRUE(showsScreen(*session, plotMenu("x"), "after Escape, 80 ms, x"));
  EXPECT_EQ(session->bells(), 1);
  session->send(Enter);
  ASSERT_TRUE(showsScreen(*session, plotMenu(), "of the plot menu again after the answer x"));
  session->send(Enter);
  EXPECT_TRUE(showsScreen(*session, withNotFound(plotMenu(), 18, "NOPE.TXT"), "after the menu"));
  expectCleanEnd(*session, 2);
}

}  // namespace
}  // namespace hiscat::e2e
