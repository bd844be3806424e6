#include "Core/ThreadHeap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Support/LogCapture.h"

namespace {
constexpr std::size_t kBlocksOf256PerChunk =
    CThreadHeap::kChunkCarvableSize / 256;  // 2047, 192 left

bool InChunkOf(const void* block, const void* firstBlockOfChunk)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const auto start = reinterpret_cast<std::uintptr_t>(firstBlockOfChunk);
    return address >= start && address < start + CThreadHeap::kChunkCarvableSize;
}

// Whether the page of the address is still mapped in the process.
bool IsMapped(const void* address)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(address) / page * page;
    unsigned char resident = 0;
    return ::mincore(reinterpret_cast<void*>(start), page, &resident) == 0 || errno != ENOMEM;
}

// Whether the page of the address is in memory now.
bool IsResident(const void* address)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(address) / page * page;
    unsigned char resident = 0;
    return ::mincore(reinterpret_cast<void*>(start), page, &resident) == 0 && (resident & 1) != 0;
}

// Runs the use on a fresh thread, which keeps no chunks of earlier heaps.
void OnFreshThread(const std::function<void()>& use)
{
    std::thread worker(use);
    worker.join();
}

// Uses the calling thread's heap of a fresh thread whose database context logs
// to a collecting window, destroys that heap and answers the lines it wrote.
std::vector<CCollectingLogWindow::SLine> ReportLinesOf(const std::function<void(CThreadHeap&)>& use)
{
    SCapturedLogDatabase log;
    std::thread worker([&] {
        CScopedThreadDatabase context(&log.database);
        use(*GetThreadHeap());
        DestroyThreadHeap();
    });
    worker.join();
    return log.window.Lines();
}
}  // namespace

TEST(CThreadHeap, FilesSmallRequestsBySizeClass)
{
    struct Case
    {
        std::size_t request;
        std::size_t blockSize;
        std::size_t sameClassRequest;
    };
    const Case cases[] = {
        {1, 8, 8}, {8, 8, 1}, {9, 16, 16}, {24, 24, 17}, {256, 256, 249},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CThreadHeap heap;
        void* block = heap.Allocate(c.request);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % CThreadHeap::kGranule, 0u);
        heap.Free(block, c.request);
        EXPECT_EQ(heap.Statistics().freeListBytes, c.blockSize);
        EXPECT_EQ(heap.Statistics().freeListEntries, 1u);
        EXPECT_EQ(heap.Allocate(c.sameClassRequest), block);
        EXPECT_EQ(heap.Statistics().freeListBytes, 0u);
        EXPECT_EQ(heap.Statistics().freeListEntries, 0u);
        EXPECT_EQ(heap.Statistics().largePiecesInUse, 0u);
    }
}

TEST(CThreadHeap, FirstSmallRequestMakesOneChunkCarvedFromTheFront)
{
    CThreadHeap heap;
    auto* first = static_cast<char*>(heap.Allocate(9));
    EXPECT_EQ(heap.Allocate(1), first + 16);
    const SThreadHeapStatistics& stats = heap.Statistics();
    EXPECT_EQ(stats.chunkCount, 1u);
    EXPECT_EQ(stats.chunkMemory, 524224u);
    EXPECT_EQ(stats.uncarvedChunkBytes, 524224u - 24u);
    EXPECT_EQ(stats.totalBytesAllocated, 256u + 524256u);
    EXPECT_EQ(stats.totalBytesRequested, 10u);
}

TEST(CThreadHeap, LargeRequestGoesToTheSystemHeap)
{
    CThreadHeap heap;
    void* a = heap.Allocate(257);
    void* b = heap.Allocate(1000);
    heap.Free(a, 257);
    const SThreadHeapStatistics& stats = heap.Statistics();
    EXPECT_EQ(stats.chunkCount, 0u);
    EXPECT_EQ(stats.largeBytesInUse, 1000u);
    EXPECT_EQ(stats.largePiecesInUse, 1u);
    EXPECT_EQ(stats.peakLargeBytes, 1257u);
    EXPECT_EQ(stats.peakLargePieces, 2u);
    EXPECT_EQ(stats.bytesReleased, 257u);
    EXPECT_EQ(stats.totalBytesAllocated, 256u + 1257u);
    heap.Free(b, 1000);
}

