#include "Tessellation/Triangulator/TrimSegment.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/ThreadHeap.h"

namespace {
std::vector<std::int64_t> Values(const TArray<std::int64_t>& list)
{
    return {list.begin(), list.end()};
}
}  // namespace

TEST(TrimSegment, NewSegmentHasNoVerticesEdgesOrNeighbours)
{
    const TrimSegment s;
    for (const std::int64_t index :
         {s.startVertex, s.endVertex, s.edge, s.triangle, s.startEdge, s.endEdge, s.meshEdge})
        EXPECT_EQ(index, -1);
    EXPECT_EQ(s.useCount, 1);
    for (const bool flag :
         {s.alongEdge, s.startOnEdge, s.startIsVertex, s.endOnEdge, s.endIsVertex, s.removed})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(s.nextSegments.empty());
    EXPECT_TRUE(s.previousSegments.empty());
    for (const PSVertex& p : {s.startPoint, s.endPoint})
        EXPECT_EQ((std::vector<double>{p.U, p.V, p.X, p.Y, p.Z}), std::vector<double>(5, 0.0));
    EXPECT_EQ(s.nextSegments.get_allocator().Heap(), GetThreadHeap());
}

TEST(TrimSegment, CopiesShareNoListsAndAssignmentKeepsTheTargetsHeaps)
{
    CThreadHeap sourceHeap;
    // Built in place, so that its next list lives on the other heap.
    TrimSegment source{.nextSegments =
                           TArray<std::int64_t>(HeapAllocator<std::int64_t>(&sourceHeap)),
                       .previousSegments = {},
                       .startPoint = {},
                       .endPoint = {}};
    ASSERT_EQ(source.nextSegments.get_allocator().Heap(), &sourceHeap);
    source.nextSegments.push_back(4);
    source.previousSegments.push_back(2);
    source.useCount = 3;

    TrimSegment copy(source);
    copy.nextSegments.push_back(5);
    EXPECT_EQ(Values(source.nextSegments), std::vector<std::int64_t>{4});
    EXPECT_EQ(Values(copy.nextSegments), (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(copy.nextSegments.get_allocator().Heap(), &sourceHeap);
    EXPECT_EQ(copy.useCount, 3);

    TrimSegment target;
    target.nextSegments.push_back(9);
    target = source;
    EXPECT_EQ(Values(target.nextSegments), std::vector<std::int64_t>{4});
    EXPECT_EQ(Values(target.previousSegments), std::vector<std::int64_t>{2});
    EXPECT_EQ(target.nextSegments.get_allocator().Heap(), GetThreadHeap());
}
