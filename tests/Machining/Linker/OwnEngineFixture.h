#pragma once
#include <array>
#include <memory>
#include <vector>

#include "LinkerRunFixture.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"

// An engine of its own settings over a raster linking plan's database, so
// that a test sets exactly the settings the engine's parts read.
struct SOwnEngineRun : SLinkerRun
{
    SOwnEngineRun() { Init(); }
    // Over surfaces of these facets.
    explicit SOwnEngineRun(const std::vector<std::array<Cxyz<float>, 3>>& facets)
        : SLinkerRun(facets)
    {
        Init();
    }

    void Init()
    {
        const std::vector<CEntityKey> lines = Lines(1);
        linking = Linked(kTypeRasterLinkingPlan, Passes(kTypeRasterPassesPlan, lines));
        linker = std::make_unique<EvaGeneralLinkerPlan>(database, linking);
        EXPECT_TRUE(linker->Evaluate(nullptr));
        settings = linker->Settings();
        context = linker->Context();
        context.settings = &settings;
    }

    // The engine prepared over the frags.
    CLinkerEngine& Engine(const std::vector<CEntityKey>& frags = {})
    {
        engine = std::make_unique<CLinkerEngine>(*linker, settings, context);
        EntityList keys(false);
        for (const CEntityKey frag : frags)
            keys.Add(frag);
        engine->Prepare(keys, nullptr);
        return *engine;
    }

    std::int32_t TypeOf(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        return held->toolpathType;
    }

    std::vector<std::int32_t> BatchTypes()
    {
        std::vector<std::int32_t> types;
        for (const CEntityKey key : engine->Batch().Elements())
            types.push_back(TypeOf(key));
        return types;
    }

    // The points of a written piece in walking order: its vertices, or with a
    // spacing the points that far apart along each segment too.
    std::vector<Cxyz<double>> Vertices(CEntityKey frag, double spacing = 0)
    {
        CFragQueriesHolder queries(database, frag, Quaternion{0, 0, 0, 1}, 0);
        CFragIterator walk(*queries.Get(), false);
        walk.Rewind();
        std::vector<Cxyz<double>> points;
        do {
            if (!walk.LoadSegment())
                continue;
            const Cxyz<double> a = walk.GetSegmentStartVertex();
            const Cxyz<double> b = walk.GetSegmentEndVertex();
            if (points.empty())
                points.push_back(a);
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const int n = spacing > 0 ? std::max(1, static_cast<int>(length / spacing)) : 1;
            for (int i = 1; i <= n; ++i)
                points.push_back(a + (b - a) * (static_cast<double>(i) / n));
        } while (walk.Next());
        return points;
    }

    CEntityKey linking = kNoEntity;
    std::unique_ptr<EvaGeneralLinkerPlan> linker;
    SLinkerSettings settings;
    SLinkerContext context;
    std::unique_ptr<CLinkerEngine> engine;
    LiveWorkUnit unit;
};
