// Any bytes, split anywhere, decode to keys without a hang or a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto encoding = (data[0] & 1) ? hiscat::InputEncoding::Utf8 : hiscat::InputEncoding::SingleByte;
  const std::size_t chunk = 1 + data[0] / 2;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  hiscat::KeyDecoder decoder(encoding);
  std::size_t keys = 0;
  while (!bytes.empty()) {
    decoder.feed(bytes.substr(0, chunk));
    bytes.remove_prefix(std::min(chunk, bytes.size()));
    while (decoder.next()) ++keys;
  }
  decoder.expire();
  while (decoder.next()) ++keys;
  if (keys > size) __builtin_trap();  // every key takes at least one byte
  return 0;
}
