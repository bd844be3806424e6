#pragma once
#include <cstddef>
#include <cstdint>

class CSystemHeap;

// Counters of a private heap, as its statistics report prints them.
struct SThreadHeapStatistics
{
    std::uint64_t largeBytesInUse = 0;
    std::uint64_t largePiecesInUse = 0;
    std::uint64_t peakLargeBytes = 0;
    std::uint64_t peakLargePieces = 0;
    std::uint64_t chunkCount = 0;
    std::uint64_t chunkMemory = 0;         // usable bytes of all chunks
    std::uint64_t uncarvedChunkBytes = 0;  // usable bytes not yet carved
    std::uint64_t freeListEntries = 0;
    std::uint64_t freeListBytes = 0;
    std::uint64_t totalBytesAllocated = 0;   // taken from the system heap
    std::uint64_t bytesReleased = 0;         // given back to the system heap
    std::uint64_t sharedBytesAllocated = 0;  // reported, never changed
    std::uint64_t totalBytesRequested = 0;
    std::uint64_t sharedBytesUsed = 0;  // reported, never changed
};

// A private heap for the bulk working data of one thread. Blocks of up to 256
// bytes come from 32 free lists of 8-byte size classes, carved from large
// chunks and never returned one by one; bigger blocks go to the system heap.
// Blocks carry no header: the caller gives the size back on Free. Destroying
// the heap releases everything at once (the destroying thread keeps a few of
// the chunks for its own next heap, never for another thread's) and writes its
// statistics to the log of the destroying thread's database context. Not
// serialised: one thread at a time, which for a worker's heap is its own
// thread.
class CThreadHeap
{
public:
    static constexpr std::uint32_t kSizeClassShift = 3;
    static constexpr std::uint32_t kGranule = 8;  // bytes; also the alignment of every block
    static constexpr std::size_t kFreeListCount = 32;
    static constexpr std::size_t kSmallBlockLimit = 256;  // bytes; larger requests are large blocks
    static constexpr std::size_t kChunkSize = 0x7FFE0;    // bytes, header included
    static constexpr std::size_t kChunkHeaderSize = 32;   // bytes, at the end of the chunk
    static constexpr std::size_t kChunkCarvableSize = kChunkSize - kChunkHeaderSize;

    CThreadHeap();
    ~CThreadHeap();
    CThreadHeap(const CThreadHeap&) = delete;
    CThreadHeap& operator=(const CThreadHeap&) = delete;

    // A block of at least n bytes, 8-byte aligned, contents not cleared. Never
    // null: raises the standard out-of-memory exception when the system heap
    // cannot supply it and the installed new handler declines.
    void* Allocate(std::size_t n);
    // n must be the size given to Allocate for this block.
    void Free(void* block, std::size_t n);

    std::uint64_t TotalBytesAllocated() const { return m_stats.totalBytesAllocated; }
    const SThreadHeapStatistics& Statistics() const { return m_stats; }

private:
    struct SChunk;

    void* AllocateRaw(std::size_t n);
    SChunk* ChunkWithRoom(std::size_t blockSize);
    void WriteReport() const;

    CSystemHeap* m_systemHeap;
    bool m_ownsSystemHeap;
    SThreadHeapStatistics m_stats;
    void** m_freeLists;  // kFreeListCount heads, a system allocation itself
    SChunk* m_newestChunk = nullptr;
};

// Faults in at once the whole pages within [block, block + bytes), as a
// chunk's are at its mapping: for storage about to be filled through, one
// call costs less than a fault on the first touch of each page. Only a hint:
// where the system declines, the pages come on first touch as before.
void PrefaultPages(void* block, std::size_t bytes);

// The calling thread's private heap, created on its first use.
CThreadHeap* GetThreadHeap();
// The same without creating one: null when the thread has none.
CThreadHeap* FindThreadHeap();

// Destroys the calling thread's private heap, if it has one: the destructor
// with its report, then its storage, and the thread's slot is cleared. Every
// container bound to the heap must be gone by then. A thread that ends without
// calling it has its heap destroyed the same way at thread exit.
void DestroyThreadHeap();

// A thread keeps up to this many chunks of its destroyed heaps for its own
// next heap: a heap lives for one plan run, and without them every run would
// fault its first chunks in afresh. Small beside a plan's working data; the
// rest go back to the system at once.
inline constexpr std::size_t kKeptChunkLimit = 16;

// The chunks the calling thread keeps; they go back to the system when the
// thread ends.
std::size_t KeptChunkCount();
