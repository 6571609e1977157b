/*
 * Puts a break check in front of each block read; the check may leave by ProgramExit, and the
 * unwinding then destroys the source together with the file source it owns.
 */
#include "flow/break_checked_files.hpp"

#include <string_view>
#include <utility>

namespace hiscat {

namespace {

class BreakCheckedSource final : public ByteSource {
 public:
  BreakCheckedSource(std::unique_ptr<ByteSource> source, Console& console)
      : source_(std::move(source)), console_(console) {}
  std::string_view nextBlock() override {
    console_.checkBreakDuringWork();
    return source_->nextBlock();
  }

 private:
  std::unique_ptr<ByteSource> source_;
  // Held by reference, so the console must outlive the source.
  Console& console_;
};

}  // namespace

std::unique_ptr<ByteSource> BreakCheckedFiles::open(const std::string& name) {
  return std::make_unique<BreakCheckedSource>(files_.open(name), console_);
}

}  // namespace hiscat
