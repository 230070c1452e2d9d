#pragma once
// Byte buffers of the bundle code: owned, viewed, and shared immutable ones
// (blobs and tiles that several records or surfaces refer to).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lf::format {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

}  // namespace lf::format
