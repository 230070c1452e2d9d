#pragma once
// Test helpers for the JSON forms of the model's records: an outcome text per
// input ("ok" or the reader's message), checked in both reading modes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "records/read.h"
#include "records/write.h"

namespace lf::doc::test {

struct Case {
    std::string_view text;
    std::string_view expected;  // "ok" or the error text
};

template <class T>
std::string outcome(std::string_view text, records::Source source) {
    auto tree = records::parse_json(text);
    if (!tree) return "parse: " + tree.error().message();
    auto r = records::read_value<T>(*tree, source);
    return r ? "ok" : r.error().message();
}

// Every case in both modes (the tree of a parsed text and a buffered copy).
template <class T>
void check_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        for (auto source : {records::Source::Tree, records::Source::Buffered})
            EXPECT_EQ(outcome<T>(c.text, source), c.expected)
                << c.text << (source == records::Source::Tree ? " (tree)" : " (buffered)");
}

// Buffered reading only: forms accepted only inside a layer's content.
template <class T>
void check_buffered(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(outcome<T>(c.text, records::Source::Buffered), c.expected) << c.text;
}

// Tree reading only: document-level records are never buffered.
template <class T>
void check_tree(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(outcome<T>(c.text, records::Source::Tree), c.expected) << c.text;
}

template <class T>
T read_ok(std::string_view text, records::Source source = records::Source::Tree) {
    auto tree = records::parse_json(text);
    EXPECT_TRUE(tree) << text;
    if (!tree) return T{};
    auto r = records::read_value<T>(*tree, source);
    EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().message());
    return r ? *r : T{};
}

// Written, parsed and read back in both modes, equal to the original.
template <class T>
void expect_round_trip(const T& value) {
    const std::string text = records::write_text(value);
    for (auto source : {records::Source::Tree, records::Source::Buffered}) {
        auto tree = records::parse_json(text);
        ASSERT_TRUE(tree) << text;
        auto back = records::read_value<T>(*tree, source);
        ASSERT_TRUE(back) << text << ": " << back.error().message();
        EXPECT_TRUE(*back == value) << text;
    }
}

}  // namespace lf::doc::test
