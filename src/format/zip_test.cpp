#include "format/zip.h"

#include <sys/mman.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace lf::format {
namespace {

ByteView view(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes archive_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter w;
    for (const auto& [name, data] : entries) EXPECT_TRUE(zip_write_entry(w, name, view(data)).has_value());
    auto out = zip_finish_archive(std::move(w));
    EXPECT_TRUE(out.has_value());
    return *out;
}

// Offsets in the one-entry archive of "a" = "hello": local record at 0 (36
// bytes), central record at 36 (47 bytes), end record at 83.
constexpr std::size_t kCentral = 36;
constexpr std::size_t kEnd = 83;

Bytes hello_archive() { return archive_of({{"a", "hello"}}); }

std::string open_error(const Bytes& b) {
    auto a = zip_open_archive(b);
    return a ? std::string("opened") : a.error().message();
}

TEST(ZipWriter, OneEntryArchiveIsByteExactAndRepeatable) {
    const Bytes expected = {
        // local header
        0x50, 0x4b, 0x03, 0x04, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0x00, 0x86, 0xa6, 0x10, 0x36, 5, 0, 0, 0, 5, 0,
        0, 0, 1, 0, 0, 0, 'a', 'h', 'e', 'l', 'l', 'o',
        // central directory
        0x50, 0x4b, 0x01, 0x02, 20, 0, 20, 0, 0x00, 0x08, 0, 0, 0, 0, 0x21, 0x00, 0x86, 0xa6, 0x10, 0x36, 5, 0, 0, 0,
        5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a',
        // end record: 1 entry, directory of 47 bytes at 36
        0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 47, 0, 0, 0, 36, 0, 0, 0, 0, 0};
    ASSERT_EQ(expected.size(), 105u);
    EXPECT_EQ(hello_archive(), expected);
    EXPECT_EQ(hello_archive(), expected);
}

TEST(ZipWriter, RoundTripKeepsNamesSizesCrcsAndOrder) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"manifest.json", "{}"}, {"thumb.png", std::string(1000, 'x')}, {"empty", ""}, {"tiles/ab.zst", "\x28\xb5"}};
    const Bytes archive = archive_of(entries);
    auto opened = zip_open_archive(archive);
    ASSERT_TRUE(opened) << opened.error().message();
    ASSERT_EQ(opened->entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = opened->entries()[i];
        EXPECT_EQ(e.name, entries[i].first);
        EXPECT_EQ(e.method, 0);
        EXPECT_EQ(e.uncompressed_size, entries[i].second.size());
        EXPECT_EQ(e.compressed_size, entries[i].second.size());
        EXPECT_EQ(e.crc32, zip_crc32(view(entries[i].second)));
        EXPECT_EQ(opened->read_entry(e.name, 1000), bytes_of(entries[i].second));
    }
}

TEST(ZipReader, OpenFailuresAndOddButValidLayouts) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string expected;  // error text, or "opened"
    };
    std::vector<Case> cases;
    cases.push_back({"21 bytes", Bytes(21, 0), "corrupt .brloom bundle: not a zip archive (too short)"});
    cases.push_back({"no end record", Bytes(100, 0), "corrupt .brloom bundle: zip end-of-central-directory not found"});
    auto patched = [](auto fn) {
        Bytes b = hello_archive();
        fn(b);
        return b;
    };
    cases.push_back({"directory beyond end record", patched([](Bytes& b) { put32(b, kEnd + 16, 40); }),
                     "corrupt .brloom bundle: zip central directory out of range"});
    cases.push_back({"directory too small for a record", patched([](Bytes& b) { put32(b, kEnd + 12, 45); }),
                     "corrupt .brloom bundle: truncated zip central directory entry"});
    cases.push_back({"bad directory signature", patched([](Bytes& b) { b[kCentral + 3] = 9; }),
                     "corrupt .brloom bundle: bad zip central directory entry"});
    cases.push_back({"name past directory", patched([](Bytes& b) { put16(b, kCentral + 28, 2); }),
                     "corrupt .brloom bundle: zip entry name out of range"});
    cases.push_back({"encrypted", patched([](Bytes& b) { b[kCentral + 8] |= 1; }),
                     "unsupported .brloom feature: encrypted zip entries"});
    cases.push_back({"extra field past directory", patched([](Bytes& b) { put16(b, kCentral + 30, 1); }),
                     "corrupt .brloom bundle: zip central directory entry out of range"});
    cases.push_back({"local header past the end", patched([](Bytes& b) { put32(b, kCentral + 42, 102); }),
                     "corrupt .brloom bundle: truncated zip"});
    cases.push_back({"local header cut short", patched([](Bytes& b) {
                         // A local signature as the last four bytes (the archive comment).
                         put16(b, kEnd + 20, 4);
                         b.insert(b.end(), {0x50, 0x4b, 0x03, 0x04});
                         put32(b, kCentral + 42, 105);
                     }),
                     "corrupt .brloom bundle: truncated zip"});
    cases.push_back({"local header is no local header", patched([](Bytes& b) { put32(b, kCentral + 42, 83); }),
                     "corrupt .brloom bundle: bad zip local header"});
    cases.push_back({"bad local signature", patched([](Bytes& b) { b[2] = 9; }),
                     "corrupt .brloom bundle: bad zip local header"});
    cases.push_back({"data past the end", patched([](Bytes& b) { put32(b, kCentral + 20, 100); }),
                     "corrupt .brloom bundle: zip entry `a` out of range"});
    for (const Case& c : cases) EXPECT_EQ(open_error(c.bytes), c.expected) << c.what;
}

