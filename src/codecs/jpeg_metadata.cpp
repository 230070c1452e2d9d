#include "codecs/jpeg_metadata.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/orientation_metadata.h"

namespace lf::codecs {

namespace {

// Length of the valid UTF-8 sequence at p (0 when invalid).
std::size_t utf8_seq(const std::uint8_t* p, std::size_t left) {
    const std::uint8_t c = p[0];
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (left < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// Cuts every element with the local name out of the text (see jpeg_xmp_segment).
void remove_elements(std::string& text, std::string_view name) {
    const std::string needle = ":" + std::string(name);
    std::size_t pos = 0;
    while ((pos = text.find(needle, pos)) != std::string::npos) {
        std::size_t p = pos;
        while (p > 0 && name_char(text[p - 1])) --p;
        const std::size_t after = pos + needle.size();
        const bool ok = p < pos && p > 0 && text[p - 1] == '<' && after < text.size() &&
                        std::string_view("\t\n\r /> ").find(text[after]) != std::string_view::npos;
        if (!ok) {
            pos = after;
            continue;
        }
        const std::string prefix = text.substr(p, pos - p);
        const std::size_t start = p - 1;
        const std::size_t gt = text.find('>', after);
        if (gt == std::string::npos) return;
        std::size_t end;
        if (text[gt - 1] == '/') {
            end = gt + 1;
        } else {
            const std::string closing = "</" + prefix + needle + ">";
            const std::size_t c = text.find(closing, gt + 1);
            if (c == std::string::npos) return;
            end = c + closing.size();
        }
        text.erase(start, end - start);
        pos = start;
    }
}

constexpr std::array<int, 64> kStdLuma{16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

}  // namespace

bool is_valid_utf8(std::span<const std::uint8_t> b) {
    std::size_t i = 0;
    while (i < b.size()) {
        const std::size_t n = utf8_seq(b.data() + i, b.size() - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::span<const std::uint8_t> b) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    while (i < b.size()) {
        const std::size_t n = utf8_seq(b.data() + i, b.size() - i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(b.data() + i), n);
            i += n;
        }
    }
    return out;
}

JpegMetadata read_jpeg_metadata(std::span<const std::uint8_t> b) {
    JpegMetadata m;
    struct Chunk { std::uint8_t seq, count; std::span<const std::uint8_t> data; };
    std::vector<Chunk> chunks;
    std::size_t p = 2;
    while (p + 4 <= b.size() && b[p] == 0xFF) {
        const std::uint8_t mk = b[p + 1];
        if (mk == 0xFF) { ++p; continue; }
        if (mk == 0x01 || (mk >= 0xD0 && mk <= 0xD8)) { p += 2; continue; }
        if (mk == 0xD9 || mk == 0xDA) break;
        const std::size_t len = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        if (len < 2 || p + 2 + len > b.size()) break;
        const auto seg = b.subspan(p + 4, len - 2);
        if (mk == 0xDB && !m.luma_table) {
            std::size_t q = 0;
            while (q < seg.size()) {
                const int prec = seg[q] >> 4, id = seg[q] & 15;
                const std::size_t n = prec ? 128 : 64;
                if (q + 1 + n > seg.size()) break;
                if (id == 0) {
                    std::array<std::uint16_t, 64> t{};
                    for (int i = 0; i < 64; ++i)
                        t[i] = prec ? static_cast<std::uint16_t>((seg[q + 1 + 2 * i] << 8) | seg[q + 2 + 2 * i])
                                    : seg[q + 1 + i];
                    m.luma_table = t;
                    break;
                }
                q += 1 + n;
            }
        } else if (mk == 0xE0) {
            if (seg.size() >= 12 && std::memcmp(seg.data(), "JFIF\0", 5) == 0) {
                const int units = seg[7];
                const unsigned dx = (seg[8] << 8) | seg[9], dy = (seg[10] << 8) | seg[11];
                if (units == 1 || units == 2) {
                    if (dx != 0 && dy != 0) {
                        const float f = units == 2 ? 2.54f : 1.0f;
                        m.density = std::pair{static_cast<float>(dx) * f, static_cast<float>(dy) * f};
                    }
                } else {
                    m.density.reset();
                }
            }
        } else if (mk == 0xE1) {
            if (seg.size() >= 6 && std::memcmp(seg.data(), "Exif\0\0", 6) == 0 && !m.exif) {
                m.exif = Bytes(seg.begin() + 6, seg.end());
            } else if (seg.size() >= 29 && std::memcmp(seg.data(), kXmpJpegHeader.data(), 29) == 0 && !m.xmp) {
                auto rest = seg.subspan(29);
                if (is_valid_utf8(rest)) {
                    std::size_t n = rest.size();
                    while (n > 0 && rest[n - 1] == 0) --n;
                    m.xmp = Bytes(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
                }
            }
        } else if (mk == 0xE2) {
            if (seg.size() > 13 && std::memcmp(seg.data(), "ICC_PROFILE\0", 12) == 0)
                chunks.push_back({seg[12], seg[13], seg.subspan(14)});
        } else if (mk == 0xEE) {
            if (seg.size() > 11 && std::memcmp(seg.data(), "Adobe", 5) == 0) m.adobe_transform = seg[11];
        } else if (mk >= 0xC0 && mk <= 0xCF && mk != 0xC4 && mk != 0xC8 && mk != 0xCC) {
            if (!m.frame_seen && seg.size() >= 6) {
                m.height = static_cast<std::uint16_t>((seg[1] << 8) | seg[2]);
                m.width = static_cast<std::uint16_t>((seg[3] << 8) | seg[4]);
                m.components = seg[5];
                m.frame_seen = true;
            }
        }
        p += 2 + len;
    }
    if (chunks.size() == 1) {
        m.icc = Bytes(chunks[0].data.begin(), chunks[0].data.end());
    } else if (chunks.size() > 1) {
        const std::uint8_t declared = chunks[0].count;
        std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& c) { return a.seq < c.seq; });
        bool ok = chunks.size() == declared;
        for (std::size_t i = 0; ok && i < chunks.size(); ++i)
            ok = chunks[i].seq == i + 1 && chunks[i].count == declared;
        if (ok) {
            Bytes icc;
            for (const auto& c : chunks) icc.insert(icc.end(), c.data.begin(), c.data.end());
            m.icc = std::move(icc);
        }
    }
    return m;
}

std::optional<Bytes> read_jpeg_exif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    return read_jpeg_metadata(bytes).exif;
}

std::optional<Bytes> jpeg_exif_segment(const Bytes& exif) {
    const Bytes block = exif_reset_orientation(exif);
    if (6 + block.size() > 65533) return std::nullopt;
    Bytes out{'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

std::optional<Bytes> jpeg_xmp_segment(const Bytes& xmp) {
    std::string text = utf8_lossy(xmp);
    if (29 + text.size() > 65533) {
        remove_elements(text, "DocumentAncestors");
        remove_elements(text, "TextLayers");
        if (text.size() > 65504) return std::nullopt;
    }
    Bytes out(kXmpJpegHeader.begin(), kXmpJpegHeader.end());
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::optional<int> estimate_jpeg_quality(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    const auto m = read_jpeg_metadata(bytes);
    if (!m.luma_table) return std::nullopt;
    long n = 0;
    for (auto v : *m.luma_table) n += v;
    int best = 1;
    long best_d = std::labs(n - 16320);
    for (int q = 2; q <= 99; ++q) {
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        long s = 0;
        for (int e : kStdLuma) s += std::clamp((e * scale + 50) / 100, 1, 255);
        if (std::labs(n - s) < best_d) {
            best = q;
            best_d = std::labs(n - s);
        }
    }
    if (std::labs(n - 64) < best_d) return 100;
    return best;
}

}  // namespace lf::codecs
