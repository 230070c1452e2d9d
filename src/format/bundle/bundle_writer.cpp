#include "format/bundle/bundle_writer.h"

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "format/bundle/manifest_writer.h"
#include "format/bundle_layout.h"
#include "format/zip.h"
#include "format/zstd_entry.h"

namespace lf::format {

namespace {

struct Job {
    const std::string* name;
    const PendingEntry* entry;
};
using Compressed = std::pair<std::string, SharedBytes>;

FormatError worker_failed() { return FormatError::io_error(IoError{IoErrorKind::Other, "compression worker panicked"}); }

SharedBytes compress_job(const Job& job) {
    return std::make_shared<const Bytes>(compress_entry(pending_entry_bytes(*job.entry)));
}

std::expected<std::vector<Compressed>, FormatError> compress_jobs(const std::vector<Job>& jobs, unsigned processors,
                                                                   const StartWorker& start_worker) {
    std::vector<Compressed> results;
    results.reserve(jobs.size());
    if (processors <= 1 || jobs.size() < 2) {
        for (const auto& job : jobs) results.emplace_back(*job.name, compress_job(job));
        return results;
    }
    const std::size_t worker_count = std::min<std::size_t>({jobs.size(), processors, kMaxCompressionWorkers});
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<Compressed>> lists(worker_count);
    std::vector<char> failed(worker_count, 0);
    std::vector<std::thread> threads;
    bool start_failed = false;
    for (std::size_t w = 0; w < worker_count; ++w) {
        try {
            threads.push_back(start_worker([&, w] {
                try {
                    for (;;) {
                        const std::size_t i = next.fetch_add(1);
                        if (i >= jobs.size()) break;
                        lists[w].emplace_back(*jobs[i].name, compress_job(jobs[i]));
                    }
                } catch (...) {
                    failed[w] = 1;
                    // Let the other workers run out of jobs quickly.
                    next.store(jobs.size());
                }
            }));
        } catch (const std::system_error&) {
            start_failed = true;
            next.store(jobs.size());
            break;
        } catch (const std::bad_alloc&) {
            start_failed = true;
            next.store(jobs.size());
            break;
        }
    }
    for (auto& t : threads) t.join();
    if (start_failed) return std::unexpected(FormatError::io_error(IoError{IoErrorKind::Other, "cannot start a compression worker"}));
    for (std::size_t w = 0; w < threads.size(); ++w) {
        if (failed[w]) return std::unexpected(worker_failed());
        for (auto& r : lists[w]) results.push_back(std::move(r));
    }
    return results;
}

}  // namespace

std::expected<Bytes, FormatError> write_bundle_zip(BundleWriteState& state, const doc::Document& document,
                                                   const SaveOptions& options, unsigned workers) {
    return write_bundle_zip(state, document, options, workers,
                            [](std::function<void()> work) { return std::thread(std::move(work)); });
}

std::expected<Bytes, FormatError> write_bundle_zip(BundleWriteState& state, const doc::Document& document,
                                                   const SaveOptions& options, unsigned workers,
                                                   const StartWorker& start_worker) {
    auto out = write_manifest_json(state, document, options);
    if (!out) return std::unexpected(out.error());
    ZipWriter zip;
    if (auto r = zip_write_entry(zip, kManifestEntry, ByteView(reinterpret_cast<const std::uint8_t*>(out->manifest_bytes.data()),
                                                                 out->manifest_bytes.size()));
        !r)
        return std::unexpected(r.error());
    for (const auto& extra : out->extra_entries)
        if (auto r = zip_write_entry(zip, extra.name, extra.bytes); !r) return std::unexpected(r.error());

    std::vector<Job> jobs;
    for (const auto& [name, entry] : out->pending_entries)
        if (!state.compressed_cache.contains(name)) jobs.push_back({&name, &entry});
    const unsigned processors = workers ? workers : std::thread::hardware_concurrency();
    auto compressed = compress_jobs(jobs, processors, start_worker);
    if (!compressed) return std::unexpected(compressed.error());
    std::unordered_map<std::string, SharedBytes> by_name;
    by_name.reserve(compressed->size());
    for (auto& [name, bytes] : *compressed) by_name.emplace(std::move(name), std::move(bytes));

    std::map<std::string, SharedBytes, std::less<>> cache;
    for (const auto& [name, entry] : out->pending_entries) {
        SharedBytes frame;
        if (auto it = state.compressed_cache.find(name); it != state.compressed_cache.end()) frame = it->second;
        else frame = by_name.at(name);
        if (auto r = zip_write_entry(zip, name, *frame); !r) return std::unexpected(r.error());
        cache.emplace(name, std::move(frame));
    }
    state.compressed_cache = std::move(cache);
    state.entries_compressed = jobs.size();
    return zip_finish_archive(std::move(zip));
}

std::expected<Bytes, FormatError> save_bundle(const doc::Document& document, const SaveOptions& options) {
    BundleWriteState state;
    return write_bundle_zip(state, document, options);
}

}  // namespace lf::format
