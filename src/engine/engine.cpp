#include "engine/engine.h"

#include "compose/effects_cache.h"

#include <algorithm>

#include "doc/layer_id.h"

namespace lf::engine {

std::uint64_t fresh_document_id() { return doc::new_layer_id(); }

Engine::Engine()
    : pattern_presets{"Checkerboard", "Diagonal Lines", "Dots", "Grid", "Bricks", "Weave", "Paper Noise"} {}

Engine::~Engine() {
    // Ask every job to stop; threads that have ended are joined, the others
    // are detached: they hold only their own input, progress cell and channel.
    for (auto& job : jobs) {
        if (job->progress) job->progress->cancel();
        if (job->thread.joinable()) detached_job_threads.emplace_back(job->channel, std::move(job->thread));
    }
    if (pending_job) {
        if (pending_job->progress) pending_job->progress->cancel();
        if (pending_job->thread.joinable()) {
            detached_job_threads.emplace_back(pending_job->channel, std::move(pending_job->thread));
        }
    }
    for (auto& [channel, thread] : detached_job_threads) {
        if (!thread.joinable()) continue;
        if (channel && channel->sender_done()) thread.join();
        else thread.detach();
    }
}

DocState* Engine::active() {
    if (!active_document || *active_document >= documents.size()) return nullptr;
    return &documents[*active_document];
}

const DocState* Engine::active() const {
    if (!active_document || *active_document >= documents.size()) return nullptr;
    return &documents[*active_document];
}

DocState* Engine::find_document(std::uint64_t id) {
    for (auto& d : documents) {
        if (d.id() == id) return &d;
    }
    return nullptr;
}

std::optional<std::size_t> Engine::document_index(std::uint64_t id) const {
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (documents[i].id() == id) return i;
    }
    return std::nullopt;
}

std::size_t Engine::add_document(doc::Document document, std::optional<std::string> file_path) {
    for (std::size_t i = 0; i < documents.size();) {
        if (documents[i].id() == document.id) {
            document.id = fresh_document_id();
            i = 0;
        } else {
            ++i;
        }
    }
    DocState state = DocState::open(std::move(document), std::move(file_path));
    state.history.state_limit = prefs.history_state_limit();
    state.history.memory_budget = prefs.history_memory_budget();
    documents.push_back(std::move(state));
    active_document = documents.size() - 1;
    return documents.size() - 1;
}

void Engine::apply_performance_prefs() {
    for (auto& d : documents) {
        d.history.state_limit = prefs.history_state_limit();
        d.history.memory_budget = prefs.history_memory_budget();
        d.history.trim_to_limit();
        d.history.trim_to_memory_budget(d.document);
    }
    // The layer-effects cache budget: at least 1 MiB.
    compose::set_effects_cache_budget_mb(prefs.performance.effect_cache_mb);
}

std::expected<std::optional<DocState>, CommandError> Engine::close_document(std::size_t index) {
    if (index >= documents.size()) return std::optional<DocState>{};
    const std::uint64_t id = documents[index].id();
    if (documents[index].is_dirty() && hooks.update_smart_object_contents) {
        const bool is_contents = std::any_of(smart_object_links.begin(), smart_object_links.end(),
                                             [&](const SmartObjectLink& l) { return l.contents_document == id; });
        if (is_contents) {
            // The edits live only in this document until they are written
            // back: when that fails the document stays open.
            auto written = hooks.update_smart_object_contents(*this, index);
            if (!written) return std::unexpected(std::move(written.error()));
            // The writer may have changed the list of documents.
            const auto moved = document_index(id);
            if (!moved) return std::optional<DocState>{};
            index = *moved;
        }
    }
    std::erase_if(smart_object_links, [&](const SmartObjectLink& l) {
        return l.contents_document == id || l.parent_document == id;
    });
    std::vector<std::uint64_t> doomed;
    for (const auto& job : jobs) {
        if (job->document == id) doomed.push_back(job->id);
    }
    for (std::uint64_t j : doomed) remove_job(j);
    DocState removed = std::move(documents[index]);
    documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(index));
    if (documents.empty()) active_document.reset();
    else active_document = std::min(index, documents.size() - 1);
    return std::optional<DocState>{std::move(removed)};
}

std::optional<std::size_t> Engine::move_document(std::size_t from, std::size_t to) {
    std::optional<std::uint64_t> active_id;
    if (const DocState* a = active()) active_id = a->id();
    if (from >= documents.size()) return std::nullopt;
    DocState moving = std::move(documents[from]);
    documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(from));
    const std::size_t at = std::min(to, documents.size());
    documents.insert(documents.begin() + static_cast<std::ptrdiff_t>(at), std::move(moving));
    if (active_id) active_document = document_index(*active_id);
    return at;
}

std::expected<const doc::Layer*, std::string> Engine::active_layer() const {
    const DocState* d = active();
    if (!d) return std::unexpected(std::string("no document open"));
    const doc::Layer* layer = d->active();
    if (!layer) return std::unexpected(std::string("no active layer"));
    return layer;
}

std::expected<void, CommandError> Engine::select_layer(doc::LayerId id) {
    DocState* d = active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    if (!d->resolves(id)) return std::unexpected(CommandError::no_such_layer(id));
    d->active_layer = id;
    d->anchor_layer = id;
    d->selected_layers = {id};
    d->view_change();
    d->dirty_region = geom::Rect{0, 0, 0, 0};
    return {};
}

bool Engine::document_busy(std::uint64_t document_id) const {
    return std::any_of(jobs.begin(), jobs.end(), [&](const auto& j) { return j->document == document_id; });
}

namespace {

bool undo_or_redo(Engine& engine, bool forward) {
    DocState* d = engine.active();
    if (!d) return false;
    if (engine.document_busy(d->id())) return false;
    d->coalesce_key.reset();
    auto step = forward ? d->history.redo(d->document) : d->history.undo(d->document);
    if (!step) return false;
    d->document = std::move(step->document);
    d->restore_selection(step->selection);
    ++d->revision;
    d->dirty_region.reset();
    return true;
}

}  // namespace

bool Engine::undo() { return undo_or_redo(*this, false); }
bool Engine::redo() { return undo_or_redo(*this, true); }

}  // namespace lf::engine
