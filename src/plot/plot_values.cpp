#include "plot/plot_values.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/failure.hpp"

namespace hiscat {

namespace {

constexpr Extended Euler = 2.718281828459045235360287471352662498L;

// The transform reverses the order of the values: the largest value read
// is the smallest plotted.
bool reversesOrder(const AxisTransform& transform) {
  return transform.kind == AxisTransform::Kind::Power && transform.exponent < 0.0f;
}

// The value in the format with `digits` digits (after the point in fixed
// form, significant in general form, after the first in scientific form),
// an exponent written with E.
std::string printed(std::chars_format format, int digits, double value) {
  std::array<char, 64> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, digits);
  std::string text(buffer.data(), written.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

// Trailing zeros of a fraction and a point left bare dropped: "2.50" "2.5".
std::string trimmedFraction(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// "1.5E-07" as "1.5E-7".
std::string compactExponent(std::string text) {
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return text;
  std::string mantissa = trimmedFraction(text.substr(0, e));
  std::string exponent = text.substr(e + 1);
  const char sign = exponent.front();
  exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent.front() == '0') exponent.erase(0, 1);
  return mantissa + "E" + (sign == '-' ? "-" : "") + exponent;
}

// A magnitude of at least 1 and below 10000 in `significant` digits, the
// integer part always whole.
std::string fixedDigits(double magnitude, int significant) {
  const int integerDigits = magnitude < 10 ? 1 : magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
  const int decimals = significant > integerDigits ? significant - integerDigits : 0;
  return trimmedFraction(printed(std::chars_format::fixed, decimals, magnitude));
}

}  // namespace

std::optional<double> fileValue(const RunState& state, Axis axis, Extended plotted) {
  const AxisTransform& transform = state.transforms[axisIndex(axis)];
  try {
    Extended value = plotted;
    switch (transform.kind) {
      case AxisTransform::Kind::None: break;
      case AxisTransform::Kind::Log: value = power(static_cast<Extended>(10), plotted); break;
      case AxisTransform::Kind::Ln: value = power(Euler, plotted); break;
      case AxisTransform::Kind::Power:
        value = power(plotted, divide(1, static_cast<Extended>(transform.exponent)));
        break;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return static_cast<double>(value);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

std::array<HistogramBin, BinCount> histogramBins(const RunState& state) {
  const bool reversed = reversesOrder(state.transforms[axisIndex(Axis::X)]);
  const auto edge = [&](int k) -> std::optional<double> {
    if (k == 0) return static_cast<double>(reversed ? state.rawX.max : state.rawX.min);
    if (k == BinCount) return static_cast<double>(reversed ? state.rawX.min : state.rawX.max);
    return fileValue(state, Axis::X, binEdge(state.plotX, k));
  };
  std::array<HistogramBin, BinCount> bins;
  for (int k = 1; k <= BinCount; ++k) {
    HistogramBin& bin = bins[static_cast<std::size_t>(k - 1)];
    bin.lower = edge(k - 1);
    bin.upper = edge(k);
    bin.count = state.binCounts[k];
  }
  return bins;
}

std::string shortNumber(double value, int significant) {
  if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "?";
  const std::string sign = value < 0 ? "-" : "";
  double magnitude = std::fabs(value);
  if (magnitude < 1) return sign + compactExponent(printed(std::chars_format::general, significant, magnitude));
  // From 10000 on a suffix for each three digits, while one is left.
  constexpr std::string_view Suffixes = " kMGTPE";
  std::size_t group = 0;
  if (magnitude >= 10000) {
    while (magnitude >= 1000 && group + 1 < Suffixes.size()) {
      magnitude /= 1000;
      ++group;
    }
    if (magnitude >= 1000)
      return sign + compactExponent(printed(std::chars_format::scientific, significant - 1, magnitude * 1e18));
  }
  std::string digits = fixedDigits(magnitude, significant);
  // Rounded up to 10000: the first value with a suffix.
  if (group == 0 && digits.size() > 4 && digits.find('.') == std::string::npos) {
    return shortNumber(value < 0 ? -10000.0 : 10000.0, significant);
  }
  // Rounded up into the next group: "1000k" is "1M".
  if (group > 0 && digits.size() >= 4 && digits.find('.') == std::string::npos && group + 1 < Suffixes.size()) {
    ++group;
    digits = fixedDigits(magnitude / 1000, significant);
  }
  return sign + digits + (group > 0 ? std::string(1, Suffixes[group]) : "");
}

std::string shortCount(std::int64_t count) {
  if (count < 10000) return std::to_string(count);
  for (int significant = 3; significant > 1; --significant) {
    std::string text = shortNumber(static_cast<double>(count), significant);
    if (text.size() <= 4) return text;
  }
  return shortNumber(static_cast<double>(count), 1);
}

}  // namespace hiscat
