#include "transform/axis_transform.hpp"

#include <string_view>

#include "console/arithmetic.hpp"
#include "console/frames.hpp"

namespace hiscat {

namespace {

constexpr int MenuColumn = 21;
constexpr int AnswerRow = 17;

struct MenuTexts {
  std::string_view title;
  std::string_view none;
  std::string_view log;
  std::string_view ln;
  std::string_view power;
  std::string_view exponentPrompt;
};

// Each option line is 36 characters: its name from column 36, its digit in column 56.
constexpr MenuTexts XMenu{
    "transform x     ",
    "               no [enter]          1",
    "               log(x)              2",
    "               ln(x)               3",
    "               x^a                 4",
    "               a ",
};
constexpr MenuTexts YMenu{
    "transform y     ",
    "               no [enter]          1",
    "               log(y)              2",
    "               ln(y)               3",
    "               y^b                 4",
    "               b ",
};

void writeAt(Console& console, int row, std::string_view text) {
  console.moveTo(row, MenuColumn);
  console.writeLine(text);
}

void showMenu(Console& console, const MenuTexts& menu) {
  console.clearScreen();
  drawFrame(console, MenuFrame);
  writeAt(console, 9, menu.title);
  writeAt(console, 12, menu.none);
  writeAt(console, 13, menu.log);
  writeAt(console, 14, menu.ln);
  writeAt(console, 15, menu.power);
}

}  // namespace

void offerTransforms(Console& console, RunState& state, PlotKind kind) {
  // The raw minima decide, so transforming x never changes whether y is offered.
  if (state.rawX.min > 0.0f) {
    AxisTransform transform = askTransform(console, state, Axis::X);
    applyTransform(transform, state.data.xColumn, state.data.rowCount);
  }
  if (kind == PlotKind::Scatter && state.rawY.min > 0.0f) {
    AxisTransform transform = askTransform(console, state, Axis::Y);
    applyTransform(transform, state.data.yColumn, state.data.rowCount);
  }
}

AxisTransform askTransform(Console& console, RunState& state, Axis axis) {
  const MenuTexts& menu = axis == Axis::X ? XMenu : YMenu;
  for (;;) {
    showMenu(console, menu);
    console.moveTo(AnswerRow, MenuColumn);
    state.menuAnswer = console.readText("");
    const std::string& answer = state.menuAnswer;
    if (answer == "1" || answer.empty()) return AxisTransform{AxisTransform::Kind::None, 0.0f};
    if (answer == "2") return AxisTransform{AxisTransform::Kind::Log, 0.0f};
    if (answer == "3") return AxisTransform{AxisTransform::Kind::Ln, 0.0f};
    if (answer == "4") {
      // The prompt's leading blanks overwrite the "4" just typed.
      console.moveTo(AnswerRow, MenuColumn);
      float& exponent = axis == Axis::X ? state.xExponent : state.yExponent;
      exponent = console.readNumber(menu.exponentPrompt);
      return AxisTransform{AxisTransform::Kind::Power, exponent};
    }
  }
}

void applyTransform(const AxisTransform& transform, Column& column, int count) {
  switch (transform.kind) {
    case AxisTransform::Kind::None:
      return;
    case AxisTransform::Kind::Log: {
      const Extended ln10 = naturalLog(static_cast<Extended>(10.0f));
      for (int i = 1; i <= count; ++i) {
        column[i] = storeSingle(divide(naturalLog(column[i]), ln10));
      }
      return;
    }
    case AxisTransform::Kind::Ln:
      for (int i = 1; i <= count; ++i) column[i] = storeSingle(naturalLog(column[i]));
      return;
    case AxisTransform::Kind::Power:
      for (int i = 1; i <= count; ++i) {
        column[i] = storeSingle(power(column[i], transform.exponent));
      }
      return;
  }
}

}  // namespace hiscat
