#pragma once
#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "Core/EntityKey.h"

// The lock state of one store record: readers, or one writer. The store
// changes it only under its spin lock. It also remembers which threads hold
// the record, so that a thread asking again for what it holds is refused
// instead of waiting for itself.
class CLock
{
public:
    virtual ~CLock() = default;

    bool HeldBy(std::thread::id thread) const;  // for reading or writing
    bool WrittenBy(std::thread::id thread) const { return writeHeld && writer == thread; }
    void TakeRead(std::thread::id thread);
    void TakeWrite(std::thread::id thread);
    // Gives back one count. A reference released on another thread than the
    // one that took it frees some reader's mark, so the total stays right.
    void GiveBack(std::thread::id thread);

    // Read holders, or 1 while a writer holds the record; -1 only in a
    // reserved record that has no entity yet.
    std::int32_t holders = -1;
    bool writeHeld = true;  // also set in a reserved record

private:
    // One mark per read count. Most records have one or two readers at a
    // time: their marks stay inline, so reading a record for the first time
    // allocates nothing; only further readers spill into the vector.
    static constexpr std::size_t kInlineReaders = 2;

    std::thread::id& ReaderMark(std::size_t index)
    {
        return index < kInlineReaders ? inlineReaders[index] : moreReaders[index - kInlineReaders];
    }
    const std::thread::id& ReaderMark(std::size_t index) const
    {
        return index < kInlineReaders ? inlineReaders[index] : moreReaders[index - kInlineReaders];
    }

    std::thread::id writer;
    std::uint32_t readerCount = 0;
    std::array<std::thread::id, kInlineReaders> inlineReaders{};
    std::vector<std::thread::id> moreReaders;
};

// What the entity store keeps about each key besides the entity itself.
class CEntityStoreAttributes : public CLock
{
public:
    static constexpr std::uint8_t kCommitted = 1;
    static constexpr std::uint8_t kWrittenToPageFile = 2;
    static constexpr std::uint8_t kPagedOut = 4;

    std::int64_t lastUse = 0;  // seconds since 1970 of the last release
    std::uint8_t state = 0;    // kCommitted, kWrittenToPageFile, kPagedOut; 0, 1, 3 or 7
    std::int32_t typeNumber = 1;
    CEntityKey attributesKey = kNoEntity;  // set when not the type's shared attributes
};
