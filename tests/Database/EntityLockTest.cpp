#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Database/EntityStoreAttributes.h"

namespace {
std::thread::id OtherThreadId()
{
    std::thread::id id;
    std::thread([&id] { id = std::this_thread::get_id(); }).join();
    return id;
}

CLock ReadLock()
{
    CLock lock;
    lock.holders = 0;
    lock.writeHeld = false;
    return lock;
}
}  // namespace

// Read marks are a multiset whatever their number: more readers than fit
// inline, given back in any order and from other threads, leave exactly the
// marks still taken.
TEST(CLockReaders, MarksFollowEveryTakeAndGiveBack)
{
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id other = OtherThreadId();
    CLock lock = ReadLock();
    const std::vector<std::thread::id> takers = {other, other, self, other, self};
    for (const std::thread::id taker : takers)
        lock.TakeRead(taker);
    EXPECT_EQ(lock.holders, 5);
    EXPECT_TRUE(lock.HeldBy(self));
    EXPECT_TRUE(lock.HeldBy(other));

    lock.GiveBack(self);
    lock.GiveBack(self);
    EXPECT_FALSE(lock.HeldBy(self));
    EXPECT_TRUE(lock.HeldBy(other));

    // A give-back from a thread that holds no mark frees some reader's mark.
    lock.GiveBack(self);
    lock.GiveBack(other);
    EXPECT_EQ(lock.holders, 1);
    EXPECT_TRUE(lock.HeldBy(other));
    lock.GiveBack(other);
    EXPECT_EQ(lock.holders, 0);
    EXPECT_FALSE(lock.HeldBy(other));

    lock.TakeWrite(self);
    EXPECT_TRUE(lock.HeldBy(self));
    EXPECT_FALSE(lock.HeldBy(other));
}
