#include "transform/axis_transform.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/arithmetic.hpp"
#include "base/failure.hpp"
#include "base/number_format.hpp"
#include "console/menu.hpp"

namespace hiscat {

namespace {

// Each label from column 36, its number in column 56; the exponent prompt
// stands at the answer row and puts its name under the labels.
constexpr int MenuColumn = 21;
constexpr MenuLayout TransformMenu{9, MenuColumn, 12, 36, 56, 17, MenuColumn};

// Each transform: the menu of both axes, in the order of its numbers and of
// AxisTransform::Kind, and what the transform makes of a value. In a label
// '#' stands for the axis's letter and '@' for its exponent's name; a
// transform whose label names the exponent asks for one. Enter is the first.
struct TransformChoice {
  AxisTransform::Kind kind;
  std::string_view label;
  // Null for the transform that leaves the column as it is.
  Extended (*apply)(Extended value, float exponent);
};
constexpr auto Choices = std::to_array<TransformChoice>({
    {AxisTransform::Kind::None, "no [enter]", nullptr},
    {AxisTransform::Kind::Log, "log(#)",
     [](Extended value, float) {
       static const Extended ln10 = naturalLog(static_cast<Extended>(10.0f));
       return divide(naturalLog(value), ln10);
     }},
    {AxisTransform::Kind::Ln, "ln(#)", [](Extended value, float) { return naturalLog(value); }},
    {AxisTransform::Kind::Power, "#^@", [](Extended value, float exponent) { return power(value, exponent); }},
});

constexpr bool listsEveryKindInOrder() {
  for (std::size_t k = 0; k < Choices.size(); ++k) {
    if (Choices[k].kind != static_cast<AxisTransform::Kind>(k)) return false;
  }
  return Choices.size() == static_cast<std::size_t>(AxisTransform::Kind::Power) + 1;
}
static_assert(listsEveryKindInOrder(), "Choices holds every transform once, in the order of AxisTransform::Kind");

// Results by the value's bits, one per slot, the newest kept. The slots are
// sized to the rows, so a short column clears little.
class TransformMemo {
 public:
  explicit TransformMemo(int count) {
    int bits = MinBits;
    while (bits < MaxBits && (1 << bits) < count) ++bits;
    shift_ = 32 - bits;
    slots_.assign(std::size_t{1} << bits, Slot{EmptyKey, 0.0f});
  }
  template <typename F>
  float result(float value, F compute) {
    const auto key = std::bit_cast<std::uint32_t>(value);
    // The empty key is a NaN, which no column holds; should one come, it
    // goes past the table.
    if (key == EmptyKey) return compute(value);
    Slot& slot = slots_[(key * 0x9E3779B1u) >> shift_];
    if (slot.key != key) slot = Slot{key, compute(value)};
    return slot.result;
  }

 private:
  static constexpr std::uint32_t EmptyKey = 0x7FC00000u;  // the quiet NaN
  static constexpr int MinBits = 4;
  static constexpr int MaxBits = 12;
  struct Slot {
    std::uint32_t key;
    float result;
  };
  std::vector<Slot> slots_;
  int shift_ = 0;
};

const TransformChoice& choiceOf(AxisTransform::Kind kind) { return Choices[static_cast<std::size_t>(kind)]; }
bool takesExponent(const TransformChoice& choice) { return choice.label.find('@') != std::string_view::npos; }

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

// What typing the answer at the menu leaves in the run.
AxisTransform takeAnswer(RunState& state, Axis axis, const AxisTransform& transform) {
  for (std::size_t k = 0; k < Choices.size(); ++k) {
    if (Choices[k].kind == transform.kind) state.menuAnswer = k == 0 ? std::string() : std::to_string(k + 1);
  }
  if (takesExponent(choiceOf(transform.kind))) exponentOf(state, axis) = transform.exponent;
  return transform;
}

[[noreturn]] void refuseAnswer(RunState& state, Axis axis, const TransformAnswer& answer) {
  state.step.stage = RunStep::Stage::Answering;
  state.step.transform = answer.optionText;
  state.step.axis = axis;
  raiseFailure(FailureNumber::IllegalFunctionCall);
}

}  // namespace

std::string transformLabel(Axis axis, const AxisTransform& transform) {
  if (transform.kind == AxisTransform::Kind::None) return {};
  return withAxis(choiceOf(transform.kind).label, axis, formatSingleBare(transform.exponent));
}

void offerTransforms(Console& console, RunState& state, PlotKind kind, const TransformAnswers& answers) {
  // The raw minima decide, so transforming x never changes whether y is
  // offered; and an answer that no menu will take fails before any is shown.
  const auto offered = [&](Axis axis) {
    const auto axes = axesOf(kind);
    return std::find(axes.begin(), axes.end(), axis) != axes.end() && rawRange(state, axis).min > 0.0f;
  };
  for (const Axis axis : Axes) {
    const TransformAnswer& answer = axis == Axis::X ? answers.x : answers.y;
    if (answer.transform && answer.transform->kind != AxisTransform::Kind::None && !offered(axis)) {
      refuseAnswer(state, axis, answer);
    }
  }
  for (const Axis axis : Axes) {
    if (!offered(axis)) continue;
    const TransformAnswer& answer = axis == Axis::X ? answers.x : answers.y;
    const AxisTransform transform = answer.transform              ? takeAnswer(state, axis, *answer.transform)
                                    : answers.enterWhenUnanswered ? takeAnswer(state, axis, AxisTransform{})
                                                                  : askTransform(console, state, axis);
    state.step.stage = RunStep::Stage::Transforming;
    state.step.transform = transformLabel(axis, transform);
    state.step.axis = axis;
    state.step.kind = transform.kind;
    applyTransform(transform, columnOf(state.data, axis), state.data.rowCount, state.step.row);
    appliedTransform(state.step, axis) = state.step.transform;
    state.transforms[axisIndex(axis)] = transform;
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
    if (!takesExponent(Choices[*chosen])) return AxisTransform{kind, 0.0f};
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
  const TransformChoice& choice = choiceOf(transform.kind);
  if (choice.apply == nullptr) return;
  // Data read to a few digits repeats its values, and a logarithm or a power
  // costs the x87 a hundred cycles or more: each value's result is kept in a
  // small table, so a repeated value is transformed once. The result depends
  // on the value alone, so a kept one is the one the arithmetic would give;
  // a value that fails is never kept.
  TransformMemo memo(count);
  row = 0;
  column.forEachStretch(count, [&](std::span<float> values) {
    for (float& value : values) {
      ++row;
      value = memo.result(value, [&](float raw) { return storeSingle(choice.apply(raw, transform.exponent)); });
    }
  });
  row = count + 1;
}

}  // namespace hiscat
