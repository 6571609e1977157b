// Signals through the real program, at each place where it waits: those
// that end it put the terminal back first and still end it by the signal;
// the stop signal gives the terminal back before the process stops and the
// continue takes it again with the whole screen; a resize repaints; SIGINT
// is the break key.

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <string>
#include <tuple>

#include "e2e_fixture.hpp"
#include "places.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {
namespace {

std::string placeName(const Place& place) { return place.name; }
std::string signalName(int signalNumber) {
  // The real-time signals have no abbreviation.
  if (const char* name = sigabbrev_np(signalNumber)) return name;
  return "RT" + std::to_string(signalNumber);
}

bool rawMode(const PtySession& session) { return (session.modesNow().c_lflag & (ECHO | ICANON | ISIG)) == 0; }

// ---------------------------------------------------------------------------
// Signals that end the program, and crash signals (sent with kill: the
// handler runs just as for a real fault).

using EndingCase = std::tuple<Place, int>;

class EndingSignal : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignal, RestoresTheTerminalThenEndsByTheSignal) {
  const auto& [place, signalNumber] = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, place.args));
  ASSERT_TRUE(reach(session, place));
  session.signal(signalNumber);
  EXPECT_TRUE(endsBySignal(session, signalNumber));
  EXPECT_TRUE(terminalRestored(session));
  EXPECT_TRUE(anyCursor(pictureOf(place)).matches(session)) << "the screen stays as it was\n"
                                                            << anyCursor(pictureOf(place)).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Terminating, EndingSignal,
                         ::testing::Combine(::testing::Values(FilePromptPlace, PlotMenuPlace, ResultPanelPlace),
                                            ::testing::Values(SIGTERM, SIGHUP, SIGQUIT)),
                         [](const auto& p) {
                           return placeName(std::get<0>(p.param)) + signalName(std::get<1>(p.param));
                         });

INSTANTIATE_TEST_SUITE_P(Crash, EndingSignal,
                         ::testing::Combine(::testing::Values(PlotMenuPlace, ResultPanelPlace),
                                            // SIGABRT is also how an exception that nothing catches ends
                                            // (std::terminate aborts).
                                            ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)),
                         [](const auto& p) {
                           return placeName(std::get<0>(p.param)) + signalName(std::get<1>(p.param));
                         });

// Every other signal whose default action ends the process: at the file
// prompt the cursor is shown with its underline shape, at the panel hidden.
INSTANTIATE_TEST_SUITE_P(
    DefaultEnds, EndingSignal,
    ::testing::Combine(::testing::Values(FilePromptPlace, ResultPanelPlace),
                       ::testing::Values(SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                         SIGSYS, SIGTRAP, SIGPWR, SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX)),
    [](const auto& p) { return placeName(std::get<0>(p.param)) + signalName(std::get<1>(p.param)); });

// A terminating signal ignored by whoever started the program stays ignored,
// as SIGHUP does under nohup.
TEST(IgnoredSignal, StaysIgnored) {
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, PlotMenuPlace.args);
  options.ignoredSignals = {SIGUSR1, SIGALRM};
  PtySession session(options);
  ASSERT_TRUE(reach(session, PlotMenuPlace));
  session.signal(SIGUSR1);
  session.signal(SIGALRM);
  session.send("2");
  EXPECT_TRUE(showsScreen(session, plotMenu("2"), "after the signals and a key"));
  endWithBreak(session);
}

// ---------------------------------------------------------------------------
// The other side of the terminal goes away.

struct HangUpCase {
  Place place;
  bool hupIgnored;  // as under nohup: then the input's end ends the run
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.place.name << (c.hupIgnored ? " nohup" : ""); }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, EndsTheProgram) {
  const HangUpCase& c = GetParam();
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, c.place.args);
  if (c.hupIgnored) options.ignoredSignals = {SIGHUP};
  PtySession session(options);
  ASSERT_TRUE(reach(session, c.place));
  session.hangUp();
  if (c.hupIgnored) {
    // No keys can come any more: the end of input, status 0.
    std::optional<ExitStatus> status = session.waitForExit();
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    EXPECT_TRUE(status->exited && status->code == 0) << describe(*status);
  } else {
    EXPECT_TRUE(endsBySignal(session, SIGHUP));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, HangUp,
                         ::testing::Values(HangUpCase{FilePromptPlace, false}, HangUpCase{ResultPanelPlace, false},
                                           HangUpCase{FilePromptPlace, true}, HangUpCase{PlotMenuPlace, true},
                                           HangUpCase{ResultPanelPlace, true}),
                         [](const auto& p) {
                           return placeName(p.param.place) + (p.param.hupIgnored ? "HupIgnored" : "");
                         });

