/*
 * Checks the reference-counted pointer and its list by counting how often the held objects are
 * deleted. The deletion counters live in the tests, outside the objects, so they can be read after
 * an object is gone. Together the tests cover copying, assignment, a null object, use from several
 * threads and clearing a list.
 */
#include "Core/CountedPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts its deletions through a virtual destructor, as held objects do.
class CCounted
{
public:
    explicit CCounted(int& deletions) : m_deletions(deletions) {}
    virtual ~CCounted() { ++m_deletions; }

private:
    // Refers to the test's own variable, which must outlive the object; the tests declare it
    // before the holders for that reason.
    int& m_deletions;
};

class CDerived : public CCounted
{
public:
    using CCounted::CCounted;
};

TEST(CountedPtr, LastHolderDeletesOnce)
{
    int deletions = 0;
    // Holding the pointers through unique_ptr lets the test end each share at a chosen moment. The
    // object is a CDerived held as CCounted, so its deletion goes through the virtual destructor.
    auto first = std::make_unique<CountedPtr<CCounted>>(new CDerived(deletions));
    auto second = std::make_unique<CountedPtr<CCounted>>(*first);
    auto third = std::make_unique<CountedPtr<CCounted>>(*second);
    EXPECT_EQ(third->UseCount(), 3);
    first.reset();
    second.reset();
    EXPECT_EQ(deletions, 0);
    third.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(CountedPtr, AssignmentMovesShare)
{
    int deletionsA = 0;
    int deletionsB = 0;
    CountedPtr<CCounted> a(new CCounted(deletionsA));
    CountedPtr<CCounted> b(new CCounted(deletionsB));
    CountedPtr<CCounted>& alias = a;
    // Self-assignment with a single share: letting go of the old object before taking the new one
    // would delete it here.
    a = alias;
    EXPECT_EQ(a.UseCount(), 1);

    b = a;
    EXPECT_EQ(deletionsB, 1) << "b let go of its only share";
    EXPECT_EQ(a.UseCount(), 2);
    EXPECT_EQ(a.get(), b.get());
    a.Reset();
    EXPECT_EQ(deletionsA, 0);
    EXPECT_EQ(b.UseCount(), 1);
}

TEST(CountedPtr, NullObjectFreesOnlyTheCount)
{
    CountedPtr<CCounted> holder(nullptr);
    CountedPtr<CCounted> copy(holder);
    // A null object is counted like any other, so two holders give 2 although the pointer tests as
    // false.
    EXPECT_EQ(copy.UseCount(), 2);
    EXPECT_FALSE(copy);
}

TEST(CountedPtr, SharesAcrossThreads)
{
    int deletions = 0;
    CountedPtr<CCounted> shared(new CCounted(deletions));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // Each round takes two shares and gives both back, by copy and by assignment. One
                // lost update among the 40000 rounds would leave a count other than 1 or delete
                // the object early.
                CountedPtr<CCounted> copy(shared);
                CountedPtr<CCounted> another;
                another = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.UseCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(CountedPtrList, ClearReleasesEveryHolder)
{
    int deletions = 0;
    CountedPtr<CCounted> kept(new CCounted(deletions));
    CountedPtrList<CCounted> list;
    list.push_back(kept);
    list.push_back(CountedPtr<CCounted>(new CCounted(deletions)));
    list.push_back(CountedPtr<CCounted>(new CCounted(deletions)));
    list.Clear();
    EXPECT_TRUE(list.empty());
    // The list held three objects, and the one that kept also shares survives with a count of 1.
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(kept.UseCount(), 1);
}

}  // namespace
