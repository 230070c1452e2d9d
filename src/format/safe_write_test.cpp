#include "format/safe_write.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace lf::format {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/lf_safe_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::all, ec);
        fs::remove_all(path, ec);
    }
};

ByteView view(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, std::string_view data) {
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> temp_files(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().ends_with(".blsave.tmp")) out.push_back(e.path().filename().string());
    }
    return out;
}

std::string error_text(const std::expected<void, IoError>& r) { return r ? "ok" : r.error().text; }

TEST(TempFileName, FormatCounterAndCut) {
    const std::string a = temp_file_name("preferences.json");
    const std::string b = temp_file_name("preferences.json");
    const std::string prefix = fmt::format(".preferences.json.{}-", getpid());
    ASSERT_TRUE(a.starts_with(prefix)) << a;
    const auto n = std::stoull(a.substr(prefix.size()));
    EXPECT_EQ(a, fmt::format("{}{}.blsave.tmp", prefix, n));
    EXPECT_EQ(b, fmt::format("{}{}.blsave.tmp", prefix, n + 1));

    EXPECT_TRUE(temp_file_name(std::string(100, 'x')).starts_with("." + std::string(64, 'x') + "."));
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // é
    EXPECT_TRUE(temp_file_name(accents).starts_with("." + accents.substr(0, 128) + "."));
}

TEST(SafeWrite, CreatesReplacesAndKeepsPermissions) {
    TempDir dir;
    const fs::path nested = dir.path / "a" / "b" / "file.txt";
    ASSERT_EQ(error_text(safe_write_file(nested, view("first"))), "ok");
    EXPECT_EQ(read_file(nested), "first");

    ::chmod(nested.c_str(), 0640);
    ASSERT_EQ(error_text(safe_write_file(nested, view("second"))), "ok");
    EXPECT_EQ(read_file(nested), "second");
    struct stat st {};
    ::stat(nested.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(error_text(safe_write_file(nested, {})), "ok");
    EXPECT_EQ(fs::file_size(nested), 0u);
    EXPECT_TRUE(temp_files(nested.parent_path()).empty());
}

TEST(SafeWrite, BareNameGoesToTheCurrentFolder) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    const auto r = safe_write_file("bare.txt", view("here"));
    fs::current_path(before);
    ASSERT_EQ(error_text(r), "ok");
    EXPECT_EQ(read_file(dir.path / "bare.txt"), "here");
}

TEST(SafeWrite, SymbolicLinks) {
    TempDir dir;
    write_file(dir.path / "real.txt", "old");
    fs::create_symlink("real.txt", dir.path / "link.txt");
    ASSERT_EQ(error_text(safe_write_file(dir.path / "link.txt", view("new"))), "ok");
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.txt"));
    EXPECT_EQ(read_file(dir.path / "real.txt"), "new");

    // A link to nothing is itself replaced.
    fs::create_symlink("missing.txt", dir.path / "dangling.txt");
    ASSERT_EQ(error_text(safe_write_file(dir.path / "dangling.txt", view("x"))), "ok");
    EXPECT_FALSE(fs::is_symlink(dir.path / "dangling.txt"));
    EXPECT_EQ(read_file(dir.path / "dangling.txt"), "x");
    EXPECT_FALSE(fs::exists(dir.path / "missing.txt"));
}

