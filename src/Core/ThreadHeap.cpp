#include "Core/ThreadHeap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"

namespace {
// A chunk is a mapping of its own, whole pages, so that a chunk not kept for
// the thread's next heap goes back to the system in one piece.
constexpr std::size_t kChunkMapping = std::size_t{1} << 19;  // bytes
static_assert(CThreadHeap::kChunkSize <= kChunkMapping);

// Null when the system has no memory for a chunk. Faulting the pages in with
// the mapping, in one call, costs less than a fault on the first touch of
// each, but only pays for a chunk carved to its end: populate for a heap that
// has filled a chunk already. A heap's first chunk comes in page by page as
// its blocks are written: many heaps never fill one, and the rest of it would
// be resident for nothing.
char* MapChunk(bool populate)
{
    void* mapped = ::mmap(nullptr, kChunkMapping, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
}

void UnmapChunk(char* chunk)
{
    ::munmap(chunk, kChunkMapping);
}

// Set once the thread's kept chunks are gone at thread exit: a heap
// destroyed later on the thread unmaps its chunks itself.
thread_local constinit bool KeptChunksGone = false;

struct SKeptChunks
{
    std::array<char*, kKeptChunkLimit> chunks{};
    std::size_t count = 0;

    ~SKeptChunks()
    {
        while (count > 0)
            UnmapChunk(chunks[--count]);
        KeptChunksGone = true;
    }
};

thread_local SKeptChunks KeptChunks;

char* TakeKeptChunk()
{
    if (KeptChunksGone)
        return nullptr;
    SKeptChunks& kept = KeptChunks;
    return kept.count > 0 ? kept.chunks[--kept.count] : nullptr;
}

void GiveBackChunk(char* chunk)
{
    if (!KeptChunksGone) {
        SKeptChunks& kept = KeptChunks;
        if (kept.count < kKeptChunkLimit) {
            kept.chunks[kept.count++] = chunk;
            return;
        }
    }
    UnmapChunk(chunk);
}
}  // namespace

// The growable heap of the system that serves one private heap. Every block it
// hands out is linked into its list, so destroying it releases the blocks the
// owner never gave back (large blocks of a heap destroyed in one step). Chunks
// are not linked: their heap keeps a list of its own and frees every one.
class CSystemHeap
{
public:
    CSystemHeap() = default;
    ~CSystemHeap();
    CSystemHeap(const CSystemHeap&) = delete;
    CSystemHeap& operator=(const CSystemHeap&) = delete;

    void* Allocate(std::size_t n);  // null when the system has no memory for it
    void Free(void* block);
    // A block of the chunk size, page aligned, preferably one the calling
    // thread kept, a fresh one faulted in at once when populate is set; null
    // when the system has no memory for it.
    static void* AllocateChunk(bool populate);
    static void FreeChunk(void* chunk);

private:
    // Sits in front of each block; 16 bytes keep the block as aligned as malloc's.
    struct alignas(16) SLink
    {
        SLink* previous;
        SLink* next;
    };

    SLink* m_blocks = nullptr;
};

CSystemHeap::~CSystemHeap()
{
    while (m_blocks) {
        SLink* next = m_blocks->next;
        std::free(m_blocks);
        m_blocks = next;
    }
}

void* CSystemHeap::Allocate(std::size_t n)
{
    // Larger requests cannot be served by any system heap; refusing them here
    // also keeps the size with its link from wrapping.
    if (n > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - sizeof(SLink))
        return nullptr;
    auto* link = static_cast<SLink*>(std::malloc(sizeof(SLink) + n));
    if (!link)
        return nullptr;
    link->previous = nullptr;
    link->next = m_blocks;
    if (m_blocks)
        m_blocks->previous = link;
    m_blocks = link;
    return link + 1;
}

void CSystemHeap::Free(void* block)
{
    if (!block)
        return;
    SLink* link = static_cast<SLink*>(block) - 1;
    if (link->previous)
        link->previous->next = link->next;
    else
        m_blocks = link->next;
    if (link->next)
        link->next->previous = link->previous;
    std::free(link);
}

void* CSystemHeap::AllocateChunk(bool populate)
{
    if (char* kept = TakeKeptChunk())
        return kept;
    return MapChunk(populate);
}

void CSystemHeap::FreeChunk(void* chunk)
{
    GiveBackChunk(static_cast<char*>(chunk));
}

// Header at the end of each chunk; the carvable area runs from start to the
// header itself.
struct CThreadHeap::SChunk
{
    char* start;
    char* nextFree;
    char* end;
    SChunk* older;

