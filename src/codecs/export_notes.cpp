#include "codecs/export_notes.h"

#include <algorithm>
#include <fmt/format.h>

#include "codecs/jpeg_metadata.h"

namespace lf::codecs {

namespace {

using S = SampleFormat;
using M = ColorModel;
using F = ImageFormat;

const std::vector<M> kAllModels{M::Gray, M::GrayA, M::Rgb, M::Rgba, M::Cmyk, M::CmykA};
const std::vector<M> kGreyRgb{M::Gray, M::GrayA, M::Rgb, M::Rgba};

std::string_view depth_name(S s) {
    constexpr std::string_view k[] = {"8-bit", "16-bit", "16-bit float", "32-bit float"};
    return k[static_cast<int>(s)];
}

template <class T>
bool contains(const std::vector<T>& v, T x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Index of the first sample (or alpha sample) below 1; NaN counts as opaque.
bool some_alpha_below_one(const ImageBuf& img) {
    const std::size_t ch = channels(img.model);
    const std::size_t n = std::uint64_t{img.width} * img.height;
    if (img.sample_count() < n * ch) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (img.sample_f32(i * ch + ch - 1) < 1.0f) return true;
    return false;
}

bool some_sample_out_of_range(const ImageBuf& img) {
    const std::size_t n = std::min<std::size_t>(std::uint64_t{img.width} * img.height * channels(img.model),
                                                img.sample_count());
    for (std::size_t i = 0; i < n; ++i) {
        const float v = img.sample_f32(i);
        if (v != v || v < 0.0f || v > 1.0f) return true;
    }
    return false;
}

}  // namespace

FormatCapabilities format_capabilities(ImageFormat format) {
    FormatCapabilities c;
    auto set = [&](std::vector<S> s, std::vector<M> m, bool alpha, bool icc, bool exif, bool xmp, bool res,
                   bool text, bool anim, bool lossy) {
        c.samples = std::move(s);
        c.models = std::move(m);
        c.alpha = alpha; c.icc = icc; c.exif = exif; c.xmp = xmp; c.resolution = res; c.text = text;
        c.animation = anim; c.lossy = lossy;
    };
    switch (format) {
        case F::Png: set({S::U8, S::U16}, kGreyRgb, 1, 1, 1, 1, 1, 1, 1, 0); break;
        case F::Jpeg: set({S::U8}, {M::Gray, M::Rgb, M::Cmyk}, 0, 1, 1, 1, 1, 0, 0, 1); break;
        case F::Tiff: set({S::U8, S::U16, S::F32}, kAllModels, 1, 1, 0, 1, 1, 1, 0, 0); break;
        case F::WebP: set({S::U8}, {M::Rgb, M::Rgba}, 1, 1, 1, 1, 0, 0, 1, 0); break;
        case F::Gif: set({S::U8}, {M::Rgba}, 1, 0, 0, 0, 0, 0, 1, 1); break;
        case F::Bmp: set({S::U8}, {M::Rgb, M::Rgba}, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::Tga: set({S::U8}, kGreyRgb, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::Ico: set({S::U8}, {M::Rgba}, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::Pnm: set({S::U8, S::U16, S::F32}, kAllModels, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::Qoi: set({S::U8}, {M::Rgb, M::Rgba}, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::OpenExr: set({S::F16, S::F32}, kGreyRgb, 1, 0, 0, 0, 0, 0, 0, 0); break;
        case F::Hdr: set({S::F32}, {M::Rgb}, 0, 0, 0, 0, 0, 0, 0, 1); break;
        case F::Avif:
            set({S::U8}, {M::Rgb, M::Rgba}, 1, 0, 0, 0, 0, 0, 0, 1);
            c.can_decode = false;
            c.can_encode = false;
            break;
        case F::Heic:
            set({S::U8, S::U16}, {M::Rgb, M::Rgba}, 1, 1, 1, 1, 0, 0, 0, 1);
            c.can_encode = false;
            break;
    }
    return c;
}

std::optional<std::uint32_t> format_max_side(ImageFormat format) {
    switch (format) {
        case F::Jpeg:
        case F::Gif: return 65535;
        case F::WebP: return 16384;
        case F::Ico: return 256;
        default: return std::nullopt;
    }
}

std::pair<SampleFormat, ColorModel> encode_target_layout(SampleFormat sample, ColorModel model, ImageFormat format) {
    const auto caps = format_capabilities(format);
    if (format == F::Pnm && (sample == S::F16 || sample == S::F32))
        return {S::F32, family(model) == 0 ? M::Gray : M::Rgb};
    M m = model;
    if (format == F::Jpeg || format == F::Hdr) m = static_cast<M>(family(model) * 2);
    M tm;
    if (contains(caps.models, m)) {
        tm = m;
    } else {
        M c = m;
        if (m == M::Gray || m == M::Cmyk) c = M::Rgb;
        if (m == M::GrayA || m == M::CmykA) c = M::Rgba;
        if (contains(caps.models, c)) tm = c;
        else if (c == M::Rgb && contains(caps.models, M::Rgba)) tm = M::Rgba;
        else if (c == M::Rgba && contains(caps.models, M::Rgb)) tm = M::Rgb;
        else tm = caps.models.front();
    }
    S ts = caps.samples.front();
    if (contains(caps.samples, sample)) {
        ts = sample;
    } else {
        static const std::vector<S> prefs[4] = {{S::U16, S::F32, S::F16},
                                                {S::F32, S::U8, S::F16},
                                                {S::F32, S::U16, S::U8},
                                                {S::F16, S::U16, S::U8}};
        for (S s : prefs[static_cast<int>(sample)])
            if (contains(caps.samples, s)) {
                ts = s;
                break;
            }
    }
    return {ts, tm};
}

std::string EncodeNote::message() const {
    using K = Kind;
    switch (kind) {
        case K::NotWritable: return fmt::format("{} cannot be written in this build", display_name(format));
        case K::DepthReduced: return fmt::format("{} will be reduced to {}", depth_name(from), depth_name(to));
        case K::HdrClipped: return "HDR values outside 0..1 will be clipped";
        case K::AlphaDiscarded: return "alpha will be discarded";
        case K::AlphaBinary: return "alpha will be reduced to on/off transparency";
        case K::CmykConverted: return fmt::format("CMYK will be converted to {} (not colour-managed)", model_name(model));
        case K::Grayscale: return "colour will be converted to grayscale";
        case K::Palette256: return "colours will be quantized to a 256-colour palette";
        case K::Lossy: return "lossy compression";
        case K::IccDropped: return "ICC profile not supported; it will be dropped";
        case K::ExifDropped: return "EXIF not supported; it will be dropped";
        case K::XmpDropped: return "XMP not supported; it will be dropped";
        case K::ResolutionDropped: return "resolution (DPI) not supported; it will be dropped";
        case K::TextDropped: return "text metadata not supported; it will be dropped";
        case K::BlockTooLarge:
            return fmt::format("{} ({} bytes) is too large for the format; it will be dropped", block, length);
        case K::TooLarge: return fmt::format("image exceeds the format maximum of {}x{}", max_width, max_height);
    }
    return {};
}

std::vector<EncodeNote> export_notes(const ImageBuf& image, ImageFormat format, const EncodeOptions& options) {
    using K = EncodeNote::Kind;
    std::vector<EncodeNote> notes;
    if (format == F::Avif || format == F::Heic) {
        EncodeNote n = EncodeNote::of(K::NotWritable);
        n.format = format;
        return {n};
    }
    const auto caps = format_capabilities(format);
    if (auto max = format_max_side(format); max && (image.width > *max || image.height > *max)) {
        EncodeNote n = EncodeNote::of(K::TooLarge);
        n.max_width = n.max_height = *max;
        notes.push_back(n);
    }
    const auto [ts, tm] = encode_target_layout(image.sample, image.model, format);
    const S s = image.sample;
    const M m = image.model;
    if (ts != s && !(s == S::U8) && !((s == S::U16 || s == S::F16) && ts == S::F32)) {
        EncodeNote n = EncodeNote::of(K::DepthReduced);
        n.from = s;
        n.to = ts;
        notes.push_back(n);
    }
    if ((s == S::F16 || s == S::F32) && (ts == S::U8 || ts == S::U16) && some_sample_out_of_range(image))
        notes.push_back(EncodeNote::of(K::HdrClipped));
    if (has_alpha(m) && !has_alpha(tm) && some_alpha_below_one(image))
        notes.push_back(EncodeNote::of(K::AlphaDiscarded));
    if (format == F::Gif && has_alpha(m) && has_alpha(tm) && some_alpha_below_one(image))
        notes.push_back(EncodeNote::of(K::AlphaBinary));
    if (family(m) == 2 && family(tm) != 2) {
        EncodeNote n = EncodeNote::of(K::CmykConverted);
        n.model = tm;
        notes.push_back(n);
        if (family(tm) == 0) notes.push_back(EncodeNote::of(K::Grayscale));
    } else if (family(m) == 1 && family(tm) == 0) {
        notes.push_back(EncodeNote::of(K::Grayscale));
    }
    if (format == F::Gif) notes.push_back(EncodeNote::of(K::Palette256));
    else if (caps.lossy) notes.push_back(EncodeNote::of(K::Lossy));
    // A change of colour family drops the profile (the layout conversion does),
    // even for a format that carries one.
    if (image.icc_profile && options.embed_icc_profile && (!caps.icc || family(m) != family(tm)))
        notes.push_back(EncodeNote::of(K::IccDropped));
    if (options.write_metadata) {
        const auto& md = image.metadata;
        if (md.exif && !caps.exif) notes.push_back(EncodeNote::of(K::ExifDropped));
        if (md.xmp && !caps.xmp) notes.push_back(EncodeNote::of(K::XmpDropped));
        if (format == F::Jpeg) {
            if (md.exif && !jpeg_exif_segment(*md.exif)) {
                EncodeNote n = EncodeNote::of(K::BlockTooLarge);
                n.block = "EXIF";
                n.length = md.exif->size();
                notes.push_back(n);
            }
            if (md.xmp && !jpeg_xmp_segment(*md.xmp)) {
                EncodeNote n = EncodeNote::of(K::BlockTooLarge);
                n.block = "XMP";
                n.length = md.xmp->size();
                notes.push_back(n);
            }
        }
        if (md.resolution_dpi && !caps.resolution) notes.push_back(EncodeNote::of(K::ResolutionDropped));
        if (!md.text.empty() && !caps.text) notes.push_back(EncodeNote::of(K::TextDropped));
    }
    return notes;
}

}  // namespace lf::codecs
