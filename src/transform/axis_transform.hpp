#pragma once
// The per-axis transform menus and their arithmetic.

#include <optional>
#include <string>

#include "console/console.hpp"
#include "data/axis.hpp"
#include "data/data_set.hpp"
#include "data/run_state.hpp"

namespace hiscat {

// A transform menu's answer given before the run (-x, -y), and the option as
// written ("--x=log") for the message when its menu is not offered.
struct TransformAnswer {
  std::optional<AxisTransform> transform;
  std::string optionText;
};

struct TransformAnswers {
  TransformAnswer x;
  TransformAnswer y;
  // A menu offered without its answer takes Enter (no transform) instead
  // of waiting.
  bool enterWhenUnanswered = false;
};

// Offers the x menu (and for a kind with a y axis the y menu) where the raw
// minimum is above 0, applying each chosen transform at once. An answered
// menu is not shown: the run goes on as if its answer had been typed. An
// answer other than None for a menu that is not offered fails (Illegal
// function call, RunStep::Stage::Answering).
void offerTransforms(Console& console, RunState& state, PlotKind kind, const TransformAnswers& answers = {});
// Shows the axis's menu until an accepted answer; reads the exponent for Power.
AxisTransform askTransform(Console& console, RunState& state, Axis axis);
// Replaces column[1..count] in place; row follows the row being replaced.
void applyTransform(const AxisTransform& transform, Column& column, int count, int& row);
void applyTransform(const AxisTransform& transform, Column& column, int count);
// The transform in the menu's words: "log(x)", "y^0.5"; empty for None.
std::string transformLabel(Axis axis, const AxisTransform& transform);

}  // namespace hiscat
