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
  // A source that does not start the file (a piece after the first) has no
  // mark to pass over: its first bytes are data.
  explicit ByteOrderMarkSkipped(ByteSource& source, bool startsTheFile = true)
      : source_(source), started_(!startsTheFile) {}
  std::string_view nextBlock() override;

 private:
  ByteSource& source_;
  bool started_ = false;
  // The first blocks, where they hold fewer bytes than the mark.
  std::string head_;
};

}  // namespace hiscat
