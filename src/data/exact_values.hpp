#pragma once
// Whether the values of a column differ in the file, though all round to
// one single: a second look at the fields' texts, taken only where a
// column's range is 0, so that the failure can say which it is.

#include <optional>
#include <string>
#include <string_view>

namespace hiscat {

// The exact decimal value of a field's number, as digits and a power of
// ten: "1.50" and "15E-1" both give "15e-1". What follows the number is
// ignored.
std::string exactNumber(std::string_view text);

// The fields seen on each axis (0 x, 1 y), and whether any differed from
// the first.
class ExactValues {
 public:
  void see(int k, std::string_view text);
  // The same where the value read is at hand: only a text whose value
  // rounds as the first one's is looked at, so a table's pass can see every
  // field at little cost.
  void see(int k, float value, std::string_view text);
  bool differ(int k) const { return differ_[static_cast<std::size_t>(k)]; }

 private:
  std::optional<std::string> first_[2];
  std::string firstText_[2];
  float firstValue_[2] = {0.0f, 0.0f};
  bool seen_[2] = {false, false};
  bool differ_[2] = {false, false};
};

}  // namespace hiscat
