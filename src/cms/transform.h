#pragma once
// Colour transforms between two profiles.
//
// Building a transform:
//  1. each profile gives a stage list between its device space and the
//     profile connection space (device_to_pcs of the source, pcs_to_device of
//     the destination), chosen by rendering intent;
//  2. the two sides are joined in the PCS with the Lab/XYZ conversion, the
//     absolute-colorimetric white scaling or the black-point compensation the
//     intent and switches ask for (build_transform_pipeline);
//  3. the joined list is simplified and precomputed into fast evaluation data
//     (ColorTransform::from_pipeline): output tables for the destination's
//     final tone curves and one kernel - a shaper (curves and a matrix), a
//     sampled lattice, or direct stage-by-stage evaluation - plus lookup
//     tables for 8-bit input;
//  4. the lattice node of the source white is pinned to the destination white.
//
// A finished ColorTransform is immutable and shared between threads. It is
// applied to interleaved pixel buffers (f32, 8-bit, 16-bit, whole buffers or
// lists of rows) on the shared worker pool in chunks of 8192 pixels once a
// call has 16384 pixels or more; results never depend on the thread count.
//
// The flags word: bit 0 black-point compensation, bit 8 exact (stage-by-stage)
// evaluation of f32 data, bits 16-23 the rendering intent. Every caller sets
// the exact bit; make_transform_flags builds the word.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "cms/clut.h"
#include "cms/curve.h"
#include "cms/pipeline.h"
#include "cms/profile.h"
#include "cms/shaper.h"
#include "core/sample_type.h"

namespace lf::cms {

inline constexpr std::uint32_t kFlagBlackPointCompensation = 0x1;
inline constexpr std::uint32_t kFlagExactFloat = 0x100;

// (intent << 16) | exact bit | black-point bit.
constexpr std::uint32_t make_transform_flags(RenderingIntent intent, bool black_point_compensation) {
    return (static_cast<std::uint32_t>(intent) << 16) | kFlagExactFloat |
           (black_point_compensation ? kFlagBlackPointCompensation : 0u);
}
// The flags of the fixed conversions: relative colorimetric, black-point
// compensation on, exact evaluation (0x10101).
inline constexpr std::uint32_t kDefaultTransformFlags =
    make_transform_flags(RenderingIntent::RelativeColorimetric, true);

// The intent in bits 16-23 of a flags word (values above 3 read as relative
// colorimetric).
RenderingIntent intent_from_flags(std::uint32_t flags);

// One side of a transform: a stage list and the PCS at its PCS end.
struct ProfileSide {
    std::vector<Stage> stages;
    bool pcs_is_lab = false;
};

// The device-to-PCS side of a profile for an intent: the intent's AToB tag
// (else AToB0) with its PCS decoding, else the colour space's own rules
// (matrix/TRC for RGB, the gray curve for Gray, the encodings for Lab/XYZ).
IccResult<ProfileSide> device_to_pcs(const Profile& profile, RenderingIntent intent);
// The PCS-to-device side, mirroring device_to_pcs with the BToA tags.
IccResult<ProfileSide> pcs_to_device(const Profile& profile, RenderingIntent intent);

// The luminance Y (clamped to 0..0.5) of a device colour through a
// device-to-PCS side.
double black_point_luminance(const ProfileSide& side, std::span<const float> device);
// The black point luminance (0..0.5) the profile reaches for an intent.
IccResult<double> detect_black_point(const Profile& profile, RenderingIntent intent);
// The black point luminance of a profile used as the destination: for the
// perceptual and saturation tables of a version-2 table profile, where the
// round trip through those tables bottoms out; else detect_black_point.
IccResult<double> detect_destination_black_point(const Profile& profile, RenderingIntent intent);

// The joined stage list from the source's device space to the destination's.
IccResult<std::vector<Stage>> build_transform_pipeline(const Profile& source, const Profile& destination,
                                                       RenderingIntent intent, bool black_point_compensation);

// The device white of a colour space as f32 samples (Lab, Rgb, Gray, Cmyk,
// Cmy); empty for every other space.
std::vector<float> device_white(const ColorSpace& cs);

class ColorTransform {
public:
    // Per input of a lattice: node offset and fraction for each 8-bit value.
    struct IndexEntry {
        std::uint32_t offset = 0;
        float fraction = 0.0f;
    };
    using IndexTable = std::array<IndexEntry, 256>;
    using OutputTable = std::array<float, 4096>;

