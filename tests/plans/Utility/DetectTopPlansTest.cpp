#include "plans/Utility/DetectTopPlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "IGES/IGESBase.h"
#include "IGES/IGESSubfigures.h"
#include "Support/FailureText.h"
#include "plans/Utility/TopEntityFixture.h"

namespace {
constexpr std::int32_t kLoaderGeometry = 6806;

// A trimmed square on its base surface, bounded by dependent lines through a
// composite curve; beside it free lines of each status, a subfigure instance
// of a line, and a point. The directory numbers are 2n + 1.
std::vector<SIGESRecord> FixtureRecords(const char* trimmedStatus = "00000000")
{
    return {
        {128, "00000000", 3, 0,
         "1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,50.,0.,0.,0.,50.,"
         "0.,50.,50.,0.,0.,1.,0.,1."},                      // D1
        {110, "00010000", 3, 0, "0.,0.,0.,50.,0.,0."},      // D3
        {110, "00010000", 3, 0, "50.,0.,0.,50.,50.,0."},    // D5
        {110, "00010000", 3, 0, "50.,50.,0.,0.,50.,0."},    // D7
        {110, "00010000", 3, 0, "0.,50.,0.,0.,0.,0."},      // D9
        {102, "00010000", 3, 0, "4,3,5,7,9"},               // D11
        {142, "00010500", 3, 0, "0,1,0,11,2"},              // D13
        {144, trimmedStatus, 3, 0, "1,1,0,13"},             // D15
        {110, "00000000", 3, 0, "0.,0.,10.,10.,0.,10."},    // D17 free
        {110, "00010000", 3, 0, "0.,5.,10.,10.,5.,10."},    // D19 dependent
        {110, "01000000", 3, 0, "0.,10.,10.,10.,10.,10."},  // D21 blanked
        {110, "00020000", 3, 0, "0.,15.,10.,10.,15.,10."},  // D23 logically dependent
        {110, "00010000", 3, 0, "0.,20.,10.,10.,20.,10."},  // D25 subfigure member
        {308, "00000200", 3, 0, "0,3HSUB,1,25"},            // D27
        {408, "00000000", 3, 0, "27,100.,0.,0.,1."},        // D29
        {116, "00000000", 3, 0, "5.,5.,5."},                // D31
    };
}

class DetectTopPlansTest : public CTopEntityFixture
{
protected:
    // Loads the records and answers the loader plan; keys holds each
    // directory number's entity and clones the subfigure's copies.
    CEntityKey Load(const std::vector<SIGESRecord>& records)
    {
        WriteIGESFile(folder / "part.igs", records);
        const CEntityKey loader = Loader(folder / "part.igs");
        EXPECT_EQ(Run({loader}), kPlanCompleted);
        for (const CEntityKey key : Output(loader, kLoaderGeometry)) {
            CEntityHolderR<CEntityBase> entity(&Database(), key);
            if (const auto* iges = dynamic_cast<const IGESBase*>(entity.Get())) {
                keys.emplace(iges->sequenceNumber, key);
                if (const auto* instance = dynamic_cast<const IGESSingularSubfigureInstance*>(iges))
                    clones = instance->CloneList.Elements();
            }
        }
        return loader;
    }
    std::vector<CEntityKey> Keys(std::initializer_list<int> numbers)
    {
        std::vector<CEntityKey> found;
        for (const int n : numbers)
            found.push_back(keys.at(n));
        return found;
    }
    static std::vector<CEntityKey> Sorted(std::vector<CEntityKey> v)
    {
        std::ranges::sort(v);
        return v;
    }

