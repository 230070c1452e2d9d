// Binary decoding, validation and translation of a module into the flat
// instruction stream the executor runs. Validation follows the standard
// operand/control stack algorithm; branch targets and operand heights are
// resolved here once so that the executor never searches for them.

#include "wasm/module.h"
#include "wasm/opcodes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace lf::wasm {

const Export* Module::find_export(std::string_view name) const {
    for (const auto& e : exports)
        if (e.name == name) return &e;
    return nullptr;
}

namespace {

struct Refused {
    std::string text;
};

[[noreturn]] void refuse(std::string text) { throw Refused{std::move(text)}; }

struct Reader {
    const std::uint8_t* p;
    const std::uint8_t* end;

    std::size_t left() const { return static_cast<std::size_t>(end - p); }
    bool done() const { return p == end; }

    std::uint8_t byte() {
        if (p == end) refuse("unexpected end of module");
        return *p++;
    }
    std::uint64_t uleb(unsigned bits) {
        const unsigned max_bytes = (bits + 6) / 7;
        std::uint64_t result = 0;
        for (unsigned i = 0;; ++i) {
            if (i >= max_bytes) refuse("integer representation too long");
            std::uint8_t b = byte();
            unsigned shift = 7 * i;
            if (i == max_bytes - 1 && ((b & 0x7F) >> (bits - shift)) != 0) refuse("integer too large");
            result |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return result;
        }
    }
    std::int64_t sleb(unsigned bits) {
        const unsigned max_bytes = (bits + 6) / 7;
        std::uint64_t result = 0;
        for (unsigned i = 0;; ++i) {
            if (i >= max_bytes) refuse("integer representation too long");
            std::uint8_t b = byte();
            unsigned shift = 7 * i;
            if (i == max_bytes - 1) {
                // The bits past the value's width must repeat its sign bit.
                unsigned used = bits - shift;
                int high = (b & 0x7F) >> (used - 1);
                if (high != 0 && high != (0x7F >> (used - 1))) refuse("integer too large");
            }
            result |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                shift += 7;
                if (shift < 64 && (b & 0x40)) result |= ~std::uint64_t(0) << shift;
                return static_cast<std::int64_t>(result);
            }
        }
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(uleb(32)); }
    // A count of items each at least `min_size` bytes long: never more than the bytes left.
    std::uint32_t count(std::size_t min_size = 1) {
        std::uint32_t n = u32();
        if (min_size > 0 && n > left() / min_size) refuse(fmt::format("declared count {} is larger than the bytes left", n));
        return n;
    }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (n > left()) refuse("unexpected end of module");
        std::span<const std::uint8_t> s(p, n);
        p += n;
        return s;
    }
    std::string name() {
        auto s = bytes(count(0));
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }
    template <class T>
    T fixed() {
        auto s = bytes(sizeof(T));
        T v;
        std::memcpy(&v, s.data(), sizeof(T));
        return v;
    }
};

constexpr ValType kUnknown = static_cast<ValType>(0);

// Structural limits, checked while decoding so that no count can make the
// decoder allocate or work far beyond what the module's size justifies.
constexpr std::size_t kMaxTypeValues = 32;
constexpr std::uint32_t kMaxFunctions = 10000;
constexpr std::uint32_t kMaxGlobals = 1000;
constexpr std::uint32_t kMaxSegments = 1000;

ValType val_type(std::uint8_t b) {
    switch (b) {
        case 0x7F: return ValType::I32;
        case 0x7E: return ValType::I64;
        case 0x7D: return ValType::F32;
        case 0x7C: return ValType::F64;
        case 0x7B: refuse("SIMD (v128) is not supported");
        case 0x70:
        case 0x6F: refuse("reference types are not supported as values");
        default: refuse(fmt::format("invalid value type 0x{:02x}", b));
    }
}

