#include "codecs/pnm.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <string>

#include "codecs/jpeg_metadata.h"
#include "codecs/pixel_layout.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kPnm = ImageFormat::Pnm;

std::unexpected<CodecError> bad(std::string text) { return std::unexpected(CodecError::malformed(kPnm, std::move(text))); }

bool is_space(std::uint8_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

struct PnmCursor {
    std::span<const std::uint8_t> b;
    std::size_t pos = 2;

    void skip_space_and_comments() {
        while (pos < b.size()) {
            if (is_space(b[pos])) {
                ++pos;
            } else if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\r' && b[pos] != '\n') ++pos;
            } else {
                break;
            }
        }
    }
    CodecResult<std::span<const std::uint8_t>> next_token() {
        skip_space_and_comments();
        if (pos >= b.size()) return bad("unexpected end of header");
        const std::size_t start = pos;
        while (pos < b.size() && !is_space(b[pos]) && b[pos] != '#') ++pos;
        return b.subspan(start, pos - start);
    }
    CodecResult<std::uint32_t> next_u32() {
        auto t = next_token();
        if (!t) return std::unexpected(t.error());
        auto s = *t;
        std::size_t i = 0;
        if (!s.empty() && s[0] == '+') i = 1;
        if (i == s.size()) return bad("invalid integer in header");
        std::uint64_t v = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return bad("invalid integer in header");
            v = v * 10 + (s[i] - '0');
            if (v > 0xFFFFFFFFull) return bad("invalid integer in header");
        }
        return static_cast<std::uint32_t>(v);
    }
    CodecResult<void> expect_raster_separator() {
        if (pos >= b.size() || !is_space(b[pos])) return bad("missing whitespace after header");
        ++pos;
        return {};
    }
};

std::string escape_tuple(std::string_view t) {
    std::string out = "\"";
    for (unsigned char c : t) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

CodecResult<ImageBuf> decode_pbm(PnmCursor& c, bool plain, const DecodeLimits& limits) {
    LF_TRY(w, c.next_u32());
    LF_TRY(h, c.next_u32());
    LF_CHECK(check_decode_limits(limits, w, h, 1));
    const std::uint64_t n = std::uint64_t{w} * h;
    if (plain) {
        Bytes px(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            c.skip_space_and_comments();
            if (c.pos >= c.b.size()) return bad("truncated raster");
            const std::uint8_t d = c.b[c.pos++];
            if (d == '0') px[i] = 255;
            else if (d == '1') px[i] = 0;
            else return bad("invalid PBM digit");
        }
        return ImageBuf::from_pixels(w, h, ColorModel::Gray, SampleFormat::U8, std::move(px));
    }
    LF_CHECK(c.expect_raster_separator());
    const std::uint64_t rb = (std::uint64_t{w} + 7) / 8;
    if (c.b.size() - c.pos < rb * h) return bad("truncated raster");
    Bytes px(n);
    const std::uint8_t* src = c.b.data() + c.pos;
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x)
            px[y * w + x] = (src[y * rb + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
    return ImageBuf::from_pixels(w, h, ColorModel::Gray, SampleFormat::U8, std::move(px));
}

}  // namespace

CodecResult<SampleFormat> pnm_sample_type(std::uint32_t maxval) {
    if (maxval >= 1 && maxval <= 255) return SampleFormat::U8;
    if (maxval >= 256 && maxval <= 65535) return SampleFormat::U16;
    return bad(fmt::format("invalid maxval {}", maxval));
}

CodecResult<std::vector<std::uint32_t>> read_pnm_samples(std::span<const std::uint8_t> data, std::uint64_t count,
                                                        std::uint32_t maxval) {
    const std::uint64_t width = maxval > 255 ? 2 : 1;
    if (count > data.size() / width) return bad("truncated raster");
    std::vector<std::uint32_t> out(count);
    if (width == 1) {
        for (std::uint64_t i = 0; i < count; ++i) out[i] = data[i];
    } else {
        for (std::uint64_t i = 0; i < count; ++i) out[i] = (std::uint32_t{data[2 * i]} << 8) | data[2 * i + 1];
    }
    return out;
}

CodecResult<ImageBuf> pnm_samples_to_image(std::uint32_t width, std::uint32_t height, ColorModel model,
                                           std::uint32_t maxval, std::span<const std::uint32_t> samples) {
    LF_TRY(sample, pnm_sample_type(maxval));
    for (auto v : samples)
        if (v > maxval) return bad("sample exceeds maxval");
    const std::uint64_t half = maxval / 2;
    Bytes px(samples.size() * sample_bytes(sample));
    if (sample == SampleFormat::U8) {
        for (std::size_t i = 0; i < samples.size(); ++i)
            px[i] = maxval == 255 ? static_cast<std::uint8_t>(samples[i])
                                  : static_cast<std::uint8_t>((samples[i] * 255ull + half) / maxval);
    } else {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::uint16_t v = maxval == 65535 ? static_cast<std::uint16_t>(samples[i])
                                                    : static_cast<std::uint16_t>((samples[i] * 65535ull + half) / maxval);
            std::memcpy(px.data() + 2 * i, &v, 2);
        }
    }
    return ImageBuf::from_pixels(width, height, model, sample, std::move(px));
}

