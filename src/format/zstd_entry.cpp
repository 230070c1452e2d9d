#include "format/zstd_entry.h"

#include <algorithm>
#include <memory>
#include <new>

#include <fmt/format.h>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>
#include <zstd_errors.h>

#include "core/panic.h"

namespace lf::format {

namespace {

struct CCtxDeleter {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxDeleter {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

constexpr std::size_t error_code(ZSTD_ErrorCode code) { return static_cast<std::size_t>(-static_cast<int>(code)); }

ZSTD_CCtx* thread_cctx() {
    thread_local std::unique_ptr<ZSTD_CCtx, CCtxDeleter> cctx = [] {
        std::unique_ptr<ZSTD_CCtx, CCtxDeleter> c(ZSTD_createCCtx());
        if (!c) throw std::bad_alloc();
        ZSTD_CCtx_setParameter(c.get(), ZSTD_c_compressionLevel, 1);
        ZSTD_CCtx_setParameter(c.get(), ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(c.get(), ZSTD_c_contentSizeFlag, 0);
        ZSTD_CCtx_setParameter(c.get(), ZSTD_c_dictIDFlag, 0);
        return c;
    }();
    return cctx.get();
}

ZSTD_DCtx* thread_dctx() {
    thread_local std::unique_ptr<ZSTD_DCtx, DCtxDeleter> dctx = [] {
        std::unique_ptr<ZSTD_DCtx, DCtxDeleter> d(ZSTD_createDCtx());
        if (!d) throw std::bad_alloc();
        // 2^27 admits every window up to the 100 MiB that check_frames allows.
        ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, 27);
        return d;
    }();
    ZSTD_DCtx_reset(dctx.get(), ZSTD_reset_session_only);
    return dctx.get();
}

FormatError zstd_error(std::string_view entry, std::size_t code) {
    if (ZSTD_getErrorCode(code) == ZSTD_error_memory_allocation) throw std::bad_alloc();
    return FormatError::corrupt(fmt::format("{}: zstd: {}", entry, ZSTD_getErrorName(code)));
}

// Walks the frames of `src` and refuses input that holds no frame, a frame
// header that cannot be read, or a frame that needs a window over 100 MiB.
// Returns 0 or a zstd error code.
std::size_t check_frames(ByteView src) {
    if (src.empty()) return error_code(ZSTD_error_srcSize_wrong);
    std::size_t pos = 0;
    while (pos < src.size()) {
        const std::uint8_t* p = src.data() + pos;
        const std::size_t left = src.size() - pos;
        ZSTD_frameHeader header{};
        const std::size_t rc = ZSTD_getFrameHeader(&header, p, left);
        if (ZSTD_isError(rc)) return rc;
        if (rc > 0) return error_code(ZSTD_error_srcSize_wrong);
        if (header.frameType == ZSTD_frame && header.windowSize > kMaxZstdWindow) {
            return error_code(ZSTD_error_frameParameter_windowTooLarge);
        }
        const std::size_t size = ZSTD_findFrameCompressedSize(p, left);
        if (ZSTD_isError(size)) return size;
        pos += size;
    }
    return 0;
}

}  // namespace

Bytes compress_entry(ByteView raw) {
    ZSTD_CCtx* cctx = thread_cctx();
    Bytes out(ZSTD_compressBound(raw.size()));
    const std::size_t n = ZSTD_compress2(cctx, out.data(), out.size(), raw.data(), raw.size());
    if (ZSTD_isError(n)) {
        if (ZSTD_getErrorCode(n) == ZSTD_error_memory_allocation) throw std::bad_alloc();
        panic("zstd compression failed");
    }
    out.resize(n);
    out.shrink_to_fit();
    return out;
}

std::expected<Bytes, FormatError> decode_zstd_exact(ByteView compressed, std::uint64_t expected_size,
                                                    std::string_view entry_name) {
    if (const std::size_t rc = check_frames(compressed)) return std::unexpected(zstd_error(entry_name, rc));
    Bytes out(static_cast<std::size_t>(expected_size));
    const std::size_t n = ZSTD_decompressDCtx(thread_dctx(), out.data(), out.size(), compressed.data(),
                                              compressed.size());
    std::uint64_t got = n;
    if (ZSTD_isError(n)) {
        // The frame produces more than fits: it decodes to at least one byte more.
        if (ZSTD_getErrorCode(n) != ZSTD_error_dstSize_tooSmall) return std::unexpected(zstd_error(entry_name, n));
        got = expected_size + 1;
    }
    if (got != expected_size) {
        return std::unexpected(
            FormatError::corrupt(fmt::format("{}: expected {} bytes, got {}", entry_name, expected_size, got)));
    }
    return out;
}

std::expected<Bytes, FormatError> decode_zstd_bounded(ByteView compressed, std::uint64_t max_bytes,
                                                      std::string_view entry_name) {
    if (const std::size_t rc = check_frames(compressed)) return std::unexpected(zstd_error(entry_name, rc));
    ZSTD_DCtx* dctx = thread_dctx();
    const std::uint64_t cap = max_bytes + 1;
    const std::uint64_t first = std::min<std::uint64_t>(cap, std::max<std::uint64_t>(65536, compressed.size() * 4));
    Bytes out(static_cast<std::size_t>(first));
    ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
    std::size_t pos = 0;
    for (;;) {
        ZSTD_outBuffer o{out.data(), out.size(), pos};
        const std::size_t rc = ZSTD_decompressStream(dctx, &o, &in);
        pos = o.pos;
        if (ZSTD_isError(rc)) return std::unexpected(zstd_error(entry_name, rc));
        if (rc == 0 && in.pos == in.size) break;  // last frame complete
        if (o.pos == o.size) {
            if (out.size() >= cap) break;  // max_bytes + 1 decoded: too large
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, std::uint64_t{out.size()} * 2)));
            continue;
        }
        if (in.pos == in.size) {
            // Input used up with room left in the output: the frame is cut short.
            return std::unexpected(zstd_error(entry_name, error_code(ZSTD_error_srcSize_wrong)));
        }
    }
    out.resize(pos);
    out.shrink_to_fit();
    return out;
}

}  // namespace lf::format