Limits limits(Reader& r, std::uint64_t cap, const char* what) {
    std::uint8_t flag = r.byte();
    if (flag == 0x02 || flag == 0x03) refuse("threads (shared memory) are not supported");
    if (flag == 0x04 || flag == 0x05 || flag == 0x06 || flag == 0x07) refuse("memory64 is not supported");
    if (flag > 1) refuse(fmt::format("invalid limits flag 0x{:02x}", flag));
    Limits l;
    l.min = r.u32();
    if (flag == 1) l.max = r.u32();
    if (l.min > cap || (l.max && *l.max > cap)) refuse(fmt::format("{} size must be at most {} pages", what, cap));
    if (l.max && *l.max < l.min) refuse(fmt::format("{} size minimum must not be greater than maximum", what));
    return l;
}

// A constant expression: one constant or global.get of an earlier immutable global, then end.
std::uint64_t const_expr(Reader& r, ValType want, const std::vector<Global>& globals) {
    std::uint8_t op = r.byte();
    std::uint64_t v = 0;
    ValType got;
    switch (op) {
        case 0x41: v = static_cast<std::uint32_t>(r.sleb(32)); got = ValType::I32; break;
        case 0x42: v = static_cast<std::uint64_t>(r.sleb(64)); got = ValType::I64; break;
        case 0x43: v = r.fixed<std::uint32_t>(); got = ValType::F32; break;
        case 0x44: v = r.fixed<std::uint64_t>(); got = ValType::F64; break;
        case 0x23: {
            std::uint32_t g = r.u32();
            if (g >= globals.size()) refuse(fmt::format("unknown global {}", g));
            if (globals[g].mutable_) refuse("constant expression required");
            v = globals[g].init;
            got = globals[g].type;
            break;
        }
        default: refuse("constant expression required");
    }
    if (got != want) refuse("type mismatch in constant expression");
    if (r.byte() != 0x0B) refuse("constant expression required");
    return v;
}

struct Sig {
    std::uint8_t n;
    ValType in;
    ValType out;  // kUnknown: no result
};

// The operand signature of the simple numeric opcodes.
std::optional<Sig> numeric_sig(unsigned op) {
    using V = ValType;
    auto r = [](std::uint8_t n, V in, V out) { return std::optional<Sig>(Sig{n, in, out}); };
    if (op == 0x45) return r(1, V::I32, V::I32);
    if (op >= 0x46 && op <= 0x4F) return r(2, V::I32, V::I32);
    if (op == 0x50) return r(1, V::I64, V::I32);
    if (op >= 0x51 && op <= 0x5A) return r(2, V::I64, V::I32);
    if (op >= 0x5B && op <= 0x60) return r(2, V::F32, V::I32);
    if (op >= 0x61 && op <= 0x66) return r(2, V::F64, V::I32);
    if (op >= 0x67 && op <= 0x69) return r(1, V::I32, V::I32);
    if (op >= 0x6A && op <= 0x78) return r(2, V::I32, V::I32);
    if (op >= 0x79 && op <= 0x7B) return r(1, V::I64, V::I64);
    if (op >= 0x7C && op <= 0x8A) return r(2, V::I64, V::I64);
    if (op >= 0x8B && op <= 0x91) return r(1, V::F32, V::F32);
    if (op >= 0x92 && op <= 0x98) return r(2, V::F32, V::F32);
    if (op >= 0x99 && op <= 0x9F) return r(1, V::F64, V::F64);
    if (op >= 0xA0 && op <= 0xA6) return r(2, V::F64, V::F64);
    switch (op) {
        case 0xA7: return r(1, V::I64, V::I32);
        case 0xA8: case 0xA9: return r(1, V::F32, V::I32);
        case 0xAA: case 0xAB: return r(1, V::F64, V::I32);
        case 0xAC: case 0xAD: return r(1, V::I32, V::I64);
        case 0xAE: case 0xAF: return r(1, V::F32, V::I64);
        case 0xB0: case 0xB1: return r(1, V::F64, V::I64);
        case 0xB2: case 0xB3: return r(1, V::I32, V::F32);
        case 0xB4: case 0xB5: return r(1, V::I64, V::F32);
        case 0xB6: return r(1, V::F64, V::F32);
        case 0xB7: case 0xB8: return r(1, V::I32, V::F64);
        case 0xB9: case 0xBA: return r(1, V::I64, V::F64);
        case 0xBB: return r(1, V::F32, V::F64);
        case 0xBC: return r(1, V::F32, V::I32);
        case 0xBD: return r(1, V::F64, V::I64);
        case 0xBE: return r(1, V::I32, V::F32);
        case 0xBF: return r(1, V::I64, V::F64);
        case 0xC0: case 0xC1: return r(1, V::I32, V::I32);
        case 0xC2: case 0xC3: case 0xC4: return r(1, V::I64, V::I64);
        case op::kSat + 0: case op::kSat + 1: return r(1, V::F32, V::I32);
        case op::kSat + 2: case op::kSat + 3: return r(1, V::F64, V::I32);
        case op::kSat + 4: case op::kSat + 5: return r(1, V::F32, V::I64);
        case op::kSat + 6: case op::kSat + 7: return r(1, V::F64, V::I64);
        default: return std::nullopt;
    }
}

