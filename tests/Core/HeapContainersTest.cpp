/*
 * Exercises an allocator bound to a thread heap and the array, list and hash table built on it.
 * Most tests create their own heap, run container operations on it and then read the heap's
 * statistics, which show whether memory was requested, reused or given back. The rule behind many
 * of them is that a container stays with its heap for life, so exchanging elements between heaps
 * must move values and not blocks. The array tests also fix the growth formula and the state left
 * behind by a failed insertion.
 */
#include "Core/HeapContainers.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"

namespace {
// Every block carved from the heap's chunks is back on a free list and no
// large block is in use: each was returned, with its own size.
void ExpectAllBlocksReturned(const CThreadHeap& heap)
{
    // Meaningful only after the containers on the heap are destroyed or emptied of storage,
    // because a block still held by a live array is carved but on no free list.
    const SThreadHeapStatistics& stats = heap.Statistics();
    EXPECT_EQ(stats.largeBytesInUse, 0u);
    EXPECT_EQ(stats.largePiecesInUse, 0u);
    EXPECT_EQ(stats.freeListBytes, stats.chunkMemory - stats.uncarvedChunkBytes);
}

// The figure is a running total: giving a block back does not lower it. Tests can therefore take
// it before and after an operation to see whether anything was allocated in between.
std::uint64_t Requested(const CThreadHeap& heap)
{
    return heap.Statistics().totalBytesRequested;
}

// An array of count elements 1, 2, ... whose capacity is exactly capacity.
TArray<int> MakeArray(CThreadHeap& heap, std::size_t count, std::size_t capacity)
{
    // Reserving first gives the exact capacity, and with count no larger than capacity the loop
    // never grows the array. Callers use equal numbers to get a full array whose next insertion
    // must allocate.
    const HeapAllocator<int> onHeap(&heap);
    TArray<int> array(onHeap);
    array.reserve(capacity);
    for (std::size_t i = 0; i < count; ++i)
        array.push_back(static_cast<int>(i + 1));
    return array;
}

// Copies fail while failCopies is set; moves never fail and empty the source.
struct SFragile
{
    // Shared by all instances, so a test that sets it has to clear it again before other copies
    // are made.
    static inline bool failCopies = false;

    explicit SFragile(int v) : value(v) {}
    SFragile(const SFragile& other) : value(other.value)
    {
        if (failCopies)
            throw std::runtime_error("copy");
    }
    // Zeroing the source makes a premature move visible: if an array moved its elements out before
    // a copy threw, the old elements would read 0. Being noexcept, the move is also what standard
    // containers prefer over copying when they relocate.
    SFragile(SFragile&& other) noexcept : value(std::exchange(other.value, 0)) {}
    SFragile& operator=(const SFragile&) = default;
    SFragile& operator=(SFragile&& other) noexcept
    {
        value = std::exchange(other.value, 0);
        return *this;
    }

    int value;
};
}  // namespace

// Zero elements give a null pointer, and giving null back is ignored even with a count of 3, so
// neither call leaves a trace in the statistics.
TEST(HeapAllocator, ZeroElementsRequestNothing)
{
    CThreadHeap heap;
    HeapAllocator<double> allocator(&heap);
    EXPECT_EQ(allocator.allocate(0), nullptr);
    allocator.deallocate(nullptr, 3);
    EXPECT_EQ(Requested(heap), 0u);
    EXPECT_EQ(heap.Statistics().freeListEntries, 0u);
}

TEST(HeapAllocator, GivesBackTheSizeOfTheAllocation)
{
    CThreadHeap heap;
    HeapAllocator<double> allocator(&heap);
    double* block = allocator.allocate(5);
    EXPECT_EQ(Requested(heap), 40u);
    // The caller has to repeat the element count, since it determines the size under which the
    // block is filed: 5 doubles of 8 bytes come back as one 40-byte entry.
    allocator.deallocate(block, 5);
    EXPECT_EQ(heap.Statistics().freeListBytes, 40u);
    EXPECT_EQ(heap.Statistics().freeListEntries, 1u);
}

