#include "codecs/exr_codec.h"

#include <Iex.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputPart.h>
#include <ImfMultiPartInputFile.h>
#include <ImfOutputFile.h>
#include <ImfPartType.h>
#include <ImfVersion.h>
#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "codecs/deep_exr.h"
#include "codecs/half.h"
#include "codecs/pixel_layout.h"
#include "codecs/try.h"

namespace lf::codecs {

namespace {

constexpr ImageFormat kExr = ImageFormat::OpenExr;

class MemIStream final : public Imf::IStream {
public:
    explicit MemIStream(std::span<const std::uint8_t> b) : Imf::IStream("memory"), b_(b) {}
    bool read(char c[], int n) override {
        if (n < 0 || pos_ > b_.size() || b_.size() - pos_ < static_cast<std::uint64_t>(n))
            throw IEX_NAMESPACE::InputExc("Unexpected end of file.");
        std::memcpy(c, b_.data() + pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::uint64_t>(n);
        return pos_ < b_.size();
    }
    uint64_t tellg() override { return pos_; }
    void seekg(uint64_t pos) override { pos_ = pos; }
    void clear() override {}

private:
    std::span<const std::uint8_t> b_;
    std::uint64_t pos_ = 0;
};

class MemOStream final : public Imf::OStream {
public:
    explicit MemOStream(Bytes& out) : Imf::OStream("memory"), out_(out) {}
    void write(const char c[], int n) override {
        const std::uint64_t end = pos_ + static_cast<std::uint64_t>(n);
        if (end > out_.size()) out_.resize(end);
        std::memcpy(out_.data() + pos_, c, static_cast<std::size_t>(n));
        pos_ = end;
    }
    uint64_t tellp() override { return pos_; }
    void seekp(uint64_t pos) override { pos_ = pos; }

private:
    Bytes& out_;
    std::uint64_t pos_ = 0;
};

}  // namespace

std::optional<std::size_t> find_exr_channel(const std::vector<std::string>& names, char letter) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        const auto dot = n.rfind('.');
        const std::string_view last = dot == std::string::npos ? std::string_view(n) : std::string_view(n).substr(dot + 1);
        if (last.size() == 1 && last[0] == letter) return i;
    }
    return std::nullopt;
}

CodecResult<ImageBuf> decode_exr(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() < 8) return std::unexpected(CodecError::malformed(kExr, "truncated file while reading a u64"));
    const std::uint32_t version = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (std::uint32_t{bytes[7]} << 24);
    try {
        MemIStream stream(bytes);
        Imf::MultiPartInputFile file(stream, 0);
        for (int p = 0; p < file.parts(); ++p) {
            const auto& h = file.header(p);
            const auto dw = h.dataWindow();
            const std::uint64_t W = static_cast<std::uint64_t>(std::int64_t{dw.max.x} - dw.min.x + 1);
            const std::uint64_t H = static_cast<std::uint64_t>(std::int64_t{dw.max.y} - dw.min.y + 1);
            std::uint64_t nch = 0;
            for (auto it = h.channels().begin(); it != h.channels().end(); ++it) ++nch;
            LF_CHECK(check_decode_limits(limits, static_cast<std::uint32_t>(std::min<std::uint64_t>(W, 0xFFFFFFFF)),
                                         static_cast<std::uint32_t>(std::min<std::uint64_t>(H, 0xFFFFFFFF)),
                                         4 * std::max<std::uint64_t>(nch, 1)));
        }
        if (version & 0x800) return decode_deep_exr(bytes, file, limits);
        // Flat road: the first scan-line or tiled part.
        int part = -1;
        for (int p = 0; p < file.parts(); ++p) {
            const auto& h = file.header(p);
            if (!h.hasType() || h.type() == Imf::SCANLINEIMAGE || h.type() == Imf::TILEDIMAGE) {
                part = p;
                break;
            }
        }
        if (part < 0) return std::unexpected(CodecError::malformed(kExr, "no layer in the image matched your specified requirements"));
        Imf::InputPart in(file, part);
        const auto& h = in.header();
        const auto dw = h.dataWindow();
        const std::uint32_t W = static_cast<std::uint32_t>(dw.max.x - dw.min.x + 1);
        const std::uint32_t H = static_cast<std::uint32_t>(dw.max.y - dw.min.y + 1);
        std::vector<std::string> names;
        std::vector<Imf::Channel> chans;
        for (auto it = h.channels().begin(); it != h.channels().end(); ++it) {
            names.emplace_back(it.name());
            chans.push_back(it.channel());
        }
        std::vector<std::size_t> pick;
        bool colour = false;
        const auto r = find_exr_channel(names, 'R'), g = find_exr_channel(names, 'G'), b = find_exr_channel(names, 'B');
        const auto a = find_exr_channel(names, 'A');
        if (r && g && b) {
            pick = {*r, *g, *b};
            colour = true;
        } else if (auto y = find_exr_channel(names, 'Y')) {
            pick = {*y};
        } else if (names.size() == 1) {
            pick = {0};
        } else {
            return std::unexpected(CodecError::unsupported(kExr, "no R/G/B or Y channels"));
        }
        if (a) pick.push_back(*a);
        for (auto i : pick)
            if (chans[i].xSampling != 1 || chans[i].ySampling != 1)
                return std::unexpected(CodecError::malformed(kExr, "channel sample count mismatch (subsampled channels are unsupported)"));
        const ColorModel model = colour ? (a ? ColorModel::Rgba : ColorModel::Rgb) : (a ? ColorModel::GrayA : ColorModel::Gray);
        const bool all_half = std::all_of(pick.begin(), pick.end(), [&](std::size_t i) { return chans[i].type == Imf::HALF; });
        const std::size_t n = pick.size();
        const std::size_t pixels = std::size_t{W} * H;
        Imf::FrameBuffer fb;
        std::vector<std::uint16_t> halves;
        std::vector<float> floats;
        // UINT channels are read as floats by the library's conversion.
        if (all_half) halves.assign(pixels * n, 0);
        else floats.assign(pixels * n, 0.0f);
        for (std::size_t k = 0; k < n; ++k) {
            const std::ptrdiff_t origin = -(static_cast<std::ptrdiff_t>(dw.min.y) * W + dw.min.x);
            if (all_half) {
                char* base = reinterpret_cast<char*>(halves.data() + k) + origin * static_cast<std::ptrdiff_t>(n * 2);
                fb.insert(names[pick[k]], Imf::Slice(Imf::HALF, base, n * 2, n * 2 * W));
            } else {
                char* base = reinterpret_cast<char*>(floats.data() + k) + origin * static_cast<std::ptrdiff_t>(n * 4);
                fb.insert(names[pick[k]], Imf::Slice(Imf::FLOAT, base, n * 4, n * 4 * W));
            }
        }
        in.setFrameBuffer(fb);
        in.readPixels(dw.min.y, dw.max.y);
        if (all_half) return ImageBuf::from_f16_samples(W, H, model, halves);
        return ImageBuf::from_f32_samples(W, H, model, floats);
    } catch (const IEX_NAMESPACE::NoImplExc& e) {
        return std::unexpected(CodecError::unsupported(kExr, fmt::format("not supported: {}", e.what())));
    } catch (const std::exception& e) {
        return std::unexpected(CodecError::malformed(kExr, e.what()));
    }
}