struct Ctrl {
    std::uint8_t kind;  // 0x02 block, 0x03 loop, 0x04 if, 0x05 else, 0x00 function
    std::vector<ValType> params, results;
    std::size_t height;
    bool unreachable = false;
    std::uint32_t start_pc = 0;
    std::vector<std::int64_t> fixups;  // >= 0: instruction; < 0: branch table entry -(i+1)
    std::int64_t if_instr = -1;
    const std::vector<ValType>& labels() const { return kind == 0x03 ? params : results; }
};

struct Validator {
    Module& m;
    Function& f;
    std::vector<ValType> locals;
    std::vector<ValType> vals;
    std::vector<Ctrl> ctrls;
    bool has_data_count;
    std::uint32_t data_count;

    void push(ValType t) {
        vals.push_back(t);
        f.max_height = std::max<std::uint32_t>(f.max_height, static_cast<std::uint32_t>(vals.size()));
    }
    ValType pop() {
        Ctrl& c = ctrls.back();
        if (vals.size() == c.height) {
            if (c.unreachable) return kUnknown;
            refuse("type mismatch: operand stack underflow");
        }
        ValType t = vals.back();
        vals.pop_back();
        return t;
    }
    ValType pop(ValType want) {
        ValType t = pop();
        if (t != want && t != kUnknown && want != kUnknown) refuse("type mismatch");
        return t == kUnknown ? want : t;
    }
    void pop_all(const std::vector<ValType>& ts) {
        for (auto it = ts.rbegin(); it != ts.rend(); ++it) pop(*it);
    }
    void push_all(const std::vector<ValType>& ts) {
        for (auto t : ts) push(t);
    }
    void unreachable() {
        vals.resize(ctrls.back().height);
        ctrls.back().unreachable = true;
    }
    std::uint32_t pc() const { return static_cast<std::uint32_t>(f.code.size()); }
    void emit(std::uint16_t code, std::uint32_t a = 0, std::uint32_t b = 0, std::uint64_t c = 0) {
        f.code.push_back(Instr{code, a, b, c});
    }
    Ctrl& label(std::uint32_t depth) {
        if (depth >= ctrls.size()) refuse(fmt::format("unknown label {}", depth));
        return ctrls[ctrls.size() - 1 - depth];
    }
    // Fills in a branch to `depth`: for a loop now, for a block at its end.
    void branch(std::uint32_t depth, std::int64_t where) {
        Ctrl& c = label(depth);
        BranchTarget t{c.start_pc, static_cast<std::uint32_t>(c.labels().size()),
                       static_cast<std::uint32_t>(c.height)};
        if (where >= 0) {
            f.code[where].a = t.pc;
            f.code[where].b = t.arity;
            f.code[where].c = t.height;
        } else {
            m.branch_tables[-(where + 1)] = t;
        }
        if (c.kind != 0x03) c.fixups.push_back(where);
    }
    void block_type(Reader& r, std::vector<ValType>& params, std::vector<ValType>& results) {
        std::uint8_t b = *r.p;
        if (b == 0x40) { r.p++; return; }
        if (b == 0x7F || b == 0x7E || b == 0x7D || b == 0x7C || b == 0x7B || b == 0x70 || b == 0x6F) {
            r.p++;
            results.push_back(val_type(b));
            return;
        }
        std::int64_t idx = r.sleb(33);
        if (idx < 0 || static_cast<std::uint64_t>(idx) >= m.types.size()) refuse("unknown type in block type");
        params = m.types[idx].params;
        results = m.types[idx].results;
    }
    void push_ctrl(std::uint8_t kind, std::vector<ValType> params, std::vector<ValType> results) {
        Ctrl c;
        c.kind = kind;
        c.params = std::move(params);
        c.results = std::move(results);
        c.height = vals.size();
        c.start_pc = pc();
        ctrls.push_back(std::move(c));
        push_all(ctrls.back().params);
    }
    Ctrl pop_ctrl() {
        if (ctrls.empty()) refuse("unexpected end");
        Ctrl& c = ctrls.back();
        pop_all(c.results);
        if (vals.size() != c.height) refuse("type mismatch: values remain at the end of a block");
        Ctrl out = std::move(c);
        ctrls.pop_back();
        return out;
    }
    void resolve(const Ctrl& c, std::uint32_t target) {
        for (auto w : c.fixups) {
            if (w >= 0) f.code[w].a = target;
            else m.branch_tables[-(w + 1)].pc = target;
        }
    }
    void memarg(Reader& r, unsigned natural_log2, std::uint16_t code, int pops, ValType push_type) {
        if (!m.memory) refuse("unknown memory 0");
        std::uint32_t align = r.u32();
        if (align > natural_log2) refuse("alignment must not be larger than natural");
        std::uint32_t offset = r.u32();
        emit(code, 0, 0, offset);
        (void)pops;
        (void)push_type;
    }