TEST(HeapAllocator, BindsToTheGivenHeapOrTheCallingThreads)
{
    CThreadHeap heap;
    const HeapAllocator<int> onHeap(&heap);
    // Containers rebind the allocator to their node type, so the conversion must carry the heap
    // along. Equality then means the same heap, whatever the element type.
    const HeapAllocator<double> rebound(onHeap);
    EXPECT_EQ(rebound.Heap(), &heap);
    EXPECT_TRUE(rebound == onHeap);
    EXPECT_EQ(HeapAllocator<int>().Heap(), GetThreadHeap());
    EXPECT_FALSE(HeapAllocator<int>() == onHeap);

    CThreadHeap* workerHeap = nullptr;
    std::thread worker([&] { workerHeap = HeapAllocator<char>().Heap(); });
    worker.join();
    // The worker has ended by now, so its heap pointer is compared but not followed.
    EXPECT_NE(workerHeap, GetThreadHeap());

    // Without a heap the C run-time heap serves, and the thread's heap nothing.
    const std::uint64_t threadRequested = Requested(*GetThreadHeap());
    const HeapAllocator<int> runTime(nullptr);
    TArray<int> array(runTime);
    for (int i = 0; i < 1000; ++i)
        array.push_back(i);
    EXPECT_EQ(array[999], 999);
    EXPECT_EQ(Requested(*GetThreadHeap()), threadRequested);
}

// The new capacity is size + max(size, inserted). A full array of 3 goes to 3 + 3 = 6 for one more
// element and to 3 + 5 = 8 for five; resizing it to 10 inserts 7 and gives 3 + 7 = 10. Calling
// reserve skips the formula and takes the requested number, or changes nothing if that is smaller.
TEST(TArray, GrowsToSizePlusLargerOfSizeAndInsertCount)
{
    struct Case
    {
        const char* name;
        std::size_t count, capacity;
        std::function<void(TArray<int>&)> insert;
        std::size_t grownCapacity;
    };
    const int five[] = {1, 2, 3, 4, 5};
    const Case cases[] = {
        {"empty, one element", 0, 0, [](TArray<int>& a) { a.push_back(1); }, 1},
        {"empty, four copies", 0, 0, [](TArray<int>& a) { a.insert(a.end(), 4, 7); }, 4},
        {"full of 3, one more", 3, 3, [](TArray<int>& a) { a.push_back(9); }, 6},
        {"full of 3, five more", 3, 3,
         [&](TArray<int>& a) { a.insert(a.end(), std::begin(five), std::end(five)); }, 8},
        {"full of 3, one in the middle", 3, 3, [](TArray<int>& a) { a.emplace(a.begin() + 1, 9); },
         6},
        {"full of 3, resized to 4", 3, 3, [](TArray<int>& a) { a.resize(4); }, 6},
        {"full of 3, resized to 10", 3, 3, [](TArray<int>& a) { a.resize(10, 0); }, 10},
        {"room for two more", 3, 5,
         [](TArray<int>& a) {
             // 3 + 2 = 5 elements just fit the capacity of 5, so no growth takes place.
             a.insert(a.begin(), {8, 9});
         },
         5},
        {"reserve above", 3, 3, [](TArray<int>& a) { a.reserve(7); }, 7},
        {"reserve below", 3, 5, [](TArray<int>& a) { a.reserve(4); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the array so that it is destroyed after it, as the array still has a
        // block to give back.
        CThreadHeap heap;
        TArray<int> array = MakeArray(heap, c.count, c.capacity);
        c.insert(array);
        EXPECT_EQ(array.capacity(), c.grownCapacity);
    }
}

// The argument refers to an element inside the block that growth is about to replace. Its value
// must therefore be taken before the old block is released, or the insertion would read freed
// memory.
TEST(TArray, InsertsCopiesOfItsOwnElementsWhileGrowing)
{
    struct Case
    {
        const char* name;
        std::function<void(TArray<int>&)> insert;
        std::vector<int> result;
    };
    const Case cases[] = {
        {"push back of the first", [](TArray<int>& a) { a.push_back(a[0]); }, {1, 2, 3, 1}},
        {"copies of the last in front",
         [](TArray<int>& a) { a.insert(a.begin(), 2, a.back()); },
         {3, 3, 1, 2, 3}},
        {"emplace of the middle",
         [](TArray<int>& a) { a.emplace(a.begin() + 1, a[1]); },
         {1, 2, 2, 3}},
        {"resize with the second", [](TArray<int>& a) { a.resize(5, a[1]); }, {1, 2, 3, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CThreadHeap heap;
        // Count equals capacity, so each case is forced to replace the block.
        TArray<int> array = MakeArray(heap, 3, 3);
        c.insert(array);
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), c.result);
    }
}

// Each case asks for max_size() + 1 elements, one too many: the insertion adds max_size() - 2 to
// the 3 present. The request has to be refused before anything is changed.
TEST(TArray, GrowthBeyondTheMaximumRaisesLengthErrorAndLeavesTheArray)
{
    struct Case
    {
        const char* name;
        std::function<void(TArray<int>&)> grow;
    };
    const Case cases[] = {
        {"insert", [](TArray<int>& a) { a.insert(a.end(), a.max_size() - 2, 0); }},
        {"resize", [](TArray<int>& a) { a.resize(a.max_size() + 1); }},
        {"reserve", [](TArray<int>& a) { a.reserve(a.max_size() + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CThreadHeap heap;
        TArray<int> array = MakeArray(heap, 3, 3);
        try {
            c.grow(array);
            ADD_FAILURE() << "no length error";
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), "vector");
        }
        EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(array.capacity(), 3u);
    }
}

TEST(TArray, FailedInsertionLeavesTheArrayAndReturnsTheNewBlock)
{
    CThreadHeap heap;
    const HeapAllocator<SFragile> onHeap(&heap);
    TArray<SFragile> array(onHeap);
    // Exactly full after the loop, so both insertions below need a new block. emplace_back builds
    // the elements in place and makes no copies.
    array.reserve(3);
    for (int i = 1; i <= 3; ++i)
        array.emplace_back(i);
    // Made before copying is switched to fail. As a const object it cannot be moved from, so
    // inserting it has to copy.
    const SFragile extra(4);
    SFragile::failCopies = true;
    EXPECT_THROW(array.push_back(extra), std::runtime_error);
    EXPECT_THROW(array.insert(array.begin(), 2, extra), std::runtime_error);
    // Cleared ahead of the ASSERT, which leaves the test on failure and would otherwise keep the
    // static flag set for later tests.
    SFragile::failCopies = false;
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array.capacity(), 3u);
    // Values 1 to 3 and not 0 prove that the old elements had not been moved out when the copy
    // threw.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array[i].value, i + 1);
    // Replacing the contents with an empty array releases the original block. Any block still
    // missing from the free lists would then be one lost by a failed insertion.
    array = TArray<SFragile>(onHeap);
    ExpectAllBlocksReturned(heap);
}

// A block must return to the heap it came from, so the arrays cannot simply exchange their
// pointers: the values change sides while each array keeps its allocator.
TEST(TArray, SwapWithAnArrayOfAnotherHeapKeepsEachOnItsHeap)
{
    CThreadHeap heapA, heapB;
    TArray<int> a = MakeArray(heapA, 3, 3);
    TArray<int> b = MakeArray(heapB, 1, 1);
    a.swap(b);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1}));
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.get_allocator().Heap(), &heapA);
    EXPECT_EQ(b.get_allocator().Heap(), &heapB);
}