TEST(CThreadHeap, CarvesFromTheTwoNewestChunksOnly)
{
    CThreadHeap heap;
    // Fills the newest chunk to the last byte with blocks of 256 and one of 192.
    const auto fillNewestChunk = [&heap](std::size_t blocksOf256) {
        for (std::size_t i = 0; i < blocksOf256; ++i)
            heap.Allocate(256);
        heap.Allocate(192);
    };
    void* chunk1 = heap.Allocate(256);
    for (std::size_t i = 1; i < kBlocksOf256PerChunk; ++i)
        heap.Allocate(256);
    void* chunk2 = heap.Allocate(256);  // 192 bytes left in the first chunk: too few
    EXPECT_FALSE(InChunkOf(chunk2, chunk1));
    fillNewestChunk(kBlocksOf256PerChunk - 1);

    EXPECT_TRUE(InChunkOf(heap.Allocate(100), chunk1));  // 88 bytes left there
    EXPECT_EQ(heap.Statistics().chunkCount, 2u);

    void* chunk3 = heap.Allocate(256);
    fillNewestChunk(kBlocksOf256PerChunk - 1);
    EXPECT_EQ(heap.Statistics().chunkCount, 3u);

    // The two newest chunks are full: a new one is made although the oldest
    // still has room for the block.
    void* fourth = heap.Allocate(8);
    EXPECT_EQ(heap.Statistics().chunkCount, 4u);
    for (void* older : {chunk1, chunk2, chunk3})
        EXPECT_FALSE(InChunkOf(fourth, older));
}

