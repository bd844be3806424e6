/*
 * Tests the grouping of single triangles into triangle lists, strips and fans, stored as one run
 * of 32-bit words. The first word of a primitive carries its kind in the top byte and its first
 * vertex below; plain vertex indices follow until the next such word. Fixed cases compare these
 * words exactly, and a property test decodes them again and compares the triangles as a multiset,
 * so that order does not matter but duplicates and winding do.
 */
#include "Geometry/StripBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "Support/FailureText.h"

namespace {
using Triangle = std::array<std::uint32_t, 3>;

constexpr std::uint32_t Tri(std::uint32_t x)
{
    return x | StripBuilder::kKindTriangles << 24;
}
constexpr std::uint32_t Strip(std::uint32_t x)
{
    return x | StripBuilder::kKindStrip << 24;
}
constexpr std::uint32_t Fan(std::uint32_t x)
{
    return x | StripBuilder::kKindFan << 24;
}

// No Flush is called here: the inner block ends the builder's life before the output is returned,
// so that triangles it still holds are written out first.
std::vector<std::uint32_t> Build(const std::vector<Triangle>& triangles, bool eitherWinding = true)
{
    std::vector<std::uint32_t> output;
    {
        StripBuilder builder(output, eitherWinding);
        for (const Triangle& t : triangles)
            builder.AddTriangleAnyRotation(t[0], t[1], t[2]);
    }
    return output;
}

// A triangle as its rotation starting at the smallest index, so that equal
// triangles of equal winding compare equal.
Triangle Canonical(Triangle t)
{
    // Rotating keeps the winding, which sorting would lose: {2, 1, 3} becomes {1, 3, 2}. The
    // strict comparisons end the loop even when the smallest index occurs twice.
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// The triangles a primitive list stands for, each in its drawn winding.
std::multiset<Triangle> Decode(const std::vector<std::uint32_t>& list)
{
    std::multiset<Triangle> triangles;
    std::size_t i = 0;
    while (i < list.size()) {
        const std::uint32_t kind = list[i] >> 24;
        std::vector<std::uint32_t> x{list[i] & StripBuilder::kMaxVertexIndex};
        // A word above the largest vertex index has a kind in its top byte and so begins the next
        // primitive.
        for (++i; i < list.size() && list[i] <= StripBuilder::kMaxVertexIndex; ++i)
            x.push_back(list[i]);
        const std::size_t n = x.size();
        if (kind == StripBuilder::kKindTriangles) {
            for (std::size_t k = 0; k + 2 < n; k += 3)
                triangles.insert(Canonical({x[k], x[k + 1], x[k + 2]}));
        } else if (kind == StripBuilder::kKindStrip) {
            // Each new strip vertex forms a triangle with the two before it, and every second one
            // is wound the other way unless two vertices are swapped. The strip 0, 1, 2, 3 gives
            // {0, 1, 2} and {2, 1, 3}.
            for (std::size_t k = 0; k + 2 < n; ++k)
                triangles.insert(k % 2 == 0 ? Canonical({x[k], x[k + 1], x[k + 2]})
                                            : Canonical({x[k + 1], x[k], x[k + 2]}));
        } else if (kind == StripBuilder::kKindFan) {
            for (std::size_t k = 1; k + 1 < n; ++k)
                triangles.insert(Canonical({x[0], x[k], x[k + 1]}));
        }
    }
    return triangles;
}
}  // namespace

TEST(StripBuilder, GroupsTrianglesIntoPrimitives)
{
    struct Case
    {
        const char* name;
        std::vector<Triangle> triangles;
        std::vector<std::uint32_t> list;
    };
    // Position in a strip fixes the winding. Putting 9 before the strip 1, 2, 0, 3, 4 would draw
    // {9, 1, 2}, the reverse of the given {2, 1, 9}, so that triangle is kept apart. A further
    // vertex 8 in front moves it to an odd place and mends the winding. With 7 added at the back
    // instead, the strip has seven vertices and is written backwards, which puts {2, 1, 9} last
    // and correctly wound.
    const Case cases[] = {
        {"strip", {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}}, {Strip(0), 1, 2, 3, 4, 5}},
        {"fan", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}, {Fan(0), 1, 2, 3, 4, 5}},
        {"fan grown at its front", {{0, 2, 3}, {0, 1, 2}}, {Fan(0), 1, 2, 3}},
        {"two separate", {{0, 1, 2}, {3, 4, 5}}, {Tri(0), 1, 2, Tri(3), 4, 5}},
        {"second wound against the first", {{0, 1, 2}, {0, 3, 2}}, {Fan(0), 1, 2, 3}},
        {"fan turning into a strip",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {4, 3, 5}},
         {Strip(1), 2, 0, 3, 4, 5}},
        {"strip grown at the front, even length",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {2, 1, 9}},
         {Tri(9), 2, 1, Strip(1), 2, 0, 3, 4}},
        {"grown at the front twice",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {2, 1, 9}, {9, 1, 8}},
         {Strip(8), 9, 1, 2, 0, 3, 4}},
        {"odd start, odd length, reversed",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {2, 1, 9}, {4, 3, 7}},
         {Strip(7), 4, 3, 0, 2, 1, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Build(c.triangles), c.list);
    }
}

TEST(StripBuilder, OneWindingOnlyKeepsOppositeTrianglesApart)
{
    // With either winding allowed these two triangles become one fan, which draws the second one
    // reversed; here they must stay separate.
    EXPECT_EQ(Build({{0, 1, 2}, {0, 3, 2}}, false),
              (std::vector<std::uint32_t>{Tri(0), 1, 2, Tri(0), 3, 2}));
}

TEST(StripBuilder, IndexIntoKindByteIsRefused)
{
    std::vector<std::uint32_t> output;
    StripBuilder builder(output);
    // The largest index is still accepted. This triangle is pending when the next one is refused,
    // and must come out whole at the flush.
    builder.AddTriangleAnyRotation(0, 1, StripBuilder::kMaxVertexIndex);
    EXPECT_EQ(MaskedLine(FailureText([&] { builder.AddTriangleAnyRotation(1u << 24, 1, 2); }),
                         "Geometry\\StripBuilder"),
              "Bad input data. [exception thrown from Geometry\\StripBuilder, line N.]");
    builder.Flush();
    EXPECT_EQ(output, (std::vector<std::uint32_t>{Tri(0), 1, StripBuilder::kMaxVertexIndex}));
}

TEST(StripBuilder, EveryTriangleOfAGridIsDrawnOnceWithItsWinding)
{
    // Property: whatever the order triangles arrive in, the list draws each
    // exactly once and with the winding it was given.
    constexpr std::uint32_t kSide = 6;
    std::vector<Triangle> triangles;
    for (std::uint32_t r = 0; r < kSide; ++r) {
        for (std::uint32_t c = 0; c < kSide; ++c) {
            const std::uint32_t v = r * (kSide + 1) + c;
            // Two triangles a cell over rows of seven vertices: cell 0 gives {0, 1, 8} and {0, 8,
            // 7}, both wound alike and sharing the diagonal.
            triangles.push_back({v, v + 1, v + kSide + 2});
            triangles.push_back({v, v + kSide + 2, v + kSide + 1});
        }
    }
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::multiset<Triangle> expected;
        for (const Triangle& t : triangles)
            expected.insert(Canonical(t));
        // Winding must be kept here, as a flipped triangle would differ from its expected form.
        // The first round uses the grid's own order, since the shuffle comes after the comparison.
        EXPECT_EQ(Decode(Build(triangles, false)), expected);
        std::shuffle(triangles.begin(), triangles.end(), random);
    }
}
