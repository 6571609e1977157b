#pragma once
// Data files held in memory, opened by name like real ones.

#include <map>
#include <memory>
#include <string>

#include "data/byte_source.hpp"
#include "console/failure.hpp"

namespace hiscat::testing {

class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  int next() override {
    if (position_ >= bytes_.size()) return -1;
    return static_cast<unsigned char>(bytes_[position_++]);
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

class MemoryFiles : public FileOpener {
 public:
  MemoryFiles& add(const std::string& name, std::string bytes) {
    files_[name] = std::move(bytes);
    return *this;
  }
  std::unique_ptr<ByteSource> open(const std::string& name) override {
    ++opens_;
    auto found = files_.find(name);
    if (found == files_.end()) raiseFailure(FailureNumber::FileNotFound);
    return std::make_unique<MemoryBytes>(found->second);
  }
  int opens() const { return opens_; }

 private:
  std::map<std::string, std::string> files_;
  int opens_ = 0;
};

}  // namespace hiscat::testing