TEST(HeapContainers, CopyAllocatesFromTheSourceHeap)
{
    CThreadHeap heap;
    const HeapAllocator<int> onHeap(&heap);
    const TArray<int> array(5, 7, onHeap);
    const TList<int> list({1, 2, 3}, onHeap);
    HashTable<int> table(&heap);
    table.insert({4, 5});

    const std::uint64_t requestedBefore = Requested(heap);
    // Starts at 1 so that the 0 expected later can only have been written by the thread.
    std::uint64_t copierRequested = 1;
    // Copying on another thread separates the two candidates: the source's heap must serve the
    // copies, and the copying thread's own heap must see no request.
    std::thread copier([&] {
        const TArray<int> arrayCopy(array);
        const TList<int> listCopy(list);
        const HashTable<int> tableCopy(table);
        EXPECT_EQ(arrayCopy.get_allocator().Heap(), &heap);
        EXPECT_EQ(listCopy.get_allocator().Heap(), &heap);
        EXPECT_EQ(tableCopy.get_allocator().Heap(), &heap);
        EXPECT_TRUE(tableCopy.contains(5));
        copierRequested = Requested(*GetThreadHeap());
    });
    // Joining first makes the thread's results readable here and keeps the two threads from using
    // the heap at the same time.
    copier.join();
    EXPECT_EQ(copierRequested, 0u);
    EXPECT_GT(Requested(heap), requestedBefore);
}

TEST(HeapContainers, EveryBlockGoesBackToItsHeap)
{
    CThreadHeap heap;
    const HeapAllocator<std::string> onHeap(&heap);
    {
        TArray<std::string> array(onHeap);
        TList<std::string> list(onHeap);
        HashTable<CEntityKey> table(&heap);
        for (int i = 0; i < 300; ++i) {
            array.push_back(std::to_string(i));
            list.push_back(std::to_string(i));
            // The shift leaves the low 32 bits zero. A table that cut its keys to 32 bits would
            // see 300 equal keys, and the two lookups below would not tell 299 << 33 from 299
            // correctly.
            table.insert(static_cast<CEntityKey>(i) << 33);
        }
        array.erase(array.begin(), array.begin() + 100);
        list.Clear();
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(table.contains(CEntityKey{299} << 33));
        EXPECT_FALSE(table.contains(299));
    }
    // Placed after the inner scope, whose end destroys the three containers and releases their
    // remaining blocks.
    ExpectAllBlocksReturned(heap);
}