CodecResult<ImageBuf> decode_pnm(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 2 || bytes[0] != 'P') return bad("not a Netpbm file");
    PnmCursor c{bytes};
    const char kind = static_cast<char>(bytes[1]);
    switch (kind) {
        case '1': return decode_pbm(c, true, limits);
        case '4': return decode_pbm(c, false, limits);
        case '2': case '3': case '5': case '6': {
            LF_TRY(w, c.next_u32());
            LF_TRY(h, c.next_u32());
            LF_TRY(maxval, c.next_u32());
            LF_TRY(sample, pnm_sample_type(maxval));
            const ColorModel model = (kind == '2' || kind == '5') ? ColorModel::Gray : ColorModel::Rgb;
            LF_CHECK(check_decode_limits_for_layout(limits, w, h, model, sample));
            const std::uint64_t count = std::uint64_t{w} * h * channels(model);
            std::vector<std::uint32_t> values;
            if (kind == '2' || kind == '3') {
                values.reserve(count);
                for (std::uint64_t i = 0; i < count; ++i) {
                    LF_TRY(v, c.next_u32());
                    values.push_back(v);
                }
            } else {
                LF_CHECK(c.expect_raster_separator());
                LF_TRY(v, read_pnm_samples(bytes.subspan(c.pos), count, maxval));
                values = std::move(v);
            }
            return pnm_samples_to_image(w, h, model, maxval, values);
        }
        case '7': {
            std::optional<std::uint32_t> w, h, depth, maxval;
            std::string tuple;
            for (;;) {
                LF_TRY(tok, c.next_token());
                const std::string_view t(reinterpret_cast<const char*>(tok.data()), tok.size());
                if (t == "ENDHDR") break;
                if (t == "WIDTH" || t == "HEIGHT" || t == "DEPTH" || t == "MAXVAL") {
                    LF_TRY(v, c.next_u32());
                    (t == "WIDTH" ? w : t == "HEIGHT" ? h : t == "DEPTH" ? depth : maxval) = v;
                } else if (t == "TUPLTYPE") {
                    LF_TRY(v, c.next_token());
                    if (!is_valid_utf8(v)) return bad("bad TUPLTYPE");
                    if (!tuple.empty()) tuple += ' ';
                    tuple.append(reinterpret_cast<const char*>(v.data()), v.size());
                } else {
                    return bad("unknown PAM header field");
                }
            }
            LF_CHECK(c.expect_raster_separator());
            if (!w || !h || !depth || !maxval) return bad("incomplete PAM header");
            std::optional<ColorModel> model;
            const std::string_view tt = tuple;
            switch (*depth) {
                case 1: if (tt.empty() || tt == "GRAYSCALE" || tt == "BLACKANDWHITE") model = ColorModel::Gray; break;
                case 2: if (tt.empty() || tt == "GRAYSCALE_ALPHA" || tt == "BLACKANDWHITE_ALPHA") model = ColorModel::GrayA; break;
                case 3: if (tt.empty() || tt == "RGB") model = ColorModel::Rgb; break;
                case 4:
                    if (tt.empty() || tt == "RGB_ALPHA") model = ColorModel::Rgba;
                    else if (tt == "CMYK") model = ColorModel::Cmyk;
                    break;
                case 5: if (tt == "CMYK_ALPHA") model = ColorModel::CmykA; break;
                default: break;
            }
            if (!model)
                return std::unexpected(CodecError::unsupported(
                    kPnm, fmt::format("PAM tuple type {} with depth {}", escape_tuple(tuple), *depth)));
            LF_TRY(sample, pnm_sample_type(*maxval));
            LF_CHECK(check_decode_limits_for_layout(limits, *w, *h, *model, sample));
            LF_TRY(values, read_pnm_samples(bytes.subspan(c.pos), std::uint64_t{*w} * *h * channels(*model), *maxval));
            return pnm_samples_to_image(*w, *h, *model, *maxval, values);
        }
        case 'F': case 'f': {
            LF_TRY(w, c.next_u32());
            LF_TRY(h, c.next_u32());
            LF_TRY(tok, c.next_token());
            const std::string s(reinterpret_cast<const char*>(tok.data()), tok.size());
            double scale = 0;
            const char* first = s.data();
            if (!s.empty() && s[0] == '+') ++first;
            auto [end, ec] = std::from_chars(first, s.data() + s.size(), scale);
            if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(scale) || scale == 0.0)
                return bad("invalid PFM scale");
            LF_CHECK(c.expect_raster_separator());
            const ColorModel model = kind == 'F' ? ColorModel::Rgb : ColorModel::Gray;
            LF_CHECK(check_decode_limits_for_layout(limits, w, h, model, SampleFormat::F32));
            const std::uint64_t row = std::uint64_t{w} * channels(model);
            const std::uint64_t need = row * h * 4;
            if (bytes.size() - c.pos < need) return bad("truncated raster");
            const bool little = scale < 0;
            Bytes px(need);
            const std::uint8_t* src = bytes.data() + c.pos;
            for (std::uint64_t y = 0; y < h; ++y) {
                const std::uint8_t* s_row = src + (h - 1 - y) * row * 4;
                std::uint8_t* d_row = px.data() + y * row * 4;
                if (little) {
                    std::memcpy(d_row, s_row, row * 4);
                } else {
                    for (std::uint64_t i = 0; i < row; ++i)
                        for (int k = 0; k < 4; ++k) d_row[i * 4 + k] = s_row[i * 4 + 3 - k];
                }
            }
            return ImageBuf::from_pixels(w, h, model, SampleFormat::F32, std::move(px));
        }
        default: return bad("unknown Netpbm subtype");
    }
}

