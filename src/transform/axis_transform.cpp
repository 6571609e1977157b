#include "transform/axis_transform.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "base/arithmetic.hpp"
#include "base/failure.hpp"
#include "base/number_text.hpp"
#include "console/menu.hpp"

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

char letterOf(Axis axis) { return axis == Axis::X ? 'x' : 'y'; }
char exponentNameOf(Axis axis) { return axis == Axis::X ? 'a' : 'b'; }

std::string withAxis(std::string_view label, Axis axis, std::string_view exponent) {
  std::string text;
  for (const char c : label) {
    if (c == '#') {
      text += letterOf(axis);
    } else if (c == '@') {
      text += exponent;
    } else {
      text += c;
    }
  }
  return text;
}

struct AxisColumn {
  Column& column;
  const ValueRange& raw;
  std::string& applied;
};

AxisColumn columnOf(RunState& state, Axis axis) {
  if (axis == Axis::X) return {state.data.xColumn, state.rawX, state.step.xTransform};
  return {state.data.yColumn, state.rawY, state.step.yTransform};
}

// What typing the answer at the menu leaves in the run.
AxisTransform takeAnswer(RunState& state, Axis axis, const AxisTransform& transform) {
  for (std::size_t k = 0; k < Choices.size(); ++k) {
    if (Choices[k].kind == transform.kind) state.menuAnswer = k == 0 ? std::string() : std::to_string(k + 1);
  }
  if (transform.kind == AxisTransform::Kind::Power) {
    (axis == Axis::X ? state.xExponent : state.yExponent) = transform.exponent;
  }
  return transform;
}

[[noreturn]] void refuseAnswer(RunState& state, Axis axis, const TransformAnswer& answer) {
  state.step.stage = RunStep::Stage::Answering;
  state.step.transform = answer.optionText;
  state.step.axis = axis == Axis::X ? 0 : 1;
  raiseFailure(FailureNumber::IllegalFunctionCall);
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

void offerTransforms(Console& console, RunState& state, PlotKind kind, const TransformAnswers& answers) {
  // The raw minima decide, so transforming x never changes whether y is
  // offered; and an answer that no menu will take fails before any is shown.
  const auto offered = [&](Axis axis) {
    return (axis == Axis::X || plotKindInfo(kind).axisCount >= 2) && columnOf(state, axis).raw.min > 0.0f;
  };
  for (const Axis axis : {Axis::X, Axis::Y}) {
    const TransformAnswer& answer = axis == Axis::X ? answers.x : answers.y;
    if (answer.transform && answer.transform->kind != AxisTransform::Kind::None && !offered(axis)) {
      refuseAnswer(state, axis, answer);
    }
  }
  for (const Axis axis : {Axis::X, Axis::Y}) {
    if (!offered(axis)) continue;
    const TransformAnswer& answer = axis == Axis::X ? answers.x : answers.y;
    const AxisColumn target = columnOf(state, axis);
    const AxisTransform transform = answer.transform              ? takeAnswer(state, axis, *answer.transform)
                                    : answers.enterWhenUnanswered ? takeAnswer(state, axis, AxisTransform{})
                                                                  : askTransform(console, state, axis);
    state.step.stage = RunStep::Stage::Transforming;
    state.step.transform = transformLabel(axis, transform);
    state.step.axis = axis == Axis::X ? 0 : 1;
    state.step.power = transform.kind == AxisTransform::Kind::Power;
    applyTransform(transform, target.column, state.data.rowCount, state.step.row);
    target.applied = state.step.transform;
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
  const std::string title = std::string("transform ") + letterOf(axis);
  for (;;) {
    state.menuAnswer = askMenu(console, TransformMenu, title, items);
    const std::optional<std::size_t> chosen = menuChoice(state.menuAnswer, Choices.size());
    if (!chosen) continue;
    const AxisTransform::Kind kind = Choices[*chosen].kind;
    if (kind != AxisTransform::Kind::Power) return AxisTransform{kind, 0.0f};
    // The prompt's leading blanks overwrite the number just typed.
    console.moveTo(TransformMenu.answerRow, TransformMenu.answerColumn);
    float& exponent = axis == Axis::X ? state.xExponent : state.yExponent;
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
