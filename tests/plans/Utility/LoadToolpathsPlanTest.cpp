/*
 * Builds a source plan that holds several toolpaths, points a load toolpaths plan at it and checks
 * which one is picked and what is taken over. The number counts from 0 and is put to use twice:
 * the plan's parameters are computed from the chosen toolpath before any run, and the run then
 * copies its members and settings to the output. The toolpaths differ in tool, feeds and number of
 * members, so a wrong choice shows. Numbers that name no usable toolpath are checked both through
 * the log of a run and through the question the evaluator answers without running.
 */
#include "plans/Utility/LoadToolpathsPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/MachiningBaseFixture.h"

namespace {
constexpr std::int32_t kFirstOutput = 6810;  // any output id: the plan reads the first

// A plan whose first output is a collection of two toolpath collections, as
// a file reader makes them, the second holding a tool and feeds.
struct SLoadJob : SMachiningBaseDatabase
{
    // Toolpath 0 has one member and no tool, toolpath 1 has two members and tool 7. The input and
    // its members must exist before MakeLoad binds a plan to them.
    SLoadJob()
    {
        first = Toolpath({CreateTestFrag(database, {{{0, 0, 0}, {1, 0, 0}}, {0, 1}, {}, {}},
                                         kTypeTessToolpathMill)},
                         -1);
        second = Toolpath({CreateTestFrag(database, {{{0, 0, 0}, {0, 2, 0}}, {0, 1}, {}, {}},
                                          kTypeTessToolpathMill),
                           CreateTestFrag(database, {{{0, 2, 0}, {3, 2, 0}}, {0, 1}, {}, {}},
                                          kTypeTessToolpathMill)},
                          7);
        CEntityKey outer = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> collection(&database, kTypeEntityCollection, outer);
            collection->AddKey(first);
            collection->AddKey(second);
            // The third member is an ordinary collection, not a toolpath collection. Number 2 is
            // therefore within range and still has to fail, for a different reason than number 3.
            collection->AddKey(MakeCollection<CEntityCollection>(kTypeEntityCollection));
        }
        // The write holder has gone out of scope here, so the collection is filled before it is
        // committed.
        database.GetEntityStore().CommitEntity(outer);
        reader = MakeSourcePlan(kFirstOutput, outer);
    }

    // A negative tool stands for a toolpath that records none: speed, coolant and feeds are then
    // left untouched, while the cutter sizes, mode and rotation are set in both cases.
    CEntityKey Toolpath(const std::vector<CEntityKey>& frags, std::int32_t tool)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpathCollection> c(&database, kTypeTessToolpathCollection, key);
            for (const CEntityKey frag : frags)
                c->AddKey(frag);
            c->toolGeometry.ToolCutterDiameter = 6;
            c->toolGeometry.ToolCornerRadius = 3;
            c->toolMode = CTessBoundaryCollection::kModeToolRecorded;
            c->aRotation = 0.25;
            c->toolNumber = tool;
            if (tool >= 0) {
                // The speed and the four feeds all differ, so a value taken from the wrong field
                // cannot pass unnoticed.
                c->spindleSpeed = 12000;
                c->coolant = 2;
                c->rapidFeedRate = 5000;
                c->rampDownFeedRate = 300;
                c->cuttingFeedRate = 1200;
                c->rampUpFeedRate = 900;
                // The list repeats the four feeds in the order rapid, ramp down, cutting, ramp up.
                // The test compares it in this same order.
                for (const double feed : {5000.0, 300.0, 1200.0, 900.0})
                    c->feedRates.Add(feed);
            }
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey MakeLoad(const char* number)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeLoadToolpathsPlan), key))
            throw std::runtime_error("no load toolpaths plan");
        // The input and the number are set before the outputs are created, so the plan is complete
        // by the time CreateOutputs sees it.
        BindInput(key, LoadToolpathsParam::MachiningPasses, reader);
        SetText(key, LoadToolpathsParam::ToolpathNumber, number);
        SetText(key, LoadToolpathsParam::FileName, "\"/jobs/part.cld\"");
        Edit(key, [&](CPlanBase& plan) {
            EvaPlan scratch(database, reader, EvaPlan::SInteractive{});
            EXPECT_TRUE(plan.CreateOutputs(scratch));
        });
        return key;
    }

    bool Run(CEntityKey key)
    {
        EvaLoadToolpathsPlan evaluator(database, key);
        return evaluator.Evaluate(nullptr);
    }

    // These initialisers run before the body of the constructor, which then puts the real keys in.
    CEntityKey reader = kNoEntity;
    CEntityKey first = kNoEntity;
    CEntityKey second = kNoEntity;
};

