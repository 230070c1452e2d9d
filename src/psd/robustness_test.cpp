// Damaged input: a layered file cut at every length and mutated at random is
// refused with an error or read completely, never crashes; what reads writes
// back and reads again to the same records. Forged counts and sizes are refused
// without reserving memory the data could not fill (the allocations are counted).

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <random>

#include <gtest/gtest.h>

#include "psd/byte_order.h"
#include "psd/composite.h"
#include "psd/descriptor.h"
#include "psd/filter_effects.h"
#include "psd/layer_tree.h"
#include "psd/layer_view.h"
#include "psd/psd_file.h"
#include "psd/tiff_data.h"

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void note_alloc(void* p) {
    if (!p) return;
    const auto now = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                     static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace lf::psd {
namespace {

// Peak bytes allocated on the heap while `f` runs, above what was live before.
template <class F>
std::int64_t peak_during(F f) {
    const std::int64_t base = g_live.load();
    g_peak.store(base);
    f();
    return g_peak.load() - base;
}

const Compression kRle = Compression::of(Compression::Kind::Rle);
const Compression kZip = Compression::of(Compression::Kind::Zip);

PsdFile rich_file() {
    PsdFile f;
    f.width = 12;
    f.height = 7;
    f.channels = 4;
    f.depth = 8;
    f.color_mode = PsdColorMode::of(PsdColorMode::Kind::Rgb);
    f.image_resources.push_back({fourcc("8BIM"), 1005, {}, Bytes(16, 1)});
    Bytes names;
    write_unicode_units(names, string_to_utf16_nul("Transparency"));
    f.image_resources.push_back({fourcc("8BIM"), 1045, {'n'}, names});
    const PlaneLayout whole{4, 12, 7, 8, false};
    Bytes plain(*decoded_plane_size(whole));
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i / 5);
    f.image_data = {kZip, *compress_channel_data(kZip, plain, whole)};
    LayerInfo info;
    for (int i = 0; i < 3; ++i) {
        LayerRecord rec;
        rec.rect = {i, i, 7, 12};
        const PlaneLayout one{1, std::uint64_t(12 - i), std::uint64_t(7 - i), 8, false};
        for (std::int16_t id : {-1, 0, 1, 2})
            rec.channels.push_back({id, i % 2 ? kRle : kZip,
                                    *compress_channel_data(i % 2 ? kRle : kZip, Bytes(*decoded_plane_size(one), std::uint8_t(id * 9)), one)});
        LayerMaskData m;
        m.rect = {0, 0, 2, 2};
        m.flags = 16;
        m.params = MaskParams{1, std::uint8_t(9), std::nullopt, std::nullopt, std::nullopt};
        rec.mask = m;
        rec.channels.push_back({-2, kRle, *compress_channel_data(kRle, Bytes(4, 7), {1, 2, 2, 8, false})});
        rec.blending_ranges = default_blending_ranges(3);
        rec.name = {'L', std::uint8_t('0' + i)};
        rec.blocks.push_back(unicode_name_block("Layer"));
        Descriptor d = Descriptor{}.push("Nm  ", desc::Text{string_to_utf16("x")}).push("list", desc::List{{desc::Integer{1}}});
        rec.blocks.push_back({fourcc("8BIM"), fourcc("lfx2"), [&] {
                                  Bytes b;
                                  write_u32(b, 0);
                                  const Bytes vd = write_versioned_descriptor({16, d});
                                  b.insert(b.end(), vd.begin(), vd.end());
                                  return b;
                              }(), std::nullopt});
        if (i == 0) rec.blocks.push_back(section_divider_block(SectionDivider::Kind::BoundingDivider));
        if (i == 2) rec.blocks.push_back(section_divider_block(SectionDivider::Kind::OpenFolder));
        info.layers.push_back(std::move(rec));
    }
    info.merged_alpha = true;
    f.layer_info = info;
    f.global_mask = Bytes(14, 0);
    f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Patt"), Bytes(9, 3), std::nullopt});
    return f;
}

// Everything a reader of a parsed file may ask for.
void exercise(const PsdFile& f) {
    (void)composite_rgba8(f);
    if (!f.layer_info) return;
    const LayerTree tree = build_layer_tree(*f.layer_info);
    walk_layer_tree(tree, [](const LayerNode&, std::size_t) {});
    for (const auto& rec : f.layer_info->layers) {
        (void)layer_name(rec);
        for (const auto& ch : rec.channels) (void)channel_plane(rec, ch.id, f.depth, f.psb);
        for (const auto& b : rec.blocks) {
            (void)layer_property(b);
            if (b.data.size() > 4) (void)parse_versioned_descriptor(ByteView(b.data).subspan(4));
        }
        Bytes blocks;
        (void)write_tagged_blocks(blocks, rec.blocks, f.psb);
        (void)convert_byte_order(blocks, f.psb, false, true);
    }
    for (const auto& r : f.image_resources) (void)parse_known(r);
}

TEST(Robustness, EveryCutOfALayeredFileFails) {
    const Bytes bytes = *rich_file().write();
    ASSERT_TRUE(PsdFile::parse(bytes));
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto r = PsdFile::parse(ByteView(bytes).first(n));
        ASSERT_FALSE(r) << n;
    }
}

TEST(Robustness, RandomDamageNeverCrashesAndWhatReadsRoundTrips) {
    const Bytes good = *rich_file().write();
    std::mt19937 rng(1234);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: bytes[at] ^= 0x80; break;
                default: bytes[at] = 0xFF; break;
            }
        }
        auto f = PsdFile::parse(bytes);
        if (!f) continue;
        ++parsed;
        exercise(*f);
        auto again = f->write();
        ASSERT_TRUE(again) << round;
        auto back = PsdFile::parse(*again);
        ASSERT_TRUE(back) << round << ": " << back.error().message();
        EXPECT_EQ(*back, *f) << round;
    }
    EXPECT_GT(parsed, 100);
}

