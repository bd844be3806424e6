/*
 * Exercises the plan that lays feed rates and feed-rate control over the toolpath of a linking
 * plan. The job struct makes the source, which is a toolpath collection, a machining plan and a
 * linking plan tying them together, and then the cutting parameters plans over it. Creating the
 * outputs binds either the source's own collection or a new empty one, and the run fills the new
 * one or rebinds if the parameters have changed since. Most checks therefore compare members and
 * path of the output with those of the source, which has to stay untouched. The last tests cover
 * the machining time estimate and the saved version and texts of several plan kinds.
 */
#include "plans/DataExchange/CuttingParametersPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/MemoryArchive.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/Linking/LinkingPlanFixture.h"
#include "plans/Framework/PlanTestSupport.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace CuttingParam;
using Texts = std::map<std::int32_t, CString>;

// A linking plan of the shown kind whose Toolpath is a toolpath collection
// of the frags with a D10 cutter and a cutting record, over a machining
// plan, and the cutting parameters plans made over it.
struct SCuttingJob : SMachiningBaseDatabase
{
    // Every collection gets the same tool and feeds, so tests can check that a new output
    // collection has taken them over.
    CEntityKey Collection(const std::vector<CEntityKey>& frags)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpathCollection> c(&database, kTypeTessToolpathCollection, key);
            for (const CEntityKey frag : frags)
                c->AddKey(frag);
            // Radius and diameter are separate fields, and nothing here derives one from the
            // other; change both together.
            c->toolGeometry.CutterRadius = 5;
            c->toolGeometry.ToolCutterDiameter = 10;
            c->toolMode = CTessBoundaryCollection::kModeToolRecorded;
            c->toolNumber = 4;
            c->spindleSpeed = 10000;
            // Position is the feed-rate index: 0 is the rapid feed and 1 the ramp-down feed, the
            // 500 that one test sees replaced by 400.
            for (const double feed : {10000.0, 500.0, 1000.0, 1000.0})
                c->feedRates.Add(feed);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // Fills the machining and collection fields as a side effect, so a second call on the same job
    // would redirect them to the newer source. The collection is built before the plan's Toolpath
    // output is bound to it.
    CEntityKey Linked(std::int32_t kind, const std::vector<CEntityKey>& frags)
    {
        machining = Make(
            [](CPlanBase& p) {
                p.DeclareRealParameter(7862, 0.1, "true", "true", "");
                p.DeclareDistanceParameter(6874, 2, "true", "true", "");
            },
            kTypeAreaClearancePassesPlan);
        collection = Collection(frags);
        const CEntityKey plan = Make(
            [](CPlanBase& p) {
                p.DeclareIntegerParameter(6768, 0, "true", "true", "", 0);
                p.DeclareIntegerParameter(7300, 0, "true", "true", "", 0);
            },
            kind);
        Edit(plan, [&](CPlanBase& p) {
            BindOrDeclareInput(p, 6832, machining);
            p.BindOutput(Toolpath, collection, true, "");
        });
        return plan;
    }

    // Leaves the plan without outputs. Tests that expect the source itself to be refused use it
    // directly; the others go through WithOutputs.
    CEntityKey Cutting(CEntityKey source, const Texts& texts)
    {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(kTypeCuttingParametersPlan, key))
            throw std::runtime_error("no cutting parameters plan");
        BindInput(key, ToolpathIn, source);
        for (const auto& [id, text] : texts)
            SetText(key, id, text);
        return key;
    }

    // As a dialog does: through the evaluator of a plan like it.
    CEntityKey WithOutputs(CEntityKey source, const Texts& texts)
    {
        const CEntityKey plan = Cutting(source, texts);
        // The scratch plan has the same source and texts, so its expressions give the values the
        // real plan would, while only the real plan receives outputs.
        const CEntityKey scratch = Cutting(source, texts);
        EvaPlan evaluator(database, scratch, EvaPlan::SInteractive{});
        Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        return plan;
    }

    // Exceptions are let through, since the failure tests read their message.
    bool Run(CEntityKey plan)
    {
        EvaCuttingParametersPlan evaluator(database, plan);
        return evaluator.EvaluateAndCommit(nullptr);
    }

    // Looks the key up afresh each time, because a run may bind a different collection than the
    // one CreateOutputs chose.
    CEntityKey Output(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> read(&database, plan);
        return read->FindOutputKey(Toolpath);
    }

    // The copy is what lets a test take the list before a run and compare it afterwards.
    std::vector<CEntityKey> Members(CEntityKey collectionKey)
    {
        CEntityHolderR<CEntityCollection> c(&database, collectionKey);
        return c->GetMembers().Elements();
    }

    // Both are kNoEntity until Linked is called.
    CEntityKey machining = kNoEntity;
    CEntityKey collection = kNoEntity;
};

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

