#pragma once
// One node of the layer tree and the sibling lists that hold the nodes.
//
// Sharing. Every sibling list (a document's top list, a group's children) is a
// LayerList: a vector of std::shared_ptr<const Layer>. Copying a Document or a
// Layer copies those pointers, never the layers, and pixel data (Surfaces)
// shares its tiles in turn, so a copy of a 1000-layer document is a few
// thousand reference-count increments. A layer reached through a list is const:
// the only ways to change one are the list's editing operations
// (LayerList::edit and friends, Document::edit_layer), which copy the node
// first when anyone else (a snapshot, a history step, a background job) still
// holds it, and change it in place when this list is its only holder. So a
// snapshot taken for the compositor or a job never changes under it.
//
// Edits happen inside a callback that gets a `Layer&` for the duration of the
// call; keep no pointer or reference to it beyond the callback. References
// obtained by reading (operator[], Document::layer) stay valid until the list
// they came from is next changed.
//
// Order. Every list runs bottom to top: position 0 is the bottom-most layer.
//
// Depth. Group nesting is limited to kMaxGroupDepth (the bundle format refuses
// deeper trees and commands refuse edits that would exceed it). Every walk of
// the tree descends at most one level past the limit (so over-deep trees stay
// detectable by Document::max_group_depth) and never further, so hostile trees
// cannot exhaust the stack.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "color/blend_mode.h"
#include "core/panic.h"
#include "core/reflect.h"
#include "doc/adjustment.h"
#include "doc/artboard.h"
#include "doc/blend_if.h"
#include "doc/effects.h"
#include "doc/fill.h"
#include "doc/json_value.h"
#include "doc/layer_id.h"
#include "doc/layer_mask.h"
#include "doc/path.h"
#include "doc/shared_list.h"
#include "doc/text.h"
#include "geom/affine.h"
#include "geom/warp.h"
#include "raster/surface.h"

namespace lf::doc {

inline constexpr std::size_t kMaxGroupDepth = 100;
// Lists at levels 0 .. kMaxWalkLevel are visited by every walk.
inline constexpr std::size_t kMaxWalkLevel = kMaxGroupDepth + 1;

struct Layer;

// ---- small layer records -------------------------------------------------

// `all` is a flag of its own: nothing expands it into the other four.
struct Locks {
    bool transparency = false;
    bool pixels = false;
    bool position = false;
    bool artboard = false;
    bool all = false;

