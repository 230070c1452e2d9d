#include "psd/composite.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

namespace lf::psd {

namespace {

using K = PsdColorMode::Kind;

std::optional<std::uint64_t> color_channels(PsdColorMode mode) {
    switch (mode.kind) {
        case K::Bitmap:
        case K::Grayscale:
        case K::Indexed:
        case K::Duotone: return 1;
        case K::Rgb: return 3;
        case K::Cmyk: return 4;
        default: return std::nullopt;
    }
}

PsdError unsupported_mode(PsdColorMode mode) {
    return PsdError::unsupported(fmt::format("rgba8 for color mode {}", mode.debug_name()));
}

PsdResult<void> sized(Bytes& out, std::uint64_t n) {
    try {
        out.resize(n);
    } catch (const std::exception&) {
        return std::unexpected(PsdError::limit("not enough memory for the converted plane"));
    }
    return {};
}

// Rows of pixels handed to the pool in blocks; each pixel's result depends on it alone.
template <class F>
void for_rows(std::uint64_t count, F f) {
    constexpr std::uint64_t grain = 1 << 16;
    tbb::parallel_for(std::uint64_t(0), (count + grain - 1) / grain, [&](std::uint64_t b) {
        const std::uint64_t end = std::min(count, (b + 1) * grain);
        for (std::uint64_t i = b * grain; i < end; ++i) f(i);
    });
}

}  // namespace

PsdResult<Bytes> plane_to_u8(ByteView s, std::uint16_t depth, std::uint64_t width, std::uint64_t height) {
    Bytes out;
    switch (depth) {
        case 1: {
            std::uint64_t n = 0;
            if (__builtin_mul_overflow(width, height, &n)) return std::unexpected(PsdError::limit("plane size overflow"));
            LF_PSD_TRY(sized(out, n));
            const std::uint64_t row = (width + 7) / 8;
            for_rows(n, [&](std::uint64_t i) {
                const std::uint64_t y = i / width, x = i % width;
                const std::uint64_t at = y * row + x / 8;
                const std::uint8_t byte = at < s.size() ? s[at] : 0;
                out[i] = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
            });
            return out;
        }
        case 8: return Bytes(s.begin(), s.end());
        case 16: {
            LF_PSD_TRY(sized(out, s.size() / 2));
            for_rows(out.size(), [&](std::uint64_t i) {
                const std::uint32_t v = (s[2 * i] << 8) | s[2 * i + 1];
                out[i] = static_cast<std::uint8_t>((v * 255 + 32767) / 65535);
            });
            return out;
        }
        case 32: {
            LF_PSD_TRY(sized(out, s.size() / 4));
            for_rows(out.size(), [&](std::uint64_t i) {
                const std::uint32_t bits = (std::uint32_t(s[4 * i]) << 24) | (s[4 * i + 1] << 16) | (s[4 * i + 2] << 8) | s[4 * i + 3];
                float f = std::bit_cast<float>(bits);
                if (std::isnan(f)) {
                    out[i] = 0;
                    return;
                }
                f = std::clamp(f, 0.0f, 1.0f);
                const float v = std::round(f * 255.0f);
                out[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            });
            return out;
        }
        default: return std::unexpected(PsdError::unsupported(fmt::format("depth {}", depth)));
    }
}

PsdResult<Bytes> compose_rgba8(PsdColorMode mode, std::span<const ByteView> planes, std::optional<ByteView> alpha,
                               ByteView palette, std::uint64_t n) {
    const auto needed = color_channels(mode);
    if (!needed) return std::unexpected(unsupported_mode(mode));
    if (planes.size() < *needed) return std::unexpected(PsdError::invalid("fewer channels than the color mode requires"));
    for (std::uint64_t c = 0; c < *needed; ++c)
        if (planes[c].size() < n) return std::unexpected(PsdError::invalid("channel size mismatch"));
    if (alpha && alpha->size() < n) return std::unexpected(PsdError::invalid("channel size mismatch"));
    Bytes out;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(n, 4, &bytes)) return std::unexpected(PsdError::limit("plane size overflow"));
    LF_PSD_TRY(sized(out, bytes));
    auto pal = [&](std::uint64_t at) -> std::uint8_t { return at < palette.size() ? palette[at] : 0; };
    for_rows(n, [&](std::uint64_t i) {
        std::uint8_t* px = out.data() + 4 * i;
        switch (mode.kind) {
            case K::Indexed: {
                const std::uint8_t k = planes[0][i];
                px[0] = pal(k), px[1] = pal(k + 256u), px[2] = pal(k + 512u);
                break;
            }
            case K::Rgb: px[0] = planes[0][i], px[1] = planes[1][i], px[2] = planes[2][i]; break;
            case K::Cmyk: {
                const unsigned k = planes[3][i];
                for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>((planes[c][i] * k + 127) / 255);
                break;
            }
            default: px[0] = px[1] = px[2] = planes[0][i]; break;
        }
        px[3] = alpha ? (*alpha)[i] : 255;
    });
    return out;
}

bool composite_has_alpha(const PsdFile& file) {
    std::uint64_t n = 0;
    switch (file.color_mode.kind) {
        case K::Bitmap:
        case K::Grayscale:
        case K::Indexed:
        case K::Duotone: n = 1; break;
        case K::Rgb:
        case K::Lab: n = 3; break;
        case K::Cmyk: n = 4; break;
        default: return false;
    }
    if (file.channels <= n) return false;
    if (file.layer_info) return file.layer_info->merged_alpha;
    const ResourceBlock* names = nullptr;
    for (const auto& r : file.image_resources)
        if (r.id == 1045) {
            names = &r;
            break;
        }
    if (!names) return true;
    const auto list = parse_alpha_names(names->data);
    if (list.size() < file.channels - n) return true;
    if (list.empty()) return false;
    return list.front() == "Transparency";
}

PsdResult<RgbaImage> composite_rgba8(const PsdFile& file) {
    const std::uint64_t pixels = std::uint64_t(file.width) * file.height;
    if (pixels > (1ull << 31)) return std::unexpected(PsdError::limit("RGBA output exceeds MAX_DECODED_BYTES"));
    const auto needed = color_channels(file.color_mode);
    if (!needed) return std::unexpected(unsupported_mode(file.color_mode));
    if (file.channels < *needed) return std::unexpected(PsdError::invalid("fewer channels than the color mode requires"));
    const PlaneLayout layout{file.channels, file.width, file.height, file.depth, file.psb};
    LF_PSD_LET(const Bytes decoded, decompress_channel_data(file.image_data.compression, file.image_data.data, layout));
    PlaneLayout one = layout;
    one.planes = 1;
    std::uint64_t plane = 0;
    if (__builtin_mul_overflow(row_length(one), std::uint64_t(file.height), &plane))
        return std::unexpected(PsdError::limit("plane size overflow"));
    auto take = [&](std::uint64_t i) -> PsdResult<Bytes> {
        if ((i + 1) * plane > decoded.size()) return std::unexpected(PsdError::invalid("channel size mismatch"));
        return plane_to_u8(ByteView(decoded).subspan(i * plane, plane), file.depth, file.width, file.height);
    };
    std::vector<Bytes> planes;
    for (std::uint64_t i = 0; i < *needed; ++i) {
        LF_PSD_LET(Bytes p, take(i));
        planes.push_back(std::move(p));
    }
    std::optional<Bytes> alpha;
    if (composite_has_alpha(file)) { LF_PSD_LET(alpha, take(*needed)); }
    std::vector<ByteView> views(planes.begin(), planes.end());
    std::optional<ByteView> alpha_view;
    if (alpha) alpha_view = ByteView(*alpha);
    LF_PSD_LET(Bytes rgba, compose_rgba8(file.color_mode, views, alpha_view, file.color_mode_data, pixels));
    return RgbaImage{std::move(rgba), file.width, file.height};
}

}  // namespace lf::psd