const Texts kPathShapeOn = {{AdjustForPathShape, "true"}};

// A square loop of cutting lines at height -2 between a rapid and a ramp.
std::vector<CEntityKey> SquareJob(CEntityDatabase& database)
{
    // Tests address these by position: 0 is the rapid, 1 the ramp, 2 the loop, 3 the closing
    // rapid. Each frag starts where the one before ends, and the loop returns to its first point.
    return {CreateKindFrag(database, {0, 0, 10}, {0, 0, 1}, kTypeTessToolpathRapid),
            CreateKindFrag(database, {0, 0, 1}, {0, 0, -2}, kTypeTessToolpathRampDown),
            CreateTestFrag(database,
                           {{{0, 0, -2}, {40, 0, -2}, {40, 40, -2}, {0, 40, -2}, {0, 0, -2}},
                            {0, 1, 2, 3, 4},
                            {},
                            -2.0},
                           kTypeTessToolpathMill),
            CreateKindFrag(database, {0, 0, -2}, {0, 0, 10}, kTypeTessToolpathRapid)};
}

// Every segment's ends, in order, joined where one ends and the next starts.
std::vector<Cxyz<double>> Path(CEntityDatabase& database, CEntityKey collectionKey)
{
    CToolpathBuffer buffer(&database, collectionKey);
    std::vector<Cxyz<double>> points;
    for (const CToolpathBuffer::FragListEntry& entry : buffer.frags)
        for (const CToolpathBuffer::FragSeg& s : entry.segments) {
            // A start within 1e-4 of the last end is taken as the same point and left out. A real
            // gap adds the start as an extra point, so a broken path cannot look like a joined
            // one.
            if (points.empty() || Length(points.back() - s.start) > 1e-4)
                points.push_back(s.start);
            points.push_back(s.end);
        }
    return points;
}

// The corner points of a path with the straight runs between them merged.
std::vector<Cxyz<double>> Corners(const std::vector<Cxyz<double>>& path)
{
    std::vector<Cxyz<double>> corners;
    for (const Cxyz<double>& p : path) {
        // A direction needs two corners already kept, so the first two distinct points go in
        // without this test.
        if (corners.size() >= 2) {
            const Cxyz<double> a = corners[corners.size() - 2];
            const Cxyz<double> b = corners.back();
            const Cxyz<double> u = b - a, v = p - b;
            const Cxyz<double> cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z,
                                     u.x * v.y - u.y * v.x};
            // The cross product is measured against both lengths, so the limit is on the angle,
            // and 1e-9 covers runs of no length. With corners (0,0,10) and (0,0,1), the point
            // (0,0,-2) gives a cross product of 0 and a dot product of 27, so it replaces (0,0,1).
            // A line that doubles back has a negative dot product and keeps its corner.
            if (Length(cross) < 1e-6 * Length(u) * Length(v) + 1e-9 &&
                u.x * v.x + u.y * v.y + u.z * v.z >= 0) {
                corners.back() = p;
                continue;
            }
        }
        // Drops a point that repeats the last corner.
        if (corners.empty() || Length(corners.back() - p) > 1e-4)
            corners.push_back(p);
    }
    return corners;
}
}  // namespace

