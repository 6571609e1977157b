#include "data/byte_order_mark.hpp"

namespace hiscat {

namespace {

constexpr std::string_view Mark = "\xEF\xBB\xBF";

}  // namespace

std::string_view ByteOrderMarkSkipped::nextBlock() {
  if (started_) return source_.nextBlock();
  started_ = true;
  std::string_view block = source_.nextBlock();
  if (block.size() < Mark.size() && !block.empty()) {
    // A mark split over blocks: the first bytes gathered until it can tell.
    head_.assign(block);
    while (head_.size() < Mark.size()) {
      const std::string_view more = source_.nextBlock();
      if (more.empty()) break;
      head_.append(more);
    }
    block = head_;
  }
  if (block.substr(0, Mark.size()) != Mark) return block;
  block.remove_prefix(Mark.size());
  return block.empty() ? source_.nextBlock() : block;
}

}  // namespace hiscat
