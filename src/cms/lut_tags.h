#pragma once
// The lookup-table tag types of the AToB and BToA tags: lut8 ('mft1'), lut16
// ('mft2'), lutAtoB ('mAB ') and lutBtoA ('mBA '), decoded into pipeline stages
// and encoded back. Every stage list the decoder produces has a shape the
// encoders accept, so a profile that was read is written with the same kinds.
// All reads are bounded by the tag's own size; offsets count from the tag start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cms/profile.h"

namespace lf::cms {

// The CLUT size limit of every table the reader accepts (64 MiB of f32 values).
inline constexpr std::uint64_t kMaxClutEntries = 16777216;

// Absent when the table has no entry with that signature. `for_atob` tells an
// AToB from a BToA tag (only the lut8/lut16 matrix depends on it).
IccResult<std::optional<LutTag>> parse_lut_tag(const TagTable& table, std::uint32_t signature, bool for_atob);
// Decodes one tag's bytes.
IccResult<LutTag> decode_lut_tag(std::span<const std::uint8_t> tag, bool for_atob);

// lut8/lut16 input or output tables: `count` tables of `entries` samples of
// `width` bytes from `cursor`, which advances past them.
IccResult<std::vector<Curve>> read_lut_tables(std::span<const std::uint8_t> tag, std::size_t& cursor,
                                              std::size_t count, std::size_t entries, std::size_t width);
// `count` curve elements from `offset`, each starting on a multiple of 4 after the previous.
IccResult<std::vector<Curve>> read_curve_set(std::span<const std::uint8_t> tag, std::size_t offset, std::size_t count);
// 3x3 matrix and 3 offsets of a lutAtoB/lutBtoA tag.
IccResult<Stage> read_lutab_matrix(std::span<const std::uint8_t> tag, std::size_t offset);
// The CLUT element of a lutAtoB/lutBtoA tag.
IccResult<Stage> read_lutab_clut(std::span<const std::uint8_t> tag, std::size_t offset, std::size_t inputs,
                                 std::size_t outputs);

// A 3x3 matrix stage with zero offsets.
Stage matrix_stage(const Matrix3& m);

// The bytes of an 'mft1' ('mft2' when sixteen_bit) tag, or nothing when the
// stages are not [Curves, Clut, Curves] or [Matrix 3x3, Curves, Clut, Curves]
// with one grid size for every input.
std::optional<std::vector<std::uint8_t>> encode_lut8_16(std::span<const Stage> stages, bool sixteen_bit);
// The bytes of an 'mAB ' (for_atob) or 'mBA ' tag, or nothing when the stages
// have no lutAtoB/lutBtoA shape.
std::optional<std::vector<std::uint8_t>> encode_lutab(const LutTag& lut, bool for_atob);
// Appends each curve as a curve element padded to a multiple of 4.
void write_curve_set(std::vector<std::uint8_t>& out, std::span<const Curve> curves);

}  // namespace lf::cms
