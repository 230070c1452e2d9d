#pragma once
// Conversion of Photoshop layer data between byte orders. Layered TIFF files
// written little-endian store every number little-endian and every
// four-character code reversed ("MIB8" for "8BIM"); the rest of the codec reads
// and writes big-endian only. The converter rewrites a run of tagged blocks,
// structure by structure; a block whose layout it does not know is left out
// with a note when the order actually changes.

#include <functional>
#include <string>
#include <vector>

#include "psd/bytes.h"

namespace lf::psd {

inline constexpr std::uint64_t MAX_CONVERSION_NESTING = 64;
inline constexpr const char* TOO_LARGE_FOR_32_BITS = "structure too large for a 32-bit length";

struct ConvertedBytes {
    Bytes bytes;
    std::vector<std::string> notes;  // the blocks left out and why, in data order
};

// One level of conversion: reads in the source order, writes in the target order.
class ByteOrderConverter {
public:
    ByteOrderConverter(ByteView input, bool psb, bool source_le, bool target_le, std::uint64_t nesting);

    Bytes out;
    std::vector<std::string> notes;
    PsdReader in;
    std::uint64_t nesting;
    bool psb;
    bool source_le;
    bool target_le;

    bool changes_order() const { return source_le != target_le; }
    ByteOrderConverter nested(ByteView input, std::uint64_t level) const;

    PsdResult<std::uint16_t> u16();
    PsdResult<std::uint32_t> u32();
    PsdResult<std::uint64_t> u64();
    PsdResult<FourCC> code();  // returned in reading order
    PsdResult<std::uint8_t> copy_byte();
    PsdResult<void> copy_bytes(std::uint64_t n);
    void copy_rest();
    PsdResult<void> u16_run(std::uint64_t n);
    PsdResult<void> u32_run(std::uint64_t n);
    PsdResult<void> u64_run(std::uint64_t n);
    void u16_run_lenient(std::uint64_t n);
    void all_u16();
    void all_u32();
    PsdResult<void> pascal_string(std::uint64_t alignment);
    PsdResult<void> unicode_string();
    PsdResult<void> desc_id();
    PsdResult<void> desc_class();
    void row_counts(std::uint64_t rows, bool force32);
    PsdResult<void> channel_image(std::uint64_t rows, bool force32);
    PsdResult<void> descriptor();
    PsdResult<void> versioned_descriptor();
    // Tries a versioned descriptor (or a 32-bit value and one) that ends the data
    // but for up to 3 zero bytes; restores everything when it does not fit.
    bool try_descriptor_block();

    // A length-prefixed inner structure converted on a nested converter at the
    // same level; `counts_itself` adds the field's own 4 bytes to the length.
    using Body = std::function<PsdResult<void>(ByteOrderConverter&)>;
    PsdResult<void> inner(bool wide, const Body& body, bool counts_itself = false);

    void put_u16(std::uint16_t v);
    void put_u32(std::uint32_t v);
    void put_u64(std::uint64_t v);
    void put_code(const FourCC& c);
    // Patches a length field written as a placeholder at `at`.
    PsdResult<void> patch_length(std::size_t at, bool wide, std::uint64_t value);
    // Appends a nested converter's output and notes.
    void absorb(ByteOrderConverter& child);
};

PsdResult<ConvertedBytes> convert_byte_order(ByteView data, bool psb, bool source_le, bool target_le);
PsdResult<void> convert_tagged_blocks(ByteOrderConverter& c);
PsdResult<void> convert_layer_info_byte_order(ByteOrderConverter& c);
PsdResult<ConvertedBytes> convert_image_resources(ByteView data, bool source_le, bool target_le);
// Path records (vector masks after their version and flags, path resources).
void convert_path_records(ByteOrderConverter& c);

}  // namespace lf::psd