TEST(CLoadToolpathsPlan, PicksTheNumberedToolpathWithItsSettingsAndCuttingParameters)
{
    SLoadJob job;
    const CEntityKey plan = job.MakeLoad("1");
    // Nothing has run yet: the values checked from here to the run come from the parameters, which
    // already follow the picked toolpath. Number 1 is the second toolpath, the one with tool 7.
    EXPECT_EQ(job.Int(plan, 6726), 7);
    EXPECT_EQ(job.Int(plan, 6730), 12000);
    EXPECT_EQ(job.Int(plan, 6733), 2);
    EXPECT_DOUBLE_EQ(job.Real(plan, 6776), 1200);
    EXPECT_EQ(job.Reals(plan, 6732), (std::vector<double>{5000, 300, 1200, 900}));
    EXPECT_DOUBLE_EQ(job.Real(plan, MachParam::ToolCutterDiameter), 6);
    EXPECT_TRUE(job.Run(plan));

    CEntityHolderR<CPlanBase> read(&job.database, plan);
    CEntityHolderR<CTessToolpathCollection> output(&job.database, read->FindOutputKey(6960));
    CEntityHolderR<CTessToolpathCollection> picked(&job.database, job.second);
    // The members are compared as keys, so the output has to refer to the very same fragments in
    // the same order, not to copies of them.
    EXPECT_EQ(output->GetMembers().Elements(), picked->GetMembers().Elements());
    EXPECT_EQ(output->toolNumber, 7);
    EXPECT_EQ(output->spindleSpeed, 12000);
    EXPECT_EQ(output->coolant, 2);
    EXPECT_EQ(output->rapidFeedRate, 5000);
    EXPECT_EQ(output->rampDownFeedRate, 300);
    EXPECT_EQ(output->cuttingFeedRate, 1200);
    EXPECT_EQ(output->rampUpFeedRate, 900);
    EXPECT_EQ(output->feedRates.Elements(), picked->feedRates.Elements());
    EXPECT_EQ(output->aRotation, 0.25);
    EXPECT_EQ(output->toolMode, CTessBoundaryCollection::kModeToolRecorded);
    EXPECT_EQ(output->toolGeometry.ToolCutterDiameter, 6);
}

TEST(CLoadToolpathsPlan, NumberZeroIsTheFirstAndLabelledOne)
{
    SLoadJob job;
    const CEntityKey plan = job.MakeLoad("0");
    const std::string label = job.String(plan, kParamDefaultEntityLabel);
    // The number counts from 0 but the label counts from 1, so 0 shows as part.cld:1. Only the
    // file name is shown, without its folder.
    EXPECT_NE(label.find("] [part.cld:1]"), std::string::npos) << label;
    // rfind with position 0 can only match at the very start, so this tests the beginning of the
    // label.
    EXPECT_EQ(label.rfind("External Toolpath ", 0), 0u) << label;
    // The first records no tool: its cutting parameters read 0 and none.
    EXPECT_EQ(job.Int(plan, 6726), 0);
    EXPECT_DOUBLE_EQ(job.Real(plan, 6743), 0);
    EXPECT_TRUE(job.Reals(plan, 6732).empty());
    EXPECT_TRUE(job.Run(plan));
    CEntityHolderR<CPlanBase> read(&job.database, plan);
    CEntityHolderR<CTessToolpathCollection> output(&job.database, read->FindOutputKey(6960));
    // One member identifies the first toolpath, since the second has two.
    EXPECT_EQ(output->GetMembers().Size(), 1u);
}

TEST(CLoadToolpathsPlan, NumbersOutsideTheMembersAndOtherMembersFailWithTheirReason)
{
    struct Case
    {
        const char* number;
        std::string line;
    };
    // The input has three members, so 0 to 2 are in range. 3 is the first number past the end, -1
    // lies before the start, and 2 is in range but of the wrong class.
    const Case cases[] = {
        {"3", "error: The toolpath number 3 is not among the 3 toolpaths of the input plan.\n"},
        {"-1", "error: The toolpath number -1 is not among the 3 toolpaths of the input plan.\n"},
        {"2", "error: The toolpath number 2 of the input plan is not a toolpath collection.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SLoadJob job;
        const CEntityKey plan = job.MakeLoad(c.number);
        EXPECT_FALSE(job.Run(plan));
        // The whole log is compared, so a second message following from the first would fail the
        // test too.
        EXPECT_EQ(job.log.window.Texts(), std::vector<std::string>{c.line});
    }
}

// A number that names none of the input's toolpaths is told before the
// parameters computed from that toolpath are checked: their checks would
// blame a feed rate that cannot be read, not the number or the input.
TEST(CLoadToolpathsPlan, ANumberOfNoToolpathIsToldBeforeTheParametersAreChecked)
{
    struct Case
    {
        const char* number;
        bool empty;  // the input holds no toolpath
        std::string told;
    };
    // An empty text means there is no problem to tell. With an empty input even 0 is out of range,
    // and no range can be offered, so the text explains how to get toolpaths instead.
    const Case cases[] = {
        {"1", false, ""},
        {"3", false,
         "ToolpathNumber is 3, and the input plan \"%s\" holds 3 toolpaths: give "
         "ToolpathNumber a number from 0 to 2 (the first is 0)."},
        {"-1", false,
         "ToolpathNumber is -1, and the input plan \"%s\" holds 3 toolpaths: give "
         "ToolpathNumber a number from 0 to 2 (the first is 0)."},
        {"0", true,
         "ToolpathNumber is 0, and the input plan \"%s\" holds no toolpath at all. CL "
         "data gives one toolpath for each tool it defines or loads before its moves: "
         "write the file again with its tool records, or give the plan another input."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SLoadJob job;
        // The reader must be replaced before MakeLoad, which binds whatever reader holds at that
        // moment.
        if (c.empty)
            job.reader = job.MakeSourcePlan(
                kFirstOutput, job.MakeCollection<CEntityCollection>(kTypeEntityCollection));
        const CEntityKey plan = job.MakeLoad(c.number);
        EvaLoadToolpathsPlan evaluator(job.database, plan);
        // The name of the input is asked from the evaluator itself and put in place of %s, so the
        // expected text does not depend on how the source plan is labelled.
        const CString input = evaluator.ValueTextOrUnknown(LoadToolpathsParam::MachiningPasses);
        std::string told = c.told;
        if (const std::size_t at = told.find("%s"); at != std::string::npos)
            told.replace(at, 2, input);
        // Evaluate is not called: the problem has to be found from the inputs alone.
        EXPECT_EQ(evaluator.InputsProblem(), told);
    }
}
}  // namespace