// The first splice moves 4 to the end of a, the second puts the remaining 5, 6 in front. With a
// common heap the nodes themselves change lists, so nothing is requested and nothing reaches a
// free list.
TEST(TList, SpliceWithinOneHeapRelinksNodes)
{
    CThreadHeap heap;
    const HeapAllocator<int> onHeap(&heap);
    TList<int> a({1, 2, 3}, onHeap);
    TList<int> b({4, 5, 6}, onHeap);
    const std::uint64_t requested = Requested(heap);
    a.splice(a.end(), b, b.begin());
    a.splice(a.begin(), b);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{5, 6, 1, 2, 3, 4}));
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(Requested(heap), requested);
    EXPECT_EQ(heap.Statistics().freeListEntries, 0u);
}

TEST(TList, SpliceBetweenHeapsMovesElementsIntoTheTargetHeap)
{
    CThreadHeap heapA, heapB;
    TList<int> a({1, 2}, HeapAllocator<int>(&heapA));
    TList<int> b({3, 4, 5}, HeapAllocator<int>(&heapB));
    // Relies on a list requesting one node per element and nothing else, so two elements give
    // twice the node size.
    const std::uint64_t nodeSize = Requested(heapA) / 2;
    // Moves 4 and 5 in front of 2. Nodes of heapB cannot join a list that releases to heapA, so
    // two new nodes are requested there (2 + 2 = 4 in total) and the two old ones go back to
    // heapB.
    a.splice(std::next(a.begin()), b, std::next(b.begin()), b.end());
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 4, 5, 2}));
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{3}));
    EXPECT_EQ(Requested(heapA), 4 * nodeSize);
    EXPECT_EQ(heapB.Statistics().freeListEntries, 2u);
    EXPECT_EQ(heapA.Statistics().freeListEntries, 0u);
}

TEST(TList, MergeAndSwapBetweenHeapsKeepEachListOnItsHeap)
{
    CThreadHeap heapA, heapB;
    TList<int> a({1, 4}, HeapAllocator<int>(&heapA));
    TList<int> b({2, 3, 5}, HeapAllocator<int>(&heapB));
    // Both lists have to be sorted beforehand, as for any merge.
    a.merge(b);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(b.empty());
    b.push_back(9);
    a.swap(b);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{9}));
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(a.get_allocator().Heap(), &heapA);
    EXPECT_EQ(b.get_allocator().Heap(), &heapB);
    // Both lists are still alive at the check below, so their nodes have to be released
    // explicitly.
    a.Clear();
    b.Clear();
    ExpectAllBlocksReturned(heapA);
    ExpectAllBlocksReturned(heapB);
}

TEST(HashTable, NodesAndBucketsComeFromItsHeap)
{
    CThreadHeap heap;
    {
        HashTable<std::int32_t> table(&heap);
        const std::size_t buckets = table.bucket_count();
        EXPECT_GE(buckets, HashTable<>::kBucketHint);
        EXPECT_EQ(table.max_load_factor(), 1.0f);
        // The bucket array, one pointer per bucket, is allocated on construction and is big enough
        // to count as a large block.
        EXPECT_EQ(heap.Statistics().largeBytesInUse, buckets * sizeof(void*));
        for (std::int32_t value : {7, -3, 7, 100000})
            table.insert(value);
        EXPECT_EQ(table.size(), 3u);
        EXPECT_TRUE(table.contains(-3));
        EXPECT_FALSE(table.contains(3));
        // One node of a link and a value for each distinct value.
        EXPECT_EQ(Requested(heap), buckets * sizeof(void*) + 3 * 16);
    }
    ExpectAllBlocksReturned(heap);
}

TEST(HashTable, RangeInsertionGrowsTheBucketsOnce)
{
    CThreadHeap heap;
    HashTable<std::int32_t> table(&heap);
    const std::size_t initialBuckets = table.bucket_count();
    std::vector<std::int32_t> values(500);
    std::iota(values.begin(), values.end(), 1);
    table.insert(values.begin(), values.end());
    const std::size_t finalBuckets = table.bucket_count();
    EXPECT_GE(finalBuckets, 500u);
    // The sum has room for the first bucket array and one replacement. Growing step by step during
    // the insertion would add intermediate arrays to the running total and break the equality.
    EXPECT_EQ(Requested(heap), (initialBuckets + finalBuckets) * sizeof(void*) + 500 * 16);
}