TEST(Robustness, ForgedSizesReserveNothingTheDataCannotFill) {
    constexpr std::int64_t kSmall = 4 << 20;
    // A 4-billion item descriptor count.
    Bytes desc = {0, 0, 0, 0, 0, 0, 0, 0, 'n', 'u', 'l', 'l', 0xEE, 0x6B, 0x28, 0x00};
    EXPECT_LT(peak_during([&] { EXPECT_EQ(Descriptor::from_bytes(desc).error().kind, PsdError::Kind::UnexpectedEnd); }), kSmall);
    // A 4-billion element list inside a descriptor.
    Bytes list = {0, 0, 0, 0, 0, 0, 0, 0, 'n', 'u', 'l', 'l', 0, 0, 0, 1, 0, 0, 0, 0, 'l', 'i', 's', 't', 'V', 'l', 'L', 's', 0xEE, 0x6B, 0x28, 0x00};
    EXPECT_LT(peak_during([&] { EXPECT_FALSE(Descriptor::from_bytes(list)); }), kSmall);
    // 32767 layer records announced in a few bytes.
    Bytes layers = {0x7F, 0xFF};
    layers.resize(100, 0);
    EXPECT_LT(peak_during([&] { EXPECT_FALSE(read_layer_info(layers, false)); }), kSmall);
    // RLE claiming 8 GiB from a few bytes; ZIP claiming 1 GiB from a short stream.
    const PlaneLayout huge{1, 1u << 16, 1u << 17, 8, true};
    Bytes rle(4u << 17, 0);
    EXPECT_LT(peak_during([&] { EXPECT_FALSE(decompress_channel_data(kRle, rle, huge)); }), kSmall);
    const Bytes small_zip = zlib_compress(Bytes(1000, 1));
    EXPECT_LT(peak_during([&] { EXPECT_FALSE(decompress_channel_data(kZip, small_zip, {1, 1u << 15, 1u << 15, 8, true})); }), kSmall);
    // A ZIP bomb as the merged image of a 1 x 1 file: the check stops at 1 MiB past the size.
    PsdFile bomb;
    bomb.width = bomb.height = 1;
    bomb.channels = 3;
    bomb.image_data = {kZip, zlib_compress(Bytes(64u << 20, 0))};
    const Bytes bomb_bytes = *bomb.write();
    EXPECT_LT(peak_during([&] { EXPECT_TRUE(PsdFile::parse(bomb_bytes)); }), bomb_bytes.size() + kSmall);
    // Filter effects with a plane that claims far more than its bytes hold.
    FilterEffectsPlane plane{kRle, Bytes(10, 0)};
    EXPECT_LT(peak_during([&] { EXPECT_FALSE(decode_filter_effects_plane(plane, 300000, 300000, 8)); }), kSmall);
}

}  // namespace
}  // namespace lf::psd
