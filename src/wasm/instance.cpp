// Instantiation and the executor: one loop over the pre-decoded instruction
// stream with explicit stacks. Every memory access is bounds-checked against
// the current memory size; every instruction costs one unit of fuel.

#include "wasm/instance.h"

#include "wasm/opcodes.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lf::wasm {

std::string_view trap_text(TrapKind kind) {
    switch (kind) {
        case TrapKind::Unreachable: return "wasm `unreachable` instruction executed";
        case TrapKind::MemoryOutOfBounds: return "out of bounds memory access";
        case TrapKind::TableOutOfBounds: return "undefined element: out of bounds table access";
        case TrapKind::UninitializedElement: return "uninitialized element 2";
        case TrapKind::DivideByZero: return "integer divide by zero";
        case TrapKind::IntegerOverflow: return "integer overflow";
        case TrapKind::InvalidConversion: return "invalid conversion to integer";
        case TrapKind::CallStackExhausted: return "call stack exhausted";
        case TrapKind::IndirectCallTypeMismatch: return "indirect call type mismatch";
        case TrapKind::OutOfMemory: return "out of system memory";
    }
    return "unknown trap";
}

std::string Error::message() const {
    if (kind == ErrorKind::Trap) return std::string(trap_text(trap));
    return text;
}

namespace {

constexpr std::uint64_t kPage = 65536;

Error trap(TrapKind k) { return Error{ErrorKind::Trap, k, {}}; }

// Grows the memory by `delta` pages within the module's maximum and the
// instance limit; returns the old size in pages, or -1 when refused.
std::int32_t grow_memory(Instance& in, std::uint32_t delta) {
    const Module& m = *in.module;
    std::uint64_t old_pages = in.memory.size() / kPage;
    std::uint64_t pages = old_pages + delta;
    std::uint64_t max = m.memory->max ? *m.memory->max : 65536;
    if (pages > max || pages * kPage > in.limits.memory_bytes) return -1;
    try {
        in.memory.resize(pages * kPage, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<std::int32_t>(old_pages);
}

inline float f32(std::uint64_t v) { return std::bit_cast<float>(static_cast<std::uint32_t>(v)); }
inline double f64(std::uint64_t v) { return std::bit_cast<double>(v); }
inline std::uint64_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

template <class F>
F fmin_wasm(F a, F b) {
    if (std::isnan(a) || std::isnan(b)) return a + b;
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}
template <class F>
F fmax_wasm(F a, F b) {
    if (std::isnan(a) || std::isnan(b)) return a + b;
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

template <class I, class F>
I trunc_sat(F x) {
    if (std::isnan(x)) return 0;
    if (x <= static_cast<F>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (x >= static_cast<F>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

}  // namespace

std::expected<Instance, Error> instantiate(std::shared_ptr<const Module> module, InstanceLimits limits,
                                           std::uint64_t fuel, CallOptions options) {
    Instance in;
    in.module = module;
    in.limits = limits;
    in.fuel = fuel;
    const Module& m = *module;
    if (m.memory) {
        std::uint64_t bytes = std::uint64_t(m.memory->min) * kPage;
        if (bytes > limits.memory_bytes)
            return std::unexpected(Error{ErrorKind::Limit, {}, fmt::format("memory of {} bytes is over the limit of {} bytes", bytes, limits.memory_bytes)});
        try {
            in.memory.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return std::unexpected(trap(TrapKind::OutOfMemory));
        }
    }
    if (m.table) {
        if (m.table->min > limits.table_elements)
            return std::unexpected(Error{ErrorKind::Limit, {}, fmt::format("table of {} elements is over the limit of {} elements", m.table->min, limits.table_elements)});
        in.table.assign(m.table->min, -1);
    }
    for (const auto& g : m.globals) in.globals.push_back(g.init);
    for (const auto& e : m.elements) {
        if (std::uint64_t(e.offset) + e.functions.size() > in.table.size())
            return std::unexpected(trap(TrapKind::TableOutOfBounds));
        for (std::size_t i = 0; i < e.functions.size(); ++i) in.table[e.offset + i] = e.functions[i];
    }
    in.data_dropped.assign(m.data.size(), false);
    for (std::size_t i = 0; i < m.data.size(); ++i) {
        const auto& d = m.data[i];
        if (!d.active) continue;
        if (std::uint64_t(d.offset) + d.bytes.size() > in.memory.size())
            return std::unexpected(trap(TrapKind::MemoryOutOfBounds));
        if (!d.bytes.empty()) std::memcpy(in.memory.data() + d.offset, d.bytes.data(), d.bytes.size());
        in.data_dropped[i] = true;  // active segments are dropped once applied
    }
    if (m.start) {
        auto call = start_call(in, *m.start, {}, options);
        if (!call) return std::unexpected(call.error());
        auto st = resume(*call);
        if (!st) return std::unexpected(st.error());
        if (*st == CallStatus::OutOfFuel) return std::unexpected(Error{ErrorKind::OutOfFuel, {}, "all fuel consumed"});
    }
    return in;
}

std::expected<Call, Error> start_call(Instance& instance, std::uint32_t index, std::span<const std::uint64_t> args,
                                      CallOptions options) {
    const Module& m = *instance.module;
    if (index >= m.functions.size()) return std::unexpected(Error{ErrorKind::Usage, {}, "unknown function"});
    const Function& f = m.functions[index];
    const FuncType& t = m.types[f.type];
    if (args.size() != t.params.size())
        return std::unexpected(Error{ErrorKind::Usage, {}, "wrong number of arguments"});
    Call c;
    c.instance = &instance;
    c.options = options;
    options.max_call_depth = std::max<std::uint32_t>(options.max_call_depth, 16);
    c.options = options;
    std::size_t need = t.params.size() + f.locals.size() + f.max_height;
    if (need > options.max_stack_values) return std::unexpected(trap(TrapKind::CallStackExhausted));
    c.stack.assign(options.max_stack_values, 0);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::uint64_t v = args[i];
        if (t.params[i] == ValType::I32 || t.params[i] == ValType::F32) v &= 0xFFFFFFFFu;
        c.stack[i] = v;
    }
    c.function = index;
    c.fp = 0;
    c.sp = static_cast<std::uint32_t>(t.params.size() + f.locals.size());
    return c;
}

std::expected<CallStatus, Error> resume(Call& call) {
    if (call.finished) return CallStatus::Finished;
    Instance& in = *call.instance;
    const Module& m = *in.module;
    std::uint64_t* st = call.stack.data();
    const std::uint32_t cap = static_cast<std::uint32_t>(call.stack.size());
    const Function* fn = &m.functions[call.function];
    const Instr* code = fn->code.data();
    std::uint32_t pc = call.pc;
    std::uint32_t fp = call.fp;
    std::uint32_t sp = call.sp;
    std::uint32_t base = fp + static_cast<std::uint32_t>(m.types[fn->type].params.size() + fn->locals.size());
    std::uint64_t fuel = in.fuel;

    auto save = [&] {
        call.pc = pc;
        call.fp = fp;
        call.sp = sp;
        in.fuel = fuel;
    };
    auto fail = [&](TrapKind k) -> std::expected<CallStatus, Error> {
        save();
        return std::unexpected(trap(k));
    };
    auto pause = [&](std::uint64_t need) -> std::expected<CallStatus, Error> {
        save();
        call.required_fuel = need;
        return CallStatus::OutOfFuel;
    };
    auto mem_ok = [&](std::uint64_t addr, std::uint64_t size) { return addr + size <= in.memory.size(); };

#define POP() st[--sp]
#define TOP() st[sp - 1]
#define I32(v) static_cast<std::uint32_t>(v)
#define S32(v) static_cast<std::int32_t>(static_cast<std::uint32_t>(v))
#define S64(v) static_cast<std::int64_t>(v)
#define BIN32(expr) { std::uint32_t b = I32(POP()); std::uint32_t a = I32(TOP()); (void)a; (void)b; TOP() = static_cast<std::uint32_t>(expr); break; }
#define BIN64(expr) { std::uint64_t b = POP(); std::uint64_t a = TOP(); (void)a; (void)b; TOP() = static_cast<std::uint64_t>(expr); break; }
#define CMP32(expr) { std::uint32_t b = I32(POP()); std::uint32_t a = I32(TOP()); TOP() = (expr) ? 1 : 0; break; }
#define CMP64(expr) { std::uint64_t b = POP(); std::uint64_t a = TOP(); TOP() = (expr) ? 1 : 0; break; }
#define FCMP32(expr) { float b = f32(POP()); float a = f32(TOP()); TOP() = (expr) ? 1 : 0; break; }
#define FCMP64(expr) { double b = f64(POP()); double a = f64(TOP()); TOP() = (expr) ? 1 : 0; break; }
#define FUN32(expr) { float a = f32(TOP()); TOP() = bits(static_cast<float>(expr)); break; }
#define FBIN32(expr) { float b = f32(POP()); float a = f32(TOP()); TOP() = bits(static_cast<float>(expr)); break; }
#define FUN64(expr) { double a = f64(TOP()); TOP() = bits(static_cast<double>(expr)); break; }
#define FBIN64(expr) { double b = f64(POP()); double a = f64(TOP()); TOP() = bits(static_cast<double>(expr)); break; }
#define LOAD(T, conv) { std::uint64_t ea = std::uint64_t(I32(TOP())) + ins.c; if (!mem_ok(ea, sizeof(T))) return fail(TrapKind::MemoryOutOfBounds); T v; std::memcpy(&v, in.memory.data() + ea, sizeof(T)); TOP() = conv; break; }
#define STORE(T, conv) { std::uint64_t val = POP(); std::uint64_t ea = std::uint64_t(I32(POP())) + ins.c; if (!mem_ok(ea, sizeof(T))) return fail(TrapKind::MemoryOutOfBounds); T v = conv; std::memcpy(in.memory.data() + ea, &v, sizeof(T)); break; }
#define TRUNC(I, F, getter, lo, hi, store) { F x = getter(TOP()); if (std::isnan(x)) return fail(TrapKind::InvalidConversion); if (!(double(x) > (lo) && double(x) < (hi))) return fail(TrapKind::IntegerOverflow); TOP() = store(static_cast<I>(x)); break; }

    for (;;) {
        const Instr& ins = code[pc];
        std::uint64_t cost = 1;
        if (ins.code == op::kMemoryFill || ins.code == op::kMemoryCopy || ins.code == op::kMemoryInit)
            cost += I32(st[sp - 1]);
        else if (ins.code == 0x40)
            cost += std::min<std::uint32_t>(I32(st[sp - 1]), 65536);  // per page asked
        if (fuel < cost) return pause(cost);
        fuel -= cost;
        ++pc;
        switch (ins.code) {
            case op::kUnreachable: return fail(TrapKind::Unreachable);
            case op::kIf:
                if (I32(POP()) == 0) pc = ins.a;
                break;
            case op::kElse: pc = ins.a; break;
            case op::kBrIf:
                if (I32(POP()) == 0) break;
                [[fallthrough]];
            case op::kBr: {
                std::uint32_t dst = base + static_cast<std::uint32_t>(ins.c);
                if (ins.b) std::memmove(st + dst, st + sp - ins.b, ins.b * sizeof(std::uint64_t));
                sp = dst + ins.b;
                pc = ins.a;
                break;
            }
            case op::kBrTable: {
                std::uint32_t i = I32(POP());
                const BranchTarget& t = m.branch_tables[ins.a + std::min(i, ins.b)];
                std::uint32_t dst = base + t.height;
                if (t.arity) std::memmove(st + dst, st + sp - t.arity, t.arity * sizeof(std::uint64_t));
                sp = dst + t.arity;
                pc = t.pc;
                break;
            }
            case op::kReturn: {
                std::uint32_t n = static_cast<std::uint32_t>(m.types[fn->type].results.size());
                if (n) std::memmove(st + fp, st + sp - n, n * sizeof(std::uint64_t));
                sp = fp + n;
                if (call.frames.empty()) {
                    save();
                    call.finished = true;
                    call.results.assign(st + fp, st + fp + n);
                    return CallStatus::Finished;
                }
                Frame fr = call.frames.back();
                call.frames.pop_back();
                fn = &m.functions[fr.function];
                code = fn->code.data();
                pc = fr.return_pc;
                fp = fr.fp;
                base = fp + static_cast<std::uint32_t>(m.types[fn->type].params.size() + fn->locals.size());
                call.function = fr.function;
                break;
            }
            case op::kCall:
            case op::kCallIndirect: {
                std::uint32_t target = ins.a;
                if (ins.code == op::kCallIndirect) {
                    std::uint32_t i = I32(POP());
                    if (i >= in.table.size()) return fail(TrapKind::TableOutOfBounds);
                    if (in.table[i] < 0) return fail(TrapKind::UninitializedElement);
                    target = static_cast<std::uint32_t>(in.table[i]);
                    if (m.types[m.functions[target].type] != m.types[ins.a])
                        return fail(TrapKind::IndirectCallTypeMismatch);
                }
                const Function& callee = m.functions[target];
                const FuncType& ct = m.types[callee.type];
                if (call.frames.size() + 1 >= call.options.max_call_depth) return fail(TrapKind::CallStackExhausted);
                std::uint32_t nfp = sp - static_cast<std::uint32_t>(ct.params.size());
                std::uint64_t need = std::uint64_t(nfp) + ct.params.size() + callee.locals.size() + callee.max_height;
                if (need > cap) return fail(TrapKind::CallStackExhausted);
                call.frames.push_back(Frame{call.function, pc, fp});
                std::uint32_t nl = static_cast<std::uint32_t>(callee.locals.size());
                std::fill(st + sp, st + sp + nl, 0);
                sp += nl;
                fn = &callee;
                code = fn->code.data();
                fp = nfp;
                base = sp;
                pc = 0;
                call.function = target;
                break;
            }
            case op::kDrop: --sp; break;
            case op::kSelect: {
                std::uint32_t c = I32(POP());
                std::uint64_t b = POP();
                if (!c) TOP() = b;
                break;
            }
            case 0x20: st[sp++] = st[fp + ins.a]; break;
            case 0x21: st[fp + ins.a] = POP(); break;
            case 0x22: st[fp + ins.a] = TOP(); break;
            case 0x23: st[sp++] = in.globals[ins.a]; break;
            case 0x24: in.globals[ins.a] = POP(); break;
            case 0x28: LOAD(std::uint32_t, v)
            case 0x29: LOAD(std::uint64_t, v)
            case 0x2A: LOAD(std::uint32_t, v)
            case 0x2B: LOAD(std::uint64_t, v)
            case 0x2C: LOAD(std::int8_t, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)))
            case 0x2D: LOAD(std::uint8_t, v)
            case 0x2E: LOAD(std::int16_t, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)))
            case 0x2F: LOAD(std::uint16_t, v)
            case 0x30: LOAD(std::int8_t, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)))
            case 0x31: LOAD(std::uint8_t, v)
            case 0x32: LOAD(std::int16_t, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)))
            case 0x33: LOAD(std::uint16_t, v)
            case 0x34: LOAD(std::int32_t, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)))
            case 0x35: LOAD(std::uint32_t, v)
            case 0x36: STORE(std::uint32_t, static_cast<std::uint32_t>(val))
            case 0x37: STORE(std::uint64_t, val)
            case 0x38: STORE(std::uint32_t, static_cast<std::uint32_t>(val))
            case 0x39: STORE(std::uint64_t, val)
            case 0x3A: STORE(std::uint8_t, static_cast<std::uint8_t>(val))
            case 0x3B: STORE(std::uint16_t, static_cast<std::uint16_t>(val))
            case 0x3C: STORE(std::uint8_t, static_cast<std::uint8_t>(val))
            case 0x3D: STORE(std::uint16_t, static_cast<std::uint16_t>(val))
            case 0x3E: STORE(std::uint32_t, static_cast<std::uint32_t>(val))
            case 0x3F: st[sp++] = in.memory.size() / kPage; break;
            case 0x40: TOP() = static_cast<std::uint32_t>(grow_memory(in, I32(TOP()))); break;
            case 0x41: case 0x42: case 0x43: case 0x44: st[sp++] = ins.c; break;
            case 0x45: TOP() = I32(TOP()) == 0; break;
            case 0x46: CMP32(a == b)
            case 0x47: CMP32(a != b)
            case 0x48: CMP32(S32(a) < S32(b))
            case 0x49: CMP32(a < b)
            case 0x4A: CMP32(S32(a) > S32(b))
            case 0x4B: CMP32(a > b)
            case 0x4C: CMP32(S32(a) <= S32(b))
            case 0x4D: CMP32(a <= b)
            case 0x4E: CMP32(S32(a) >= S32(b))
            case 0x4F: CMP32(a >= b)
            case 0x50: TOP() = TOP() == 0; break;
            case 0x51: CMP64(a == b)
            case 0x52: CMP64(a != b)
            case 0x53: CMP64(S64(a) < S64(b))
            case 0x54: CMP64(a < b)
            case 0x55: CMP64(S64(a) > S64(b))
            case 0x56: CMP64(a > b)
            case 0x57: CMP64(S64(a) <= S64(b))
            case 0x58: CMP64(a <= b)
            case 0x59: CMP64(S64(a) >= S64(b))
            case 0x5A: CMP64(a >= b)
            case 0x5B: FCMP32(a == b)
            case 0x5C: FCMP32(a != b)
            case 0x5D: FCMP32(a < b)
            case 0x5E: FCMP32(a > b)
            case 0x5F: FCMP32(a <= b)
            case 0x60: FCMP32(a >= b)
            case 0x61: FCMP64(a == b)
            case 0x62: FCMP64(a != b)
            case 0x63: FCMP64(a < b)
            case 0x64: FCMP64(a > b)
            case 0x65: FCMP64(a <= b)
            case 0x66: FCMP64(a >= b)
            case 0x67: TOP() = static_cast<std::uint32_t>(std::countl_zero(I32(TOP()))); break;
            case 0x68: TOP() = static_cast<std::uint32_t>(std::countr_zero(I32(TOP()))); break;
            case 0x69: TOP() = static_cast<std::uint32_t>(std::popcount(I32(TOP()))); break;
            case 0x6A: BIN32(a + b)
            case 0x6B: BIN32(a - b)
            case 0x6C: BIN32(a * b)
            case 0x6D: {
                std::int32_t b = S32(st[sp - 1]), a = S32(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                if (a == std::numeric_limits<std::int32_t>::min() && b == -1) return fail(TrapKind::IntegerOverflow);
                --sp;
                TOP() = static_cast<std::uint32_t>(a / b);
                break;
            }
            case 0x6E: {
                std::uint32_t b = I32(st[sp - 1]), a = I32(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = a / b;
                break;
            }
            case 0x6F: {
                std::int32_t b = S32(st[sp - 1]), a = S32(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = static_cast<std::uint32_t>(b == -1 ? 0 : a % b);
                break;
            }
            case 0x70: {
                std::uint32_t b = I32(st[sp - 1]), a = I32(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = a % b;
                break;
            }
            case 0x71: BIN32(a & b)
            case 0x72: BIN32(a | b)
            case 0x73: BIN32(a ^ b)
            case 0x74: BIN32(a << (b & 31))
            case 0x75: BIN32(S32(a) >> (b & 31))
            case 0x76: BIN32(a >> (b & 31))
            case 0x77: BIN32(std::rotl(a, static_cast<int>(b & 31)))
            case 0x78: BIN32(std::rotr(a, static_cast<int>(b & 31)))
            case 0x79: TOP() = static_cast<std::uint64_t>(std::countl_zero(TOP())); break;
            case 0x7A: TOP() = static_cast<std::uint64_t>(std::countr_zero(TOP())); break;
            case 0x7B: TOP() = static_cast<std::uint64_t>(std::popcount(TOP())); break;
            case 0x7C: BIN64(a + b)
            case 0x7D: BIN64(a - b)
            case 0x7E: BIN64(a * b)
            case 0x7F: {
                std::int64_t b = S64(st[sp - 1]), a = S64(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                if (a == std::numeric_limits<std::int64_t>::min() && b == -1) return fail(TrapKind::IntegerOverflow);
                --sp;
                TOP() = static_cast<std::uint64_t>(a / b);
                break;
            }
            case 0x80: {
                std::uint64_t b = st[sp - 1], a = st[sp - 2];
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = a / b;
                break;
            }
            case 0x81: {
                std::int64_t b = S64(st[sp - 1]), a = S64(st[sp - 2]);
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = static_cast<std::uint64_t>(b == -1 ? 0 : a % b);
                break;
            }
            case 0x82: {
                std::uint64_t b = st[sp - 1], a = st[sp - 2];
                if (b == 0) return fail(TrapKind::DivideByZero);
                --sp;
                TOP() = a % b;
                break;
            }
            case 0x83: BIN64(a & b)
            case 0x84: BIN64(a | b)
            case 0x85: BIN64(a ^ b)
            case 0x86: BIN64(a << (b & 63))
            case 0x87: BIN64(S64(a) >> (b & 63))
            case 0x88: BIN64(a >> (b & 63))
            case 0x89: BIN64(std::rotl(a, static_cast<int>(b & 63)))
            case 0x8A: BIN64(std::rotr(a, static_cast<int>(b & 63)))
            case 0x8B: TOP() = I32(TOP()) & 0x7FFFFFFFu; break;
            case 0x8C: TOP() = I32(TOP()) ^ 0x80000000u; break;
            case 0x8D: FUN32(std::ceil(a))
            case 0x8E: FUN32(std::floor(a))
            case 0x8F: FUN32(std::trunc(a))
            case 0x90: FUN32(std::nearbyint(a))
            case 0x91: FUN32(std::sqrt(a))
            case 0x92: FBIN32(a + b)
            case 0x93: FBIN32(a - b)
            case 0x94: FBIN32(a * b)
            case 0x95: FBIN32(a / b)
            case 0x96: FBIN32(fmin_wasm(a, b))
            case 0x97: FBIN32(fmax_wasm(a, b))
            case 0x98: {
                std::uint32_t b = I32(POP());
                TOP() = (I32(TOP()) & 0x7FFFFFFFu) | (b & 0x80000000u);
                break;
            }
            case 0x99: TOP() &= 0x7FFFFFFFFFFFFFFFull; break;
            case 0x9A: TOP() ^= 0x8000000000000000ull; break;
            case 0x9B: FUN64(std::ceil(a))
            case 0x9C: FUN64(std::floor(a))
            case 0x9D: FUN64(std::trunc(a))
            case 0x9E: FUN64(std::nearbyint(a))
            case 0x9F: FUN64(std::sqrt(a))
            case 0xA0: FBIN64(a + b)
            case 0xA1: FBIN64(a - b)
            case 0xA2: FBIN64(a * b)
            case 0xA3: FBIN64(a / b)
            case 0xA4: FBIN64(fmin_wasm(a, b))
            case 0xA5: FBIN64(fmax_wasm(a, b))
            case 0xA6: {
                std::uint64_t b = POP();
                TOP() = (TOP() & 0x7FFFFFFFFFFFFFFFull) | (b & 0x8000000000000000ull);
                break;
            }
            case 0xA7: TOP() = I32(TOP()); break;
            case 0xA8: TRUNC(std::int32_t, float, f32, -2147483649.0, 2147483648.0, I32)
            case 0xA9: TRUNC(std::uint32_t, float, f32, -1.0, 4294967296.0, I32)
            case 0xAA: TRUNC(std::int32_t, double, f64, -2147483649.0, 2147483648.0, I32)
            case 0xAB: TRUNC(std::uint32_t, double, f64, -1.0, 4294967296.0, I32)
            case 0xAC: TOP() = static_cast<std::uint64_t>(static_cast<std::int64_t>(S32(TOP()))); break;
            case 0xAD: TOP() = I32(TOP()); break;
            case 0xAE: TRUNC(std::int64_t, float, f32, -9223372036854777856.0, 9223372036854775808.0, static_cast<std::uint64_t>)
            case 0xAF: TRUNC(std::uint64_t, float, f32, -1.0, 18446744073709551616.0, static_cast<std::uint64_t>)
            case 0xB0: TRUNC(std::int64_t, double, f64, -9223372036854777856.0, 9223372036854775808.0, static_cast<std::uint64_t>)
            case 0xB1: TRUNC(std::uint64_t, double, f64, -1.0, 18446744073709551616.0, static_cast<std::uint64_t>)
            case 0xB2: TOP() = bits(static_cast<float>(S32(TOP()))); break;
            case 0xB3: TOP() = bits(static_cast<float>(I32(TOP()))); break;
            case 0xB4: TOP() = bits(static_cast<float>(S64(TOP()))); break;
            case 0xB5: TOP() = bits(static_cast<float>(TOP())); break;
            case 0xB6: TOP() = bits(static_cast<float>(f64(TOP()))); break;
            case 0xB7: TOP() = bits(static_cast<double>(S32(TOP()))); break;
            case 0xB8: TOP() = bits(static_cast<double>(I32(TOP()))); break;
            case 0xB9: TOP() = bits(static_cast<double>(S64(TOP()))); break;
            case 0xBA: TOP() = bits(static_cast<double>(TOP())); break;
            case 0xBB: TOP() = bits(static_cast<double>(f32(TOP()))); break;
            case 0xBC: case 0xBE: TOP() = I32(TOP()); break;
            case 0xBD: case 0xBF: break;
            case 0xC0: TOP() = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(TOP()))); break;
            case 0xC1: TOP() = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(TOP()))); break;
            case 0xC2: TOP() = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(TOP()))); break;
            case 0xC3: TOP() = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(TOP()))); break;
            case 0xC4: TOP() = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(TOP()))); break;
            case op::kSat + 0: TOP() = static_cast<std::uint32_t>(trunc_sat<std::int32_t>(f32(TOP()))); break;
            case op::kSat + 1: TOP() = trunc_sat<std::uint32_t>(f32(TOP())); break;
            case op::kSat + 2: TOP() = static_cast<std::uint32_t>(trunc_sat<std::int32_t>(f64(TOP()))); break;
            case op::kSat + 3: TOP() = trunc_sat<std::uint32_t>(f64(TOP())); break;
            case op::kSat + 4: TOP() = static_cast<std::uint64_t>(trunc_sat<std::int64_t>(f32(TOP()))); break;
            case op::kSat + 5: TOP() = trunc_sat<std::uint64_t>(f32(TOP())); break;
            case op::kSat + 6: TOP() = static_cast<std::uint64_t>(trunc_sat<std::int64_t>(f64(TOP()))); break;
            case op::kSat + 7: TOP() = trunc_sat<std::uint64_t>(f64(TOP())); break;
            case op::kMemoryInit: {
                std::uint64_t n = I32(POP()), s = I32(POP()), d = I32(POP());
                const DataSegment& seg = m.data[ins.a];
                std::uint64_t len = in.data_dropped[ins.a] ? 0 : seg.bytes.size();
                if (s + n > len || !mem_ok(d, n)) return fail(TrapKind::MemoryOutOfBounds);
                if (n) std::memcpy(in.memory.data() + d, seg.bytes.data() + s, n);
                break;
            }
            case op::kDataDrop: in.data_dropped[ins.a] = true; break;
            case op::kMemoryCopy: {
                std::uint64_t n = I32(POP()), s = I32(POP()), d = I32(POP());
                if (!mem_ok(s, n) || !mem_ok(d, n)) return fail(TrapKind::MemoryOutOfBounds);
                if (n) std::memmove(in.memory.data() + d, in.memory.data() + s, n);
                break;
            }
            case op::kMemoryFill: {
                std::uint64_t n = I32(POP()), v = I32(POP()), d = I32(POP());
                if (!mem_ok(d, n)) return fail(TrapKind::MemoryOutOfBounds);
                if (n) std::memset(in.memory.data() + d, static_cast<int>(v & 0xFF), n);
                break;
            }
            default: return fail(TrapKind::Unreachable);
        }
    }
}

}  // namespace lf::wasm