    struct Lattice {
        Clut table;
    };
    struct Direct {};
    using Kernel = std::variant<Shaper, Lattice, Direct>;

    // A row of apply_collect: source and destination byte runs.
    struct RowPair {
        std::span<const std::uint8_t> src;
        std::span<std::uint8_t> dst;
    };

    // From a source to a destination profile. Fails with the profile's error
    // when a side cannot be built or the profile class cannot take part.
    static IccResult<ColorTransform> create(const Profile& source, const Profile& destination,
                                            std::uint32_t flags = kDefaultTransformFlags);
    // Source -> proof (intent, black-point switch), clamped to the proof
    // device range, -> display (absolute colorimetric when simulating paper,
    // else relative colorimetric with black-point compensation).
    static IccResult<ColorTransform> new_proofing(const Profile& source, const Profile& proof, const Profile& display,
                                                  RenderingIntent intent, bool black_point_compensation,
                                                  bool simulate_paper);
    // Simplifies the stage list and precomputes the fast evaluation data.
    static ColorTransform from_pipeline(std::vector<Stage> stages, std::size_t in, std::size_t out,
                                        std::uint32_t flags);

    std::size_t in_channels() const { return in_; }
    std::size_t out_channels() const { return out_; }
    std::uint16_t flags() const { return flags_; }
    RenderingIntent intent() const { return intent_; }
    bool exact_float() const { return (flags_ & kFlagExactFloat) != 0; }
    const Pipeline& pipeline() const { return pipeline_; }
    const Kernel& kernel() const { return kernel_; }
    const std::vector<OutputTable>& output_tables() const { return output_tables_; }
    const std::vector<IndexTable>& index_tables() const { return index_tables_; }

    // Fast evaluation of one pixel through the kernel and the output tables.
    // `in` holds in_channels() values, `out` receives out_channels() values
    // (both at most 16).
    void eval_pixel(const float* in, float* out) const;
    // Stage-by-stage evaluation of one pixel.
    void eval_exact(const float* in, float* out) const;

    // Whole pixels from src to dst; strides in samples. With copy_extra the
    // samples after the colour channels are copied unchanged.
    void apply(std::span<const float> src, std::size_t src_stride, std::span<float> dst, std::size_t dst_stride,
               bool copy_extra) const;
    void apply_bytes(std::span<const std::uint8_t> src, std::size_t src_stride, std::span<std::uint8_t> dst,
                     std::size_t dst_stride, bool copy_extra) const;
    // Every row pair, each read and written in `sample` (little-endian for
    // U16/F32, no alignment needed); rows run as independent jobs.
    void apply_collect(core::SampleType sample, std::vector<RowPair> rows, std::size_t src_stride,
                       std::size_t dst_stride, bool copy_extra) const;
    // Every whole pixel in place; the first out_channels() samples of each
    // pixel are overwritten, the rest untouched.
    void apply_in_place(std::span<float> data, std::size_t stride) const;

    // The size of one parallel chunk and the pixel count from which a call
    // is split into chunks.
    static constexpr std::size_t kChunkPixels = 8192;
    static constexpr std::size_t kParallelThreshold = 16384;

private:
    // Constant parts of the stage-by-stage evaluation worked out once: per
    // inverse-curve stage, the prepared inverse of each parametric curve.
    struct ExactPlan {
        std::vector<std::vector<std::optional<Curve::ParametricInverse>>> inverses;
    };

    void run_f32(const float* src, std::size_t ss, float* dst, std::size_t ds, std::size_t pixels,
                 std::size_t extra) const;
    void run_u8(const std::uint8_t* src, std::size_t ss, std::uint8_t* dst, std::size_t ds, std::size_t pixels,
                std::size_t extra) const;
    void run_u16(const std::uint16_t* src, std::size_t ss, std::uint16_t* dst, std::size_t ds, std::size_t pixels,
                 std::size_t extra) const;
    void output_stage(const float* v, float* out) const;
    std::size_t extra_samples(std::size_t src_stride, std::size_t dst_stride) const;
    static std::shared_ptr<const ExactPlan> build_exact_plan(const Pipeline& p);


    Pipeline pipeline_;
    std::shared_ptr<const ExactPlan> exact_;
    std::vector<IndexTable> index_tables_;
    std::vector<OutputTable> output_tables_;
    Kernel kernel_ = Direct{};
    std::size_t in_ = 0;
    std::size_t out_ = 0;
    std::uint16_t flags_ = 0;
    RenderingIntent intent_ = RenderingIntent::Perceptual;
};

}  // namespace lf::cms
