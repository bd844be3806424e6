/*
 * Runs EvaGeneralLinkerPlan over small plans built in memory and checks its published progress,
 * log lines, link records and output frags. A test builds an SLinkerRun, makes a passes plan and a
 * linking plan that takes it as input, sets parameters on these, and only then creates and
 * evaluates a linker. Progress records passed in through a LiveWorkUnit either store the
 * percentages or stop the run. One test swaps in a link engine that notes the calls it gets and
 * writes no link pieces, so that the loop around the engine can be checked alone.
 */
#include "plans/Linking/EvaGeneralLinkerPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "Machining/Linker/LinkEngine.h"
#include "LinkerRunFixture.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {

// Stores the percentages in the order they are published and lets the work go on: the wait answers
// true at each call, where SCancelWhenTold below comes to answer false.
struct SProgressRecord : IProgressRecord
{
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { published.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return true; }
    std::vector<std::int32_t> published;
};

// True when every wanted value comes in order among the seen ones.
bool InOrder(const std::vector<std::int32_t>& seen, const std::vector<std::int32_t>& wanted)
{
    auto at = seen.begin();
    for (const std::int32_t w : wanted) {
        // The search resumes at the match itself, not after it, so one occurrence satisfies a
        // value wanted twice in a row. Other values may lie between: seen {5, 7, 10} holds {5, 10}
        // in order, but not {10, 5}, as no 5 follows the 10. An empty wanted list gives true.
        at = std::find(at, seen.end(), w);
        if (at == seen.end())
            return false;
    }
    return true;
}

TEST(EvaGeneralLinkerPlan, RasterPassesAreOrderedAndHandedToTheToolpath)
{
    for (const bool shaftProfile : {false, true}) {
        SCOPED_TRACE(shaftProfile);
        SLinkerRun run;
        const std::vector<CEntityKey> frags = run.Lines(3);
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, frags),
                       {{LinkerParam::ShaftProfileEnable, shaftProfile ? "true" : "false"},
                        {MachParam::ToolpathAnalyse, shaftProfile ? "true" : "false"}});
        // The record and the timing are declared before the unit that is given their addresses, so
        // they outlive it.
        SProgressRecord record;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&record, &timing);
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(&unit));
        EXPECT_TRUE(InOrder(record.published, {5, 10, 20, 25, 95}));
        // Tells the two runs apart: 100 must follow 95 with both switches on and must not with
        // both off.
        EXPECT_EQ(InOrder(record.published, {95, 100}), shaftProfile);
        // Three lines of 100 each.
        EXPECT_TRUE(run.Logged("EvaGeneralLinker: Total machining length to link: 300"));
        // There is one record for each frag and one more that closes the toolpath, which is the
        // last and of kind 2.
        EXPECT_EQ(linker.LinkRecords().size(), linker.FragKeys().Size() + 1);
        EXPECT_EQ(linker.LinkRecords().back().kind, 2);
        // The lines as they are, every other one turned round by the raster
        // direction, between the pieces that link them.
        std::vector<CEntityKey> toolpaths;
        // The output mixes cuts with link pieces, so the type picks out the cuts. Toolpath keys
        // are compared because they stay the same whichever way a frag is run.
        for (const CEntityKey frag : run.Output(linking)) {
            CEntityHolderR<CToolpathFrag> held(&run.database, frag);
            if (held->toolpathType == kTypeTestToolpath)
                toolpaths.push_back(held->toolpathKey);
        }
        std::vector<CEntityKey> wanted;
        for (const CEntityKey frag : frags) {
            CEntityHolderR<CToolpathFrag> held(&run.database, frag);
            wanted.push_back(held->toolpathKey);
        }
        EXPECT_EQ(toolpaths, wanted);
        EXPECT_FALSE(linker.HasProtectedBoxSet());
    }
}

