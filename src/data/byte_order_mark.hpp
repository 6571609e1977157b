#pragma once
// The UTF-8 byte-order mark (EF BB BF) that spreadsheets write at the start
// of a "CSV UTF-8" file: no data, so it is passed over where it starts the
// file or standard input, before any rule of the reader sees a byte.

#include <string>
#include <string_view>

#include "data/byte_source.hpp"

namespace hiscat {

class ByteOrderMarkSkipped final : public ByteSource {
 public:
  explicit ByteOrderMarkSkipped(ByteSource& source) : source_(source) {}
  std::string_view nextBlock() override;

 private:
  ByteSource& source_;
  bool started_ = false;
  // The first blocks, where they hold fewer bytes than the mark.
  std::string head_;
};

}  // namespace hiscat