TEST(CThreadHeap, DestructionReportsItsStatistics)
{
    struct Case
    {
        const char* name;
        std::function<void(CThreadHeap&)> use;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one large request, freed",
         [](CThreadHeap& heap) { heap.Free(heap.Allocate(300), 300); },
         {"information: TotalBytesRequested: 300\n",
          "information: Max raw bytes in heap: 300,  Max raw pieces in heap: 1\n",
          "information: Total chunk memory: 0,  in 0 chunks with effective wastage 0\n",
          "information: Freelist memory: 0,  in 0 entries.\n",
          "information: TotalBytesRequested: 300\n", "information: TotalBytesAllocated: 556\n",
          "information: LargeBlockBytesAllocated: 300\n", "information: SharedBytesAllocated: 0\n",
          "information: SharedBytesUsed: 0\n"}},
        {"small blocks over two chunks, one freed",
         [](CThreadHeap& heap) {
             for (std::size_t i = 0; i < kBlocksOf256PerChunk; ++i)
                 heap.Allocate(256);
             heap.Free(heap.Allocate(256), 256);
             heap.Allocate(300);  // never freed: released with the system heap
         },
         {"information: TotalBytesRequested: 524588\n",
          "information: Max raw bytes in heap: 300,  Max raw pieces in heap: 1\n",
          "information: Total chunk memory: 1048448,  in 2 chunks with effective wastage 192\n",
          "information: Freelist memory: 256,  in 1 entries.\n",
          "information: TotalBytesRequested: 524588\n",
          "information: TotalBytesAllocated: 1049068\n",
          "information: LargeBlockBytesAllocated: 0\n", "information: SharedBytesAllocated: 0\n",
          "information: SharedBytesUsed: 0\n"}},
        {"no request", [](CThreadHeap&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CCollectingLogWindow::SLine> lines = ReportLinesOf(c.use);
        std::vector<std::string> texts;
        for (const CCollectingLogWindow::SLine& line : lines) {
            EXPECT_EQ(line.level, 0x8000001);
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.lines);
    }
}

TEST(CThreadHeap, FailedRequestRaisesOutOfMemoryAfterTheHandlerDeclines)
{
    static int handlerCalls;
    handlerCalls = 0;
    // The first call makes no room but asks for a retry; with no handler left
    // the retry fails for good.
    std::new_handler previous = std::set_new_handler([] {
        ++handlerCalls;
        std::set_new_handler(nullptr);
    });
    CThreadHeap heap;
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_THROW(heap.Allocate(huge), std::bad_alloc);
    std::set_new_handler(previous);
    EXPECT_EQ(handlerCalls, 1);
    const SThreadHeapStatistics& stats = heap.Statistics();
    EXPECT_EQ(stats.totalBytesRequested, huge);
    EXPECT_EQ(stats.largeBytesInUse, huge);
    EXPECT_EQ(stats.peakLargePieces, 1u);
    EXPECT_EQ(stats.totalBytesAllocated, 256u);
}

TEST(CThreadHeap, NextHeapOfTheThreadStartsInAChunkTheLastOneGaveBack)
{
    OnFreshThread([] {
        void* first = nullptr;
        {
            CThreadHeap heap;
            first = heap.Allocate(8);
        }
        EXPECT_EQ(KeptChunkCount(), 1u);
        CThreadHeap next;
        EXPECT_EQ(next.Allocate(24), first);
        EXPECT_EQ(KeptChunkCount(), 0u);
        const SThreadHeapStatistics& stats = next.Statistics();
        EXPECT_EQ(stats.chunkCount, 1u);
        EXPECT_EQ(stats.uncarvedChunkBytes, 524224u - 24u);
        EXPECT_EQ(stats.totalBytesAllocated, 256u + 524256u);
    });
}

TEST(CThreadHeap, ThreadKeepsABoundedNumberOfChunksUntilItEnds)
{
    std::vector<void*> chunks;  // their first blocks, oldest first
    OnFreshThread([&chunks] {
        {
            CThreadHeap heap;
            for (std::size_t i = 0; i < kKeptChunkLimit + 2; ++i) {
                chunks.push_back(heap.Allocate(256));
                for (std::size_t j = 1; j < kBlocksOf256PerChunk; ++j)
                    heap.Allocate(256);
            }
            EXPECT_EQ(heap.Statistics().chunkCount, kKeptChunkLimit + 2);
        }
        EXPECT_EQ(KeptChunkCount(), kKeptChunkLimit);
        // The chunks beyond the limit went back to the system at once.
        EXPECT_FALSE(IsMapped(chunks[0]));
        EXPECT_FALSE(IsMapped(chunks[1]));
        EXPECT_TRUE(IsMapped(chunks.back()));
    });
    for (void* chunk : chunks)
        EXPECT_FALSE(IsMapped(chunk));
}

// A heap that never fills its first chunk has only the pages its blocks were
// written in resident; once it has filled one, the next comes in whole.
TEST(CThreadHeap, OnlyChunksAfterTheHeapsFirstComeInWhole)
{
    OnFreshThread([] {
        CThreadHeap heap;
        auto* first = static_cast<const char*>(heap.Allocate(256));
        const std::size_t middle = CThreadHeap::kChunkCarvableSize / 2;
        EXPECT_FALSE(IsResident(first + middle));
        for (std::size_t j = 1; j < kBlocksOf256PerChunk; ++j)
            heap.Allocate(256);
        auto* second = static_cast<const char*>(heap.Allocate(256));
        ASSERT_FALSE(InChunkOf(second, first));
        EXPECT_TRUE(IsResident(second + middle));
        EXPECT_FALSE(IsResident(first + middle));  // carving writes nothing
    });
}

TEST(CThreadHeap, NoThreadGetsTheChunksAnotherKept)
{
    OnFreshThread([] {
        void* kept = nullptr;
        {
            CThreadHeap heap;
            kept = heap.Allocate(8);
        }
        void* other = nullptr;
        OnFreshThread([&other] {
            CThreadHeap heap;
            other = heap.Allocate(8);
        });
        EXPECT_NE(other, kept);
        EXPECT_EQ(KeptChunkCount(), 1u);
        CThreadHeap mine;
        EXPECT_EQ(mine.Allocate(8), kept);
    });
}

TEST(GetThreadHeap, OneHeapPerThreadUntilDestroyed)
{
    CThreadHeap* own = GetThreadHeap();
    EXPECT_EQ(GetThreadHeap(), own);
    CThreadHeap* other = nullptr;
    std::thread worker([&] {
        other = GetThreadHeap();
        other->Allocate(16);  // left to the heap's release at thread exit
    });
    worker.join();
    EXPECT_NE(other, own);

    own->Allocate(40);
    DestroyThreadHeap();
    CThreadHeap* fresh = GetThreadHeap();
    EXPECT_EQ(fresh->Statistics().totalBytesRequested, 0u);
    DestroyThreadHeap();
    DestroyThreadHeap();  // no heap: nothing to do
}

// The pages within the range come in without a touch, keeping what they
// held; those the range only cuts into are left alone.
TEST(PrefaultPages, FaultsInTheWholePagesOfTheRangeAndKeepsTheirContents)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = 8;
    void* mapped =
        ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    const auto resident = [&] {
        std::vector<unsigned char> in(pages);
        EXPECT_EQ(::mincore(mapped, pages * page, in.data()), 0);
        std::vector<bool> answer;
        for (const unsigned char flags : in)
            answer.push_back((flags & 1) != 0);
        return answer;
    };
    // Page 1 holds data already; the range runs from inside page 0 to inside
    // page 6, so it covers pages 1 to 5 whole.
    bytes[page + 7] = 0x5A;
    PrefaultPages(bytes + page / 2, 6 * page);
    const std::vector<bool> after = resident();
    EXPECT_EQ(bytes[page + 7], 0x5A);
    if (after[2]) {  // a system that declines leaves every page to its first touch
        EXPECT_EQ(after, (std::vector<bool>{false, true, true, true, true, true, false, false}));
        for (std::size_t k = 2; k < 6; ++k)
            EXPECT_EQ(bytes[k * page], 0);
    }
    PrefaultPages(bytes + page / 2, 0);         // an empty range asks nothing
    PrefaultPages(bytes + page / 2, page / 4);  // nor one inside a page
    EXPECT_EQ(resident(), after);
    ::munmap(mapped, pages * page);
}