TEST(CCuttingParametersPlan, DeclaresTheFeedControlRowsWithTheirTexts)
{
    // The plan is built without a database, so the test compares the parameter texts and evaluates
    // none of them.
    CCuttingParametersPlan plan;
    struct SRow
    {
        std::int32_t id;
        const char* defaultText;
        const char* validation;
        const char* enabled;
    };
    // A null enabled text means that the column is not compared in the loop. For
    // FeedrateControlMin it is checked below, against the text of ChangeThreshold.
    const SRow rows[] = {
        {FeedrateControlEnabled, "false", "true", "true"},
        {FeedrateControlMin, "50", "DDV_MinMaxReal(FeedrateControlMin(), 1.0, 100.0)", nullptr},
        {FeedrateControlMax, "PlanTypeNumber(ToolpathIn()) == 5148 ? 100.0 : 100.0",
         "DDV_MinMaxReal(FeedrateControlMax(), 100.0, 500.0)", "false"},
        {AreaClearanceScaleFactor, "0.3",
         "DDV_MinReal(FeedrateControlAreaClearanceScaleFactor(), 0.0)", nullptr},
        {AdjustForFullWidthCuts, "FeedrateControlFullWidthCutReductionEnabled()", "true",
         "PlanTypeNumber(ToolpathIn()) == 5149 || PlanTypeNumber(ToolpathIn()) == 5217 || "
         "PlanTypeNumber(ToolpathIn()) == 5196 || PlanTypeNumber(ToolpathIn()) == 5241"},
        {FeedrateControlActive,
         "FeedrateControlAdjustForPathShape() || FeedrateControlAdjustForFullWidthCuts()", "true",
         "true"},
        {RequiredBodyHolderID, "-1", "true", "true"},
        {ToolpathComment, "\"\"", "true", "true"},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.id);
        const CParameterDefinition* definition = plan.FindParameter(row.id);
        // Stops the test here, as the lines after it read through the pointer.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        EXPECT_EQ(definition->validationText, row.validation);
        if (row.enabled) {
            EXPECT_EQ(definition->enabledText, row.enabled);
        }
    }
    EXPECT_EQ(plan.FindParameter(FeedrateControlMin)->enabledText,
              plan.FindParameter(ChangeThreshold)->enabledText);
    EXPECT_EQ(plan.FindParameter(FeedrateRapid)->enabledText,
              "!(PlanTypeNumber(ToolpathIn()) == 5214 || PlanTypeNumber(ToolpathIn()) == 5224)");
    // The input comes first; the NC rows follow the tool groups.
    ASSERT_FALSE(plan.Inputs().empty());
    EXPECT_EQ(plan.Inputs().front().parameterId, static_cast<std::uint32_t>(ToolpathIn));
    EXPECT_TRUE(plan.Inputs().front().flag);
    EXPECT_NE(plan.FindParameter(7275), nullptr);  // the cutter group's diameter
}

TEST(CCuttingParametersPlan, FeedRatesFollowTheSourcesTool)
{
    SCuttingJob job;
    const CEntityKey source = job.Linked(kTypeRasterLinkingPlan, SquareJob(job.database));
    // The linking plan gets tool values of its own, which differ in part from the collection's
    // feed list: the ramp is 400 here and 500 there.
    job.Edit(source, [](CPlanBase& p) {
        p.DeclareIntegerParameter(MachParam::ToolSpindleSpeed, 10000, "true", "true", "", 0);
        p.DeclareRealParameter(MachParam::ToolCuttingFeedrate, 0.05, "true", "true", "");
        p.DeclareIntegerParameter(MachParam::ToolNumberOfTeeth, 2, "true", "true", "", 0);
        p.DeclareRealParameter(MachParam::ToolRampDown, 400, "true", "true", "");
    });
    const CEntityKey plan = job.WithOutputs(source, {});
    // 10000 turns times 2 teeth times 0.05 for each tooth gives 1000.
    EXPECT_EQ(job.Real(plan, FeedrateCutting), 1000);
    EXPECT_EQ(job.Real(plan, FeedrateRampUp), 1000);
    EXPECT_EQ(job.Real(plan, FeedrateRapid), 10000);
    EXPECT_EQ(job.Reals(plan, ToolpathFeedrates), (std::vector<double>{10000, 400, 1000, 1000}));
    EXPECT_EQ(job.Real(plan, FeedrateControlMax), 100);
    // Feed-rate control off: the source's own collection, left as it was.
    EXPECT_EQ(job.Output(plan), job.collection);
    // With control off the output is the source's collection itself, so a run that wrote to it
    // would damage the source. Its members are taken before the run and compared after it.
    const std::vector<CEntityKey> before = job.Members(job.collection);
    EXPECT_TRUE(job.Run(plan));
    EXPECT_EQ(job.Members(job.collection), before);
}

