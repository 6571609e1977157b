#include "transform/axis_transform.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "base/arithmetic.hpp"
#include "console/menu.hpp"
#include "base/number_text.hpp"

namespace hiscat {

namespace {

// Each label from column 36, its number in column 56; the exponent prompt
// stands at the answer row and puts its name under the labels.
constexpr int MenuColumn = 21;
constexpr MenuLayout TransformMenu{9, MenuColumn, 12, 36, 56, 17, MenuColumn};

// The menu of both axes, in the order of its numbers; in a label '#' stands
// for the axis's letter and '@' for its exponent's name. Enter is the first.
struct TransformChoice {
  AxisTransform::Kind kind;
  std::string_view label;
};
constexpr std::array<TransformChoice, 4> Choices{{
    {AxisTransform::Kind::None, "no [enter]"},
    {AxisTransform::Kind::Log, "log(#)"},
    {AxisTransform::Kind::Ln, "ln(#)"},
    {AxisTransform::Kind::Power, "#^@"},
}};

char exponentNameOf(Axis axis) { return axis == Axis::X ? 'a' : 'b'; }

std::string withAxis(std::string_view label, Axis axis, std::string_view exponent) {
  std::string text;
  for (const char c : label) {
    if (c == '#') {
      text += axisLetter(axis);
    } else if (c == '@') {
      text += exponent;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

std::string transformLabel(Axis axis, const AxisTransform& transform) {
  if (transform.kind == AxisTransform::Kind::None) return {};
  for (const TransformChoice& choice : Choices) {
    if (choice.kind == transform.kind) {
      return withAxis(choice.label, axis, formatSingleBare(transform.exponent));
    }
  }
  return {};
}

void offerTransforms(Console& console, RunState& state, PlotKind kind) {
  // The raw minima decide, so transforming x never changes whether y is offered.
  for (const Axis axis : axesOf(kind)) {
    if (!(rawRange(state, axis).min > 0.0f)) continue;
    const AxisTransform transform = askTransform(console, state, axis);
    state.step.stage = RunStep::Stage::Transforming;
    state.step.transform = transformLabel(axis, transform);
    state.step.axis = axis;
    state.step.kind = transform.kind;
    applyTransform(transform, columnOf(state.data, axis), state.data.rowCount, state.step.row);
    appliedTransform(state.step, axis) = state.step.transform;
  }
}

AxisTransform askTransform(Console& console, RunState& state, Axis axis) {
  const std::string exponentName(1, exponentNameOf(axis));
  std::array<std::string, Choices.size()> labels;
  std::array<std::string_view, Choices.size()> items;
  for (std::size_t k = 0; k < Choices.size(); ++k) {
    labels[k] = withAxis(Choices[k].label, axis, exponentName);
    items[k] = labels[k];
  }
  const std::string title = std::string("transform ") + axisLetter(axis);
  for (;;) {
    state.menuAnswer = askMenu(console, TransformMenu, title, items);
    const std::optional<std::size_t> chosen = menuChoice(state.menuAnswer, Choices.size());
    if (!chosen) continue;
    const AxisTransform::Kind kind = Choices[*chosen].kind;
    if (kind != AxisTransform::Kind::Power) return AxisTransform{kind, 0.0f};
    // The prompt's leading blanks overwrite the number just typed.
    console.moveTo(TransformMenu.answerRow, TransformMenu.answerColumn);
    float& exponent = exponentOf(state, axis);
    const std::string prompt =
        std::string(static_cast<std::size_t>(TransformMenu.itemColumn - TransformMenu.answerColumn), ' ') +
        exponentName + ' ';
    exponent = console.readNumber(prompt);
    return AxisTransform{kind, exponent};
  }
}

void applyTransform(const AxisTransform& transform, Column& column, int count) {
  int row = 0;
  applyTransform(transform, column, count, row);
}

void applyTransform(const AxisTransform& transform, Column& column, int count, int& row) {
  switch (transform.kind) {
    case AxisTransform::Kind::None:
      return;
    case AxisTransform::Kind::Log: {
      const Extended ln10 = naturalLog(static_cast<Extended>(10.0f));
      for (row = 1; row <= count; ++row) {
        column[row] = storeSingle(divide(naturalLog(column[row]), ln10));
      }
      return;
    }
    case AxisTransform::Kind::Ln:
      for (row = 1; row <= count; ++row) column[row] = storeSingle(naturalLog(column[row]));
      return;
    case AxisTransform::Kind::Power:
      for (row = 1; row <= count; ++row) {
        column[row] = storeSingle(power(column[row], transform.exponent));
      }
      return;
  }
}

}  // namespace hiscat