    std::size_t Room() const { return static_cast<std::size_t>(end - nextFree); }
};

namespace {
constexpr std::int32_t kHeapReportLevel = kLogReportCategory | kLogInformation;

struct SSizeClass
{
    std::size_t list;
    std::size_t blockSize;  // the request rounded up to the granule
};

// A zero-byte request is outside the contract; it is filed with one byte
// rather than indexing before the table.
SSizeClass SizeClassOf(std::size_t n)
{
    const std::size_t bytes = n ? n : 1;
    return {(bytes - 1) >> CThreadHeap::kSizeClassShift,
            (bytes + CThreadHeap::kGranule - 1) & ~std::size_t{CThreadHeap::kGranule - 1}};
}

// What the attempt answers, tried again as long as the installed new handler
// makes room: a handler that returns has made room and asks for another
// attempt; one that declines raises the out-of-memory exception itself.
template <class Attempt> void* ServedOrRaised(Attempt attempt)
{
    for (;;) {
        if (void* block = attempt())
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// A free block keeps the next free block of its list in its first bytes.
void* NextFreeBlock(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNextFreeBlock(void* block, void* next)
{
    std::memcpy(block, &next, sizeof next);
}

// The calling thread's heap. Every container made without a heap reads it,
// so it is a plain pointer in the initial-exec model: one load, where a
// variable with a destructor would cost two lookups of the thread's storage
// on each read. A library loaded into a running program (dlopen) finds
// room for a few hundred bytes of that model, so only small pointers like
// this one are kept in it.
constinit thread_local CThreadHeap* ThreadHeapSlot [[gnu::tls_model("initial-exec")]] = nullptr;

// Frees the heap when the thread ends without having destroyed it; armed by
// the thread's first heap.
struct SThreadHeapReaper
{
    bool armed = false;
    ~SThreadHeapReaper() { delete std::exchange(ThreadHeapSlot, nullptr); }
};

thread_local SThreadHeapReaper ThreadHeapReaper;
}  // namespace

CThreadHeap::CThreadHeap() : m_systemHeap(new CSystemHeap), m_ownsSystemHeap(true)
{
    try {
        m_freeLists = static_cast<void**>(AllocateRaw(kFreeListCount * sizeof(void*)));
    } catch (...) {
        delete m_systemHeap;
        throw;
    }
    std::fill_n(m_freeLists, kFreeListCount, nullptr);
}

CThreadHeap::~CThreadHeap()
{
    if (m_stats.totalBytesRequested != 0)
        WriteReport();
    m_systemHeap->Free(m_freeLists);
    m_stats.bytesReleased += kFreeListCount * sizeof(void*);
    while (m_newestChunk) {
        SChunk* older = m_newestChunk->older;
        CSystemHeap::FreeChunk(m_newestChunk->start);
        m_stats.bytesReleased += kChunkSize;
        m_newestChunk = older;
    }
    if (m_ownsSystemHeap)
        delete m_systemHeap;
}

void* CThreadHeap::Allocate(std::size_t n)
{
    assert(n >= 1);
    m_stats.totalBytesRequested += n;
    if (n > kSmallBlockLimit) {
        m_stats.largeBytesInUse += n;
        m_stats.largePiecesInUse += 1;
        m_stats.peakLargeBytes = std::max(m_stats.peakLargeBytes, m_stats.largeBytesInUse);
        m_stats.peakLargePieces = std::max(m_stats.peakLargePieces, m_stats.largePiecesInUse);
        return AllocateRaw(n);
    }
    const SSizeClass sizeClass = SizeClassOf(n);
    if (void* block = m_freeLists[sizeClass.list]) {
        m_freeLists[sizeClass.list] = NextFreeBlock(block);
        m_stats.freeListEntries -= 1;
        m_stats.freeListBytes -= sizeClass.blockSize;
        return block;
    }
    SChunk* chunk = ChunkWithRoom(sizeClass.blockSize);
    void* block = chunk->nextFree;
    chunk->nextFree += sizeClass.blockSize;
    m_stats.uncarvedChunkBytes -= sizeClass.blockSize;
    return block;
}

void CThreadHeap::Free(void* block, std::size_t n)
{
    if (!block)
        return;
    if (n > kSmallBlockLimit) {
        m_systemHeap->Free(block);
        m_stats.bytesReleased += n;
        m_stats.largeBytesInUse -= n;
        m_stats.largePiecesInUse -= 1;
        return;
    }
    const SSizeClass sizeClass = SizeClassOf(n);
    SetNextFreeBlock(block, m_freeLists[sizeClass.list]);
    m_freeLists[sizeClass.list] = block;
    m_stats.freeListBytes += sizeClass.blockSize;
    m_stats.freeListEntries += 1;
}

void* CThreadHeap::AllocateRaw(std::size_t n)
{
    void* block = ServedOrRaised([this, n] { return m_systemHeap->Allocate(n); });
    m_stats.totalBytesAllocated += n;
    return block;
}

// Only the two newest chunks are tried: searching older ones would cost more
// than the little room they have left.
CThreadHeap::SChunk* CThreadHeap::ChunkWithRoom(std::size_t blockSize)
{
    if (m_newestChunk) {
        if (m_newestChunk->Room() >= blockSize)
            return m_newestChunk;
        if (m_newestChunk->older && m_newestChunk->older->Room() >= blockSize)
            return m_newestChunk->older;
    }
    static_assert(sizeof(SChunk) == kChunkHeaderSize);
    const bool populate = m_newestChunk != nullptr;
    char* start = static_cast<char*>(
        ServedOrRaised([populate] { return CSystemHeap::AllocateChunk(populate); }));
    m_stats.totalBytesAllocated += kChunkSize;
    auto* chunk = new (start + kChunkCarvableSize)
        SChunk{start, start, start + kChunkCarvableSize, m_newestChunk};
    m_newestChunk = chunk;
    m_stats.chunkCount += 1;
    m_stats.chunkMemory += kChunkCarvableSize;
    m_stats.uncarvedChunkBytes += kChunkCarvableSize;
    return chunk;
}

void CThreadHeap::WriteReport() const
{
    const ILogContext* database = GetThreadLogContext();
    const auto writeFigure = [database](const char* name, std::uint64_t value) {
        CLogFilePtr(kHeapReportLevel, database).AppendText(name).AppendUnsigned(value);
    };
    const std::uint64_t wastage =
        m_newestChunk ? m_stats.uncarvedChunkBytes - m_newestChunk->Room() : 0;
    writeFigure("TotalBytesRequested: ", m_stats.totalBytesRequested);
    CLogFilePtr(kHeapReportLevel, database)
        .AppendText("Max raw bytes in heap: ")
        .AppendUnsigned(m_stats.peakLargeBytes)
        .AppendText(",  Max raw pieces in heap: ")
        .AppendUnsigned(m_stats.peakLargePieces);
    CLogFilePtr(kHeapReportLevel, database)
        .AppendText("Total chunk memory: ")
        .AppendUnsigned(m_stats.chunkMemory)
        .AppendText(",  in ")
        .AppendUnsigned(m_stats.chunkCount)
        .AppendText(" chunks with effective wastage ")
        .AppendUnsigned(wastage);
    CLogFilePtr(kHeapReportLevel, database)
        .AppendText("Freelist memory: ")
        .AppendUnsigned(m_stats.freeListBytes)
        .AppendText(",  in ")
        .AppendUnsigned(m_stats.freeListEntries)
        .AppendText(" entries.");
    writeFigure("TotalBytesRequested: ", m_stats.totalBytesRequested);
    writeFigure("TotalBytesAllocated: ", m_stats.totalBytesAllocated);
    writeFigure("LargeBlockBytesAllocated: ", m_stats.bytesReleased);
    writeFigure("SharedBytesAllocated: ", m_stats.sharedBytesAllocated);
    writeFigure("SharedBytesUsed: ", m_stats.sharedBytesUsed);
}

void PrefaultPages(void* block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t low = (start + page - 1) & ~(page - 1);
    const std::uintptr_t high = (start + bytes) & ~(page - 1);
    if (low < high)
        ::madvise(reinterpret_cast<void*>(low), high - low, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

CThreadHeap* GetThreadHeap()
{
    if (CThreadHeap* heap = ThreadHeapSlot)
        return heap;
    ThreadHeapReaper.armed = true;
    ThreadHeapSlot = new CThreadHeap;
    return ThreadHeapSlot;
}

CThreadHeap* FindThreadHeap()
{
    return ThreadHeapSlot;
}

void DestroyThreadHeap()
{
    delete std::exchange(ThreadHeapSlot, nullptr);
}

std::size_t KeptChunkCount()
{
    return KeptChunksGone ? 0 : KeptChunks.count;
}
