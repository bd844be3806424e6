/*
 * Checks the memory load percentage on figures filled in by hand, then the live memory figures,
 * the memory map text and the naming of threads. The live tests can only assert bounds, order and
 * text shape, because the values differ from one machine and run to the next.
 */
#include "Core/MemoryStatus.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

TEST(MemoryLoadPercent, ShareOfMemoryInUse)
{
    SMemoryStatus status;
    status.totalPhysical = 8000;
    // Ample address space, so that physical memory alone decides the first cases.
    status.totalVirtual = 1'000'000;
    status.availableVirtual = 1'000'000;
    struct Case
    {
        std::uint64_t available;
        std::uint32_t load;
    };
    // Any part of a percent in use counts as a whole one: 1 of 8000 used gives 1, and 7999 of 8000
    // used gives 100.
    for (const Case c :
         {Case{8000, 0}, Case{0, 100}, Case{4000, 50}, Case{7999, 1}, Case{1, 100}}) {
        SCOPED_TRACE(c.available);
        status.availablePhysical = c.available;
        EXPECT_EQ(MemoryLoadPercent(status), c.load);
    }
    // A small address space limits what is available.
    status.availablePhysical = 8000;
    status.totalVirtual = 4000;
    status.availableVirtual = 1000;
    // 1000 of 4000 are available, so 75 percent is in use, although physical memory is entirely
    // free.
    EXPECT_EQ(MemoryLoadPercent(status), 75u);
    // Totals that were never filled in must give 0 and not a division by zero.
    EXPECT_EQ(MemoryLoadPercent(SMemoryStatus()), 0u);
}

TEST(GetMemoryStatus, ReadsTheSystemFigures)
{
    SMemoryStatus status;
    ASSERT_TRUE(GetMemoryStatus(status));
    EXPECT_EQ(status.length, 64u);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_GE(status.totalPageFile, status.totalPhysical);
    EXPECT_LE(status.availableVirtual, status.totalVirtual);
    EXPECT_LE(GetMemoryLoadPercent(), 100u);
}

TEST(FormatMemoryMap, CoversTheAddressSpaceFromZero)
{
    const CString map = FormatMemoryMap();
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(map.rfind("Start      End        Size       State\n"
                        "--------------------------------------\n0x00000000 ",
                        0),
              0u);
    EXPECT_NE(map.find(" MEM_FREE\n"), CString::npos);
    EXPECT_NE(map.find(" MEM_COMMIT\n"), CString::npos);
    EXPECT_NE(map.find("\nTotal free memory: 0x"), CString::npos);
    EXPECT_TRUE(map.ends_with(" bytes\n"));
    EXPECT_NE(map.find("\nLargest free block: 0x"), CString::npos);
}

TEST(SetThreadName, NamesThisOrAnotherThread)
{
    std::string own, other;
    std::thread worker([&] {
        SetThreadName(kCurrentThread, "Worker_1");
        own = GetThreadName();
        // Linux keeps at most 15 characters of a thread name, so the rest is cut off.
        SetThreadName(kCurrentThread, "a name longer than fifteen");
        other = GetThreadName();
    });
    worker.join();
    EXPECT_EQ(own, "Worker_1");
    EXPECT_EQ(other, "a name longer t");
}

TEST(SetThreadName, NamesAnotherThreadByItsId)
{
    std::promise<std::uint32_t> id;
    std::promise<void> named;
    std::string seen;
    std::thread worker([&] {
        // This is the kernel's thread id, which differs from the handle that std::thread holds.
        id.set_value(static_cast<std::uint32_t>(::syscall(SYS_gettid)));
        named.get_future().wait();
        seen = GetThreadName();
    });
    // The worker waits on the second promise, so it reads its name only after this call has set
    // it.
    SetThreadName(id.get_future().get(), "LazyPager");
    named.set_value();
    worker.join();
    EXPECT_EQ(seen, "LazyPager");
}
