#pragma once
// Helpers of the manifest record tests: reading a text in both reading modes
// and comparing the outcome with "ok" or an error text.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "records/parse.h"
#include "records/read.h"
#include "records/write.h"

namespace lf::format::manifest::testing {

struct Case {
    std::string_view text;
    std::string_view expected;  // "ok" or the error text
};

template <class T>
std::string outcome(std::string_view text, records::Source source = records::Source::Tree) {
    auto tree = records::parse_json(text);
    if (!tree) return "parse: " + tree.error().message();
    auto r = records::read_value<T>(*tree, source);
    return r ? "ok" : r.error().message();
}

// Every case gives the same outcome from the parsed tree and from a buffered copy.
template <class T>
void check_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        for (auto source : {records::Source::Tree, records::Source::Buffered})
            EXPECT_EQ(outcome<T>(c.text, source), c.expected)
                << c.text << (source == records::Source::Tree ? " (tree)" : " (buffered)");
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

// Written, then read back from the text: equal.
template <class T>
void expect_round_trip(const T& v) {
    const std::string text = records::write_text(v);
    auto back = records::read_text<T>(text);
    ASSERT_TRUE(back) << back.error().message() << "\n" << text;
    EXPECT_EQ(*back, v) << text;
}

}  // namespace lf::format::manifest::testing
