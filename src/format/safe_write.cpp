#include "format/safe_write.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "format/utf8.h"

namespace lf::format {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnchanged = "the original file was not changed";
constexpr int kTempAttempts = 8;

std::atomic<std::uint64_t> g_temp_counter{0};

std::unexpected<IoError> errno_error() { return std::unexpected(IoError::from_errno(errno)); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

struct Target {
    fs::path folder;
    std::string name;  // raw bytes of the last component
};

// The folder and file name of `target`, read the way the standard library of
// the original reads a path: trailing separators and "." components do not
// count, and a path ending in "..", a root or nothing has no file name.
std::optional<Target> split_target(const fs::path& target) {
    std::string s = target.native();
    for (;;) {
        if (s.size() > 1 && s.back() == '/') {
            s.pop_back();
        } else if (s.size() > 2 && s.ends_with("/.")) {
            s.resize(s.size() - 2);
        } else {
            break;
        }
    }
    const std::size_t slash = s.rfind('/');
    const std::string name = slash == std::string::npos ? s : s.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string folder = slash == std::string::npos ? std::string() : s.substr(0, slash);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return Target{fs::path(slash == 0 ? "/" : "."), name};
    return Target{fs::path(folder), name};
}

// Saving through a symbolic link replaces the file it points to; a link that
// cannot be resolved is itself the target.
fs::path resolve_target(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::is_symlink(st)) return path;
    fs::path resolved = fs::canonical(path, ec);
    return ec ? path : resolved;
}

IoError with_text(const IoError& cause, IoErrorKind kind, std::string text) {
    return IoError{kind, std::move(text), cause.os_code};
}

}  // namespace

std::string temp_file_name(std::string_view file_name) {
    const std::uint64_t n = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
    return fmt::format(".{}.{}-{}.blsave.tmp", utf8_prefix(file_name, 64), ::getpid(), n);
}

std::expected<void, IoError> SystemFileOps::write_new(const fs::path& path, ByteView bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return errno_error();
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error();
        }
        if (n == 0) return std::unexpected(IoError{IoErrorKind::WriteZero, "failed to write whole buffer", 0});
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return errno_error();
    return {};
}

std::expected<void, IoError> SystemFileOps::rename(const fs::path& from, const fs::path& to) {
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const bool no_write_bits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        const bool denied =
            ::faccessat(AT_FDCWD, to.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
        if (no_write_bits || denied) return std::unexpected(IoError::from_errno(EACCES));
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_error();
    return {};
}

std::expected<void, IoError> SystemFileOps::remove(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return errno_error();
    return {};
}

std::expected<void, IoError> SystemFileOps::sync_folder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno_error();
    if (::fsync(fd.get()) != 0) return errno_error();
    return {};
}

std::expected<void, IoError> SystemFileOps::copy_permissions(const fs::path& from, const fs::path& to) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return errno_error();
    if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return errno_error();
    return {};
}

std::expected<void, IoError> safe_write_file(FileOps& ops, std::uint64_t first_delay_ms, std::uint32_t rename_retries,
                                             const fs::path& path, ByteView bytes) {
    const std::string shown = path.string();

    // 1-2: the file to replace, its folder and name.
    const fs::path target = resolve_target(path);
    const std::optional<Target> parts = split_target(target);
    if (!parts) {
        return std::unexpected(IoError{IoErrorKind::InvalidInput, fmt::format("{}: not a file path", shown), 0});
    }
    const fs::path& folder = parts->folder;

    // 3: the folder and its missing ancestors.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        const IoError cause = IoError::from_error_code(ec);
        return std::unexpected(
            with_text(cause, cause.kind, fmt::format("cannot create the folder {}: {}", folder.string(), cause.text)));
    }

    // 4: a temporary file no one else has.
    const std::string display_name = utf8_lossy(parts->name);
    fs::path temp;
    bool created = false;
    for (int attempt = 0; attempt < kTempAttempts && !created; ++attempt) {
        temp = folder / temp_file_name(display_name);
        auto written = ops.write_new(temp, bytes);
        if (written) {
            created = true;
            break;
        }
        const IoError& cause = written.error();
        if (cause.kind == IoErrorKind::AlreadyExists) continue;
        (void)ops.remove(temp);
        std::string text;
        switch (cause.kind) {
            case IoErrorKind::PermissionDenied:
            case IoErrorKind::ReadOnlyFilesystem:
                text = fmt::format("cannot save {}: the folder {} is not writable ({}); {}", shown, folder.string(),
                                   cause.text, kUnchanged);
                break;
            case IoErrorKind::StorageFull:
                text = fmt::format("cannot save {}: the disk is full ({}); {}", shown, cause.text, kUnchanged);
                break;
            default: text = fmt::format("cannot save {}: {}; {}", shown, cause.text, kUnchanged); break;
        }
        return std::unexpected(with_text(cause, cause.kind, std::move(text)));
    }
    if (!created) {
        return std::unexpected(IoError{IoErrorKind::AlreadyExists,
                                       fmt::format("{}: could not create a temporary file", folder.string()), 0});
    }

    // 5: the destination's permissions travel to the new file.
    if (fs::exists(fs::status(target, ec))) (void)ops.copy_permissions(target, temp);

    // 6: replace, waiting while the destination is locked or read-only.
    std::uint64_t delay = first_delay_ms;
    std::uint32_t retries = 0;
    for (;;) {
        auto renamed = ops.rename(temp, target);
        if (renamed) break;
        const IoError& cause = renamed.error();
        if (cause.kind == IoErrorKind::PermissionDenied && retries < rename_retries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint64_t>(delay, 86'400'000)));
            delay = delay > UINT64_MAX / 2 ? UINT64_MAX : delay * 2;
            ++retries;
            continue;
        }
        (void)ops.remove(temp);
        std::string text;
        if (cause.kind == IoErrorKind::CrossesDevices) {
            text = fmt::format(
                "cannot save {}: the temporary file is on a different volume than the destination ({}); {}", shown,
                cause.text, kUnchanged);
        } else if (cause.kind == IoErrorKind::PermissionDenied) {
            text = fmt::format("cannot save {}: the file is locked or read-only ({}); {}", shown, cause.text,
                               kUnchanged);
        } else {
            text = fmt::format("cannot save {}: {}; {}", shown, cause.text, kUnchanged);
        }
        return std::unexpected(with_text(cause, cause.kind, std::move(text)));
    }

    // 7: make the rename durable; the new content is in place either way.
    (void)ops.sync_folder(folder);
    return {};
}

std::expected<void, IoError> safe_write_file(const fs::path& path, ByteView bytes) {
    SystemFileOps ops;
    return safe_write_file(ops, kSafeWriteFirstDelayMs, kSafeWriteRenameRetries, path, bytes);
}

}  // namespace lf::format
