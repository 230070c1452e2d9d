#pragma once
// The part of the preferences record that the engine core reads. The full
// record, its JSON form and the preference commands complete it elsewhere;
// the fields here keep their section and key names.

#include <cstdint>
#include <map>
#include <string>

namespace lf::engine {

struct PerformancePrefs {
    // performance.historyStates: undo states kept per document (1..1000; 0 reads as 1).
    std::uint32_t history_states = 50;
    // performance.memoryUsageMb: history memory budget per document, in MiB.
    std::uint32_t memory_usage_mb = 8192;
    bool operator==(const PerformancePrefs&) const = default;
};

struct Preferences {
    PerformancePrefs performance;
    // shortcuts.<command id>: keyboard shortcut overrides; an empty text
    // removes the command's shortcut.
    std::map<std::string, std::string> shortcuts;
    bool operator==(const Preferences&) const = default;

    // The state limit of a document history: historyStates, at least 1.
    std::size_t history_state_limit() const { return performance.history_states == 0 ? 1 : performance.history_states; }
    // The history memory budget in bytes.
    std::uint64_t history_memory_budget() const {
        return std::uint64_t{performance.memory_usage_mb} * 1024u * 1024u;
    }
};

}  // namespace lf::engine
