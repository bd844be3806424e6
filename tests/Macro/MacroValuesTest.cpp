#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/ValueList.h"
#include "Macro/MacroValues.h"

namespace {
// A list of none of the value classes, as a host may hand the macro one.
class CForeignList final : public MSet<int>
{
public:
    CForeignList() : MSet<int>(kIntType, false) {}
};

template <class TList> bool IsExactly(const MList& list)
{
    return ExactList<TList>(&list) == dynamic_cast<const TList*>(&list);
}
}  // namespace

// Every list read as every value class: the list itself for its own class,
// null for any other, and null for a list of no value class at all; a
// copy of a point asks first whether it holds a string.
TEST(ExactList, AnswersAsTheCastForEveryClass)
{
    std::vector<std::unique_ptr<MList>> lists;
    lists.push_back(std::make_unique<StringList>(false));
    lists.push_back(std::make_unique<PointList>(false));
    lists.push_back(std::make_unique<RealList>(false));
    lists.push_back(std::make_unique<IntList>(false));
    lists.push_back(std::make_unique<EntityList>(false));
    lists.push_back(std::make_unique<BoolList>(false));
    lists.push_back(std::make_unique<CForeignList>());
    int own = 0;
    for (const std::unique_ptr<MList>& list : lists) {
        SCOPED_TRACE(typeid(*list).name());
        EXPECT_TRUE(IsExactly<StringList>(*list));
        EXPECT_TRUE(IsExactly<PointList>(*list));
        EXPECT_TRUE(IsExactly<RealList>(*list));
        EXPECT_TRUE(IsExactly<IntList>(*list));
        EXPECT_TRUE(IsExactly<EntityList>(*list));
        EXPECT_TRUE(IsExactly<BoolList>(*list));
        own += (ExactList<StringList>(list.get()) != nullptr) +
               (ExactList<PointList>(list.get()) != nullptr) +
               (ExactList<RealList>(list.get()) != nullptr) +
               (ExactList<IntList>(list.get()) != nullptr) +
               (ExactList<EntityList>(list.get()) != nullptr) +
               (ExactList<BoolList>(list.get()) != nullptr);
    }
    EXPECT_EQ(own, 6);
}
