#pragma once
// A decoded and validated WebAssembly module: its types, functions (already
// translated into a flat instruction stream with resolved branch targets and
// stack heights), memory, tables, globals, exports and segments. A module is
// immutable after decoding and may be shared read-only by many instances.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lf::wasm {

enum class ValType : std::uint8_t { I32 = 0x7F, I64 = 0x7E, F32 = 0x7D, F64 = 0x7C, FuncRef = 0x70 };

struct FuncType {
    std::vector<ValType> params;
    std::vector<ValType> results;
    bool operator==(const FuncType&) const = default;
};

struct Limits {
    std::uint32_t min = 0;
    std::optional<std::uint32_t> max;
};

// One pre-decoded instruction. `code` is the WebAssembly opcode (0xFC-prefixed
// opcodes become 0x100 + sub-opcode); `a`, `b` and `c` are its immediates, or
// for branches the target position, the arity kept and the operand height
// to return to.
struct Instr {
    std::uint16_t code = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint64_t c = 0;
};

struct BranchTarget {
    std::uint32_t pc = 0;
    std::uint32_t arity = 0;
    std::uint32_t height = 0;
};

struct Function {
    std::uint32_t type = 0;
    std::vector<ValType> locals;  // the declared locals after the parameters
    std::vector<Instr> code;
    std::uint32_t max_height = 0;  // the deepest operand stack the body reaches
};

struct Global {
    ValType type = ValType::I32;
    bool mutable_ = false;
    std::uint64_t init = 0;
};

enum class ExternKind : std::uint8_t { Function = 0, Table = 1, Memory = 2, Global = 3 };

struct Export {
    std::string name;
    ExternKind kind = ExternKind::Function;
    std::uint32_t index = 0;
};

struct ElementSegment {
    std::uint32_t offset = 0;
    std::vector<std::uint32_t> functions;
};

struct DataSegment {
    bool active = true;
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct Module {
    std::vector<FuncType> types;
    std::vector<Function> functions;
    std::optional<Limits> memory;
    std::optional<Limits> table;
    std::vector<Global> globals;
    std::vector<Export> exports;
    std::optional<std::uint32_t> start;
    std::vector<ElementSegment> elements;
    std::vector<DataSegment> data;
    std::vector<BranchTarget> branch_tables;  // br_table targets, default last

    const Export* find_export(std::string_view name) const;
};

// Why a module was refused: malformed bytes, a failed validation rule or an
// unsupported feature. The text names the cause and where it was found.
struct DecodeError {
    std::string text;
    std::string message() const { return text; }
};

// Decodes and validates a binary module. Never allocates more than the bytes
// given justify: a count larger than the bytes left is refused first.
std::expected<Module, DecodeError> decode_module(std::span<const std::uint8_t> bytes);

}  // namespace lf::wasm