TEST(ZipReader, EndRecordSearchWindow) {
    // A bare end record is an empty archive.
    Bytes empty(22, 0);
    put32(empty, 0, 0x06054B50);
    auto a = zip_open_archive(empty);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->entries().empty());

    // The longest comment still leaves the end record in reach; one byte more does not.
    Bytes longest = hello_archive();
    put16(longest, kEnd + 20, 65535);
    longest.resize(longest.size() + 65535, 'c');
    a = zip_open_archive(longest);
    ASSERT_TRUE(a) << a.error().message();
    EXPECT_EQ(a->entries().size(), 1u);
    longest.push_back('c');
    EXPECT_EQ(open_error(longest), "corrupt .brloom bundle: zip end-of-central-directory not found");

    // A signature inside the comment, nearer the end, wins.
    Bytes decoy = hello_archive();
    Bytes fake(22, 0);
    put32(fake, 0, 0x06054B50);
    put16(decoy, kEnd + 20, 22);
    decoy.insert(decoy.end(), fake.begin(), fake.end());
    a = zip_open_archive(decoy);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->entries().empty());
}

TEST(ZipReader, LooksUpNamesByExactDecodedText) {
    const Bytes archive = archive_of({{"dup", "first"}, {"dup", "second"}, {"bad\xff\xc3name", "x"}});
    auto a = zip_open_archive(archive);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->read_entry("dup", 100), bytes_of("first"));
    EXPECT_EQ(a->entries()[2].name, "bad\xEF\xBF\xBD\xEF\xBF\xBDname");
    EXPECT_EQ(a->read_entry("bad\xff\xc3name", 100).error().message(),
              "corrupt .brloom bundle: missing `bad\xff\xc3name`");
    EXPECT_EQ(a->read_entry("Dup", 100).error(), FormatError::corrupt("missing `Dup`"));
}

TEST(ZipReader, UsesOnlyTheDirectorysSizesAndCrc) {
    // A local header with another name and zeroed sizes, as streaming writers
    // leave it before a data descriptor.
    Bytes b = hello_archive();
    b[30] = 'z';
    put32(b, 14, 0);
    put32(b, 18, 0);
    put32(b, 22, 0);
    auto a = zip_open_archive(b);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->read_entry("a", 5), bytes_of("hello"));
}

TEST(ZipReader, ReadChecks) {
    struct Case {
        const char* what;
        void (*patch)(Bytes&);
        std::uint64_t cap;
        std::string expected;  // error text or the content
    };
    const Case cases[] = {
        {"size equal to the cap", [](Bytes&) {}, 5, "hello"},
        {"size above the cap", [](Bytes&) {}, 4, "limit exceeded: zip entry `a` is 5 bytes (max 4)"},
        {"unknown method", [](Bytes& b) { put16(b, kCentral + 10, 12); }, 5,
         "unsupported .brloom feature: zip compression method 12 for `a`"},
        {"stored sizes differ", [](Bytes& b) { put32(b, kCentral + 24, 4); }, 5,
         "corrupt .brloom bundle: zip entry `a` has wrong size"},
        {"bad crc", [](Bytes& b) { b[kCentral + 16] ^= 1; }, 5,
         "corrupt .brloom bundle: zip entry `a` failed its CRC check"},
    };
    for (const Case& c : cases) {
        Bytes b = hello_archive();
        c.patch(b);
        auto a = zip_open_archive(b);
        ASSERT_TRUE(a) << c.what;
        auto r = a->read_entry("a", c.cap);
        EXPECT_EQ(r ? std::string(r->begin(), r->end()) : r.error().message(), c.expected) << c.what;
    }

    // An empty entry matches only a CRC of 0.
    Bytes empty = archive_of({{"e", ""}});
    auto a = zip_open_archive(empty);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->read_entry("e", 0), Bytes{});
    put32(empty, 36 - 5 + 16, 1);  // the central record starts at 31
    a = zip_open_archive(empty);
    EXPECT_EQ(a->read_entry("e", 0).error().message(), "corrupt .brloom bundle: zip entry `e` failed its CRC check");
}