    void run(Reader& r) {
        const FuncType& ft = m.types[f.type];
        Ctrl fc;
        fc.kind = 0x00;
        fc.results = ft.results;
        fc.height = 0;
        ctrls.push_back(fc);
        while (true) {
            std::uint8_t opb = r.byte();
            unsigned code = opb;
            switch (opb) {
                case 0x00: emit(op::kUnreachable); unreachable(); break;
                case 0x01: break;
                case 0x02:
                case 0x03: {
                    std::vector<ValType> ps, rs;
                    block_type(r, ps, rs);
                    pop_all(ps);
                    push_ctrl(opb, ps, rs);
                    break;
                }
                case 0x04: {
                    std::vector<ValType> ps, rs;
                    block_type(r, ps, rs);
                    pop(ValType::I32);
                    pop_all(ps);
                    emit(op::kIf);
                    push_ctrl(0x04, ps, rs);
                    ctrls.back().if_instr = pc() - 1;
                    break;
                }
                case 0x05: {
                    if (ctrls.back().kind != 0x04) refuse("else without if");
                    Ctrl c = pop_ctrl();
                    emit(op::kElse);
                    c.fixups.push_back(pc() - 1);
                    f.code[c.if_instr].a = pc();
                    c.if_instr = -1;
                    c.kind = 0x05;
                    c.unreachable = false;
                    c.height = vals.size();
                    ctrls.push_back(std::move(c));
                    push_all(ctrls.back().params);
                    break;
                }
                case 0x0B: {
                    if (ctrls.back().kind == 0x04 && ctrls.back().params != ctrls.back().results)
                        refuse("type mismatch: if without else must not change the stack");
                    Ctrl c = pop_ctrl();
                    if (c.if_instr >= 0) f.code[c.if_instr].a = pc();
                    if (c.kind == 0x00) {
                        emit(op::kReturn);
                        resolve(c, pc() - 1);
                        if (!r.done()) refuse("section size mismatch: bytes after the function end");
                        return;
                    }
                    resolve(c, pc());
                    push_all(c.results);
                    break;
                }
                case 0x0C: {
                    std::uint32_t d = r.u32();
                    pop_all(label(d).labels());
                    emit(op::kBr);
                    branch(d, pc() - 1);
                    unreachable();
                    break;
                }
                case 0x0D: {
                    std::uint32_t d = r.u32();
                    pop(ValType::I32);
                    auto ls = label(d).labels();
                    pop_all(ls);
                    emit(op::kBrIf);
                    branch(d, pc() - 1);
                    push_all(ls);
                    break;
                }
                case 0x0E: {
                    std::uint32_t n = r.count(1);
                    std::uint32_t first = static_cast<std::uint32_t>(m.branch_tables.size());
                    m.branch_tables.resize(m.branch_tables.size() + n + 1);
                    std::vector<std::uint32_t> depths(n + 1);
                    for (auto& d : depths) d = r.u32();
                    pop(ValType::I32);
                    std::size_t arity = label(depths.back()).labels().size();
                    for (std::uint32_t i = 0; i <= n; ++i) {
                        const auto& ls = label(depths[i]).labels();
                        if (ls.size() != arity) refuse("type mismatch: br_table targets differ in arity");
                        // Each target's types must match the operands without consuming them.
                        std::vector<ValType> saved = vals;
                        pop_all(ls);
                        vals = saved;
                        branch(depths[i], -static_cast<std::int64_t>(first + i) - 1);
                    }
                    emit(op::kBrTable, first, n);
                    pop_all(label(depths.back()).labels());
                    unreachable();
                    break;
                }
                case 0x0F:
                    pop_all(ctrls.front().results);
                    emit(op::kReturn);
                    unreachable();
                    break;
                case 0x10: {
                    std::uint32_t fi = r.u32();
                    if (fi >= m.functions.size()) refuse(fmt::format("unknown function {}", fi));
                    const FuncType& t = m.types[m.functions[fi].type];
                    pop_all(t.params);
                    emit(op::kCall, fi);
                    push_all(t.results);
                    break;
                }
                case 0x11: {
                    std::uint32_t ti = r.u32();
                    std::uint32_t table = r.u32();
                    if (ti >= m.types.size()) refuse(fmt::format("unknown type {}", ti));
                    if (table != 0 || !m.table) refuse("unknown table");
                    pop(ValType::I32);
                    pop_all(m.types[ti].params);
                    emit(op::kCallIndirect, ti);
                    push_all(m.types[ti].results);
                    break;
                }
                case 0x1A: pop(); emit(op::kDrop); break;
                case 0x1B:
                case 0x1C: {
                    ValType want = kUnknown;
                    if (opb == 0x1C) {
                        if (r.u32() != 1) refuse("invalid result arity for select");
                        want = val_type(r.byte());
                    }
                    pop(ValType::I32);
                    ValType a = pop(want), b = pop(want);
                    if (a != kUnknown && b != kUnknown && a != b) refuse("type mismatch in select");
                    emit(op::kSelect);
                    push(a == kUnknown ? b : a);
                    break;
                }
                case 0x20: case 0x21: case 0x22: {
                    std::uint32_t i = r.u32();
                    if (i >= locals.size()) refuse(fmt::format("unknown local {}", i));
                    if (opb != 0x20) pop(locals[i]);
                    if (opb != 0x21) push(locals[i]);
                    emit(opb, i);
                    break;
                }
                case 0x23: case 0x24: {
                    std::uint32_t i = r.u32();
                    if (i >= m.globals.size()) refuse(fmt::format("unknown global {}", i));
                    if (opb == 0x24) {
                        if (!m.globals[i].mutable_) refuse("global is immutable");
                        pop(m.globals[i].type);
                    } else {
                        push(m.globals[i].type);
                    }
                    emit(opb, i);
                    break;
                }
                case 0x41: emit(opb, 0, 0, static_cast<std::uint32_t>(r.sleb(32))); push(ValType::I32); break;
                case 0x42: emit(opb, 0, 0, static_cast<std::uint64_t>(r.sleb(64))); push(ValType::I64); break;
                case 0x43: emit(opb, 0, 0, r.fixed<std::uint32_t>()); push(ValType::F32); break;
                case 0x44: emit(opb, 0, 0, r.fixed<std::uint64_t>()); push(ValType::F64); break;
                case 0x3F:
                case 0x40:
                    if (r.byte() != 0) refuse("zero byte expected");
                    if (!m.memory) refuse("unknown memory 0");
                    if (opb == 0x40) pop(ValType::I32);
                    push(ValType::I32);
                    emit(opb);
                    break;
                case 0xFC: {
                    std::uint32_t sub = r.u32();
                    code = op::kSat + sub;
                    if (sub <= 7) goto numeric;
                    if (sub == 8 || sub == 9) {
                        if (!has_data_count) refuse("data count section required");
                        std::uint32_t d = r.u32();
                        if (d >= data_count) refuse(fmt::format("unknown data segment {}", d));
                        if (sub == 8) {
                            if (r.byte() != 0) refuse("zero byte expected");
                            if (!m.memory) refuse("unknown memory 0");
                            pop(ValType::I32); pop(ValType::I32); pop(ValType::I32);
                        }
                        emit(static_cast<std::uint16_t>(code), d);
                        break;
                    }
                    if (sub == 10 || sub == 11) {
                        if (r.byte() != 0) refuse("zero byte expected");
                        if (sub == 10 && r.byte() != 0) refuse("zero byte expected");
                        if (!m.memory) refuse("unknown memory 0");
                        pop(ValType::I32); pop(ValType::I32); pop(ValType::I32);
                        emit(static_cast<std::uint16_t>(code));
                        break;
                    }
                    if (sub >= 12 && sub <= 17) refuse("table instructions (table.init, table.copy, reference types) are not supported");
                    refuse(fmt::format("unknown instruction 0xfc {}", sub));
                }
                case 0xFD: refuse("SIMD instructions are not supported");
                case 0xFE: refuse("threads (atomic instructions) are not supported");
                case 0x06: case 0x07: case 0x08: case 0x09: case 0x18: case 0x19:
                    refuse("exception handling is not supported");
                case 0x25: case 0x26: case 0xD0: case 0xD1: case 0xD2:
                    refuse("reference types are not supported");
                default:
                    if (opb >= 0x28 && opb <= 0x35) {
                        static constexpr unsigned nat[] = {2, 3, 2, 3, 0, 0, 1, 1, 0, 0, 1, 1, 2, 2};
                        static constexpr ValType res[] = {ValType::I32, ValType::I64, ValType::F32, ValType::F64,
                                                          ValType::I32, ValType::I32, ValType::I32, ValType::I32,
                                                          ValType::I64, ValType::I64, ValType::I64, ValType::I64,
                                                          ValType::I64, ValType::I64};
                        memarg(r, nat[opb - 0x28], opb, 1, res[opb - 0x28]);
                        pop(ValType::I32);
                        push(res[opb - 0x28]);
                        break;
                    }
                    if (opb >= 0x36 && opb <= 0x3E) {
                        static constexpr unsigned nat[] = {2, 3, 2, 3, 0, 1, 0, 1, 2};
                        static constexpr ValType arg[] = {ValType::I32, ValType::I64, ValType::F32,
                                                          ValType::F64, ValType::I32, ValType::I32,
                                                          ValType::I64, ValType::I64, ValType::I64};
                        memarg(r, nat[opb - 0x36], opb, 2, kUnknown);
                        pop(arg[opb - 0x36]);
                        pop(ValType::I32);
                        break;
                    }
                numeric: {
                    auto sig = numeric_sig(code);
                    if (!sig) refuse(fmt::format("unknown instruction 0x{:02x}", code));
                    for (int i = 0; i < sig->n; ++i) pop(sig->in);
                    push(sig->out);
                    emit(static_cast<std::uint16_t>(code));
                    break;
                }
            }
        }
    }
};

