#pragma once
// The framed question every menu and prompt of the program asks: a cleared
// screen, the menu frame, a title, items numbered from 1, and the answer
// read at its own row.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace hiscat {

struct MenuLayout {
  int titleRow;
  int titleColumn;
  int firstItemRow;  // the items stand on consecutive rows
  int itemColumn;    // each item's label starts here
  int numberColumn;  // and its number stands here
  int answerRow;
  int answerColumn;
};

// Draws the menu and reads a text answer after "? "; an empty title or no
// items draw nothing for them.
std::string askMenu(Console& console, const MenuLayout& layout, std::string_view title,
                    std::span<const std::string_view> items);

// The item (from 0) a menu's answer picks: Enter alone the first, a single
// digit 1 to itemCount its item; nothing for any other answer.
std::optional<std::size_t> menuChoice(std::string_view answer, std::size_t itemCount);

}  // namespace hiscat
