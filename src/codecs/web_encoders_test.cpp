#include "codecs/web_encoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>

#include "codecs/webp_codec.h"

namespace lf::codecs {
namespace {

struct Mem {
    const Bytes* b;
    std::size_t pos = 0;
};

int read_mem(GifFileType* g, GifByteType* out, int n) {
    auto* m = static_cast<Mem*>(g->UserData);
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), m->b->size() - m->pos);
    std::memcpy(out, m->b->data() + m->pos, k);
    m->pos += k;
    return static_cast<int>(k);
}

// giflib reads back every frame's indices.
std::vector<Bytes> giflib_frames(const Bytes& file) {
    Mem m{&file};
    int err = 0;
    GifFileType* g = DGifOpen(&m, read_mem, &err);
    std::vector<Bytes> frames;
    if (!g) return frames;
    if (DGifSlurp(g) == GIF_OK)
        for (int i = 0; i < g->ImageCount; ++i) {
            const auto& si = g->SavedImages[i];
            frames.emplace_back(si.RasterBits, si.RasterBits + si.ImageDesc.Width * si.ImageDesc.Height);
        }
    DGifCloseFile(g, &err);
    return frames;
}

TEST(GifWriter, TinyImageLayoutAndLzw) {
    const Bytes idx{0};
    const Bytes pal{10, 20, 30};
    auto gif = encode_gif(1, 1, idx, pal, false, 0, false);
    ASSERT_TRUE(gif);
    EXPECT_EQ((*gif)[10], 0x80);           // global table of 2 entries
    EXPECT_EQ(Bytes(gif->begin() + 13, gif->begin() + 19), (Bytes{10, 20, 30, 0, 0, 0}));
    // clear (4), index 0, end (5) at 3 bits: 2 bytes.
    EXPECT_EQ(gif_lzw_compress(idx, 2), (Bytes{0x44, 0x01}));
    EXPECT_EQ(giflib_frames(*gif), std::vector<Bytes>{idx});
}

TEST(GifWriter, LongInputsRoundTripThroughGiflib) {
    // Noise fills the 4096-code table, so clear codes appear mid-stream.
    Bytes idx(300 * 200);
    std::uint32_t seed = 3;
    for (auto& v : idx) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>((seed >> 16) % 200);
    }
    Bytes pal(200 * 3, 7);
    for (bool interlaced : {false, true}) {
        auto gif = encode_gif(300, 200, idx, pal, true, 3, interlaced);
        ASSERT_TRUE(gif);
        const auto frames = giflib_frames(*gif);
        ASSERT_EQ(frames.size(), 1u);
        if (!interlaced) {
            EXPECT_EQ(frames[0], idx);
        }
    }
    std::vector<GifFrame> anim(2);
    for (int i = 0; i < 2; ++i) {
        anim[i].indices = Bytes(idx.begin(), idx.begin() + 100 * 60);
        for (auto& v : anim[i].indices) v = static_cast<std::uint8_t>((v + i) % 5);
        anim[i].palette = Bytes(15, static_cast<std::uint8_t>(i));
        anim[i].delay = 7;
    }
    auto a = encode_animated_gif(100, 60, anim, true);
    ASSERT_TRUE(a);
    const auto frames = giflib_frames(*a);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], anim[1].indices);
    anim[1].indices.pop_back();
    EXPECT_EQ(encode_animated_gif(100, 60, anim, true).error().text,
              "every frame's palette must have 1..=256 entries covering its indices");
}

TEST(GifWriter, Refusals) {
    EXPECT_EQ(encode_gif(0, 1, {}, Bytes{1, 2, 3}, false, 0, false).error().text,
              "GIF size must be 1..=65535 and match the index data");
    EXPECT_EQ(encode_gif(1, 1, Bytes{1}, Bytes{1, 2, 3}, false, 0, false).error().text,
              "palette must have 1..=256 entries covering every index");
    EXPECT_EQ(encode_gif(1, 1, Bytes{0}, Bytes(257 * 3, 0), false, 0, false).error().text,
              "palette must have 1..=256 entries covering every index");
    EXPECT_EQ(encode_animated_gif(5, 5, {}, true).error().text, "an animated GIF needs at least one frame");
}

TEST(Wbmp, IntegersAndRows) {
    Bytes o;
    for (std::uint32_t v : {0u, 127u, 128u, 300u}) write_wbmp_uint(o, v);
    EXPECT_EQ(o, (Bytes{0x00, 0x7F, 0x81, 0x00, 0x82, 0x2C}));
    auto w = encode_wbmp(9, 1, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(*w, (Bytes{0, 0, 9, 1, 0x80, 0x80}));
    EXPECT_EQ(encode_wbmp(2, 2, Bytes{1}).error().text, "WBMP size must match the pixel data");
}

TEST(RiffChunks, WriterAndParser) {
    Bytes o;
    ASSERT_TRUE(write_riff_chunk(o, fourcc("ICCP"), {}));
    EXPECT_EQ(o.size(), 8u);
    const Bytes three{1, 2, 3};
    ASSERT_TRUE(write_riff_chunk(o, fourcc("EXIF"), three));
    EXPECT_EQ(o.size(), 20u);
    EXPECT_EQ(o[12], 3);
    EXPECT_EQ(o.back(), 0);
    Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    file.insert(file.end(), o.begin(), o.end());
    auto chunks = parse_webp_chunks(file);
    ASSERT_TRUE(chunks);
    ASSERT_EQ(chunks->size(), 2u);
    EXPECT_EQ((*chunks)[1].code, "EXIF");
    Bytes cut_header = file;
    cut_header.insert(cut_header.end(), {'A', 'N', 'I', 'M', 9});
    EXPECT_EQ(parse_webp_chunks(cut_header)->size(), 2u);
    Bytes cut_payload(file.begin(), file.end() - 2);
    EXPECT_EQ(parse_webp_chunks(cut_payload).error().text, "truncated WebP chunk");
    EXPECT_EQ(webp_kind(file), 2);
}

}  // namespace
}  // namespace lf::codecs
