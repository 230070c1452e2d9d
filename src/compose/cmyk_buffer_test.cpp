// The CMYK working buffer: ink blending, reading surfaces and fills as ink
// working values (checked against LittleCMS where colours are converted), and
// the per-thread CMYK knockout stack.

#include "compose/cmyk_buffer.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "cms/profile.h"
#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "compose/context.h"
#include "compose/plate_mode.h"

namespace lf::compose {
namespace {

using color::BlendMode;

constexpr color::PixelFormat kCmykF32{color::ColorMode::Cmyk, color::SampleType::F32, true};

void expect_pixel(const InkPixel& got, const InkPixel& want, float tol = 1e-5f) {
    for (std::size_t p = 0; p < 5; ++p) EXPECT_NEAR(got[p], want[p], tol) << "plane " << p;
}

// sRGB to CMYK inks with LittleCMS, relative colorimetric with black-point
// compensation, as the document transforms are built.
std::array<float, 4> lcms_srgb_to_cmyk(const std::vector<std::uint8_t>& cmyk_icc, std::array<float, 3> rgb) {
    cmsHPROFILE s = cms::peer::open(cms::peer::srgb());
    cmsHPROFILE c = cms::peer::open(cmyk_icc);
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    float ink[4];
    cmsDoTransform(t, rgb.data(), ink, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(c);
    return {ink[0] / 100, ink[1] / 100, ink[2] / 100, ink[3] / 100};  // LittleCMS gives percent
}

TEST(CmykBlend, ModesOnWorkingValues) {
    struct Case {
        BlendMode mode;
        Inks backdrop, source, want;
    } cases[] = {
        {BlendMode::Normal, {0.2f, 0.4f, 0.6f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        // Multiply adds ink: paper (1) keeps the other colour.
        {BlendMode::Multiply, {1.0f, 0.4f, 0.6f, 0.8f}, {0.5f, 1.0f, 0.5f, 0.25f}, {0.5f, 0.4f, 0.3f, 0.2f}},
        {BlendMode::Screen, {0.2f, 0.4f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.3f, 0.5f}, {0.6f, 0.7f, 1.0f, 0.5f}},
        {BlendMode::Darken, {0.2f, 0.9f, 0.6f, 0.3f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 0.5f, 0.3f}},
        // Luminosity: K blends as a grey triple, so equal K stays; grey CMY
        // take the backdrop's level.
        {BlendMode::Luminosity, {0.4f, 0.4f, 0.4f, 0.7f}, {0.8f, 0.8f, 0.8f, 0.7f}, {0.8f, 0.8f, 0.8f, 0.7f}},
        // Hue of a grey source keeps a grey backdrop; K takes the source's grey hue: unchanged.
        {BlendMode::Hue, {0.3f, 0.3f, 0.3f, 0.6f}, {0.9f, 0.9f, 0.9f, 0.1f}, {0.3f, 0.3f, 0.3f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(color::display_name(c.mode));
        const Inks got = blend_cmyk(c.mode, c.backdrop, c.source);
        for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(got[p], c.want[p], 1e-6f) << p;
    }
}

TEST(CmykBlend, CompositePixel) {
    const InkPixel paper{1, 1, 1, 1, 1};
    const InkPixel src{0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    // Opaque Normal at full opacity: the source itself.
    EXPECT_EQ(composite_cmyk_pixel(BlendMode::Normal, paper, src, 1.0f), src);
    // Half opacity over paper: half-way.
    expect_pixel(composite_cmyk_pixel(BlendMode::Normal, paper, src, 0.5f), {0.6f, 0.7f, 0.8f, 0.9f, 1.0f});
    // Multiply over a half-covered backdrop: (d c B + (1 - d) c s) / 1.
    expect_pixel(composite_cmyk_pixel(BlendMode::Multiply, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, src, 1.0f),
                 {0.15f, 0.3f, 0.45f, 0.6f, 1.0f});
    // Over transparency: the source colour at its coverage.
    expect_pixel(composite_cmyk_pixel(BlendMode::Screen, {0, 0, 0, 0, 0}, src, 0.25f),
                 {0.2f, 0.4f, 0.6f, 0.8f, 0.25f});
    // No coverage: the backdrop unchanged, alpha included.
    EXPECT_EQ(composite_cmyk_pixel(BlendMode::Multiply, src, paper, 0.0f), src);
    EXPECT_EQ(composite_cmyk_pixel(BlendMode::Multiply, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, 1.0f),
              (InkPixel{0, 0, 0, 0, 0}));
}

TEST(CmykBlend, DissolveGrainIsTheSameInEveryChunk) {
    const geom::Rect whole{3, 5, 67, 37};
    CmykBuffer src = CmykBuffer::transparent(whole);
    for (InkPixel& p : src.pixels) p = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f};
    CmykBuffer acc = CmykBuffer::transparent(whole);
    blend_from(acc, src, BlendMode::Dissolve, 0.5f);

    std::size_t drawn = 0;
    for (const InkPixel& p : acc.pixels) {
        if (p[4] == 0.0f) continue;
        EXPECT_EQ(p, src.pixels[0]);  // drawn fully or not at all
        ++drawn;
    }
    EXPECT_GT(drawn, acc.pixels.size() * 2 / 5);
    EXPECT_LT(drawn, acc.pixels.size() * 3 / 5);

    // A chunk of the same area makes the same choices.
    const geom::Rect part{20, 11, 45, 30};
    CmykBuffer psrc = CmykBuffer::transparent(part);
    for (InkPixel& p : psrc.pixels) p = src.pixels[0];
    CmykBuffer pacc = CmykBuffer::transparent(part);
    blend_from(pacc, psrc, BlendMode::Dissolve, 0.5f);
    for (std::int32_t y = part.y0; y < part.y1; ++y)
        for (std::int32_t x = part.x0; x < part.x1; ++x)
            ASSERT_EQ(pacc.pixels[static_cast<std::size_t>((y - part.y0) * part.width() + (x - part.x0))],
                      acc.pixels[static_cast<std::size_t>((y - whole.y0) * whole.width() + (x - whole.x0))]);
}

TEST(CmykSurface, CmykSurfacesReadAsInvertedInks) {
    const geom::Rect r{0, 0, 2, 1};
    // Without alpha: alpha 1.
    raster::Surface plain(color::PixelFormat{color::ColorMode::Cmyk, color::SampleType::U8, false});
    const float ink[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    plain.fill_rect(r, ink);
    const CmykBuffer a = cmyk_pixels_from_surface(plain, r);
    expect_pixel(a.pixels[1], {1 - 51 / 255.f, 1 - 102 / 255.f, 1 - 153 / 255.f, 1 - 204 / 255.f, 1.0f});
    // With alpha: the alpha sample.
    raster::Surface with_alpha(kCmykF32);
    const float v[5] = {0.2f, 0.4f, 0.6f, 0.8f, 0.3f};
    with_alpha.fill_rect(r, v);
    expect_pixel(cmyk_pixels_from_surface(with_alpha, r).pixels[0], {0.8f, 0.6f, 0.4f, 0.2f, 0.3f});
}

TEST(CmykSurface, RgbSurfacesConvertThroughTheCmykTransform) {
    // The default transforms are the built-in coated CMYK profile's; LittleCMS
    // opens the same profile.
    const auto coated = *cms::Profile::builtin(cms::BuiltinProfile::CoatedCmyk)->icc_bytes();
    const geom::Rect r{0, 0, 3, 1};
    raster::Surface rgb(color::kRgbaF32);
    const std::array<std::array<float, 4>, 3> px{{{1, 1, 1, 1}, {0.8f, 0.3f, 0.1f, 0.5f}, {0.2f, 0.6f, 0.9f, 1}}};
    for (std::int32_t x = 0; x < 3; ++x) rgb.set_pixel_f32(x, 0, px[static_cast<std::size_t>(x)]);
    const CmykBuffer b = cmyk_pixels_from_surface(rgb, r);
    expect_pixel(b.pixels[0], {1, 1, 1, 1, 1}, 0);  // white takes no ink
    for (std::size_t i = 1; i < 3; ++i) {
        const auto want = lcms_srgb_to_cmyk(coated, {px[i][0], px[i][1], px[i][2]});
        for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(b.pixels[i][p], 1 - want[p], 0.03f) << i << " " << p;
        EXPECT_EQ(b.pixels[i][4], px[i][3]);
    }
}

TEST(CmykSurface, ToRgba) {
    CmykBuffer b = CmykBuffer::transparent({0, 0, 2, 1});
    b.pixels[0] = {0.3f, 0.2f, 0.1f, 0.5f, 0.0f};
    b.pixels[1] = {1, 1, 1, 1, 0.5f};
    const RgbaF32Buffer out = cmyk_buffer_to_rgba(b);
    EXPECT_EQ(out.pixels[0], (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(out.pixels[1], (Pixel{1, 1, 1, 0.5f}));  // paper is the transform's white
}

class CmykFill : public ::testing::Test {
protected:
    doc::Document document = doc::Document::new_empty("fill", 64, 8, color::ColorMode::Cmyk, color::SampleType::F32);
    PatternCache patterns{document.patterns};
    CompositeCtx ctx = CompositeCtx::for_document(document, patterns);

    CmykBuffer fill(const doc::Fill& f, const geom::Rect& r) {
        const doc::Layer layer = doc::Layer::create("fill", doc::FillContent{f});
        return render_fill_cmyk(layer, f, r, ctx);
    }
};

TEST_F(CmykFill, SolidCmykColourKeepsItsInks) {
    const doc::SolidFill f{{color::ColorMode::Cmyk, {0.1f, 0.2f, 0.3f, 0.4f}, 0.7f}};
    const CmykBuffer b = fill(f, {0, 0, 4, 2});
    for (const InkPixel& p : b.pixels) EXPECT_EQ(p, (InkPixel{1 - 0.1f, 1 - 0.2f, 1 - 0.3f, 1 - 0.4f, 0.7f}));
}

TEST_F(CmykFill, SolidRgbColourThroughTheDocumentProfile) {
    const auto icc = cms::peer::synthetic_cmyk();
    const auto transforms = color::cmyk_transforms_for_profile(std::make_shared<const std::vector<std::uint8_t>>(icc));
    ASSERT_TRUE(transforms);
    const std::array<float, 3> rgb{0.85f, 0.35f, 0.2f};
    const CmykBuffer b = color::with_thread_cmyk_transform(
        transforms, [&] { return fill(doc::SolidFill{color::Color::rgb(rgb[0], rgb[1], rgb[2])}, {0, 0, 2, 2}); });
    const auto want = lcms_srgb_to_cmyk(icc, rgb);
    for (std::size_t p = 0; p < 4; ++p) EXPECT_NEAR(b.pixels[3][p], 1 - want[p], 0.03f) << p;
    // Not the built-in profile's separation.
    const auto coated = color::srgb_to_cmyk(rgb);
    float differ = 0;
    for (std::size_t p = 0; p < 4; ++p) differ = std::max(differ, std::fabs(b.pixels[3][p] - (1 - coated[p])));
    EXPECT_GT(differ, 0.02f);
}

TEST_F(CmykFill, GradientRendersOncePerPlate) {
    doc::GradientFill g;
    g.angle = 0;  // left to right
    g.stops = {{0, {color::ColorMode::Cmyk, {0.0f, 0.2f, 0.8f, 0.0f}, 1}},
               {1, {color::ColorMode::Cmyk, {1.0f, 0.6f, 0.0f, 0.6f}, 1}}};
    const PlateModeScope outer(2);  // whatever the thread had is put back
    const CmykBuffer b = fill(g, {0, 0, 64, 1});
    EXPECT_EQ(plate_mode(), 2);
    expect_pixel(b.pixels.front(), {1.0f, 0.8f, 0.2f, 1.0f, 1.0f}, 0.02f);
    expect_pixel(b.pixels.back(), {0.0f, 0.4f, 1.0f, 0.4f, 1.0f}, 0.02f);
    // Every plate runs from its first stop to its last, monotonically.
    for (std::size_t i = 1; i < b.pixels.size(); ++i) {
        EXPECT_LE(b.pixels[i][0], b.pixels[i - 1][0]);
        EXPECT_GE(b.pixels[i][2], b.pixels[i - 1][2]);
        EXPECT_LE(b.pixels[i][3], b.pixels[i - 1][3]);
    }
}

TEST(CmykContent, LayersWithoutPixelsAndMasks) {
    const doc::Document d = doc::Document::new_empty("c", 4, 4, color::ColorMode::Cmyk, color::SampleType::F32);
    const PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    const geom::Rect r{0, 0, 4, 1};
    // A shape without a cached raster paints nothing; an adjustment has no content.
    const auto shape = render_cmyk_content(doc::Layer::create("s", doc::ShapeContent{}), r, ctx);
    ASSERT_TRUE(shape);
    for (const InkPixel& p : shape->pixels) EXPECT_EQ(p[4], 0.0f);
    EXPECT_FALSE(render_cmyk_content(doc::Layer::create("a", doc::AdjustmentContent{doc::Invert{}}), r, ctx));
    // A mask scales alpha only.
    raster::Surface s(kCmykF32);
    const float v[5] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f};
    s.fill_rect(r, v);
    doc::Layer layer = doc::Layer::create("r", doc::RasterContent{s});
    layer.mask = doc::LayerMask::reveal_all();
    const float half = 0.5f;
    layer.mask->surface.fill_rect({2, 0, 4, 1}, {&half, 1});
    const auto c = render_cmyk_content(layer, r, ctx);
    expect_pixel(c->pixels[0], {0.9f, 0.8f, 0.7f, 0.6f, 1.0f}, 0.003f);
    expect_pixel(c->pixels[3], {0.9f, 0.8f, 0.7f, 0.6f, 128 / 255.f}, 0.003f);
}

TEST(CmykKnockoutStack, ScopeLimitAndLookups) {
    const geom::Rect r{0, 0, 2, 1};
    CmykBuffer base = CmykBuffer::transparent(r);
    for (InkPixel& p : base.pixels) p = {1, 1, 1, 1, 1};
    CmykBuffer mid = CmykBuffer::transparent(r);
    for (InkPixel& p : mid.pixels) p = {0.5f, 0.5f, 0.5f, 0.5f, 1};

    // Without a scope nothing is pushed and nothing is found.
    EXPECT_FALSE(push_cmyk_backdrop(mid, true));
    EXPECT_FALSE(cmyk_knockout::backdrop(doc::Knockout::Shallow, r));
    {
        cmyk_knockout::Scope scope(base);
        ASSERT_TRUE(push_cmyk_backdrop(mid, false));
        // Shallow: the top entry; deep: the nearest isolated one (the base).
        EXPECT_EQ(cmyk_knockout::backdrop(doc::Knockout::Shallow, r)->pixels, mid.pixels);
        EXPECT_EQ(cmyk_knockout::backdrop(doc::Knockout::Deep, r)->pixels, base.pixels);
        // A rectangle the entry covers only partly: transparent outside.
        const auto part = cmyk_knockout::backdrop(doc::Knockout::Deep, {1, 0, 3, 1});
        EXPECT_EQ(part->pixels[0], (InkPixel{1, 1, 1, 1, 1}));
        EXPECT_EQ(part->pixels[1], (InkPixel{0, 0, 0, 0, 0}));
        {
            // A nested scope sets the outer stack aside and puts it back.
            cmyk_knockout::Scope inner(mid);
            EXPECT_EQ(cmyk_knockout::depth(), 1u);
            std::size_t pushed = 0;
            while (push_cmyk_backdrop(mid, false)) ++pushed;
            EXPECT_EQ(cmyk_knockout::depth(), kKnockoutStackLimit);
            EXPECT_EQ(pushed, kKnockoutStackLimit - 1);
        }
        EXPECT_EQ(cmyk_knockout::depth(), 2u);
        pop_cmyk_backdrop();
        EXPECT_EQ(cmyk_knockout::backdrop(doc::Knockout::Shallow, r)->pixels, base.pixels);
    }
    EXPECT_EQ(cmyk_knockout::depth(), 0u);
    pop_cmyk_backdrop();  // harmless on an empty stack
}

}  // namespace
}  // namespace lf::compose
