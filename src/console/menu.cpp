/*
 * Asks a numbered question and interprets the reply: askMenu returns the text as typed, and
 * menuChoice, which needs no console, turns such text into an item index.
 */
#include "console/menu.hpp"

#include "console/frames.hpp"

namespace hiscat {

std::string askMenu(Console& console, const MenuLayout& layout, std::string_view title,
                    std::span<const std::string_view> items) {
  console.clearScreen();
  drawFrame(console, MenuFrame);
  if (!title.empty()) {
    console.moveTo(layout.titleRow, layout.titleColumn);
    console.writeLine(title);
  }
  const auto gap = static_cast<std::size_t>(layout.numberColumn - layout.itemColumn);
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::string line(items[k]);
    // Pads or cuts the label to the gap, so the number starts at numberColumn: item column 25 and
    // number column 45 leave 20 characters.
    line.resize(gap, ' ');
    line += std::to_string(k + 1);
    console.moveTo(layout.firstItemRow + static_cast<int>(k), layout.itemColumn);
    console.writeLine(line);
  }
  console.moveTo(layout.answerRow, layout.answerColumn);
  return console.readText("");
}

std::optional<std::size_t> menuChoice(std::string_view answer, std::size_t itemCount) {
  if (answer.empty()) return 0;
  // With 3 items "3" gives 2, while "0", "4" and "12" give nothing.
  if (answer.size() == 1 && answer[0] >= '1' && static_cast<std::size_t>(answer[0] - '1') < itemCount) {
    return static_cast<std::size_t>(answer[0] - '1');
  }
  return std::nullopt;
}

}  // namespace hiscat
