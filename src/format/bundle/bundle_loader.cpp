#include "format/bundle/bundle_loader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "doc/layer_id.h"
#include "format/bundle/convert.h"
#include "format/content_fetcher.h"
#include "format/manifest/read_manifest.h"
#include "format/zip.h"

namespace lf::format {

std::expected<Bytes, FormatError> FolderEntrySource::read_entry(std::string_view name, std::uint64_t max_bytes) const {
    const std::filesystem::path path = folder_ / std::filesystem::path(std::string(name));
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return std::unexpected(FormatError::corrupt(fmt::format("missing `{}`", name)));
    const auto length = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(path, ec) : 0;
    if (!ec && length > max_bytes)
        return std::unexpected(FormatError::limit_exceeded(fmt::format("`{}` is {} bytes (max {})", name, length, max_bytes)));
    auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(FormatError::io_error(bytes.error()));
    return std::move(*bytes);
}

namespace {

std::expected<doc::Document, FormatError> load_once(const EntrySource& source, const LoadOptions& options,
                                                    const manifest::Manifest& manifest, bool keep_ids,
                                                    ConvertContext*& out_ctx, std::unique_ptr<ConvertContext>& holder,
                                                    std::unique_ptr<ContentFetcher>& fetcher) {
    fetcher = std::make_unique<ContentFetcher>(source, options);
    holder = std::make_unique<ConvertContext>(ConvertContext{*fetcher, keep_ids, {}, 0, {}, false, {}});
    out_ctx = holder.get();
    return convert_manifest_to_document(*holder, manifest);
}

}  // namespace

std::expected<doc::Document, FormatError> load_document_from_source(const EntrySource& source, const LoadOptions& options) {
    auto manifest = manifest::read_manifest_json(source, options.max_manifest_bytes);
    if (!manifest) return std::unexpected(manifest.error());
    ConvertContext* ctx = nullptr;
    std::unique_ptr<ConvertContext> holder;
    std::unique_ptr<ContentFetcher> fetcher;
    auto document = load_once(source, options, *manifest, options.keep_ids, ctx, holder, fetcher);
    if (!document || !options.keep_ids) return document;

    const std::uint64_t taken = doc::new_layer_id();
    const std::uint64_t largest = ctx->largest_kept_id;
    bool renew = ctx->repeated_id;
    if (!renew && largest >= taken && largest - taken > doc::kMaxStoredIdLead) renew = true;
    if (!renew && options.id_in_use) {
        for (std::uint64_t id : ctx->kept_ids)
            if (options.id_in_use(id)) {
                renew = true;
                break;
            }
    }
    if (renew) {
        // Read again: tiles and blobs are fetched and verified anew, and every
        // layer and the document take fresh ids.
        return load_once(source, options, *manifest, false, ctx, holder, fetcher);
    }
    if (largest >= taken) doc::raise_layer_ids_past(largest);
    return document;
}

std::expected<doc::Document, FormatError> load_bundle_from_bytes(ByteView bytes, const LoadOptions& options) {
    auto archive = zip_open_archive(bytes);
    if (!archive) return std::unexpected(archive.error());
    return load_document_from_source(*archive, options);
}

std::expected<doc::Document, FormatError> load_bundle_from_path(const std::filesystem::path& path, const LoadOptions& options) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return load_document_from_source(FolderEntrySource(path), options);
    auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(FormatError::io_error(bytes.error()));
    return load_bundle_from_bytes(*bytes, options);
}

bool is_native_bundle(ByteView bytes) {
    static constexpr std::uint8_t kSig[4] = {0x50, 0x4B, 0x03, 0x04};
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kSig, 4) != 0) return false;
    if (bytes.size() >= 43 && bytes[26] == 13 && bytes[27] == 0 && std::memcmp(bytes.data() + 30, "manifest.json", 13) == 0)
        return true;
    auto archive = zip_open_archive(bytes);
    if (!archive) return false;
    for (const auto& e : archive->entries())
        if (e.name == "manifest.json") return true;
    return false;
}

std::string file_size_text(std::uint64_t length) {
    if (length < 1000) return fmt::format("{} bytes", length);
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(length) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    return fmt::format("{:.2f} {}", value, kUnits[unit]);
}

std::expected<Bytes, IoError> reserve_file_buffer(std::uint64_t length) {
    Bytes buffer;
    if (length == 0) return buffer;
    try {
        if (length > buffer.max_size()) throw std::bad_alloc();
        buffer.reserve(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return std::unexpected(IoError{IoErrorKind::Other,
                                       fmt::format("not enough memory to read the whole file ({})", file_size_text(length))});
    } catch (const std::length_error&) {
        return std::unexpected(IoError{IoErrorKind::Other,
                                       fmt::format("not enough memory to read the whole file ({})", file_size_text(length))});
    }
    return buffer;
}

std::expected<Bytes, IoError> read_whole_file(const std::filesystem::path& path, std::uint64_t chunk_bytes,
                                              const std::function<bool()>& cancelled) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(IoError::from_errno(errno));
    struct stat st {};
    const std::uint64_t length = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    auto buffer = reserve_file_buffer(length);
    if (!buffer) {
        ::close(fd);
        return std::unexpected(buffer.error());
    }
    const std::size_t chunk = static_cast<std::size_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(chunk_bytes, 1ull << 30)));
    try {
        // Reads go straight into the reserved room; past it (the file grew, or
        // its length was unknown) through a small probe buffer, so the last
        // read that finds the end never forces the buffer to grow.
        std::vector<std::uint8_t> probe;
        for (;;) {
            if (cancelled && cancelled()) {
                ::close(fd);
                return std::unexpected(IoError{IoErrorKind::Interrupted, "reading was cancelled"});
            }
            const std::size_t room = buffer->capacity() - buffer->size();
            std::uint8_t* target;
            std::size_t want;
            const std::size_t old = buffer->size();
            if (room > 0) {
                want = std::min(chunk, room);
                buffer->resize(old + want);
                target = buffer->data() + old;
            } else {
                want = std::min<std::size_t>(chunk, 65536);
                probe.resize(want);
                target = probe.data();
            }
            const ssize_t n = ::read(fd, target, want);
            if (room > 0) buffer->resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
            if (n < 0) {
                if (errno == EINTR) continue;
                const int code = errno;
                ::close(fd);
                return std::unexpected(IoError::from_errno(code));
            }
            if (n == 0) break;
            if (room == 0) buffer->insert(buffer->end(), probe.begin(), probe.begin() + n);
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return std::unexpected(IoError{IoErrorKind::Other, fmt::format("not enough memory to read the whole file ({})",
                                                                       file_size_text(length))});
    }
    ::close(fd);
    return std::move(*buffer);
}

}  // namespace lf::format