TEST(CCuttingParametersPlan, FeedControlRebuildsOnlyTheCuttingFragsAlongTheSamePath)
{
    SCuttingJob job;
    const std::vector<CEntityKey> frags = SquareJob(job.database);
    const CEntityKey source = job.Linked(kTypeAreaClearanceLinkingPlan, frags);
    const CEntityKey plan = job.WithOutputs(source, kPathShapeOn);
    const CEntityKey output = job.Output(plan);
    EXPECT_NE(output, job.collection);
    // CreateOutputs makes the collection, but its members arrive only with the run.
    EXPECT_TRUE(job.Members(output).empty());
    ASSERT_TRUE(job.Run(plan));

    const std::vector<CEntityKey> members = job.Members(output);
    // The loop may come back as several frags, so four is the least number and not the exact one.
    ASSERT_GE(members.size(), frags.size());
    EXPECT_EQ(members.front(), frags[0]);  // rapid and ramp frags are shared
    EXPECT_EQ(members[1], frags[1]);
    EXPECT_EQ(members.back(), frags[3]);
    // Everything between the ramp and the closing rapid replaces the loop: new frags, still of the
    // cutting kind, and none of them the source's own.
    for (std::size_t i = 2; i + 1 < members.size(); ++i) {
        CEntityHolderR<CToolpathFrag> frag(&job.database, members[i]);
        EXPECT_NE(members[i], frags[2]);
        EXPECT_EQ(frag->moveClass, 2);
        EXPECT_EQ(frag->toolpathType, kTypeTessToolpathMill);
    }
    EXPECT_EQ(job.Members(job.collection), frags);  // the source keeps its frags
    // Feed changes may split a straight line and add points along it. Merging straight runs on
    // both sides removes these, so only a change in the shape of the path makes the two differ.
    EXPECT_EQ(Corners(Path(job.database, output)), Corners(Path(job.database, job.collection)));
    {
        CEntityHolderR<CTessToolpathCollection> own(&job.database, output);
        // Tool number, feeds and geometry must be carried over from the source's collection, since
        // the new one starts without them.
        EXPECT_EQ(own->toolNumber, 4);
        EXPECT_EQ(own->feedRates.Elements(), (std::vector<double>{10000, 500, 1000, 1000}));
        EXPECT_EQ(own->toolGeometry.ToolCutterDiameter, 10);
    }

    // A second run writes the same members, not twice as many.
    ASSERT_TRUE(job.Run(plan));
    EXPECT_EQ(job.Members(output).size(), members.size());
}

TEST(CCuttingParametersPlan, FullWidthCutsGetTheReducedFactor)
{
    SCuttingJob job;
    // A slot through fresh material, on its own level.
    const CEntityKey slot = CreateTestFrag(
        job.database, {{{0, 0, -2}, {60, 0, -2}}, {0, 1}, {}, -2.0}, kTypeTessToolpathMill);
    const CEntityKey source = job.Linked(kTypeAreaClearanceLinkingPlan, {slot});
    const CEntityKey plan = job.WithOutputs(source, {{AdjustForFullWidthCuts, "true"}});
    ASSERT_TRUE(job.Run(plan));
    CToolpathBuffer buffer(&job.database, job.Output(plan));
    // Weighed by length and not by number of segments, so short pieces with another factor have
    // little effect.
    double reduced = 0, total = 0;
    for (const CToolpathBuffer::FragListEntry& entry : buffer.frags)
        for (const CToolpathBuffer::FragSeg& s : entry.segments) {
            const double length = Length(s.end - s.start);
            total += length;
            // Accepts factors from about 0.333 to 0.467. More than 54 of the 60 units of the slot
            // must fall in that band.
            if (std::abs(s.feedFactor - 0.4) <= 1.0 / 15)
                reduced += length;
        }
    // The whole slot must still be there, otherwise the share below could look good on a path that
    // lost part of its length.
    EXPECT_NEAR(total, 60, 1e-3);
    EXPECT_GT(reduced / total, 0.9);
}

