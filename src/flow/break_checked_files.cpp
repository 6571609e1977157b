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
  Console& console_;
};

class BreakCheckedPieces final : public FilePieces {
 public:
  BreakCheckedPieces(std::unique_ptr<FilePieces> pieces, Console& console)
      : pieces_(std::move(pieces)), console_(console) {}
  std::uint64_t size() const override { return pieces_->size(); }
  unsigned processors() const override { return pieces_->processors(); }
  std::unique_ptr<ByteSource> piece(std::uint64_t begin, std::uint64_t end) override {
    return pieces_->piece(begin, end);
  }
  void whileWaiting() override { console_.checkBreakDuringWork(); }
  bool unchanged() const override { return pieces_->unchanged(); }

 private:
  std::unique_ptr<FilePieces> pieces_;
  Console& console_;
};

}  // namespace

std::unique_ptr<FilePieces> BreakCheckedFiles::openPieces(const std::string& name) {
  std::unique_ptr<FilePieces> pieces = files_.openPieces(name);
  if (!pieces) return nullptr;
  return std::make_unique<BreakCheckedPieces>(std::move(pieces), console_);
}

std::unique_ptr<ByteSource> BreakCheckedFiles::open(const std::string& name) {
  return std::make_unique<BreakCheckedSource>(files_.open(name), console_);
}

}  // namespace hiscat