Module decode(Reader r) {
    if (r.left() < 8 || std::memcmp(r.p, "\0asm", 4) != 0) refuse("magic header not detected");
    r.p += 4;
    if (r.fixed<std::uint32_t>() != 1) refuse("unknown binary version");
    Module m;
    std::vector<std::uint32_t> func_types;
    bool has_data_count = false;
    std::uint32_t data_count = 0;
    std::uint8_t last_id = 0;
    bool saw_code = false;
    while (!r.done()) {
        std::uint8_t id = r.byte();
        std::uint32_t size = r.u32();
        if (size > r.left()) refuse(fmt::format("unexpected end: section {} extends past the end of the module", id));
        Reader s{r.p, r.p + size};
        r.p += size;
        if (id != 0) {
            // Data count (12) comes between import-free element (9) and code (10).
            auto order = [](std::uint8_t x) { return x == 12 ? 9.5 : double(x); };
            if (id == 13) refuse("exception handling (tag section) is not supported");
            if (id > 12) refuse(fmt::format("malformed section id {}", id));
            if (last_id != 0 && order(id) <= order(last_id)) refuse("unexpected section: sections out of order or repeated");
            last_id = id;
        }
        switch (id) {
            case 0:  // custom sections are skipped after their name
                s.name();
                s.p = s.end;
                break;
            case 1: {
                std::uint32_t n = s.count(3);
                for (std::uint32_t i = 0; i < n; ++i) {
                    if (s.byte() != 0x60) refuse("malformed function type");
                    FuncType t;
                    std::uint32_t np = s.count();
                    for (std::uint32_t k = 0; k < np; ++k) t.params.push_back(val_type(s.byte()));
                    std::uint32_t nr = s.count();
                    for (std::uint32_t k = 0; k < nr; ++k) t.results.push_back(val_type(s.byte()));
                    if (t.params.size() > kMaxTypeValues || t.results.size() > kMaxTypeValues)
                        refuse(fmt::format("a function type has more than {} parameters or results", kMaxTypeValues));
                    m.types.push_back(std::move(t));
                }
                break;
            }
            case 2: {
                std::uint32_t n = s.count(3);
                if (n > 0) {
                    std::string mod = s.name();
                    std::string name = s.name();
                    refuse(fmt::format("imports are not allowed: the module imports `{}`.`{}`", mod, name));
                }
                break;
            }
            case 3: {
                std::uint32_t n = s.count();
                if (n > kMaxFunctions) refuse(fmt::format("more than {} functions", kMaxFunctions));
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t t = s.u32();
                    if (t >= m.types.size()) refuse(fmt::format("unknown type {}", t));
                    func_types.push_back(t);
                }
                break;
            }
            case 4: {
                std::uint32_t n = s.count(3);
                if (n > 1) refuse("multiple tables are not supported");
                if (n == 1) {
                    std::uint8_t et = s.byte();
                    if (et != 0x70) refuse("reference types are not supported: only funcref tables");
                    m.table = limits(s, 0xFFFFFFFFu, "table");
                }
                break;
            }
            case 5: {
                std::uint32_t n = s.count(2);
                if (n > 1) refuse("multiple memories are not supported");
                if (n == 1) m.memory = limits(s, 65536, "memory");
                break;
            }
            case 6: {
                std::uint32_t n = s.count(3);
                if (n > kMaxGlobals) refuse(fmt::format("more than {} globals", kMaxGlobals));
                for (std::uint32_t i = 0; i < n; ++i) {
                    Global g;
                    g.type = val_type(s.byte());
                    std::uint8_t mut = s.byte();
                    if (mut > 1) refuse("malformed mutability");
                    g.mutable_ = mut == 1;
                    g.init = const_expr(s, g.type, m.globals);
                    m.globals.push_back(g);
                }
                break;
            }
            case 7: {
                std::uint32_t n = s.count(2);
                for (std::uint32_t i = 0; i < n; ++i) {
                    Export e;
                    e.name = s.name();
                    std::uint8_t k = s.byte();
                    if (k > 3) refuse("malformed export kind");
                    e.kind = static_cast<ExternKind>(k);
                    e.index = s.u32();
                    std::size_t limit = k == 0 ? func_types.size() : k == 1 ? (m.table ? 1 : 0)
                                      : k == 2 ? (m.memory ? 1 : 0) : m.globals.size();
                    if (e.index >= limit) refuse(fmt::format("unknown export target for `{}`", e.name));
                    for (const auto& o : m.exports)
                        if (o.name == e.name) refuse(fmt::format("duplicate export name `{}`", e.name));
                    m.exports.push_back(std::move(e));
                }
                break;
            }
            case 8: {
                std::uint32_t f = s.u32();
                if (f >= func_types.size()) refuse(fmt::format("unknown function {}", f));
                const FuncType& t = m.types[func_types[f]];
                if (!t.params.empty() || !t.results.empty()) refuse("start function must take and return nothing");
                m.start = f;
                break;
            }
            case 9: {
                std::uint32_t n = s.count(2);
                if (n > kMaxSegments) refuse(fmt::format("more than {} element segments", kMaxSegments));
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t flag = s.u32();
                    if (flag != 0 && flag != 2) refuse("reference types are not supported: only active function element segments");
                    if (flag == 2 && s.u32() != 0) refuse("unknown table");
                    if (!m.table) refuse("unknown table 0");
                    ElementSegment e;
                    e.offset = static_cast<std::uint32_t>(const_expr(s, ValType::I32, m.globals));
                    if (flag == 2 && s.byte() != 0x00) refuse("malformed element kind");
                    std::uint32_t k = s.count();
                    for (std::uint32_t j = 0; j < k; ++j) {
                        std::uint32_t f = s.u32();
                        if (f >= func_types.size()) refuse(fmt::format("unknown function {}", f));
                        e.functions.push_back(f);
                    }
                    m.elements.push_back(std::move(e));
                }
                break;
            }
            case 12:
                has_data_count = true;
                data_count = s.u32();
                break;
            case 10: {
                saw_code = true;
                std::uint32_t n = s.count(2);
                if (n != func_types.size()) refuse("function and code section have inconsistent lengths");
                m.functions.resize(n);
                for (std::uint32_t i = 0; i < n; ++i) m.functions[i].type = func_types[i];
                // Many tiny bodies are a cheap way to make validation expensive.
                if (n > 0 && size >= 1000 && size / n < 40)
                    refuse("function bodies average fewer than 40 bytes");
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t size = s.count(1);
                    Reader body{s.p, s.p + size};
                    s.p += size;
                    Function& f = m.functions[i];
                    std::uint32_t groups = body.count(2);
                    std::uint64_t total = 0;
                    for (std::uint32_t g = 0; g < groups; ++g) {
                        std::uint32_t c = body.u32();
                        total += c;
                        if (total > 50000) refuse("too many locals");
                        ValType t = val_type(body.byte());
                        f.locals.insert(f.locals.end(), c, t);
                    }
                    Validator v{m, f, {}, {}, {}, has_data_count, data_count};
                    v.locals = m.types[f.type].params;
                    v.locals.insert(v.locals.end(), f.locals.begin(), f.locals.end());
                    v.run(body);
                }
                break;
            }
            case 11: {
                std::uint32_t n = s.count(1);
                if (n > kMaxSegments) refuse(fmt::format("more than {} data segments", kMaxSegments));
                if (has_data_count && n != data_count) refuse("data count and data section have inconsistent lengths");
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::uint32_t flag = s.u32();
                    DataSegment d;
                    if (flag == 1) {
                        d.active = false;
                    } else if (flag == 0 || flag == 2) {
                        if (flag == 2 && s.u32() != 0) refuse("unknown memory");
                        if (!m.memory) refuse("unknown memory 0");
                        d.offset = static_cast<std::uint32_t>(const_expr(s, ValType::I32, m.globals));
                    } else {
                        refuse("malformed data segment kind");
                    }
                    auto b = s.bytes(s.count(0));
                    d.bytes.assign(b.begin(), b.end());
                    m.data.push_back(std::move(d));
                }
                break;
            }
            default: break;
        }
        if (!s.done()) refuse(fmt::format("section size mismatch in section {}", id));
    }
    if (!saw_code && !func_types.empty()) refuse("function and code section have inconsistent lengths");
    if (has_data_count && m.data.size() != data_count) refuse("data count and data section have inconsistent lengths");
    return m;
}

}  // namespace

std::expected<Module, DecodeError> decode_module(std::span<const std::uint8_t> bytes) {
    try {
        return decode(Reader{bytes.data(), bytes.data() + bytes.size()});
    } catch (const Refused& e) {
        return std::unexpected(DecodeError{e.text});
    } catch (const std::bad_alloc&) {
        return std::unexpected(DecodeError{"out of system memory while decoding the module"});
    }
}

}  // namespace lf::wasm