CodecResult<Bytes> encode_exr(const ImageBuf& source, ColorModel model, SampleFormat sample, std::uint8_t compression) {
    const bool convert = source.model != model || source.sample != sample;
    const ImageBuf converted = convert ? convert_pixel_layout(source, model, sample) : ImageBuf{};
    const ImageBuf& img = convert ? converted : source;
    static constexpr const char* kNames[4][4] = {{"Y"}, {"Y", "A"}, {"R", "G", "B"}, {"R", "G", "B", "A"}};
    if (static_cast<int>(img.model) > 3)
        return std::unexpected(CodecError::encode_failed(kExr, fmt::format("unsupported layout {}", model_name(img.model))));
    if (img.sample != SampleFormat::F16 && img.sample != SampleFormat::F32)
        return std::unexpected(CodecError::encode_failed(kExr, fmt::format("unsupported sample {}", sample_name(img.sample))));
    if (compression >= Imf::NUM_COMPRESSION_METHODS)
        return std::unexpected(CodecError::encode_failed(kExr, fmt::format("unknown compression {}", compression)));
    if (img.width == 0 || img.height == 0 || img.width > INT32_MAX || img.height > INT32_MAX)
        return std::unexpected(CodecError::encode_failed(kExr, "invalid image size"));
    const unsigned ch = channels(img.model), sb = sample_bytes(img.sample);
    const Imf::PixelType type = img.sample == SampleFormat::F16 ? Imf::HALF : Imf::FLOAT;
    Bytes out;
    try {
        Imf::Header header(static_cast<int>(img.width), static_cast<int>(img.height));
        header.compression() = static_cast<Imf::Compression>(compression);
        Imf::FrameBuffer fb;
        for (unsigned k = 0; k < ch; ++k) {
            header.channels().insert(kNames[static_cast<int>(img.model)][k], Imf::Channel(type));
            char* base = reinterpret_cast<char*>(const_cast<std::uint8_t*>(img.pixels.data())) + k * sb;
            fb.insert(kNames[static_cast<int>(img.model)][k], Imf::Slice(type, base, ch * sb, std::size_t{ch} * sb * img.width));
        }
        MemOStream stream(out);
        Imf::OutputFile file(stream, header);
        file.setFrameBuffer(fb);
        file.writePixels(static_cast<int>(img.height));
    } catch (const std::exception& e) {
        return std::unexpected(CodecError::encode_failed(kExr, e.what()));
    }
    return out;
}

}  // namespace lf::codecs
