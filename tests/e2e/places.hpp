#pragma once
// The places where the program waits for a key, each reached from the start
// with real keys: the tests of signals and of input that ends run in each.

#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.hpp"
#include "program_screens.hpp"

namespace hiscat::e2e {

using PictureOf = ScreenPicture (*)();

struct Place {
  const char* name;
  std::vector<std::string> args;
  // Key groups typed once the first screen is shown, each with the screen
  // it leads to; the last screen is the place's.
  std::vector<std::pair<std::string, PictureOf>> steps;
  // Where the break message starts when the break key comes here.
  int breakRow, breakColumn;
};

inline void PrintTo(const Place& place, std::ostream* os) { *os << place.name; }

// Histogram data with a minimum of 0 (no transform menu) and values well
// inside their bins, and data above 0 for the transform menu.
inline std::string placesHistogramData() { return numberLines({0, 1.5f, 4.5f, 10}); }
inline std::string placesPositiveData() { return numberLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); }

inline ScreenPicture placesPanel() {
  ScreenPicture plot = plotScreen({"x-min = 0", "x-max = 10", "", "", "n = 4"});
  drawBars(plot, histogramModel({0, 1.5f, 4.5f, 10}).tops);
  return plot;
}

inline ScreenPicture placesFilePrompt() { return filePrompt("ab"); }
inline ScreenPicture placesPlotMenu() { return plotMenu(); }
inline ScreenPicture placesXMenu() { return transformMenu('x'); }
inline ScreenPicture placesExponentPrompt() { return exponentPrompt('x'); }

inline const Place FilePromptPlace{"FilePrompt", {}, {{"ab", placesFilePrompt}}, 16, 33};
inline const Place PlotMenuPlace{"PlotMenu", {"data.txt"}, {{"", placesPlotMenu}}, 16, 26};
inline const Place ExponentPromptPlace{
    "ExponentPrompt", {"positive.txt"}, {{"\r", placesXMenu}, {"4\r", placesExponentPrompt}}, 17, 40};
inline const Place ResultPanelPlace{"ResultPanel", {"data.txt"}, {{"\r", placesPanel}}, 22, 1};

inline ScreenPicture pictureOf(const Place& place) { return place.steps.back().second(); }

// A directory with the places' data files.
inline void writePlacesData(const TempDir& dir) {
  dir.write("data.txt", placesHistogramData());
  dir.write("positive.txt", placesPositiveData());
}

// Starts at the place's first screen, types its keys and waits for each
// screen on the way.
inline ::testing::AssertionResult reach(PtySession& session, const Place& place) {
  const ScreenPicture first = place.args.empty() ? filePrompt() : plotMenu();
  if (auto shown = showsScreen(session, first, "at the start"); !shown) return shown;
  for (const auto& [keys, picture] : place.steps) {
    session.send(keys);
    if (auto shown = showsScreen(session, picture(), "after typing \"" + keys + "\" on the way to " + place.name);
        !shown) {
      return shown;
    }
  }
  return ::testing::AssertionSuccess();
}

// The picture of the place with the cursor left out: an ending shows the
// cursor wherever it stood.
inline ScreenPicture anyCursor(ScreenPicture picture) {
  picture.anyCursor();
  return picture;
}

// Ends a run that waits for a key with the break key and one key more.
inline void endWithBreak(PtySession& session) {
  session.send(CtrlC);
  ASSERT_TRUE(session.waitFor([&] {
    for (int row = 1; row <= session.rows(); ++row) {
      if (session.row(row).rfind("Hit any key to return to system", 0) == 0) return true;
    }
    return false;
  })) << "no break message";
  session.send("q");
  expectCleanEnd(session, 0);
}

}  // namespace hiscat::e2e
