/*
 * Keeps the hold counts of a store record together with the ids of the threads behind them, so
 * that the store can tell a thread's own hold from another's. Taking adds a count and a mark,
 * giving back removes one of both. Nothing here waits or refuses; the store decides that before it
 * calls, under its lock.
 */
#include "Database/EntityStoreAttributes.h"

bool CLock::HeldBy(std::thread::id thread) const
{
    if (WrittenBy(thread))
        return true;
    // A thread that reads twice has two marks; the first match is enough.
    for (std::size_t i = 0; i < readerCount; ++i)
        if (ReaderMark(i) == thread)
            return true;
    return false;
}

// Precondition: no writer, and holders already at 0 or more. The first two marks use the inline
// slots, the third goes to index 0 of the vector.
void CLock::TakeRead(std::thread::id thread)
{
    if (readerCount < kInlineReaders)
        inlineReaders[readerCount] = thread;
    else
        moreReaders.push_back(thread);
    ++readerCount;
    ++holders;
}

// Precondition: nobody holds the record, so holders goes from 0 to 1.
void CLock::TakeWrite(std::thread::id thread)
{
    writer = thread;
    ++holders;
    writeHeld = true;
}

// Example with marks A, B, C: when A gives back, C is copied into A's slot, the vector loses its
// one entry and B and C remain. Had a thread without a mark given back, the last mark, C, would
// go.
void CLock::GiveBack(std::thread::id thread)
{
    if (writeHeld) {
        writer = std::thread::id();
    } else if (readerCount > 0) {
        // The marks are a multiset: the last one fills the freed place.
        std::size_t mark = readerCount - 1;
        for (std::size_t i = 0; i < readerCount; ++i)
            if (ReaderMark(i) == thread) {
                mark = i;
                break;
            }
        ReaderMark(mark) = ReaderMark(readerCount - 1);
        // Tested before the count goes down: with three readers the last mark is in the vector,
        // with two it is inline and there is nothing to pop.
        if (readerCount > kInlineReaders)
            moreReaders.pop_back();
        --readerCount;
    }
    --holders;
    writeHeld = false;
}