    Locks& operator|=(const Locks& o) {
        transparency |= o.transparency;
        pixels |= o.pixels;
        position |= o.position;
        artboard |= o.artboard;
        all |= o.all;
        return *this;
    }
    bool any() const { return transparency || pixels || position || artboard || all; }
    bool operator==(const Locks&) const = default;
};
LF_REFLECT(Locks, transparency, pixels, position, artboard, all)

enum class LabelColor : std::uint8_t { None, Red, Orange, Yellow, Green, Blue, Violet, Gray };
LF_ENUM(LabelColor, None, Red, Orange, Yellow, Green, Blue, Violet, Gray)

// Lenient parsing: white space trimmed, ASCII letters compared without case;
// "none", "no color", "nocolor", "red", ..., "gray"/"grey". None otherwise.
std::optional<LabelColor> parse_label_color(std::string_view text);

enum class Knockout : std::uint8_t { None, Shallow, Deep };
LF_ENUM(Knockout, None, Shallow, Deep)

// A PSD tagged block kept unchanged for export.
struct PsdBlock {
    std::array<std::uint8_t, 4> key{};
    SharedBytes data;
    bool operator==(const PsdBlock&) const = default;
};
LF_REFLECT(PsdBlock, key, data)

// A fill layer's rendered pixels with the fill they were rendered from; drawn
// instead of the fill while that fill equals the layer's.
struct FillCache {
    Fill fill;
    raster::Surface surface;
    bool operator==(const FillCache&) const = default;
};

struct VideoBlank {
    bool operator==(const VideoBlank&) const = default;
};
struct VideoFile {
    std::string path;
    bool operator==(const VideoFile&) const = default;
};
using VideoSource = std::variant<VideoBlank, VideoFile>;

struct VideoData {
    std::vector<raster::Surface> frames;
    VideoSource source;
    float fps = 30;
    bool show_altered = false;
    bool operator==(const VideoData&) const = default;
};

// ---- sibling lists -----------------------------------------------------------

class LayerList {
public:
    using Node = std::shared_ptr<const Layer>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Layer;
        using difference_type = std::ptrdiff_t;
        using pointer = const Layer*;
        using reference = const Layer&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Node>::const_iterator it) : it_(it) {}
        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        const_iterator& operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++it_; return t; }
        const_iterator& operator--() { --it_; return *this; }
        const_iterator operator--(int) { auto t = *this; --it_; return t; }
        const_iterator& operator+=(difference_type n) { it_ += n; return *this; }
        const_iterator& operator-=(difference_type n) { it_ -= n; return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.it_ - b.it_; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.it_ <=> b.it_; }

    private:
        std::vector<Node>::const_iterator it_;
    };

    LayerList() = default;
    LayerList(std::initializer_list<Layer> layers);
    explicit LayerList(std::vector<Layer> layers);
    LayerList(const LayerList&) = default;
    LayerList(LayerList&&) noexcept = default;
    LayerList& operator=(const LayerList&) = default;
    LayerList& operator=(LayerList&&) noexcept = default;
    // Tears nested groups down iteratively, so that dropping a tree of any
    // depth needs a bounded stack.
    ~LayerList();

    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    const Layer& operator[](std::size_t i) const {
        check_index(i, nodes_.size());
        return *nodes_[i];
    }
    const Layer& front() const { return (*this)[0]; }
    const Layer& back() const { return (*this)[nodes_.size() - 1]; }
    const_iterator begin() const { return const_iterator(nodes_.begin()); }
    const_iterator end() const { return const_iterator(nodes_.end()); }

    // A reference-counted handle on layer i (a snapshot: it never changes).
    const Node& share(std::size_t i) const {
        check_index(i, nodes_.size());
        return nodes_[i];
    }
    // True when layer i is the very node `other` holds (no copy taken since).
    bool shares(std::size_t i, const LayerList& other, std::size_t j) const {
        return share(i) == other.share(j);
    }

    // Puts `layer` at position `pos` (0..size); the layers from there move up.
    void insert(std::size_t pos, Layer layer);
    void push_back(Layer layer);
    // Takes the layer at `pos` out; the layers above move down.
    Layer take(std::size_t pos);
    void erase(std::size_t pos);
    // Moves the layer at `from` to position `to` of the same list.
    void move(std::size_t from, std::size_t to);
    void clear() { nodes_.clear(); }

    // Runs fn(Layer&) on layer i, copying the node first when it is shared.
    // Returns what fn returns.
    template <class F>
    decltype(auto) edit(std::size_t i, F&& fn);

private:
    friend struct Document;
    Layer& make_unique(std::size_t i);
    std::vector<Node> nodes_;
};

// ---- layer contents ------------------------------------------------------------

struct RasterContent {
    // Transparent RGBA8 until given pixels of the document's working format.
    raster::Surface surface{color::kRgba8};
};

struct GroupContent {
    // Bottom first.
    LayerList children;
    // Disclosure state in the Layers panel.
    bool expanded = true;
    // Present when the group is an artboard (a top-level group).
    std::optional<Artboard> artboard;
    // PSD section-divider blocks kept for export.
    std::vector<PsdBlock> divider_blocks;
};

struct AdjustmentContent {
    Adjustment adjustment;
};

struct FillContent {
    Fill fill;
};

struct ShapeContent {
    std::optional<Fill> fill;
    // The shape as last rendered; the compositor draws it.
    std::optional<raster::Surface> cache;
    std::optional<SharedBytes> psd_raw;
    Path path;
    std::optional<ShapeStroke> stroke;
    std::optional<LiveShape> live;
};

struct SmartEmbedded {
    std::string file_name;
    SharedBytes data;
    bool operator==(const SmartEmbedded&) const = default;
};
struct SmartLinked {
    std::string path;
    bool operator==(const SmartLinked&) const = default;
};
using SmartSource = std::variant<SmartEmbedded, SmartLinked>;

struct SmartFilter {
    // The filter command it runs, such as "filter.blur.gaussianBlur".
    std::string command;
    JsonValue params;
    color::BlendMode blend = color::BlendMode::Normal;
    float opacity = 1;
    bool visible = true;
    bool operator==(const SmartFilter&) const = default;
};
LF_REFLECT(SmartFilter, command, params, blend, opacity, visible)

