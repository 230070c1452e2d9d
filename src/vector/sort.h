#pragma once
// Stable sorting of scan lists by an f64 key in IEEE total order: insertion
// sort for short lists, a general stable sort above. Equal keys keep their
// order, so the result never depends on which sort ran.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace lf::vector {

// Maps a double to an integer whose signed order is the IEEE total order.
inline std::int64_t total_order_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

template <class T, class Key>
void stable_sort_by(std::vector<T>& items, Key key) {
    if (items.size() <= 20) {
        for (std::size_t i = 1; i < items.size(); ++i) {
            T item = items[i];
            const auto k = total_order_key(key(item));
            std::size_t j = i;
            while (j > 0 && k < total_order_key(key(items[j - 1]))) {
                items[j] = items[j - 1];
                --j;
            }
            items[j] = item;
        }
        return;
    }
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return total_order_key(key(a)) < total_order_key(key(b)); });
}

}  // namespace lf::vector