TEST(CCuttingParametersPlan, OutputsFollowTheParametersAtTheRun)
{
    SCuttingJob job;
    const std::vector<CEntityKey> frags = SquareJob(job.database);
    const CEntityKey source = job.Linked(kTypeAreaClearanceLinkingPlan, frags);

    // Made with control off, switched on later: the source is not rewritten.
    const CEntityKey later = job.WithOutputs(source, {});
    // The output is still the shared collection at this point. Changing the text does not call
    // CreateOutputs again, so it is the run that has to notice the change and bind a collection of
    // its own.
    EXPECT_EQ(job.Output(later), job.collection);
    job.SetText(later, AdjustForPathShape, "true");
    ASSERT_TRUE(job.Run(later));
    EXPECT_NE(job.Output(later), job.collection);
    EXPECT_EQ(job.Members(job.collection), frags);
    EXPECT_GE(job.Members(job.Output(later)).size(), frags.size());

    // Requested but not active: the new collection shares the source's frags.
    const CEntityKey idle =
        job.WithOutputs(source, {{AdjustForPathShape, "true"}, {FeedrateControlActive, "false"}});
    ASSERT_TRUE(job.Run(idle));
    // Asking for control is enough to get a separate collection, but with the active flag off the
    // frags go into it unchanged, the loop included.
    EXPECT_EQ(job.Members(job.Output(idle)), frags);
}

TEST(CCuttingParametersPlan, DegenerateCuttingFragsAddNoMoves)
{
    SCuttingJob job;
    const CEntityKey rapid =
        CreateKindFrag(job.database, {0, 0, 10}, {0, 0, 0}, kTypeTessToolpathRapid);
    // All three points coincide, so both lines of this frag have no length.
    const CEntityKey still =
        CreateTestFrag(job.database, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}, {}, {}},
                       kTypeTessToolpathMill);
    const CEntityKey source = job.Linked(kTypeAreaClearanceLinkingPlan, {rapid, still});
    const CEntityKey plan = job.WithOutputs(source, kPathShapeOn);
    ASSERT_TRUE(job.Run(plan));
    // The cutting frag is neither rebuilt nor shared, and the rapid before it stays.
    EXPECT_EQ(job.Members(job.Output(plan)), (std::vector<CEntityKey>{rapid}));
}

TEST(CCuttingParametersPlan, BadSourcesFailWithTheReadersMessage)
{
    SCuttingJob job;
    const std::vector<CEntityKey> frags = SquareJob(job.database);
    const CEntityKey source = job.Linked(kTypeAreaClearanceLinkingPlan, frags);
    // No outputs are created, because the input is unset straight away and the run has to fail on
    // reading it.
    const CEntityKey unset = job.Cutting(source, kPathShapeOn);
    job.BindInput(unset, ToolpathIn, kNoEntity);
    EXPECT_TRUE(
        StartsWith(FailureText([&] { job.Run(unset); }), "Record is not of expected type."));

    // A collection is bound where a plan belongs. The message differs by one word from the one for
    // an unset key, so the two cases cannot be confused.
    const CEntityKey notPlan = job.Cutting(job.collection, kPathShapeOn);
    EXPECT_TRUE(
        StartsWith(FailureText([&] { job.Run(notPlan); }), "Record is not of the expected type."));

    // A feed setting that is no number.
    for (const Texts& texts :
         {Texts{{AdjustForPathShape, "true"}, {FeedrateControlMin, "log(-1.0)"}},
          Texts{{AdjustForFullWidthCuts, "true"},
                {FullWidthCutReductionPercentage, "log(-1.0)"}}}) {
        // The logarithm of -1 is not a number. Creating the outputs does not object to it; the run
        // does, and it must leave the source's members alone.
        const CEntityKey nan = job.WithOutputs(source, texts);
        EXPECT_TRUE(StartsWith(FailureText([&] { job.Run(nan); }), "Bad input data."));
        EXPECT_EQ(job.Members(job.collection), frags);
    }

    // A frag whose toolpath key is unset.
    {
        CEntityHolderW<CToolpathFrag> frag;
        // This changes the shared loop frag in place and spoils the source for every plan over it,
        // so the block has to come after the other cases.
        frag.Attach(&job.database, frags[2]);
        frag->toolpathKey = kNoEntity;
    }
    const CEntityKey broken = job.WithOutputs(source, kPathShapeOn);
    EXPECT_TRUE(
        StartsWith(FailureText([&] { job.Run(broken); }), "Record is not of expected type."));
}

