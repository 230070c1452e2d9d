#pragma once
// Safe replacement of a whole file: the bytes go to a fresh temporary file in
// the destination's folder, are flushed to the disk, and replace the
// destination in one rename; the folder is then synced so the rename lasts.
// Until the rename succeeds the destination is untouched, and every failure
// after the temporary file exists removes it again.
//
// Temporary files are named ".{first 64 characters of the name}.{pid}-{n}.blsave.tmp"
// with n from one process-wide counter, so a name is never reused; only a
// crash leaves one behind.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "format/bytes.h"
#include "format/io_error.h"

namespace lf::format {

// The file operations safe_write_file reaches the disk through.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Creates the file (AlreadyExists when anything is at the path), writes all
    // bytes, flushes them to the disk and closes the file, also on failure.
    virtual std::expected<void, IoError> write_new(const std::filesystem::path& path, ByteView bytes) = 0;
    // Moves `from` onto `to` in one step, replacing an existing `to`.
    virtual std::expected<void, IoError> rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual std::expected<void, IoError> remove(const std::filesystem::path& path) = 0;
    // Makes a completed rename inside `folder` durable.
    virtual std::expected<void, IoError> sync_folder(const std::filesystem::path& folder) = 0;
    // Gives `to` the permission bits of `from`.
    virtual std::expected<void, IoError> copy_permissions(const std::filesystem::path& from,
                                                          const std::filesystem::path& to) = 0;
};

// The file operations of this system. `rename` refuses, with PermissionDenied,
// to replace a read-only destination: a regular file with none of its write
// permission bits set, or one the process may not write. (Linux itself lets a
// rename replace such a file, since only the folder's permissions count.)
class SystemFileOps final : public FileOps {
public:
    std::expected<void, IoError> write_new(const std::filesystem::path& path, ByteView bytes) override;
    std::expected<void, IoError> rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    std::expected<void, IoError> remove(const std::filesystem::path& path) override;
    std::expected<void, IoError> sync_folder(const std::filesystem::path& folder) override;
    std::expected<void, IoError> copy_permissions(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) override;
};

inline constexpr std::uint64_t kSafeWriteFirstDelayMs = 10;
inline constexpr std::uint32_t kSafeWriteRenameRetries = 7;

// Writes `bytes` to `path` safely. A rename refused with PermissionDenied is
// retried `rename_retries` times, waiting first_delay_ms and doubling the wait
// each time. Failure texts begin "cannot save {path}" and end "the original
// file was not changed", except "{path}: not a file path",
// "cannot create the folder {folder}: {cause}" and
// "{folder}: could not create a temporary file".
std::expected<void, IoError> safe_write_file(FileOps& ops, std::uint64_t first_delay_ms, std::uint32_t rename_retries,
                                             const std::filesystem::path& path, ByteView bytes);

// The same with SystemFileOps, 10 ms and 7 retries, as every caller uses it.
std::expected<void, IoError> safe_write_file(const std::filesystem::path& path, ByteView bytes);

// The name of a temporary file for the destination file name `file_name`;
// takes the next value of the process-wide counter.
std::string temp_file_name(std::string_view file_name);

}  // namespace lf::format