TEST(SafeWrite, PathAndFolderFailures) {
    TempDir dir;
    const fs::path dotdot = dir.path / "sub" / "..";
    auto r = safe_write_file(dotdot, view("x"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(r.error().text, dotdot.string() + ": not a file path");
    EXPECT_FALSE(fs::exists(dir.path / "sub"));

    write_file(dir.path / "plain", "a file, not a folder");
    r = safe_write_file(dir.path / "plain" / "inner" / "f.txt", view("x"));
    EXPECT_EQ(error_text(r),
              fmt::format("cannot create the folder {}: Not a directory", (dir.path / "plain" / "inner").string()));

    // Eight temporary names in a row already taken.
    const std::string probe = temp_file_name("f");
    const auto n = std::stoull(probe.substr(probe.rfind('-') + 1));
    for (unsigned k = 1; k <= 8; ++k) write_file(dir.path / fmt::format(".f.{}-{}.blsave.tmp", getpid(), n + k), "");
    r = safe_write_file(dir.path / "f", view("x"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, IoErrorKind::AlreadyExists);
    EXPECT_EQ(r.error().text, dir.path.string() + ": could not create a temporary file");
    EXPECT_FALSE(fs::exists(dir.path / "f"));
}

// Delegates to the real operations and fails one of them as configured.
class FaultyOps final : public FileOps {
public:
    enum class Step { None, WriteBefore, WriteHalfway, CopyPermissions, Rename, Sync, RenameAndRemove };
    Step step = Step::None;
    int errno_value = EIO;
    int fail_times = 1 << 30;  // rename failures before it starts to succeed
    int renames = 0;

    std::expected<void, IoError> write_new(const fs::path& path, ByteView bytes) override {
        if (step == Step::WriteBefore) return std::unexpected(IoError::from_errno(errno_value));
        if (step == Step::WriteHalfway) {
            (void)real_.write_new(path, bytes.first(bytes.size() / 2));
            return std::unexpected(IoError::from_errno(errno_value));
        }
        return real_.write_new(path, bytes);
    }
    std::expected<void, IoError> rename(const fs::path& from, const fs::path& to) override {
        ++renames;
        if ((step == Step::Rename || step == Step::RenameAndRemove) && renames <= fail_times) {
            return std::unexpected(IoError::from_errno(errno_value));
        }
        return real_.rename(from, to);
    }
    std::expected<void, IoError> remove(const fs::path& path) override {
        if (step == Step::RenameAndRemove) return std::unexpected(IoError::from_errno(EBUSY));
        return real_.remove(path);
    }
    std::expected<void, IoError> sync_folder(const fs::path& folder) override {
        if (step == Step::Sync) return std::unexpected(IoError::from_errno(EIO));
        return real_.sync_folder(folder);
    }
    std::expected<void, IoError> copy_permissions(const fs::path& from, const fs::path& to) override {
        if (step == Step::CopyPermissions) return std::unexpected(IoError::from_errno(EIO));
        return real_.copy_permissions(from, to);
    }

private:
    SystemFileOps real_;
};

// Whatever step fails, the old file is either untouched or fully replaced,
// and no temporary file remains (unless removing it failed too).
TEST(SafeWrite, FaultAtEachStepLeavesTheOldFileIntact) {
    using Step = FaultyOps::Step;
    struct Case {
        const char* what;
        Step step;
        int err;
        int fail_times;
        std::string expected;  // "ok" or the error text after "cannot save {path}: "
        int renames;
        std::size_t temps_left;
    };
    const std::string kept = "the original file was not changed";
    const Case cases[] = {
        {"disk full before writing", Step::WriteBefore, ENOSPC, 0,
         "the disk is full (No space left on device); " + kept, 0, 0},
        {"I/O error halfway", Step::WriteHalfway, EIO, 0, "Input/output error; " + kept, 0, 0},
        {"folder not writable", Step::WriteHalfway, EACCES, 0,
         "the folder {folder} is not writable (Permission denied); " + kept, 0, 0},
        {"read-only file system", Step::WriteBefore, EROFS, 0,
         "the folder {folder} is not writable (Read-only file system); " + kept, 0, 0},
        {"permissions not copied", Step::CopyPermissions, EIO, 0, "ok", 1, 0},
        {"other volume", Step::Rename, EXDEV, 1 << 30,
         "the temporary file is on a different volume than the destination (Invalid cross-device link); " + kept, 1, 0},
        {"locked for good", Step::Rename, EACCES, 1 << 30,
         "the file is locked or read-only (Permission denied); " + kept, 8, 0},
        {"locked for a moment", Step::Rename, EACCES, 1, "ok", 2, 0},
        {"rename I/O error", Step::Rename, EIO, 1 << 30, "Input/output error; " + kept, 1, 0},
        {"folder sync fails after the rename", Step::Sync, EIO, 0, "ok", 1, 0},
        {"temporary file cannot be removed", Step::RenameAndRemove, EIO, 1 << 30, "Input/output error; " + kept, 1, 1},
    };
    const std::string old_content(10'000, 'o');
    const std::string new_content(20'000, 'n');
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path target = dir.path / "doc.brloom";
        write_file(target, old_content);
        FaultyOps ops;
        ops.step = c.step;
        ops.errno_value = c.err;
        ops.fail_times = c.fail_times;
        const auto r = safe_write_file(ops, 0, 7, target, view(new_content));
        if (c.expected == "ok") {
            EXPECT_EQ(error_text(r), "ok") << c.what;
            EXPECT_EQ(read_file(target), new_content) << c.what;
        } else {
            std::string expected = "cannot save " + target.string() + ": " + c.expected;
            if (auto at = expected.find("{folder}"); at != std::string::npos) {
                expected.replace(at, 8, dir.path.string());
            }
            EXPECT_EQ(error_text(r), expected) << c.what;
            EXPECT_EQ(r.error().os_code, c.err) << c.what;
            EXPECT_EQ(read_file(target), old_content) << c.what;
        }
        EXPECT_EQ(ops.renames, c.renames) << c.what;
        EXPECT_EQ(temp_files(dir.path).size(), c.temps_left) << c.what;
    }
}

// Linux lets a rename replace a read-only file; a save must not.
TEST(SafeWrite, ReadOnlyDestinationIsRefusedAfterRetries) {
    TempDir dir;
    const fs::path target = dir.path / "locked.txt";
    write_file(target, "keep me");
    ::chmod(target.c_str(), 0444);
    FaultyOps counting;
    const auto r = safe_write_file(counting, 1, 7, target, view("overwrite"));
    EXPECT_EQ(error_text(r),
              "cannot save " + target.string() +
                  ": the file is locked or read-only (Permission denied); the original file was not changed");
    EXPECT_EQ(counting.renames, 8);
    EXPECT_EQ(read_file(target), "keep me");
    EXPECT_TRUE(temp_files(dir.path).empty());
}

// A real write that stops partway (the file size limit) removes the partial
// temporary file and leaves the old file alone.
TEST(SafeWrite, PartialSystemWriteIsCleanedUp) {
    TempDir dir;
    const fs::path target = dir.path / "big.bin";
    write_file(target, "old");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto r = safe_write_file(target, view(std::string(100'000, 'z')));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error_text(r), "cannot save " + target.string() + ": File too large; the original file was not changed");
    EXPECT_EQ(read_file(target), "old");
    EXPECT_TRUE(temp_files(dir.path).empty());
}

}  // namespace
}  // namespace lf::format
