#include "psd/layer_tree.h"

#include "psd/layer_view.h"

namespace lf::psd {

LayerTree build_layer_tree(const LayerInfo& info) { return build_layer_tree(info.layers); }

LayerTree build_layer_tree(const PsdFile& file) { return file.layer_info ? build_layer_tree(*file.layer_info) : LayerTree{}; }

LayerTree build_layer_tree(const std::vector<LayerRecord>& layers) {
    struct Level {
        std::optional<std::size_t> divider;
        std::vector<std::size_t> children;
    };
    LayerTree tree;
    std::vector<Level> stack(1);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto divider = section_divider(layers[i]);
        const auto kind = divider ? divider->kind : SectionDivider::Kind::Other;
        if (kind == SectionDivider::Kind::BoundingDivider) {
            stack.push_back({i, {}});
        } else if (kind == SectionDivider::Kind::OpenFolder || kind == SectionDivider::Kind::ClosedFolder) {
            LayerNode group{LayerNode::Kind::Group, i, std::nullopt, {}};
            if (stack.size() > 1) {
                group.divider = stack.back().divider;
                group.children = std::move(stack.back().children);
                stack.pop_back();
            }
            tree.nodes.push_back(std::move(group));
            stack.back().children.push_back(tree.nodes.size() - 1);
        } else {
            tree.nodes.push_back({LayerNode::Kind::Layer, i, std::nullopt, {}});
            stack.back().children.push_back(tree.nodes.size() - 1);
        }
    }
    while (stack.size() > 1) {
        Level top = std::move(stack.back());
        stack.pop_back();
        auto& below = stack.back().children;
        below.insert(below.end(), top.children.begin(), top.children.end());
    }
    tree.roots = std::move(stack.back().children);
    return tree;
}

void walk_layer_tree(const LayerTree& tree, const std::function<void(const LayerNode&, std::size_t)>& visit) {
    struct Frame {
        const std::vector<std::size_t>* list;
        std::size_t next;
    };
    std::vector<Frame> stack{{&tree.roots, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.list->size()) {
            stack.pop_back();
            continue;
        }
        const LayerNode& node = tree.nodes[(*f.list)[f.next++]];
        visit(node, stack.size() - 1);
        if (!node.children.empty()) stack.push_back({&node.children, 0});
    }
}

}  // namespace lf::psd
