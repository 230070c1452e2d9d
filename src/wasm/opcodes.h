#pragma once
// The codes of the pre-decoded instruction stream. Plain WebAssembly opcodes
// keep their byte value; 0xFC-prefixed ones are 0x100 + their sub-opcode.

#include <cstdint>

namespace lf::wasm::op {

inline constexpr std::uint16_t kUnreachable = 0x00;
inline constexpr std::uint16_t kIf = 0x04;    // a: position after the else jump, or the end
inline constexpr std::uint16_t kElse = 0x05;  // a: position of the end
inline constexpr std::uint16_t kBr = 0x0C;    // a: target, b: arity kept, c: operand height
inline constexpr std::uint16_t kBrIf = 0x0D;
inline constexpr std::uint16_t kBrTable = 0x0E;  // a: first entry in the module's branch tables, b: count
inline constexpr std::uint16_t kReturn = 0x0F;
inline constexpr std::uint16_t kCall = 0x10;
inline constexpr std::uint16_t kCallIndirect = 0x11;
inline constexpr std::uint16_t kDrop = 0x1A;
inline constexpr std::uint16_t kSelect = 0x1B;
inline constexpr std::uint16_t kSat = 0x100;
inline constexpr std::uint16_t kMemoryInit = 0x108;
inline constexpr std::uint16_t kDataDrop = 0x109;
inline constexpr std::uint16_t kMemoryCopy = 0x10A;
inline constexpr std::uint16_t kMemoryFill = 0x10B;

}  // namespace lf::wasm::op