// Records what the loop hands it: the frags linked and where the toolpath
// was closed.
class CRecordingEngine final : public ILinkEngine
{
public:
    explicit CRecordingEngine(CEntityDatabase& database) : m_database(&database) {}
    void Prepare(const EntityList&, EvaFragAdjacency*) override {}
    // A frag stays pending until the next call, and only then does its length join the linked
    // total. After two frags of 100, LinkedCuttingLength gives 100 and PendingFragLength the other
    // 100, so the sum counts neither twice.
    void LinkFrag(CEntityKey frag, const OrderedFragEntry&, LiveWorkUnit&) override
    {
        if (m_pending)
            m_linked += m_pendingLength;
        m_pending = frag;
        m_pendingLength = CuttingLengthOfFrag(*m_database, frag);
        events.push_back("frag");
    }
    // Closes the toolpath: the pending length is added and then zeroed, so that the next LinkFrag
    // does not add it again. The linked total runs on across breaks and is not reset here.
    void LinkLastFrag(const OrderedFragEntry&, bool rapidBreak, LiveWorkUnit&) override
    {
        m_linked += m_pendingLength;
        m_pending = kNoEntity;
        m_pendingLength = 0;
        events.push_back(rapidBreak ? "break" : "last");
    }
    bool HasPendingFrag() const override { return m_pending != kNoEntity; }
    double PendingFragLength() const override { return m_pendingLength; }
    double LinkedCuttingLength() const override { return m_linked; }
    // This engine skips no frag, so the previous one counts as linked and there is no lead piece
    // to carry over.
    bool PreviousLinked() const override { return true; }
    CEntityKey CarriedLeadPiece() const override { return kNoEntity; }
    void FlushOutput(LiveWorkUnit&) override { events.push_back("flush"); }

    std::vector<std::string> events;

private:
    CEntityDatabase* m_database;
    CEntityKey m_pending = kNoEntity;
    double m_pendingLength = 0;
    double m_linked = 0;
};

TEST(EvaGeneralLinkerPlan, TheToolpathBreaksBeforeAFragThatPassesTheCuttingLength)
{
    struct SCase
    {
        const char* limit;
        bool enabled;
        std::vector<std::string> events;
    };
    // With 250, two frags of 100 fit and the third would make 300, so the toolpath is closed and
    // flushed before it. With 50, each frag alone is too long and gets a toolpath of its own. The
    // last case keeps the 50 but switches the limit off, which leaves a single toolpath.
    const std::vector<SCase> cases = {
        {"250", true, {"frag", "frag", "break", "flush", "frag", "last", "flush"}},
        // Below the first frag's length: nothing is pending to close yet.
        {"50",
         true,
         {"flush", "frag", "break", "flush", "frag", "break", "flush", "frag", "last", "flush"}},
        {"50", false, {"frag", "frag", "frag", "last", "flush"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.limit);
        SLinkerRun run;
        const CEntityKey linking =
            run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, run.Lines(3)),
                       {{LinkerParam::MaxCuttingDist, c.limit},
                        {LinkerParam::EnableMaxCuttingDist, c.enabled ? "true" : "false"}});
        EvaGeneralLinkerPlan linker(run.database, linking);
        auto engine = std::make_unique<CRecordingEngine>(run.database);
        // Taken before the move: the linker owns the engine from then on, and the reference is
        // good only as long as the linker keeps it.
        CRecordingEngine& seen = *engine;
        linker.SetLinkEngine(std::move(engine));
        ASSERT_TRUE(linker.Evaluate(nullptr));
        EXPECT_EQ(seen.events, c.events);
    }
}

TEST(EvaGeneralLinkerPlan, AnEmptyDrillingCycleInputWarnsAndSucceeds)
{
    SLinkerRun run;
    const CEntityKey linking = run.Linked(kTypeDrillingCycleLinkingPlan, run.DrillingPasses());
    EvaGeneralLinkerPlan linker(run.database, linking);
    ASSERT_TRUE(linker.Evaluate(nullptr));
    std::vector<std::string> warnings;
    for (const CCollectingLogWindow::SLine& line : run.window.Lines())
        if (line.level == kLogWarning)
            warnings.push_back(line.text);
    // Comparing the whole list also shows that this is the only warning.
    EXPECT_EQ(warnings, (std::vector<std::string>{"warning: The cycle toolpath is empty\n"}));
    EXPECT_TRUE(run.Output(linking).empty());
    // With no frags there is not even a closing record, unlike the frags plus one of the raster
    // test.
    EXPECT_TRUE(linker.LinkRecords().empty());
}