Bytes raw_deflate(std::string_view data) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&zs, data.size()));
    zs.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A one-entry archive "d" whose data is `stored`, declared as a deflate entry
// of `declared_size` bytes with the CRC of `content`.
Bytes deflate_archive(const Bytes& stored, std::uint32_t declared_size, std::string_view content) {
    ZipWriter w;
    EXPECT_TRUE(zip_write_entry(w, "d", stored));
    Bytes b = *zip_finish_archive(std::move(w));
    const std::size_t central = 30 + 1 + stored.size();
    put16(b, central + 10, 8);
    put32(b, central + 16, zip_crc32(view(content)));
    put32(b, central + 24, declared_size);
    return b;
}

std::string read_d(const Bytes& archive, std::uint64_t cap) {
    auto a = zip_open_archive(archive);
    if (!a) return a.error().message();
    auto r = a->read_entry("d", cap);
    return r ? std::string(r->begin(), r->end()) : r.error().message();
}

TEST(ZipReader, DeflateEntries) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + "\n";
    const Bytes good = raw_deflate(text);
    const auto size = static_cast<std::uint32_t>(text.size());

    EXPECT_EQ(read_d(deflate_archive(good, size, text), size), text);

    Bytes trailing = good;
    trailing.insert(trailing.end(), {1, 2, 3});
    EXPECT_EQ(read_d(deflate_archive(trailing, size, text), size), text) << "input after the stream is ignored";

    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    EXPECT_EQ(read_d(deflate_archive(cut, size, text), size),
              "corrupt .brloom bundle: zip entry `d`: incomplete deflate stream");
    EXPECT_EQ(read_d(deflate_archive(Bytes{}, size, text), size),
              "corrupt .brloom bundle: zip entry `d`: incomplete deflate stream");
    EXPECT_EQ(read_d(deflate_archive(Bytes(16, 0xff), size, text), size),
              "corrupt .brloom bundle: zip entry `d`: corrupt deflate stream");

    // Fewer or more bytes than declared, including a stream that would expand
    // far past both the declared size and the cap.
    EXPECT_EQ(read_d(deflate_archive(good, size + 1, text), size + 1),
              "corrupt .brloom bundle: zip entry `d` has wrong size");
    EXPECT_EQ(read_d(deflate_archive(good, size - 1, text), size),
              "corrupt .brloom bundle: zip entry `d` has wrong size");
    const Bytes bomb = raw_deflate(std::string(50'000'000, 'z'));
    EXPECT_EQ(read_d(deflate_archive(bomb, 10, "0123456789"), 1000),
              "corrupt .brloom bundle: zip entry `d` has wrong size");
}

TEST(ZipWriter, EntryLimitKeepsTheWriterIntact) {
    ZipWriter w;
    for (int i = 0; i < 65535; ++i) ASSERT_TRUE(zip_write_entry(w, "e", {}));
    auto refused = zip_write_entry(w, "one too many", view("x"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "unsupported .brloom feature: more than 65535 zip entries (ZIP64 not supported)");
    auto archive = zip_finish_archive(std::move(w));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->size(), 65535u * (30 + 1 + 46 + 1) + 22);
    auto a = zip_open_archive(*archive);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->entries().size(), 65535u);
}

TEST(ZipWriter, RefusesEntriesOf4GiB) {
    // Reserved address space only: the size check comes before any byte is read.
    const std::size_t size = std::size_t{1} << 32;
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    ZipWriter w;
    ASSERT_TRUE(zip_write_entry(w, "a", view("hello")));
    auto refused = zip_write_entry(w, "big", ByteView(static_cast<const std::uint8_t*>(p), size));
    munmap(p, size);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FormatError::unsupported("zip entry over 4 GiB"));
    EXPECT_EQ(zip_finish_archive(std::move(w)), hello_archive());
}

}  // namespace
}  // namespace lf::format
