#include "doc/pattern.h"

#include <gtest/gtest.h>

#include <vector>

namespace lf::doc {
namespace {

DocumentPattern pat(std::string id, std::string name) {
    DocumentPattern p;
    p.id = std::move(id);
    p.name = std::move(name);
    return p;
}

TEST(FindPattern, IdThenExactNameThenDisplayName) {
    using namespace std::string_literals;
    const std::vector<DocumentPattern> list{pat("p1", "$$$/Patterns/Bubbles=Bubbles"), pat("p2", "BUBBLES\0"s),
                                            pat("p3", "bubbles"), pat("p4", "Stripes")};
    EXPECT_EQ(find_pattern(list, "p4", "bubbles"), &list[3]);  // the id wins
    // An exact name later in the list beats an earlier case-insensitive match.
    EXPECT_EQ(find_pattern(list, "", "bubbles"), &list[2]);
    EXPECT_EQ(find_pattern(list, "nope", "Bubbles"), &list[0]);
    EXPECT_EQ(find_pattern(list, "", "STRIPES"), &list[3]);
    EXPECT_EQ(find_pattern(list, "", "Bubbles\0\0"s), &list[0]);

    const std::vector<DocumentPattern> keyed{pat("k", "$$$/Patterns/Bubbles=Bubbles")};
    EXPECT_EQ(find_pattern(keyed, "", "bubbles"), &keyed[0]);
    EXPECT_EQ(find_pattern(keyed, "bubbles", "bubbles"), &keyed[0]);  // one user text passed as both
    EXPECT_EQ(find_pattern(keyed, "", ""), nullptr);
    EXPECT_EQ(find_pattern(keyed, "", "bubble"), nullptr);
    EXPECT_EQ(find_pattern({}, "k", "x"), nullptr);
    // Non-ASCII letters must match exactly.
    const std::vector<DocumentPattern> accents{pat("a", "Éclat")};
    EXPECT_EQ(find_pattern(accents, "", "éclat"), nullptr);
    EXPECT_EQ(find_pattern(accents, "", "ÉCLAT"), &accents[0]);
}

}  // namespace
}  // namespace lf::doc