TEST(CCuttingParametersPlan, EstimatedTimeAlignsTermsByFeedRateIndex)
{
    struct SCase
    {
        std::map<std::int32_t, double> lengths;
        std::vector<double> feeds;
        const char* shown;
    };
    // The map key picks the feed at that index. In the first case 200/10000 + 10/500 + 1000/500 +
    // 10/500 is 2.06 minutes, or 123.6 seconds, shown as 00:02:03 with the fraction cut off. In
    // the second, index 2 takes 500 and not the neighbouring 100, giving 2.02 minutes. A list too
    // short for one index makes the whole estimate zero, even though the rapid alone would take
    // 1.2 seconds.
    const SCase cases[] = {
        {{{0, 200}, {1, 10}, {2, 1000}, {3, 10}}, {10000, 500, 500, 500}, "00:02:03"},
        {{{0, 200}, {2, 1000}}, {10000, 100, 500, 500}, "00:02:01"},
        {{{0, 200}, {2, 1000}}, {0, 100, 500}, "00:02:00"},       // a feed of 0 is left out
        {{{0, 200}, {2, 1000}}, {10000, 100}, "00:00:00"},        // too short a list
        {{{-1, 50}, {2, 30000}}, {10000, 100, 500}, "01:00:00"},  // no index: no term
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shown);
        RealList feeds(false);
        for (const double feed : c.feeds)
            feeds.Add(feed);
        EXPECT_EQ(FormatMachiningTime(EstimateMachiningMinutes(c.lengths, feeds), ":"), c.shown);
    }
    // A time that is not a number is shown as zero.
    EXPECT_EQ(FormatMachiningTime(std::nan(""), ":"), "00:00:00");
    // 61.5 minutes are 1 hour, 1 minute and 30 seconds. Each part keeps two digits, so the text
    // can be read even without a separator.
    EXPECT_EQ(FormatMachiningTime(61.5, ""), "010130");
}

// The plan kinds of this folder that keep nothing of their own share one
// record: version 1, then the plan; a newer version is refused.
TEST(CCuttingParametersPlan, TheDataPlansSaveVersionOneAndRefuseNewer)
{
    SCuttingJob job;
    for (const std::int32_t kind :
         {kTypeCuttingParametersPlan, 5204, 5208, 5218, 5219, 5220, 5238}) {
        SCOPED_TRACE(kind);
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(job.database.CreateEntity(static_cast<std::uint32_t>(kind), key));
        CMemoryEntityArchive archive;
        CEntityKey loadedKey = kNoEntity;
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&job.database, key);
            plan->Save(archive);
        }
        // The first word saved must be the version, ahead of anything the plan itself writes.
        EXPECT_EQ(Words(archive, 1), std::vector<std::int32_t>{1});
        ASSERT_TRUE(job.database.CreateEntity(static_cast<std::uint32_t>(kind), loadedKey));
        CEntityHolderW<CPlanBase> loaded;
        loaded.Attach(&job.database, loadedKey);
        CMemoryEntityArchive newer;
        // The archive holds the version and nothing else, so the refusal must come from the
        // version check, before any further field is read.
        newer.WriteUInt32(2);
        EXPECT_TRUE(StartsWith(FailureText([&] { loaded->Load(newer); }),
                               "This archive was created with a newer version of the software"));
    }
}

TEST(CCuttingParametersPlan, TheDataPlanKindsNameTheirStrategyAndLabel)
{
    SCuttingJob job;
    // A null label means that the kind's label text is not compared.
    const std::pair<std::int32_t, std::pair<const char*, const char*>> kinds[] = {
        {kTypeCuttingParametersPlan, {"\"Cutting Parameters\"", nullptr}},
        {5204, {"\"Converted p-curves\"", "Strategy()"}},
        {5238, {"\"APT Writer\"", "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""}},
    };
    for (const auto& [kind, texts] : kinds) {
        SCOPED_TRACE(kind);
        CEntityKey key = kNoEntity;
        ASSERT_TRUE(job.database.CreateEntity(static_cast<std::uint32_t>(kind), key));
        CEntityHolderR<CPlanBase> plan(&job.database, key);
        // These are expression texts, so the strategy names carry their own quotes. The label
        // builds on the strategy: for the APT writer and a file job03.apt it evaluates to APT
        // Writer [job03.apt].
        EXPECT_EQ(plan->FindParameter(kParamStrategy)->defaultText, texts.first);
        if (texts.second) {
            EXPECT_EQ(plan->FindParameter(kParamDefaultEntityLabel)->defaultText, texts.second);
        }
    }
}