enum class StackMode : std::uint8_t {
    Entropy, Kurtosis, Maximum, Mean, Median, Minimum, Range, Skewness, StandardDeviation, Summation, Variance
};
LF_ENUM(StackMode, Entropy, Kurtosis, Maximum, Mean, Median, Minimum, Range, Skewness, StandardDeviation, Summation,
        Variance)

struct SmartContent {
    SmartSource source;
    // Placement of the contents on the canvas.
    geom::Affine transform;
    // Bottom first.
    std::vector<SmartFilter> smart_filters;
    // The rendered smart object; the compositor draws it.
    std::optional<raster::Surface> cache;
    std::optional<SharedBytes> psd_raw;
    bool filters_enabled = true;
    std::optional<LayerMask> filter_mask;
    std::optional<geom::Warp> warp;
    std::optional<StackMode> stack_mode;
    // 3x3 projective matrix, row by row.
    std::optional<std::array<double, 9>> perspective;
};

// Declared in this order, which is also the stored and switched-on order.
using LayerContent = std::variant<RasterContent, GroupContent, AdjustmentContent, FillContent, TextContent,
                                  ShapeContent, SmartContent>;

// The kind word of messages: "Pixel", "Group", "Adjustment", "Fill", "Type",
// "Shape" or "Smart Object".
std::string_view content_kind_word(const LayerContent& content);

// ---- the layer -------------------------------------------------------------------

struct Layer {
    // 0 until given one; Layer::create takes a fresh id.
    LayerId id = 0;
    std::string name;
    bool visible = true;
    Locks locks;
    // Clipped to the layer below (clipping mask).
    bool clipped = false;
    // PassThrough is meant for groups only.
    color::BlendMode blend = color::BlendMode::Normal;
    float opacity = 1;
    // Opacity of the content without effects.
    float fill_opacity = 1;
    Effects effects;
    LabelColor label = LabelColor::None;
    LayerContent content;
    std::optional<LayerMask> mask;
    std::optional<VectorMask> vector_mask;
    std::vector<PsdBlock> psd_blocks;
    std::optional<std::uint32_t> psd_id;
    std::optional<FillCache> fill_cache;
    // Linked layers share a value and move together.
    std::optional<std::uint64_t> link_group;
    // Bit i set: channel i takes no part in blending.
    std::uint32_t excluded_channels = 0;
    BlendIf blend_if;
    Knockout knockout = Knockout::None;
    bool blend_clipped = true;
    bool blend_interior = false;
    bool mask_hides_effects = false;
    bool vector_mask_hides_effects = false;
    std::optional<VideoData> video;

    // A new layer with a fresh id and the defaults of a new layer.
    static Layer create(std::string name, LayerContent content);
    // A new empty group.
    static Layer create_group(std::string name, LayerList children = {});

    template <class C>
    const C* content_as() const { return std::get_if<C>(&content); }
    template <class C>
    C* content_as() { return std::get_if<C>(&content); }

    bool is_group() const { return content_as<GroupContent>() != nullptr; }
    bool is_raster() const { return content_as<RasterContent>() != nullptr; }
    bool is_adjustment() const { return content_as<AdjustmentContent>() != nullptr; }
    // A group whose artboard is present.
    bool is_artboard() const;
    // The children of a group; an empty list for every other layer.
    const LayerList& children() const;
    // Runs fn(LayerList&) on a group's children; false (fn not run) for any
    // other layer.
    template <class F>
    bool edit_children(F&& fn);

    // A fresh id for this layer and every layer below it (the group first,
    // then its children in list order, recursively); every psd_id cleared.
    void assign_new_ids();
    // True for an unclipped adjustment layer, and for a PassThrough group
    // holding such a layer at any depth: the layer changes pixels outside its
    // own bounds.
    bool has_unbounded_adjustment() const;
    // Type, shape and smart object layers are drawn from a raster they keep
    // of their content.
    bool keeps_cached_raster() const;
    // That raster; null when it is not made yet or the layer keeps none.
    const raster::Surface* cached_raster() const;
};

// ---- templates needing Layer ---------------------------------------------------------

template <class F>
decltype(auto) LayerList::edit(std::size_t i, F&& fn) {
    return std::forward<F>(fn)(make_unique(i));
}

template <class F>
bool Layer::edit_children(F&& fn) {
    auto* g = content_as<GroupContent>();
    if (!g) return false;
    std::forward<F>(fn)(g->children);
    return true;
}

}  // namespace lf::doc
