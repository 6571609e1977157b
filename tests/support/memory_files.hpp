#pragma once
// Data files held in memory, opened by name like real ones.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/failure.hpp"
#include "data/byte_source.hpp"

namespace hiscat::testing {

// Hands its bytes out in blocks of blockSize (the last one may be shorter).
// The bytes are shared with the opener, which may replace the file while
// this one is open.
class MemoryBytes : public ByteSource {
 public:
  static constexpr std::size_t WholeFile = std::string::npos;

  explicit MemoryBytes(std::shared_ptr<const std::string> bytes, std::size_t blockSize = WholeFile)
      : bytes_(std::move(bytes)), blockSize_(std::max<std::size_t>(blockSize, 1)) {}
  std::string_view nextBlock() override {
    const std::size_t size = std::min(blockSize_, bytes_->size() - position_);
    const std::string_view block(bytes_->data() + position_, size);
    position_ += size;
    return block;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::size_t blockSize_;
  std::size_t position_ = 0;
};

// The same bytes in pieces, for reading on several threads at once; each
// piece is handed out in blocks of blockSize.
class MemoryPieces final : public FilePieces {
 public:
  MemoryPieces(std::shared_ptr<const std::string> bytes, std::size_t blockSize)
      : bytes_(std::move(bytes)), blockSize_(blockSize) {}
  std::uint64_t size() const override { return bytes_->size(); }
  unsigned processors() const override { return 1; }
  std::unique_ptr<ByteSource> piece(std::uint64_t begin, std::uint64_t end) override {
    const auto from = static_cast<std::size_t>(std::min<std::uint64_t>(begin, bytes_->size()));
    const auto to = static_cast<std::size_t>(std::min<std::uint64_t>(end, bytes_->size()));
    return std::make_unique<MemoryBytes>(std::make_shared<const std::string>(bytes_->substr(from, to - from)),
                                         blockSize_);
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::size_t blockSize_;
};

class MemoryFiles : public FileOpener {
 public:
  explicit MemoryFiles(std::size_t blockSize = MemoryBytes::WholeFile) : blockSize_(blockSize) {}
  // Offers every file in pieces too (openPieces), in blocks of blockSize.
  MemoryFiles& offerPieces(std::size_t blockSize) {
    pieceBlockSize_ = blockSize;
    return *this;
  }
  std::unique_ptr<FilePieces> openPieces(const std::string& name) override {
    auto found = files_.find(name);
    if (pieceBlockSize_ == 0 || found == files_.end()) return nullptr;
    return std::make_unique<MemoryPieces>(found->second, pieceBlockSize_);
  }
  MemoryFiles& add(const std::string& name, std::string bytes) {
    files_[name] = std::make_shared<const std::string>(std::move(bytes));
    return *this;
  }
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    ++opens_;
    auto found = files_.find(name);
    if (found == files_.end()) raiseFailure(FailureNumber::FileNotFound);
    return std::make_unique<MemoryBytes>(found->second, blockSize_);
  }
  int opens() const { return opens_; }

 private:
  std::map<std::string, std::shared_ptr<const std::string>> files_;
  std::size_t blockSize_;
  std::size_t pieceBlockSize_ = 0;
  int opens_ = 0;
};

}  // namespace hiscat::testing
