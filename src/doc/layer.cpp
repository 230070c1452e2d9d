#include "doc/layer.h"

#include <utility>

namespace lf::doc {

// ---- LayerList -------------------------------------------------------------------

LayerList::LayerList(std::initializer_list<Layer> layers) {
    nodes_.reserve(layers.size());
    for (const Layer& l : layers) nodes_.push_back(std::make_shared<Layer>(l));
}

LayerList::LayerList(std::vector<Layer> layers) {
    nodes_.reserve(layers.size());
    for (Layer& l : layers) nodes_.push_back(std::make_shared<Layer>(std::move(l)));
}

LayerList::~LayerList() {
    if (nodes_.empty()) return;
    std::vector<Node> pending = std::move(nodes_);
    while (!pending.empty()) {
        Node node = std::move(pending.back());
        pending.pop_back();
        // Children of a node that goes away with us are moved out first, so
        // that the node's own list is empty when it is destroyed.
        if (node.use_count() == 1) {
            if (auto* g = const_cast<Layer&>(*node).content_as<GroupContent>()) {
                for (Node& child : g->children.nodes_) pending.push_back(std::move(child));
                g->children.nodes_.clear();
            }
        }
    }
}

void LayerList::insert(std::size_t pos, Layer layer) {
    if (pos > nodes_.size()) panic_index(pos, nodes_.size());
    // Nodes are made non-const so that an unshared node may be changed in place.
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(pos), std::make_shared<Layer>(std::move(layer)));
}

void LayerList::push_back(Layer layer) { nodes_.push_back(std::make_shared<Layer>(std::move(layer))); }

Layer LayerList::take(std::size_t pos) {
    check_index(pos, nodes_.size());
    Node node = std::move(nodes_[pos]);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (node.use_count() == 1) return std::move(const_cast<Layer&>(*node));
    return *node;
}

void LayerList::erase(std::size_t pos) {
    check_index(pos, nodes_.size());
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void LayerList::move(std::size_t from, std::size_t to) {
    check_index(from, nodes_.size());
    check_index(to, nodes_.size());
    Node node = std::move(nodes_[from]);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(from));
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(to), std::move(node));
}

Layer& LayerList::make_unique(std::size_t i) {
    check_index(i, nodes_.size());
    Node& node = nodes_[i];
    // A node nobody else holds is changed in place; it was created non-const
    // (make_shared<Layer>), so writing through it is sound. A shared node is
    // replaced by a private copy first.
    if (node.use_count() != 1) node = std::make_shared<Layer>(*node);
    return const_cast<Layer&>(*node);
}

// ---- labels and kinds ------------------------------------------------------------

namespace {

// Length of the Unicode white-space character at the start of s, 0 if none.
std::size_t leading_space(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() >= 3) {
        if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;                   // U+1680
        if (c == 0xE2 && b(1) == 0x80 &&
            ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
            return 3;                                                              // U+2000..200A, 2028, 2029, 202F
        if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;                   // U+205F
        if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;                   // U+3000
    }
    return 0;
}

// Length of the Unicode white-space character at the end of s, 0 if none.
std::size_t trailing_space(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (leading_space(s.substr(s.size() - n)) == n) return n;
    return 0;
}

}  // namespace

std::optional<LabelColor> parse_label_color(std::string_view text) {
    while (std::size_t n = leading_space(text)) text.remove_prefix(n);
    while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
    std::string t(text);
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (t == "none" || t == "no color" || t == "nocolor") return LabelColor::None;
    if (t == "red") return LabelColor::Red;
    if (t == "orange") return LabelColor::Orange;
    if (t == "yellow") return LabelColor::Yellow;
    if (t == "green") return LabelColor::Green;
    if (t == "blue") return LabelColor::Blue;
    if (t == "violet") return LabelColor::Violet;
    if (t == "gray" || t == "grey") return LabelColor::Gray;
    return std::nullopt;
}

std::string_view content_kind_word(const LayerContent& content) {
    static constexpr std::string_view words[] = {"Pixel", "Group", "Adjustment", "Fill", "Type", "Shape", "Smart Object"};
    static_assert(std::size(words) == std::variant_size_v<LayerContent>);
    return words[content.index()];
}

// ---- Layer ---------------------------------------------------------------------------

Layer Layer::create(std::string name, LayerContent content) {
    Layer l;
    l.id = new_layer_id();
    l.name = std::move(name);
    l.content = std::move(content);
    return l;
}

Layer Layer::create_group(std::string name, LayerList children) {
    GroupContent g;
    g.children = std::move(children);
    return create(std::move(name), std::move(g));
}

bool Layer::is_artboard() const {
    const auto* g = content_as<GroupContent>();
    return g && g->artboard.has_value();
}

const LayerList& Layer::children() const {
    static const LayerList empty;
    const auto* g = content_as<GroupContent>();
    return g ? g->children : empty;
}

namespace {

void assign_ids(Layer& layer, std::size_t level) {
    layer.id = new_layer_id();
    layer.psd_id.reset();
    if (level >= kMaxWalkLevel) return;
    layer.edit_children([&](LayerList& children) {
        for (std::size_t i = 0; i < children.size(); ++i)
            children.edit(i, [&](Layer& child) { assign_ids(child, level + 1); });
    });
}

bool unbounded(const Layer& layer, std::size_t level) {
    if (layer.is_adjustment()) return !layer.clipped;
    if (layer.is_group() && layer.blend == color::BlendMode::PassThrough && level < kMaxWalkLevel) {
        for (const Layer& child : layer.children())
            if (unbounded(child, level + 1)) return true;
    }
    return false;
}

}  // namespace

void Layer::assign_new_ids() { assign_ids(*this, 0); }

bool Layer::has_unbounded_adjustment() const { return unbounded(*this, 0); }

bool Layer::keeps_cached_raster() const {
    return content_as<TextContent>() || content_as<ShapeContent>() || content_as<SmartContent>();
}

const raster::Surface* Layer::cached_raster() const {
    if (const auto* t = content_as<TextContent>()) return t->cache ? &*t->cache : nullptr;
    if (const auto* s = content_as<ShapeContent>()) return s->cache ? &*s->cache : nullptr;
    if (const auto* m = content_as<SmartContent>()) return m->cache ? &*m->cache : nullptr;
    return nullptr;
}

}  // namespace lf::doc
