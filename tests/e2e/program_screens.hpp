#pragma once
// The program's screens as pictures, and a small independent model of the
// plots for screens too big to write out by hand.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "screen_picture.hpp"

namespace hiscat::e2e {

inline ScreenPicture helpScreen(int rows = 25, int columns = 80) {
  ScreenPicture picture = ScreenPicture::fromRows(
      {
          R"()",
          R"()",
          R"()",
          R"()",
          R"()",
          R"(  ╔══════════════════════════════════════════════╗)",
          R"(  ║ HISCAT 2.2                                   ║)",
          R"(  ║                                              ║)",
          R"(  ║      histogram and scatter plot viewer       ║)",
          R"(  ║──────────────────────────────────────────────║)",
          R"(  ║   syntax: HISCAT [[path\]filename] [/?|-h]   ║)",
          R"(  ║                                              ║)",
          R"(  ║ input file: should be an ASCII file with one ║)",
          R"(  ║ or two columns; max column size is 1500 rows ║)",
          R"(  ║                                              ║)",
          R"(  ║ x or y can be transformed: log, ln, x^a, y^b ║)",
          R"(  ╚══════════════════════════════════════════════╝)",
      },
      rows, columns);
  // The author notice, whose wording is free, stands in columns 25 to 49.
  picture.ignore(7, 25, 49);
  picture.cursorAt(20, 1);
  return picture;
}

inline ScreenPicture menuScreen() {
  ScreenPicture picture;
  picture.frame(MenuTop, MenuBottom, MenuLeft, MenuRight);
  return picture;
}

inline ScreenPicture filePrompt(const std::string& answer = "") {
  ScreenPicture picture = menuScreen();
  picture.text(10, 29, "file to plot (h: help)");
  picture.text(16, 29, "? " + answer);
  picture.cursorAt(16, 31 + static_cast<int>(answer.size()));
  return picture;
}

inline ScreenPicture plotMenu(const std::string& answer = "") {
  ScreenPicture picture = menuScreen();
  picture.text(10, 24, "histogram [enter]               1");
  picture.text(11, 24, "scatter plot                    2");
  picture.text(16, 24, "? " + answer);
  picture.cursorAt(16, 26 + static_cast<int>(answer.size()));
  return picture;
}

inline ScreenPicture transformMenu(char axis, const std::string& answer = "") {
  ScreenPicture picture = menuScreen();
  if (axis == 'x') {
    picture.text(9, 21, "transform x     ");
    picture.text(12, 21, "               no [enter]          1");
    picture.text(13, 21, "               log(x)              2");
    picture.text(14, 21, "               ln(x)               3");
    picture.text(15, 21, "               x^a                 4");
  } else {
    picture.text(9, 21, "transform y     ");
    picture.text(12, 21, "               no [enter]          1");
    picture.text(13, 21, "               log(y)              2");
    picture.text(14, 21, "               ln(y)               3");
    picture.text(15, 21, "               y^b                 4");
  }
  picture.text(17, 21, "? " + answer);
  picture.cursorAt(17, 23 + static_cast<int>(answer.size()));
  return picture;
}

// The menu after "4": the exponent prompt over the answer's row.
inline ScreenPicture exponentPrompt(char axis, const std::string& answer = "") {
  ScreenPicture picture = transformMenu(axis);
  picture.text(17, 21, std::string("               ") + (axis == 'x' ? "a" : "b") + " ? " + answer);
  picture.cursorAt(17, 40 + static_cast<int>(answer.size()));
  return picture;
}

inline ScreenPicture closingScreen() {
  ScreenPicture picture;
  picture.text(15, 1, "HISCAT collapsed to DOS");
  picture.cursorAt(20, 1);
  return picture;
}

// The trap's message "file NAME not found" on row `row` over a screen.
inline ScreenPicture withNotFound(ScreenPicture picture, int row, const std::string& upperName) {
  picture.text(row, 1, "file " + upperName + " not found");
  picture.cursorAt(row + 1, 1);
  return picture;
}

struct PanelTexts {
  std::string xMin, xMax;  // label and number text, e.g. "x-min = 1"
  std::string yMin, yMax;  // scatter plot only
  std::string count;       // "n = 200" or "n > 1500"
};

// Both frames of a plot screen and the panel's texts; the cursor is hidden
// while the panel waits, so its place is not compared.
inline ScreenPicture plotScreen(const PanelTexts& panel) {
  ScreenPicture picture;
  picture.frame(PlotTop, PlotBottom, PlotLeft, PlotRight);
  picture.frame(PanelTop, PanelBottom, PanelLeft, PanelRight);
  picture.text(4, 60, panel.xMin);
  picture.text(6, 60, panel.xMax);
  if (!panel.yMin.empty()) picture.text(9, 60, panel.yMin);
  if (!panel.yMax.empty()) picture.text(11, 60, panel.yMax);
  picture.text(15, 60, panel.count);
  picture.text(20, 60, "press ENTER to");
  picture.text(21, 60, "continue ...");
  return picture;
}

// The picture as a terminal shows it when the program draws through the DEC
// special graphics set (a locale that is not UTF-8): that set has single
// lines only.
inline ScreenPicture inDecGraphics(ScreenPicture picture) {
  for (int row = 1; row <= picture.rows(); ++row) {
    for (int column = 1; column <= picture.columns(); ++column) {
      switch (picture.at(row, column)) {
        case U'\u2550': picture.put(row, column, U'\u2500'); break;  // ═ to ─
        case U'\u2551': picture.put(row, column, U'\u2502'); break;  // ║ to │
        case U'\u2554': picture.put(row, column, U'\u250C'); break;  // ╔ to ┌
        case U'\u2557': picture.put(row, column, U'\u2510'); break;  // ╗ to ┐
        case U'\u255A': picture.put(row, column, U'\u2514'); break;  // ╚ to └
        case U'\u255D': picture.put(row, column, U'\u2518'); break;  // ╝ to ┘
        default: break;
      }
    }
  }
  return picture;
}

// ---------------------------------------------------------------------------
// A small independent model of the plots' arithmetic, for screens too big to
// write out by hand: singles stored, expressions in long double, integers
// rounded to nearest with ties to even.

using Column = std::vector<float>;

struct HistogramModel {
  std::array<int, 10> tops{};
  std::array<int, 10> counts{};
  // Distance of the closest rescaled value to a bin threshold 1..9 that it
  // does not equal; tests ask for a wide margin so that no implementation
  // choice of the last bit can move a value across a threshold.
  long double margin = 10;
};

// A column's range: its smallest and largest value; the start values
// 1E+11 and -1E+11 only for no values at all.
inline HistogramModel histogramModel(const Column& column) {
  float lo = column.empty() ? 1e11f : column.front();
  float hi = column.empty() ? -1e11f : column.front();
  for (float v : column) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  HistogramModel model;
  for (float v : column) {
    auto scaled = static_cast<float>((static_cast<long double>(v) - lo) / (static_cast<long double>(hi) - lo) * 10.0L);
    int bin = scaled >= 9 ? 9 : static_cast<int>(std::floor(scaled));
    ++model.counts[static_cast<std::size_t>(bin)];
    for (int k = 1; k <= 9; ++k) {
      long double distance = std::fabs(static_cast<long double>(scaled) - k);
      if (distance > 0) model.margin = std::min(model.margin, distance);
    }
  }
  int highest = 0;
  for (int count : model.counts) highest = std::max(highest, count);
  for (std::size_t i = 0; i < 10; ++i) {
    long double top = 22.0L - static_cast<long double>(model.counts[i] * 17) / highest;
    model.tops[i] = static_cast<int>(std::nearbyint(top));
  }
  return model;
}

inline void drawBars(ScreenPicture& picture, const std::array<int, 10>& tops) {
  for (int i = 1; i <= 10; ++i) {
    for (int offset = -2; offset <= 3; ++offset) picture.put(tops[i - 1], 5 * i + offset, Shade);
  }
  for (int i = 1; i <= 9; ++i) {
    for (int row = std::min(tops[i - 1], tops[i]); row <= 22; ++row) picture.put(row, 5 * i + 3, Shade);
  }
}

struct Mark {
  int row, column;
};

inline std::vector<Mark> scatterMarks(const Column& xs, const Column& ys) {
  auto range = [](const Column& c) {
    float lo = c.empty() ? 1e11f : c.front();
    float hi = c.empty() ? -1e11f : c.front();
    for (float v : c) {
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    return std::pair{static_cast<long double>(lo), static_cast<long double>(hi)};
  };
  auto [xlo, xhi] = range(xs);
  auto [ylo, yhi] = range(ys);
  std::vector<Mark> marks;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    long double column = (xs[i] - xlo) / (xhi - xlo) * 50 + 3;
    long double row = 22 - (ys[i] - ylo) / (yhi - ylo) * 19;
    marks.push_back({static_cast<int>(std::nearbyint(row)), static_cast<int>(std::nearbyint(column))});
  }
  return marks;
}

inline Column logColumn(const Column& c) {
  Column out;
  for (float v : c) out.push_back(static_cast<float>(std::log(static_cast<long double>(v)) / std::log(10.0L)));
  return out;
}
inline Column lnColumn(const Column& c) {
  Column out;
  for (float v : c) out.push_back(static_cast<float>(std::log(static_cast<long double>(v))));
  return out;
}
inline Column powerColumn(const Column& c, float exponent) {
  Column out;
  for (float v : c)
    out.push_back(static_cast<float>(std::pow(static_cast<long double>(v), static_cast<long double>(exponent))));
  return out;
}

// One value a line, CR-LF line ends.
inline std::string lines(const std::vector<std::string>& values) {
  std::string text;
  for (const auto& v : values) text += v + "\r\n";
  return text;
}

inline Column oneTo(int n) {
  Column c;
  for (int i = 1; i <= n; ++i) c.push_back(static_cast<float>(i));
  return c;
}

inline std::string numberLines(const Column& values) {
  std::vector<std::string> texts;
  for (float v : values) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    texts.emplace_back(buffer);
  }
  return lines(texts);
}

}  // namespace hiscat::e2e
