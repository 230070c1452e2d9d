#pragma once
// An instance of a module (memory, table, globals) and resumable metered calls
// into it. The executor keeps explicit value and call stacks, so a call that
// runs out of fuel pauses, reports the fuel it needs to make progress, and
// resumes exactly where it stopped once the fuel has been set again.

#include "wasm/module.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lf::wasm {

// The resource limits of one instance, consulted whenever a memory or a table
// is created or grown. A refused growth is the growth instruction's ordinary
// failure result (-1), never a trap.
struct InstanceLimits {
    std::uint64_t memory_bytes = 536870912;
    std::uint32_t table_elements = 100000;
};

enum class TrapKind : std::uint8_t {
    Unreachable,
    MemoryOutOfBounds,
    TableOutOfBounds,
    UninitializedElement,
    DivideByZero,
    IntegerOverflow,
    InvalidConversion,
    CallStackExhausted,
    IndirectCallTypeMismatch,
    OutOfMemory,
};

// The display text of a trap.
std::string_view trap_text(TrapKind kind);

enum class ErrorKind : std::uint8_t {
    Trap,       // WebAssembly code trapped: see `trap`
    OutOfFuel,  // the fuel ran out where no pause is possible (the start function)
    Limit,      // a memory or table larger than the instance limits allow
    Usage,      // a call with the wrong arguments or a missing function
};

struct Error {
    ErrorKind kind = ErrorKind::Trap;
    TrapKind trap = TrapKind::Unreachable;
    std::string text;
    std::string message() const;
};

struct Instance {
    std::shared_ptr<const Module> module;
    InstanceLimits limits;
    std::vector<std::uint8_t> memory;
    std::vector<std::int64_t> table;  // function index, or -1 for a null element
    std::vector<std::uint64_t> globals;
    std::vector<bool> data_dropped;
    std::uint64_t fuel = 0;  // spent one unit per instruction, bulk operations also by length

    std::uint64_t memory_size() const { return memory.size(); }
};

// Value stack and nesting caps of a call.
struct CallOptions {
    std::uint32_t max_call_depth = 16;
    std::uint32_t max_stack_values = 1u << 18;
};

// Creates an instance: memory, table, globals, segments, then the start
// function on `fuel` (not resumable: running out is ErrorKind::OutOfFuel).
std::expected<Instance, Error> instantiate(std::shared_ptr<const Module> module, InstanceLimits limits,
                                           std::uint64_t fuel, CallOptions options = {});

struct Frame {
    std::uint32_t function;
    std::uint32_t return_pc;
    std::uint32_t fp;
};

// A call in progress. Values are raw 64-bit slots: i32 and f32 in the low 32 bits.
struct Call {
    Instance* instance = nullptr;
    CallOptions options;
    std::vector<std::uint64_t> stack;
    std::vector<Frame> frames;  // the caller frames; the running one is below
    std::uint32_t function = 0;
    std::uint32_t pc = 0;
    std::uint32_t fp = 0;
    std::uint32_t sp = 0;
    bool finished = false;
    std::uint64_t required_fuel = 0;  // when paused: the fuel the next step needs
    std::vector<std::uint64_t> results;
};

enum class CallStatus : std::uint8_t { Finished, OutOfFuel };

// Prepares a call of function `index` with `args` (checked against its type).
std::expected<Call, Error> start_call(Instance& instance, std::uint32_t index, std::span<const std::uint64_t> args,
                                      CallOptions options = {});

// Runs the call on the instance's fuel until it finishes, traps or runs out of fuel.
std::expected<CallStatus, Error> resume(Call& call);

}  // namespace lf::wasm