// ---------------------------------------------------------------------------
// Stop and continue, under a job-control shell so that the stop is real.

class StopAndContinue : public ::testing::TestWithParam<Place> {};

TEST_P(StopAndContinue, GivesTheTerminalBackAndTakesItAgainTwentyTimes) {
  const Place& place = GetParam();
  TempDir dir;
  writePlacesData(dir);
  SessionOptions options = hiscat(dir, place.args);
  options.jobControl = true;
  PtySession session(options);
  ASSERT_TRUE(reach(session, place));
  const bool cursorShown = session.cursorVisible();
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    session.signal(SIGTSTP);
    ASSERT_TRUE(session.waitFor([&] { return session.stops() == round; })) << "did not stop";
    EXPECT_TRUE(terminalRestored(session)) << "while stopped";
    if (round == 1) RecordProperty("stopped by", signalName(session.lastStopSignal()));

    session.forgetScreen();
    session.signal(SIGCONT);
    ASSERT_TRUE(session.waitFor([&] { return session.continues() == round; })) << "did not continue";
    EXPECT_TRUE(showsScreen(session, pictureOf(place), "after continuing"));
    EXPECT_TRUE(rawMode(session)) << "raw mode taken back";
    EXPECT_EQ(session.cursorVisible(), cursorShown);
  }
  // Still working: keys act as before.
  endWithBreak(session);
}

INSTANTIATE_TEST_SUITE_P(Places, StopAndContinue, ::testing::Values(FilePromptPlace, PlotMenuPlace, ResultPanelPlace),
                         [](const auto& p) { return placeName(p.param); });

// A continue without a stop seen (the shell may have drawn over the screen)
// takes raw mode and repaints as well.
TEST(StrayContinue, RepaintsTheWholeScreen) {
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, FilePromptPlace.args));
  ASSERT_TRUE(reach(session, FilePromptPlace));
  session.forgetScreen();
  session.signal(SIGCONT);
  EXPECT_TRUE(showsScreen(session, pictureOf(FilePromptPlace), "after SIGCONT"));
  endWithBreak(session);
}

// ---------------------------------------------------------------------------
// Resize signals repaint what the terminal lost, one or a burst of them.

using ResizeCase = std::tuple<Place, int>;

class ResizeSignal : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizeSignal, RepaintsTheWholeScreen) {
  const auto& [place, count] = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, place.args));
  ASSERT_TRUE(reach(session, place));
  session.forgetScreen();
  for (int i = 0; i < count; ++i) session.signal(SIGWINCH);
  EXPECT_TRUE(showsScreen(session, pictureOf(place), "after the resize signals"));
  EXPECT_FALSE(session.ended());
  endWithBreak(session);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ResizeSignal,
    ::testing::Combine(::testing::Values(FilePromptPlace, PlotMenuPlace, ExponentPromptPlace, ResultPanelPlace),
                       ::testing::Values(1, 1000)),
    [](const auto& p) { return placeName(std::get<0>(p.param)) + "Times" + std::to_string(std::get<1>(p.param)); });

// ---------------------------------------------------------------------------
// SIGINT is the break key wherever a key is awaited (the file prompt has
// its own test beside the typed Ctrl+C).

class InterruptSignal : public ::testing::TestWithParam<Place> {};

TEST_P(InterruptSignal, ActsAsTheBreakKey) {
  const Place& place = GetParam();
  TempDir dir;
  writePlacesData(dir);
  PtySession session(hiscat(dir, place.args));
  ASSERT_TRUE(reach(session, place));
  session.signal(SIGINT);
  ScreenPicture broken = pictureOf(place);
  broken.text(place.breakRow, place.breakColumn, "*Break*");
  broken.text(place.breakRow + 1, 1, "Hit any key to return to system");
  broken.anyCursor();
  ASSERT_TRUE(showsScreen(session, broken, "after SIGINT"));
  EXPECT_FALSE(session.ended()) << "it must wait for a key";
  session.send("q");
  expectCleanEnd(session, 0);
  EXPECT_TRUE(ScreenPicture(broken).cursorAt(place.breakRow + 2, 1).matches(session))
      << ScreenPicture(broken).cursorAt(place.breakRow + 2, 1).differences(session);
}

INSTANTIATE_TEST_SUITE_P(Places, InterruptSignal,
                         ::testing::Values(PlotMenuPlace, ExponentPromptPlace, ResultPanelPlace),
                         [](const auto& p) { return placeName(p.param); });

}  // namespace
}  // namespace hiscat::e2e
