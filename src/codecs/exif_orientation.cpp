#include "codecs/exif_orientation.h"

#include <cstring>
#include <fmt/format.h>
#include <new>

#include "codecs/orientation_metadata.h"
#include "core/parallel.h"

namespace lf::codecs {

namespace {

constexpr std::uint32_t kBand = 64;
constexpr std::uint32_t kBlock = 64;

// Source position for output (x, y); W, H are the input size.
inline void source_of(int o, std::uint64_t x, std::uint64_t y, std::uint64_t W, std::uint64_t H, std::uint64_t& sx,
                      std::uint64_t& sy) {
    switch (o) {
        case 2: sx = W - 1 - x; sy = y; break;
        case 3: sx = W - 1 - x; sy = H - 1 - y; break;
        case 4: sx = x; sy = H - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = H - 1 - x; break;
        case 7: sx = W - 1 - y; sy = H - 1 - x; break;
        default: sx = W - 1 - y; sy = x; break;  // 8
    }
}

template <std::size_t P>
void orient_band(int o, const std::uint8_t* src, std::uint8_t* dst, std::uint64_t W, std::uint64_t H,
                 std::uint64_t out_w, std::uint64_t y0, std::uint64_t y1) {
    for (std::uint64_t bx = 0; bx < out_w; bx += kBlock) {
        const std::uint64_t bx1 = std::min<std::uint64_t>(bx + kBlock, out_w);
        for (std::uint64_t y = y0; y < y1; ++y) {
            std::uint8_t* row = dst + y * out_w * P;
            for (std::uint64_t x = bx; x < bx1; ++x) {
                std::uint64_t sx, sy;
                source_of(o, x, y, W, H, sx, sy);
                if (sx < W && sy < H) std::memcpy(row + x * P, src + (sy * W + sx) * P, P);
            }
        }
    }
}

using BandFn = void (*)(int, const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t, std::uint64_t,
                        std::uint64_t, std::uint64_t);

BandFn band_fn(std::size_t p) {
    switch (p) {
        case 1: return orient_band<1>;
        case 2: return orient_band<2>;
        case 3: return orient_band<3>;
        case 4: return orient_band<4>;
        case 5: return orient_band<5>;
        case 6: return orient_band<6>;
        case 8: return orient_band<8>;
        case 10: return orient_band<10>;
        case 12: return orient_band<12>;
        case 16: return orient_band<16>;
        default: return orient_band<20>;
    }
}

}  // namespace

CodecResult<ImageBuf> apply_exif_orientation(ImageBuf image, std::uint16_t orientation) {
    if (orientation < 2 || orientation > 8) return image;
    if (image.width == 0 || image.height == 0)
        return std::unexpected(CodecError::invalid(fmt::format("cannot orient {} {} {}x{}", model_name(image.model),
                                                               sample_name(image.sample), image.width, image.height)));
    const bool swap = orientation >= 5;
    const std::uint32_t out_w = swap ? image.height : image.width;
    const std::uint32_t out_h = swap ? image.width : image.height;
    Bytes out;
    try {
        out.assign(image.pixels.size(), 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            CodecError::limit(fmt::format("cannot allocate {} bytes to orient the image", image.pixels.size())));
    }
    const std::size_t P = pixel_bytes(image.model, image.sample);
    const BandFn fn = band_fn(P);
    const std::uint64_t W = image.width, H = image.height;
    if (image.pixels.size() >= W * H * P) {
        const std::uint8_t* src = image.pixels.data();
        std::uint8_t* dst = out.data();
        core::parallel_chunks(out_h, kBand, [&](std::size_t, std::size_t y0, std::size_t y1) {
            fn(orientation, src, dst, W, H, out_w, y0, y1);
        });
    }
    ImageMetadata meta = std::move(image.metadata);
    if (meta.exif)
        if (auto r = reset_exif_orientation(*meta.exif)) meta.exif = std::move(*r);
    if (meta.xmp)
        if (auto r = reset_xmp_orientation(*meta.xmp)) meta.xmp = std::move(*r);
    if (swap && meta.resolution_dpi) std::swap(meta.resolution_dpi->first, meta.resolution_dpi->second);
    auto result = ImageBuf::from_pixels(out_w, out_h, image.model, image.sample, std::move(out));
    if (!result) return result;
    result->metadata = std::move(meta);
    result->notes = std::move(image.notes);
    result->icc_profile = std::move(image.icc_profile);
    return result;
}

}  // namespace lf::codecs
