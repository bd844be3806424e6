/*
 * Checks the order in which plans, plan collections and frame windows are listed so that whatever
 * an entity refers to comes before it. The fixture builds small reference graphs in its own
 * database, and Order runs OrderByDependencies on some seed keys and returns the result as a
 * vector. Other tests look at the parts beneath: the direct references of one entity, the instance
 * number that ranks plans of one kind, and the failures. A failing walk must raise and leave the
 * result list empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/PlanDependencies.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Support/FailureText.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Two plan kinds no plan of the program uses, of two plan categories.
constexpr std::int32_t kTypeFirstKind = 9915;
constexpr std::int32_t kTypeSecondKind = 9916;
// Filed as a plan kind, but its class is no plan.
constexpr std::int32_t kTypeMisfiledKind = 9917;
constexpr std::int32_t kInputParameter = 6806;

// Failure texts are passed through MaskedLine before the comparison, so the expected text has N
// where the number would stand.
constexpr const char* kCycleText =
    "The plans refer to each other in a cycle, so they cannot be put in the order they depend on "
    "each other. [exception thrown from Database\\PlanDependencies, line N.]";

// Takes its type number as an argument, so one class can serve both test kinds.
class COrderTestPlan : public CPlanBase
{
public:
    explicit COrderTestPlan(std::int32_t kind) : CPlanBase(kind) {}
};

void RegisterOrderTestPlans()
{
    // SetUp runs before each test, but the factory is shared by the process, so registration
    // happens only the first time.
    static const bool registered = [] {
        CDatabaseFactory& factory = CDatabaseFactory::Instance();
        factory.Register(kTypeFirstKind,
                         {[]() -> std::unique_ptr<CEntityBase> {
                              return std::make_unique<COrderTestPlan>(kTypeFirstKind);
                          },
                          0, 0, 9});
        factory.Register(kTypeSecondKind,
                         {[]() -> std::unique_ptr<CEntityBase> {
                              return std::make_unique<COrderTestPlan>(kTypeSecondKind);
                          },
                          0, 0, 5});
        factory.Register(kTypeMisfiledKind,
                         {[]() -> std::unique_ptr<CEntityBase> {
                              return std::make_unique<CEntityBase>(kTypeMisfiledKind);
                          },
                          0, 0, 9});
        return true;
    }();
    (void)registered;
}

// An unsorted list keeps the given order and repeats; with the sorted flag, Add places the keys in
// ascending order.
EntityList ListOf(std::initializer_list<CEntityKey> keys, bool sorted = false)
{
    EntityList list(sorted);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}

class PlanDependencies : public ::testing::Test
{
protected:
    void SetUp() override { RegisterOrderTestPlans(); }

    // The holder creates the entity and fills in the key. Inputs are given as keys, so the
    // entities they refer to have to be created first.
    CEntityKey Plan(std::int32_t kind, const CString& instance,
                    std::initializer_list<CEntityKey> inputs = {})
    {
        CEntityKey key = kNoEntity;
        CEntityHolderW<CPlanBase> plan(&database, static_cast<std::uint32_t>(kind), key);
        plan->FindParameter(kParamPlanInstance)->defaultText = instance;
        for (const CEntityKey input : inputs)
            plan->Inputs().push_back({kInputParameter, kInputDependent, input, false});
        return key;
    }
    // Adds a reference to a plan that already exists. Cycles need this, because a plan cannot name
    // a key that has not been handed out yet.
    void AddInput(CEntityKey plan, CEntityKey input)
    {
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        held->Inputs().push_back({kInputParameter, kInputDependent, input, false});
    }
    // The type decides whether a plan collection or a plain entity collection is created; both are
    // filled through the common base class.
    CEntityKey Collection(std::int32_t type, std::initializer_list<CEntityKey> members)
    {
        CEntityKey key = kNoEntity;
        CEntityHolderW<CEntityCollection> collection(&database, static_cast<std::uint32_t>(type),
                                                     key);
        collection->AddKeys(ListOf(members));
        return key;
    }
    CEntityKey Window(const EntityList& plans)
    {
        CEntityKey key = kNoEntity;
        CEntityHolderW<CFrameWindowEntity> window(&database, kTypeFrameWindowEntity, key);
        window->plans = plans;
        return key;
    }
    // The result is copied into a vector so that it can be compared with a braced list of keys.
    // The occurrence limit is left at its default.
    std::vector<CEntityKey> Order(const EntityList& seeds,
                                  const std::vector<std::int32_t>& excluded = {})
    {
        TArray<CEntityKey> result;
        OrderByDependencies(database, seeds, excluded, result);
        return {result.begin(), result.end()};
    }

    // A new database for each test, so its entities never mix with those of another.
    CEntityDatabase database;
};
}  // namespace

TEST_F(PlanDependencies, CollectionMembersComeBeforeTheCollectionAndItsUser)
{
    const CEntityKey q1 = Plan(kTypeFirstKind, "1");
    const CEntityKey q2 = Plan(kTypeFirstKind, "2");
    const CEntityKey c = Collection(kTypePlanCollection, {q1, q2});
    const CEntityKey p = Plan(kTypeSecondKind, "0", {c});
    EXPECT_EQ(Order(ListOf({p})), (std::vector<CEntityKey>{q1, q2, c, p}));

    // Starting from the single key p must give the same list as passing p as the only seed.
    TArray<CEntityKey> result;
    OrderEntityDependencies(database, p, {}, result);
    EXPECT_EQ(std::vector<CEntityKey>(result.begin(), result.end()),
              (std::vector<CEntityKey>{q1, q2, c, p}));
}

TEST_F(PlanDependencies, SeedsAndReferencesAreListedOnceAndInTheirRules)
{
    const CEntityKey q = Plan(kTypeFirstKind, "0");
    const CEntityKey c1 = Collection(kTypePlanCollection, {q});
    const CEntityKey c2 = Collection(kTypePlanCollection, {q});
    const CEntityKey p = Plan(kTypeSecondKind, "0", {c1, c2});
    const CEntityKey x = Plan(kTypeFirstKind, "0");
    const CEntityKey y = Plan(kTypeSecondKind, "0");
    const CEntityKey second = Plan(kTypeFirstKind, "2");
    // The blanks are deliberate: the instance must still be read as 1 and so rank before the 2 of
    // the other plan.
    const CEntityKey first = Plan(kTypeFirstKind, " 1 ");

    struct Case
    {
        const char* name;
        EntityList seeds;
        std::vector<std::int32_t> excluded;
        std::vector<CEntityKey> order;
    };
    // In the two-collection case, p refers to c1 and c2, which both hold q. The walk meets q
    // twice, but it is listed once, ahead of the first collection that needs it. The last two
    // cases have no references between the seeds, so only the tie rules decide.
    const Case cases[] = {
        {"no seeds", ListOf({}), {}, {}},
        {"null seeds only", ListOf({kNoEntity, kNoEntity}), {}, {}},
        {"every seed excluded", ListOf({x, y}), {kTypeFirstKind, kTypeSecondKind}, {}},
        {"repeated seed", ListOf({q, q}), {}, {q}},
        {"plan reached through two collections", ListOf({p}), {}, {q, c1, c2, p}},
        {"unrelated kinds: the later seed first", ListOf({x, y}), {}, {y, x}},
        {"one kind: the lower instance first", ListOf({second, first}), {}, {first, second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Order(c.seeds, c.excluded), c.order);
    }
}

TEST_F(PlanDependencies, ChainAgainstAReferenceGivesWayToTheReference)
{
    // By instance number alone, user (1) would come before input (2). The reference demands the
    // opposite and has to win.
    const CEntityKey input = Plan(kTypeFirstKind, "2");
    const CEntityKey user = Plan(kTypeFirstKind, "1", {input});
    EXPECT_EQ(Order(ListOf({user})), (std::vector<CEntityKey>{input, user}));
}

TEST_F(PlanDependencies, FrameWindowComesAfterItsPlansAndTheirInputs)
{
    const CEntityKey q = Plan(kTypeSecondKind, "0");
    // The input q is of another kind than p1 and is reached only through it, so it shows that the
    // plans of a window are expanded and not merely listed.
    const CEntityKey p1 = Plan(kTypeFirstKind, "1", {q});
    const CEntityKey p2 = Plan(kTypeFirstKind, "2");
    const CEntityKey window = Window(ListOf({p1, p2}));
    EXPECT_EQ(Order(ListOf({window})), (std::vector<CEntityKey>{q, p1, p2, window}));
}

TEST_F(PlanDependencies, OnlyPlansAndPlanCollectionsAreFollowedFromAPlan)
{
    const CEntityKey hidden = Plan(kTypeFirstKind, "0");
    const CEntityKey window = Window(ListOf({hidden}));
    const CEntityKey entities = Collection(kTypeEntityCollection, {hidden});
    const CEntityKey unknown = 0x7654321ull;
    // None of these four inputs is followed from a plan: a window, a plain entity collection, a
    // key with no entity, and the null key. The plan hidden inside the first two must therefore
    // stay out of the result.
    const CEntityKey p = Plan(kTypeSecondKind, "0", {window, entities, unknown, kNoEntity});
    EXPECT_TRUE(CollectDependencyKeys(database, p).IsEmpty());
    EXPECT_EQ(Order(ListOf({p})), std::vector<CEntityKey>{p});
    EXPECT_EQ(Order(ListOf({unknown})), std::vector<CEntityKey>{unknown})
        << "an unknown seed is listed";
    // A key without an entity counts as the unknown type, so excluding that type removes the seed.
    EXPECT_TRUE(Order(ListOf({unknown}), {kTypeUnknownEntity}).empty());
}

TEST_F(PlanDependencies, ExcludedTypeIsNeitherListedNorExpanded)
{
    const CEntityKey q = Plan(kTypeFirstKind, "0");
    const CEntityKey tessellation = Plan(kTypeSurfaceTessellationPlan, "0", {q});
    const CEntityKey p = Plan(kTypeSecondKind, "0", {tessellation});
    // q can be reached only through the excluded plan, so it drops out as well. The next check,
    // without the exclusion, brings both back.
    EXPECT_EQ(Order(ListOf({p}), {kTypeSurfaceTessellationPlan}), std::vector<CEntityKey>{p});
    EXPECT_EQ(Order(ListOf({p})), (std::vector<CEntityKey>{q, tessellation, p}));
}

TEST_F(PlanDependencies, DependencyKeysKeepTheirOrderRepeatsAndSortedFlag)
{
    const CEntityKey a = Plan(kTypeFirstKind, "0");
    const CEntityKey b = Plan(kTypeSecondKind, "0");
    const CEntityKey plans = Collection(kTypePlanCollection, {b, a, b});
    const CEntityKey user = Plan(kTypeSecondKind, "0", {b, plans, a, b});
    const CEntityKey window = Window(ListOf({b, a}, true));

    EXPECT_EQ(CollectDependencyKeys(database, plans).Elements(),
              (std::vector<CEntityKey>{b, a, b}));
    // Only direct references are returned: the collection appears as one key, its members are not
    // expanded, and the repeated b is kept.
    EXPECT_EQ(CollectDependencyKeys(database, user).Elements(),
              (std::vector<CEntityKey>{b, plans, a, b}));
    const EntityList fromWindow = CollectDependencyKeys(database, window);
    EXPECT_TRUE(fromWindow.IsSorted());
    // The database hands out the keys, so the smaller one is worked out here and not assumed.
    EXPECT_EQ(fromWindow.Elements(), (std::vector<CEntityKey>{std::min(a, b), std::max(a, b)}));
    EXPECT_TRUE(CollectDependencyKeys(database, kNoEntity).IsEmpty());
    EXPECT_EQ(CollectDependencyKeys(database, user).Kind(), 5u);
}

TEST_F(PlanDependencies, ReferenceCycleRaisesAndListsNothing)
{
    const CEntityKey self = Plan(kTypeFirstKind, "0");
    // The cycles are closed after creation: self takes itself, p and q take each other, and r
    // takes the collection that holds it. The plan named user lies outside any cycle but leads
    // into one, which must raise as well.
    AddInput(self, self);
    const CEntityKey p = Plan(kTypeFirstKind, "0");
    const CEntityKey q = Plan(kTypeSecondKind, "0", {p});
    AddInput(p, q);
    const CEntityKey r = Plan(kTypeSecondKind, "0");
    const CEntityKey c = Collection(kTypePlanCollection, {r});
    AddInput(r, c);
    const CEntityKey user = Plan(kTypeSecondKind, "0", {c});

    struct Case
    {
        const char* name;
        CEntityKey seed;
    };
    const Case cases[] = {
        {"a plan that takes itself", self},
        {"two plans that take each other", p},
        {"a collection holding a plan that takes it", c},
        {"a user of such a collection", user},
    };
    // Inside the loop, c is the current case and hides the collection key of the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<CEntityKey> result;
        EXPECT_EQ(MaskedLine(FailureText([&] {
                                 OrderByDependencies(database, ListOf({c.seed}), {}, result);
                             }),
                             "Database\\PlanDependencies"),
                  kCycleText);
        EXPECT_TRUE(result.empty());
    }
}

TEST_F(PlanDependencies, WalkPastItsOccurrenceLimitRaises)
{
    const CEntityKey r = Plan(kTypeFirstKind, "0");
    const CEntityKey q = Plan(kTypeSecondKind, "0", {r});
    const CEntityKey p = Plan(kTypeSecondKind, "0", {q});
    TArray<CEntityKey> result;
    // The last argument limits how many occurrences the walk may meet. The chain p, q, r has
    // three, so a limit of 3 is just enough and a limit of 2 raises.
    OrderByDependencies(database, ListOf({p}), {}, result, 3);
    EXPECT_EQ(result.size(), 3u);
    result.clear();
    EXPECT_EQ(
        MaskedLine(FailureText([&] { OrderByDependencies(database, ListOf({p}), {}, result, 2); }),
                   "Database\\PlanDependencies"),
        "The plans depend on each other along too many paths to be put in order. [exception thrown "
        "from Database\\PlanDependencies, line N.]");
    EXPECT_TRUE(result.empty());
}

TEST_F(PlanDependencies, InstanceOrderTakesOnlyAPlainInteger)
{
    struct Case
    {
        const char* text;
        std::int32_t order;
    };
    // Surrounding blanks and a minus sign are accepted. Expressions are not evaluated, digits
    // followed by letters are not cut short, and 99999999999, which does not fit in 32 bits, gives
    // 0 and is not clamped.
    const Case cases[] = {
        {"7", 7},    {"  -3 ", -3},      {"", 0},           {"1 + 1", 0},
        {"5abc", 0}, {"99999999999", 0}, {"Instance()", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetInstanceOrder(database, Plan(kTypeFirstKind, c.text)), c.order);
    }
    const CEntityKey bare = Plan(kTypeFirstKind, "4");
    {
        // The inner scope ends the write holder before the plan is read again. The parameter is
        // removed altogether, which differs from having an empty text.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, bare);
        plan->Definitions().erase(kParamPlanInstance);
    }
    EXPECT_EQ(GetInstanceOrder(database, bare), 0) << "no PlanInstance";
    const CEntityKey collection = Collection(kTypePlanCollection, {});
    // An entity that is not a plan has no instance, so the low 32 bits of its key rank it.
    EXPECT_EQ(GetInstanceOrder(database, collection),
              static_cast<std::int32_t>(collection & 0xFFFFFFFF));
    EXPECT_EQ(GetInstanceOrder(database, 0x500000007ull), 7) << "the low bits of an unknown key";
}

TEST_F(PlanDependencies, EntityOfAnotherClassThanItsTypeSaysRaisesAndListsNothing)
{
    CEntityKey misfiled = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeMisfiledKind, misfiled));
    // The type number passes for a plan kind, so the walk goes on to open the entity as a plan,
    // and only then does the class mismatch raise.
    const CEntityKey p = Plan(kTypeSecondKind, "0", {misfiled});
    TArray<CEntityKey> result;
    EXPECT_EQ(
        FailureText([&] { OrderByDependencies(database, ListOf({p}), {}, result); }),
        "Record is not of the expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 111.]");
    EXPECT_TRUE(result.empty());
}