    std::map<int, CEntityKey> keys;  // the first entity of each directory number
    std::vector<CEntityKey> clones;
};

TEST_F(DetectTopPlansTest, TheEntitiesPlanSortsOutTopSurfacesCurvesAndPoints)
{
    const CEntityKey loader = Load(FixtureRecords());
    ASSERT_EQ(clones.size(), 1u);
    const struct
    {
        const char* name;
        bool hidden;
        bool dependent;
        std::vector<CEntityKey> curves;
    } cases[] = {
        // The subfigure's copy stands for its line; the dependent line and
        // the boundary curves do not stand by themselves.
        {"defaults", false, false, Sorted({keys.at(17), keys.at(23), clones[0]})},
        {"hidden", true, false, Sorted({keys.at(17), keys.at(21), keys.at(23), clones[0]})},
        // With dependents asked for the instance adds nothing of its own,
        // while its copy and the definition's line count as dependent lines;
        // the boundary curves stay out, since what they bound refers to them.
        {"dependent", false, true,
         Sorted({keys.at(17), keys.at(19), keys.at(23), keys.at(25), clones[0]})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = MakePlan(kTypeDetectTopEntitiesPlan, loader);
        SetParameter(plan, kParamIncludeHiddenGeometry, c.hidden ? "true" : "false");
        SetParameter(plan, kParamIncludePhysicallyDependentGeometry,
                     c.dependent ? "true" : "false");
        ASSERT_EQ(Run({plan}), kPlanCompleted);
        EXPECT_EQ(Output(plan, kParamTopSurfaces), Keys({15}));
        EXPECT_EQ(Output(plan, kParamTopCurves), c.curves);
        EXPECT_EQ(Output(plan, kParamTopPoints), Keys({31}));
    }
}

TEST_F(DetectTopPlansTest, ABlankedTrimmedSurfaceStillHidesItsBaseSurface)
{
    const CEntityKey loader = Load(FixtureRecords("01000000"));
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        const CEntityKey plan = MakePlan(kTypeDetectTopEntitiesPlan, loader);
        SetParameter(plan, kParamIncludeHiddenGeometry, hidden ? "true" : "false");
        ASSERT_EQ(Run({plan}), kPlanCompleted);
        EXPECT_EQ(Output(plan, kParamTopSurfaces), hidden ? Keys({15}) : std::vector<CEntityKey>{});
    }
}

TEST_F(DetectTopPlansTest, LevelsFilterAndARerunReplacesTheOutputs)
{
    const CEntityKey loader = Load(FixtureRecords());
    const CEntityKey unused = MakePlan(kTypeDetectTopEntitiesPlan, loader);
    SetParameter(unused, kParamIncludeGeometryLevels, "[i: 7]");
    const CEntityKey all = MakePlan(kTypeDetectTopEntitiesPlan, loader);
    SetParameter(all, kParamIncludeGeometryLevels, "[i: ]");
    ASSERT_EQ(Run({unused, all}), kPlanCompleted);
    for (const std::int32_t id : {kParamTopSurfaces, kParamTopCurves, kParamTopPoints})
        EXPECT_TRUE(Output(unused, id).empty());
    EXPECT_EQ(Output(all, kParamTopSurfaces), Keys({15}));
    // The default takes the levels the loaded geometry uses.
    const CEntityKey byDefault = MakePlan(kTypeDetectTopEntitiesPlan, loader);
    ASSERT_EQ(Run({byDefault}), kPlanCompleted);
    EXPECT_EQ(Output(byDefault, kParamTopSurfaces), Keys({15}));
    Queue().SubmitPlan(byDefault);
    RunAll();
    EXPECT_EQ(Output(byDefault, kParamTopCurves).size(), 3u);
}

TEST_F(DetectTopPlansTest, SingleCategoryPlansWriteOneGeometryOutput)
{
    const CEntityKey loader = Load(FixtureRecords());
    const CEntityKey surfaces = MakePlan(kTypeDetectTopSurfacesPlan, loader);
    const CEntityKey curves = MakePlan(kTypeDetectTopCurvesPlan, loader);
    const CEntityKey points = MakePlan(kTypeDetectTopPointsPlan, loader);
    // A surfaces plan over another works on its result.
    const CEntityKey again = MakePlan(kTypeDetectTopSurfacesPlan, surfaces);
    ASSERT_EQ(Run({surfaces, curves, points, again}), kPlanCompleted);
    EXPECT_EQ(Output(surfaces, kLoaderGeometry), Keys({15}));
    EXPECT_EQ(Output(curves, kLoaderGeometry), Sorted({keys.at(17), keys.at(23), clones[0]}));
    EXPECT_EQ(Output(points, kLoaderGeometry), Keys({31}));
    EXPECT_EQ(Output(again, kLoaderGeometry), Keys({15}));
    {
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&Database(), surfaces);
        EXPECT_EQ(plan->Outputs().size(), 1u);
        EXPECT_EQ(plan->FindParameter(kParamIncludeGeometryLevels)->defaultText,
                  "GetLevels(GetCollectionMembers(GetPlanOutput(Entities(), 6806)))");
    }
    // The entities plan has no "Geometry" to read.
    const CEntityKey entities = MakePlan(kTypeDetectTopEntitiesPlan, loader);
    const CEntityKey behind = MakePlan(kTypeDetectTopSurfacesPlan, entities);
    EXPECT_NE(Run({entities, behind}), kPlanCompleted);
    const std::vector<std::string> errors = Lines(kLogError);
    EXPECT_TRUE(std::ranges::any_of(errors, [](const std::string& line) {
        return line.find("Record is not of expected type.") != std::string::npos;
    }));
}
}  // namespace
