#pragma once
// A small least-recently-used cache shared by the compositor's threads, keyed
// by a 64-bit digest of what the value was made from. Values are copied out
// (surfaces share their tiles, so a copy is cheap).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace lf::compose {

struct LruCacheStats {
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::size_t entries = 0;
};

template <class Value>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

    // The value under `key`, counted as a hit and made the newest; none
    // (counted as a miss) when absent.
    std::optional<Value> find(std::uint64_t key) {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end()) {
            it->second.stamp = ++clock_;
            ++hits_;
            return it->second.value;
        }
        ++misses_;
        return std::nullopt;
    }

    // Stores `value` under `key`, dropping the least recently used entry when
    // a new key would go past the capacity.
    void insert(std::uint64_t key, const Value& value) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= capacity_ && !entries_.contains(key) && !entries_.empty()) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                           [](const auto& a, const auto& b) { return a.second.stamp < b.second.stamp; });
            entries_.erase(oldest);
        }
        entries_.insert_or_assign(key, Entry{value, ++clock_});
    }

    LruCacheStats stats() const {
        std::lock_guard lock(mutex_);
        return {hits_, misses_, entries_.size()};
    }

private:
    struct Entry {
        Value value;
        std::uint64_t stamp = 0;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::size_t capacity_;
    std::uint64_t clock_ = 0;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};

}  // namespace lf::compose
