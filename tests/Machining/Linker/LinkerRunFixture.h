/*
 * Builds linking plans on top of passes of test frags and lets a test read back the resulting
 * frags and the log lines. A test makes pass frags, wraps them in a passes plan, and hands that
 * plan to Linked, which wires the boundaries and passes and creates the outputs. Only then do
 * Output and Types have linked frags to read. The inherited database is shared by every step, and
 * its log goes to a window owned by the fixture.
 */
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Core/MessageTable.h"
#include "LinkerFixture.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace LinkerRun {
inline constexpr std::int32_t kOutputBoundaries = 6980;
}

// Linking plans over passes of test frags, in a database whose log lines are
// kept.
struct SLinkerRun : SLinkerPlans
{
    SLinkerRun()
    {
        // The sink keeps a pointer to the window, which is already constructed when this body
        // runs.
        database.SetLogSink(std::make_unique<LogSink>("test", LogSink::kWindowMode, &window));
        // The message table outlives a single fixture, so the texts are registered only when a
        // probe message is not found.
        if (!CMessageTable::Main().Find(kMsgCycleToolpathEmpty))
            RegisterMessageTexts(LinkerMessageTexts());
    }
    // Over surfaces of these facets in place of the box of no facets.
    explicit SLinkerRun(const std::vector<std::array<Cxyz<float>, 3>>& facets) : SLinkerRun()
    {
        SetFacets(surfacesPlan, facets);
    }
    // Members of this struct are destroyed before those of its base, so the sink must leave the
    // database while the window still exists.
    ~SLinkerRun() { database.SetLogSink(nullptr); }

    // The surfaces of a plan of SurfacesPlan become these facets.
    void SetFacets(CEntityKey plan, const std::vector<std::array<Cxyz<float>, 3>>& facets)
    {
        const CEntityKey surface = MakeFacets(database, facets);
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderR<CPlanBase> held(&database, plan);
            collection = held->FindOutputKey(LinkerParam::Tessellations);
        }
        CEntityHolderW<CTessSurfaceCollection> surfaces;
        surfaces.Attach(&database, collection);
        // The extent goes back to a default box and is not computed from the new facets.
        surfaces->extent = FloatBox{};
        surfaces->AddKey(surface);
    }

    // The toolpath types of the linked toolpath's frags, in order.
    std::vector<std::int32_t> Types(CEntityKey linking)
    {
        std::vector<std::int32_t> types;
        for (const CEntityKey frag : Output(linking)) {
            CEntityHolderR<CToolpathFrag> held(&database, frag);
            types.push_back(held->toolpathType);
        }
        return types;
    }

    // A linking plan over passes whose constraint boundary, which the linking
    // plan takes over, is a box round every pass.
    CEntityKey Linked(std::int32_t kind, CEntityKey passes,
                      std::initializer_list<std::pair<std::int32_t, const char*>> texts = {})
    {
        const CEntityKey plan = Linking(kind, passes, texts);
        CEntityKey boundaries = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> collection(
                &database, kTypeTessBoundaryCollection, boundaries);
            // Lines run from x 0 to 100, inside -10 to 110. With y limited to 10, at most eleven
            // of them (y 0 to 10) fit.
            collection->AddKey(
                CreateBoxBoundary(database, FloatBox{6, -10, 110, -10, 10, 0, 0}, false));
        }
        database.GetEntityStore().CommitEntity(boundaries);
        const CEntityKey source = Make([](CPlanBase&) {});
        Edit(source, [&](CPlanBase& p) {
            p.BindOutput(LinkerRun::kOutputBoundaries, boundaries, false, "Boundaries.");
        });
        BindInput(passes, MachParam::ConstraintBoundaries, source);
        // Passes plans hand their collection over as their MachiningPasses.
        const CEntityKey collection = OutputOf(passes);
        Edit(passes, [&](CPlanBase& p) {
            // The same collection key is bound a second time, under the id for machining passes.
            p.BindOutput(LinkerParam::MachiningPasses, collection, false, "Passes.");
        });
        {
            EvaPlan evaluator(database, passes, EvaPlan::SInteractive{});
            // Runs last, once boundaries and passes are bound. A failure is recorded but does not
            // stop the test, so the plan's key is returned either way.
            Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        }
        return plan;
    }

    // Lines 100 long along x, one apart.
    std::vector<CEntityKey> Lines(std::size_t count)
    {
        std::vector<CEntityKey> frags;
        for (std::size_t i = 0; i < count; ++i) {
            const auto y = static_cast<float>(i);
            const CEntityKey toolpath =
                CreateTestToolpath(database, {{{0, y, 10}, {100, y, 10}}, {0, 1}, {}, 10});
            {
                CEntityHolderW<CTessToolpath> held;
                held.Attach(&database, toolpath);
                // The number equals the index: for i = 2 the line lies at y = 2 and carries number
                // 2.
                held->toolpathNumber = static_cast<std::int32_t>(i);
            }
            frags.push_back(CreateWholePassFrag(database, toolpath, kTypeTestToolpath));
        }
        return frags;
    }

    std::vector<CEntityKey> Output(CEntityKey linking)
    {
        CEntityHolderR<CEntityCollection> toolpath(&database, OutputOf(linking));
        return toolpath->GetMembers().Elements();
    }

    // Matches a substring within one line, so text split across two lines is not found.
    bool Logged(const std::string& text)
    {
        for (const std::string& line : window.Texts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    CCollectingLogWindow window;
};
