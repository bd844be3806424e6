/*
 * Checks the macro functions that estimate machining values from plans: the step-down, whether
 * passes were trimmed to a surface, and the extra thickness used when trimming. Small plan types
 * declare just the parameters these functions read, and helpers build the passes, collections and
 * links between plans that the functions walk. The test plan types must be registered before a
 * fixture creates one. All tests compile the same macro source and call its wrapper functions by
 * name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Builtins/EntityBuiltinsFixture.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {
// Apart from the stepping plan kind that the logging tests register.
constexpr std::int32_t kTypeStepTestPlan = 9936;
constexpr std::int32_t kTypeThicknessTestPlan = 9937;
constexpr std::int32_t kStepdown = 6874;
// This id and the one below are also written as plain numbers in the macro source further down, so
// a change here has to be made there too.
constexpr std::int32_t kThicknessZ = 7456;
constexpr std::int32_t kThicknessXY = 7457;

// A Z-level plan: a step-down and the passes it wrote.
class CStepTestPlan : public CBareTestPlan
{
public:
    CStepTestPlan() : CBareTestPlan(kTypeStepTestPlan)
    {
        // With the default of -1 the plan has no step-down of its own and the function turns to
        // the passes; a positive value is returned as it is.
        DeclareRealParameter(kStepdown, -1, "true", "true", "The step-down.");
    }
};

// A source of a stock model: the thicknesses it leaves.
class CThicknessTestPlan : public CBareTestPlan
{
public:
    CThicknessTestPlan() : CBareTestPlan(kTypeThicknessTestPlan)
    {
        DeclareRealParameter(kThicknessZ, 0, "true", "true", "Z.");
        DeclareRealParameter(kThicknessXY, 0, "true", "true", "XY.");
    }
};

void RegisterEstimateTestPlans()
{
    // Runs once per process, so each test that needs the types can call this without registering
    // them twice.
    static const bool registered = [] {
        CDatabaseFactory& factory = CDatabaseFactory::Instance();
        factory.Register(kTypeStepTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                 return std::make_unique<CStepTestPlan>();
                                             },
                                             0, 0, 8});
        factory.Register(kTypeThicknessTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                      return std::make_unique<CThicknessTestPlan>();
                                                  },
                                                  0, 0, 8});
        return true;
    }();
    (void)registered;
}

// Changes the parameter's default text, which is the value in effect as long as nothing else sets
// it. The parameter is used without a null check, so the plan must declare the id.
void SetDefault(SEntityMacroFixture& f, CEntityKey plan, std::int32_t id, const std::string& text)
{
    f.Edit(plan, [&](CPlanBase& p) { p.FindParameter(id)->defaultText = text; });
}

// One toolpath of the passes: its height, and whether it is a level.
struct SLevel
{
    float height;
    // When false, the toolpath is stored without a level height, although its points still lie at
    // one height.
    bool flat = true;
};

// A Z-level plan with step-down -1 whose passes are the toolpaths, numbered
// in order, each followed by the one after it in its chain.
CEntityKey PlanWithPasses(SEntityMacroFixture& f, const std::vector<std::vector<SLevel>>& chains)
{
    std::vector<CEntityKey> frags;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    // Runs on across the chains, so that every toolpath has its own number and a pair can name it
    // without saying which chain it is in.
    std::int32_t number = 0;
    for (const std::vector<SLevel>& chain : chains) {
        for (std::size_t i = 0; i < chain.size(); ++i, ++number) {
            const float z = chain[i].height;
            // An empty optional marks a toolpath that is no level, which is different from a level
            // at height 0.
            const std::optional<double> flat =
                chain[i].flat ? std::optional<double>(z) : std::nullopt;
            const CEntityKey toolpath =
                CreateTestToolpath(f.database, {{{0, 0, z}, {5, 0, z}}, {0, 1}, {}, flat});
            {
                CEntityHolderW<CTessToolpath> held;
                held.Attach(&f.database, toolpath);
                held->toolpathNumber = number;
            }
            frags.push_back(CreateWholePassFrag(f.database, toolpath, kTypeTessToolpathWaterline));
            // Pairs a toolpath with the one before it, or with -1 at the start of a chain. Two
            // chains of two give (0, -1), (1, 0), (2, -1) and (3, 2), so the second chain is not
            // tied to the first.
            pairs.emplace_back(number, i == 0 ? -1 : number - 1);
        }
    }
    CEntityKey adjacency = kNoEntity;
    {
        CEntityHolderW<CFragAdjacency> held(&f.database, kTypeFragAdjacency, adjacency);
        held->followPairs = pairs;
    }
    f.database.GetEntityStore().CommitEntity(adjacency);
    const CEntityKey passes = CreatePassesCollection(f.database, frags);
    {
        CEntityHolderW<CMachiningPassesCollection> held;
        held.Attach(&f.database, passes);
        // The function reaches the pairs through this key; without it the passes would carry no
        // order from one level to the next.
        held->fragAdjacencyKey = adjacency;
    }
    const CEntityKey plan = f.Create(kTypeStepTestPlan);
    f.Edit(plan, [&](CPlanBase& p) { p.BindOutput(6832, passes, false, "The passes."); });
    return plan;
}

// A committed collection of the plans.
CEntityKey PlanCollection(SEntityMacroFixture& f, const std::vector<CEntityKey>& plans)
{
    CEntityKey key = kNoEntity;
    {
        // The key is filled in by the holder, and the inner scope ends before the commit.
        CEntityHolderW<CEntityCollection> collection(&f.database, kTypePlanCollection, key);
        for (const CEntityKey plan : plans)
            collection->AddKey(plan);
    }
    f.database.GetEntityStore().CommitEntity(key);
    return key;
}

// A plan of the kind whose first output is the collection.
CEntityKey PlanWithOutputCollection(SEntityMacroFixture& f, std::int32_t kind,
                                    CEntityKey collection)
{
    const CEntityKey plan = f.Create(kind);
    f.Edit(plan, [&](CPlanBase& p) { p.BindOutput(6832, collection, false, "The plans."); });
    return plan;
}

// The last two arguments of TrimToSurfOverThickness show up in the expected values: 0.05 is the
// answer when there is nothing to compare or the passes are no thicker, and 0.01 is added to the
// difference otherwise.
const char* const kSource =
    "real step(const entity& e) { return ApproximateStepDown(e); }\n"
    "bool trimmed(const entity& e) { return PassesTrimmedToSurface(e); }\n"
    "real over(const entity& e, const real& z, const real& xy) {"
    " return TrimToSurfOverThickness(e, 7088, 7456, 7457, z, xy, 0.01, 0.05); }\n"
    "real bare(const entity& e) { return over(e, 1.0, 0.6); }\n"
    "real level(const entity& e) { return over(e, 0.0, 0.0); }\n"
    "real thick(const entity& e) { return over(e, 1.0, 0.6); }\n";
}  // namespace

TEST(MachiningEstimateBuiltins, StepDownOfAPlanOrOfItsLevels)
{
    RegisterEstimateTestPlans();
    struct Case
    {
        const char* name;
        std::vector<std::vector<SLevel>> chains;
        const char* value;
    };
    // The steps are averaged. Levels 10, 7, 5 have steps of 3 and 2, giving 2.5; chains 10, 7 and
    // 20, 19 have steps of 3 and 1, giving 2. If the first toolpath is no level the answer is 0,
    // even though the second chain could supply a step.
    const Case cases[] = {
        {"even levels", {{{10}, {7}, {4}}}, "[r: 3]"},
        {"the step below folded after the own", {{{10}, {7}, {5}}}, "[r: 2.5]"},
        {"two chains averaged", {{{10}, {7}}, {{20}, {19}}}, "[r: 2]"},
        {"a first toolpath that is no level", {{{10, false}, {7}}, {{20}, {19}}}, "[r: 0]"},
        {"no passes", {}, "[r: 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the entities and the compiled program of one case out
        // of the next.
        SEntityMacroFixture f;
        const CEntityKey plan = PlanWithPasses(f, c.chains);
        f.CompileOrFail(kSource);
        EXPECT_EQ(f.Call("step", "real", plan), c.value);
    }

    // A step-down of its own is the answer, whatever the passes.
    SEntityMacroFixture f;
    // No passes are bound, so 2.5 can come from nowhere but the parameter. The same kind of plan
    // without that value fails, whereas a plan with an empty passes collection gives 0.
    const CEntityKey own = f.Create(kTypeStepTestPlan);
    SetDefault(f, own, kStepdown, "2.5");
    f.CompileOrFail(kSource);
    EXPECT_EQ(f.Call("step", "real", own), "[r: 2.5]");
    // Without its passes an estimate cannot be made.
    EXPECT_EQ(f.Call("step", "real", f.Create(kTypeStepTestPlan))
                  .rfind("Record is not of expected type.", 0),
              0u);
    EXPECT_EQ(f.Call("step", "real", f.Create(kTypeBoundingBoxPlan)), "[r: 0]")
        << "a plan without a step-down";
}

TEST(MachiningEstimateBuiltins, PassesTrimmedThroughTheSourceChain)
{
    SEntityMacroFixture f;
    const CEntityKey trim = f.Create(kTypeTrimPassesToSurfacePlan);
    const CEntityKey linking = f.Create(kTypeChainTestPlan);
    f.BindInput(linking, trim);
    const CEntityKey meta = f.Create(kTypeMetaPlan);
    // The meta plan stands between the chain plan and the trim, so the walk has to go on through
    // it for two steps.
    f.BindInput(meta, trim);
    const CEntityKey throughMeta = f.Create(kTypeChainTestPlan);
    f.BindInput(throughMeta, meta);
    const CEntityKey raster = f.Create(kTypeBoundingBoxPlan);
    const CEntityKey plain = f.Create(kTypeChainTestPlan);
    f.BindInput(plain, raster);
    // Two plans that name each other end the walk.
    const CEntityKey loopA = f.Create(kTypeChainTestPlan);
    // Both plans must exist before either is bound, as each one's input is the other's key. A walk
    // that did not notice the repeat would never return.
    const CEntityKey loopB = f.Create(kTypeChainTestPlan);
    f.BindInput(loopA, loopB);
    f.BindInput(loopB, loopA);
    f.CompileOrFail(kSource);
    const struct
    {
        const char* name;
        CEntityKey plan;
        const char* value;
    } cases[] = {
        {"the trim plan itself", trim, "[b: true]"},
        {"linking over a trim", linking, "[b: true]"},
        {"through a meta plan", throughMeta, "[b: true]"},
        {"a plan without passes in", raster, "[b: false]"},
        {"a chain without a trim", plain, "[b: false]"},
        {"a cycle", loopA, "[b: false]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Call("trimmed", "bool", c.plan), c.value);
    }
    // The null key is an error here, not a plain false as for a plan without a trim.
    EXPECT_EQ(f.Call("trimmed", "bool", kNoEntity).rfind("Record is not of expected type.", 0), 0u);
}

TEST(MachiningEstimateBuiltins, OverthicknessAgainstTheThinnestSource)
{
    RegisterEstimateTestPlans();
    SEntityMacroFixture f;
    // Neither source is the thinner one in both directions: the least Z is 0.2 from the second and
    // the least XY is 0.3 from the first. An answer based on a single source's pair could
    // therefore be told apart in principle only by the direction that decides.
    const CEntityKey first = f.Create(kTypeThicknessTestPlan);
    SetDefault(f, first, kThicknessZ, "0.5");
    SetDefault(f, first, kThicknessXY, "0.3");
    const CEntityKey second = f.Create(kTypeThicknessTestPlan);
    SetDefault(f, second, kThicknessZ, "0.2");
    SetDefault(f, second, kThicknessXY, "0.4");
    // The sources are reached in steps: the stock model's input names a plan, whose output is a
    // collection, whose members are the source plans.
    const CEntityKey sources =
        PlanWithOutputCollection(f, kTypeBoundingBoxPlan, PlanCollection(f, {first, second}));
    // A stock model plan declares its sources input unbound: bind it, or
    // drop it.
    const auto withSources = [&](CEntityKey bound) {
        const CEntityKey plan = f.Create(kTypeStockModelPlan);
        f.Edit(plan, [&](CPlanBase& p) {
            // A reference to the plan's own records, so that erasing or rebinding below changes
            // the plan and not a copy.
            std::vector<CPlanIORecord>& inputs = p.Inputs();
            for (auto it = inputs.begin(); it != inputs.end(); ++it)
                if (it->parameterId == static_cast<std::uint32_t>(kMachiningPassesIn)) {
                    if (bound == kNoEntity)
                        inputs.erase(it);
                    else
                        it->key = bound;
                    // Leaves the edit at once, which matters after an erase because the iterator
                    // is no longer valid. The declaration below is reached when the plan has no
                    // such input yet.
                    return;
                }
            p.DeclareInput(kMachiningPassesIn, kInputDependent, bound, true, "Sources.");
        });
        return plan;
    };
    const CEntityKey stock = withSources(sources);
    // The null key asks for the input record to be removed, which is not the same as leaving it in
    // place without a key.
    const CEntityKey noSources = withSources(kNoEntity);
    const CEntityKey emptySources =
        withSources(PlanWithOutputCollection(f, kTypeBoundingBoxPlan, PlanCollection(f, {})));
    // Keeps the declared input with nothing bound to it. This makes the call fail, while a missing
    // input or an empty collection of sources gives the 0.05 answer.
    const CEntityKey unbound = f.Create(kTypeStockModelPlan);
    f.CompileOrFail(kSource);
    // For the thick passes, Z differs by 1.0 - 0.2 = 0.8 and XY by 0.6 - 0.3 = 0.3; the larger,
    // plus 0.01, is 0.81. With both thicknesses at 0 the differences are negative, and the answer
    // is 0.05.
    const struct
    {
        const char* name;
        const char* function;
        CEntityKey plan;
        const char* value;
    } cases[] = {
        {"passes thinner than the sources", "level", stock, "[r: 0.05]"},
        {"passes thicker", "thick", stock, "[r: 0.81]"},
        {"not a stock model", "thick", first, "[r: 0.05]"},
        {"the null plan", "thick", kNoEntity, "[r: 0.05]"},
        {"no sources input", "thick", noSources, "[r: 0.05]"},
        {"no sources", "thick", emptySources, "[r: 0.05]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Call(c.function, "real", c.plan), c.value);
    }
    EXPECT_EQ(f.Call("thick", "real", unbound).rfind("Record is not of expected type.", 0), 0u);
}
