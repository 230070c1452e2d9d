#pragma once
// Immutable lists shared between copies of a record: kept PSD data, embedded
// files, colour lookup samples. Copying a record copies the reference, never
// the elements; nothing changes the elements once the list exists.
//
// Equality compares the elements (floats numerically). The descriptive text
// gives the length and a SipHash-1-3 digest of the element bytes, so large
// blocks do not turn into megabytes of text when a cache key is computed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/siphash.h"

namespace lf::doc {

template <class T>
class SharedList {
    static_assert(std::is_arithmetic_v<T>, "SharedList holds numbers");

public:
    SharedList() = default;
    explicit SharedList(std::vector<T> values)
        : list_(std::make_shared<const std::vector<T>>(std::move(values))) {}
    SharedList(std::initializer_list<T> values) : SharedList(std::vector<T>(values)) {}

    std::span<const T> view() const { return list_ ? std::span<const T>(*list_) : std::span<const T>(); }
    const T* data() const { return view().data(); }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*list_)[i]; }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }

    // True when both hold the very same block (copies of one another).
    bool shares_with(const SharedList& other) const { return list_ == other.list_; }
    // The block itself, for holders that keep it alive beside the records
    // (null for an empty default list).
    std::shared_ptr<const std::vector<T>> shared() const { return list_; }
    // How many records hold this block (0 for an empty default list).
    long use_count() const { return list_.use_count(); }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        if constexpr (std::is_integral_v<T>) {
            if (a.list_ == b.list_) return true;
        }
        return std::ranges::equal(a.view(), b.view());
    }

private:
    std::shared_ptr<const std::vector<T>> list_;
};

using SharedBytes = SharedList<std::uint8_t>;
using SharedFloats = SharedList<float>;

// "Shared { len: 3, digest: 1234 }".
template <class T>
void lf_describe(std::string& out, const SharedList<T>& list) {
    const auto bytes = std::as_bytes(list.view());
    out += "Shared { len: ";
    out += std::to_string(list.size());
    out += ", digest: ";
    out += std::to_string(core::siphash13(bytes));
    out += " }";
}

}  // namespace lf::doc