CodecResult<Bytes> encode_pnm(const ImageBuf& source, ColorModel model, SampleFormat sample) {
    const ImageBuf converted =
        (source.model != model || source.sample != sample) ? convert_pixel_layout(source, model, sample) : ImageBuf{};
    const ImageBuf& img = (source.model != model || source.sample != sample) ? converted : source;
    if (sample == SampleFormat::F16)
        return std::unexpected(CodecError::encode_failed(kPnm, fmt::format("unsupported sample {}", sample_name(sample))));
    std::string header;
    if (sample == SampleFormat::F32) {
        if (model != ColorModel::Gray && model != ColorModel::Rgb)
            return std::unexpected(CodecError::encode_failed(kPnm, fmt::format("PFM cannot store {}", model_name(model))));
        header = fmt::format("{}\n{} {}\n-1.0\n", model == ColorModel::Gray ? "Pf" : "PF", img.width, img.height);
        Bytes out(header.begin(), header.end());
        const std::size_t row = row_bytes(img.width, model, sample);
        out.reserve(out.size() + img.pixels.size());
        for (std::uint64_t y = img.height; y-- > 0;)
            out.insert(out.end(), img.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                       img.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
        return out;
    }
    const unsigned maxval = sample == SampleFormat::U8 ? 255 : 65535;
    switch (model) {
        case ColorModel::Gray: header = fmt::format("P5\n{} {}\n{}\n", img.width, img.height, maxval); break;
        case ColorModel::Rgb: header = fmt::format("P6\n{} {}\n{}\n", img.width, img.height, maxval); break;
        default: {
            const char* tuple = model == ColorModel::GrayA ? "GRAYSCALE_ALPHA"
                                : model == ColorModel::Rgba ? "RGB_ALPHA"
                                : model == ColorModel::Cmyk ? "CMYK"
                                                            : "CMYK_ALPHA";
            header = fmt::format("P7\nWIDTH {}\nHEIGHT {}\nDEPTH {}\nMAXVAL {}\nTUPLTYPE {}\nENDHDR\n", img.width,
                                 img.height, channels(model), maxval, tuple);
        }
    }
    Bytes out(header.begin(), header.end());
    const std::size_t at = out.size();
    out.insert(out.end(), img.pixels.begin(), img.pixels.end());
    if (sample == SampleFormat::U16)
        for (std::size_t i = at; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return out;
}

}  // namespace lf::codecs
