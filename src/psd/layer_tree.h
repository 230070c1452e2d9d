#pragma once
// The group structure that section dividers encode in the flat list of layer
// records. Nodes live in one flat list and refer to their children by position,
// so building, walking and freeing a tree never recurse, however deep the file
// nests its groups.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "psd/layer_info.h"
#include "psd/psd_file.h"

namespace lf::psd {

struct LayerNode {
    enum class Kind { Layer, Group };
    Kind kind = Kind::Layer;
    std::size_t record = 0;                // the layer's record, or the group's folder record
    std::optional<std::size_t> divider;    // a group's bounding divider record
    std::vector<std::size_t> children;     // positions in LayerTree::nodes, in file order
    bool operator==(const LayerNode&) const = default;
};

struct LayerTree {
    std::vector<LayerNode> nodes;
    std::vector<std::size_t> roots;  // the root level, in file order
    bool operator==(const LayerTree&) const = default;
};

LayerTree build_layer_tree(const LayerInfo& info);
LayerTree build_layer_tree(const std::vector<LayerRecord>& layers);
// An empty tree when the file has no layer information.
LayerTree build_layer_tree(const PsdFile& file);

// Visits every node depth first in file order with its nesting depth (roots at 0).
void walk_layer_tree(const LayerTree& tree, const std::function<void(const LayerNode&, std::size_t depth)>& visit);

}  // namespace lf::psd