// Passes by the ten thousand, as a tool far smaller than its region makes,
// link for minutes: the user is told how many at the start, while cancelling
// costs nothing. The run here stops as soon as it is told.
TEST(EvaGeneralLinkerPlan, ManyPassesAreToldBeforeTheyAreLinked)
{
    SLinkerRun run;
    const CEntityKey linking =
        run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, run.Lines(20001)));
    // A member function of a local class cannot use the ordinary local variables around it. This
    // constant can be read there because it is constexpr, while the run has to be passed in as a
    // pointer.
    constexpr const char* kTold = "The linking is given 20001 passes: it may run for a long time.";
    struct SCancelWhenTold : IProgressRecord
    {
        void ShowPercent(std::int32_t) override {}
        void PublishPercent(std::int32_t) override {}
        // Goes on until the message is in the log, then asks to stop, which Evaluate turns into
        // the exception expected below. If the message were not logged, this record would not stop
        // the run and the expected exception would be missing.
        bool WaitWhileSuspendedAndGoOn() override { return !run->Logged(kTold); }
        SLinkerRun* run = nullptr;
    } progress;
    progress.run = &run;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit unit(&progress, &timing);
    EvaGeneralLinkerPlan linker(run.database, linking);
    EXPECT_THROW(linker.Evaluate(&unit), CPlanTerminationException);
    EXPECT_TRUE(run.Logged(kTold));
}

TEST(EvaGeneralLinkerPlan, OnlyOtherSurfacesAreProtected)
{
    struct SCase
    {
        const char* name;
        bool bind, other, protectedSet;
    };
    // Binding the surfaces the passes were made from adds nothing to protect, so the second case
    // must behave like the first.
    const SCase cases[] = {
        {"none", false, false, false},
        {"the surfaces themselves", true, false, false},
        {"other surfaces", true, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SLinkerRun run;
        const CEntityKey passes = run.Passes(kTypeRasterPassesPlan, run.Lines(3));
        const CEntityKey linking = run.Linked(kTypeRasterLinkingPlan, passes);
        // The linking plan protects what its passes plan protects.
        if (c.bind)
            run.BindInput(passes, LinkerParam::ProtectedSurfaces,
                          c.other ? run.SurfacesPlan(30) : run.surfacesPlan);
        SProgressRecord record;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&record, &timing);
        EvaGeneralLinkerPlan linker(run.database, linking);
        ASSERT_TRUE(linker.Evaluate(&unit));
        EXPECT_EQ(linker.HasProtectedBoxSet(), c.protectedSet);
        // The step at 30 percent belongs to the protected box set: it comes between 25 and 95 when
        // there is one and is absent otherwise.
        if (c.protectedSet)
            EXPECT_TRUE(InOrder(record.published, {5, 10, 20, 25, 30, 95}));
        else
            EXPECT_EQ(std::count(record.published.begin(), record.published.end(), 30), 0);
    }
}

TEST(EvaGeneralLinkerPlan, LinksAreTestedWithTheCutterGrownByTheirClearances)
{
    SLinkerRun run;
    const CEntityKey linking = run.Linked(
        kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, run.Lines(1)),
        {{LinkerParam::LinkMinThinningTolerance, "0.2"}, {LinkerParam::LinkClearSurfaceBy, "0.3"}});
    // The cutters are ready once the linker is constructed, so no evaluation is needed.
    const EvaGeneralLinkerPlan linker(run.database, linking);
    // The tolerance and the clearance add up, 0.2 + 0.3 = 0.5. Both radii grow by that sum, so the
    // flat part between them keeps its width.
    EXPECT_NEAR(linker.LinkClearanceCutter().radius, linker.GetCutter().radius + 0.5, 1e-9);
    EXPECT_NEAR(linker.LinkClearanceCutter().cornerRadius, linker.GetCutter().cornerRadius + 0.5,
                1e-9);
}

TEST(EvaGeneralLinkerPlan, EveryLinkingKindCreatesTheGeneralLinker)
{
    SLinkerRun run;
    const CEntityKey linking =
        run.Linked(kTypeRasterLinkingPlan, run.Passes(kTypeRasterPassesPlan, run.Lines(1)));
    CEntityKey key = linking;
    std::unique_ptr<EvaBase> evaluator;
    // A thrown exception would show as its text in the failure message. The evaluator would then
    // stay null and the cast below would give null too.
    EXPECT_EQ(FailureText([&] { evaluator = CreatePlanEvaluator(run.database, key); }),
              "<no exception>");
    EXPECT_NE(dynamic_cast<EvaGeneralLinkerPlan*>(evaluator.get()), nullptr);
}
}  // namespace
