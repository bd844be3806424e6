#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "Database/EntityStore.h"
#include "Machining/FragOrder/FragOrderMessages.h"
#include "Machining/FragOrder/FragOrderer.h"
#include "Machining/Linker/EvaFragAdjacency.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/LogCapture.h"
#include "Support/TestToolpaths.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathKinds.h"

inline void RegisterFragOrderMessages()
{
    static const bool registered = [] {
        if (!CMessageTable::Main().Find(kMsgDrillHolesDifferentDepths))
            RegisterMessageTexts(FragOrderMessageTexts());
        return true;
    }();
    (void)registered;
}

// One pass of a test toolpath: its points in order; a closed pass returns to
// its first point by itself.
struct SOrderPass
{
    std::vector<Cxyz<float>> points;
    bool closed = false;
    std::int32_t kind = 0;
};

// Toolpaths of passes with one whole-pass frag each, in a database that
// collects its log lines, and the frag adjacency over them.
struct SOrderFixture : SCapturedLogDatabase
{
    SOrderFixture() { RegisterFragOrderMessages(); }

    // A toolpath of the kind (the test class when 0) with the passes; its
    // number is its place among the toolpaths made so far. Planar at the
    // height when given.
    CEntityKey Toolpath(const std::vector<SOrderPass>& passes, std::int32_t type = 0,
                        std::optional<double> height = std::nullopt)
    {
        RegisterTestToolpathType();
        CEntityKey key = kNoEntity;
        const std::int32_t kind = type ? type : kTypeTestToolpath;
        {
            CEntityHolderW<CTessToolpath> toolpath(&database, kind, key);
            MsArray points(height.has_value(), 0, 0, height.value_or(0));
            std::vector<GridC> grids;
            for (const SOrderPass& pass : passes) {
                std::vector<CGridVal> codes;
                for (const Cxyz<float>& p : pass.points) {
                    codes.emplace_back(static_cast<std::uint64_t>(points.PointCount()));
                    points.AppendPoint(p);
                }
                if (pass.closed)
                    codes.push_back(codes.front());
                TGridC grid(codes.data(), codes.size());
                grid.closed = pass.closed;
                grid.passKind = pass.kind;
                grids.push_back(ToStoredGrid(grid));
            }
            toolpath->AppendPasses(points, grids);
            toolpath->toolpathNumber = static_cast<std::int32_t>(toolpaths.size());
        }
        database.GetEntityStore().CommitEntity(key);
        toolpaths.push_back(key);
        return key;
    }

    // A frag over the whole of the pass; one over a closed pass may run
    // over its seam, as a copy re-started elsewhere on it must.
    CEntityKey Frag(CEntityKey toolpath, std::uint64_t pass, bool reversed = false)
    {
        std::uint64_t last = 0;
        bool closed = false;
        {
            CEntityHolderR<CTessLinearBase> held(&database, toolpath);
            last = held->passes[pass].count - 1;
            closed = held->passes[pass].closed;
        }
        CEntityKey key = kNoEntity;
        CreateFragOfToolpath(key, database, toolpath, pass, true, FragPosition{0, {}, 0}, true,
                             FragPosition{last, {}, 2}, closed, reversed, closed);
        return key;
    }

    // Frags of every pass of a new toolpath.
    std::vector<CEntityKey> FragsOf(const std::vector<SOrderPass>& passes, std::int32_t type = 0,
                                    std::optional<double> height = std::nullopt)
    {
        const CEntityKey toolpath = Toolpath(passes, type, height);
        std::vector<CEntityKey> frags;
        for (std::uint64_t p = 0; p < passes.size(); ++p)
            frags.push_back(Frag(toolpath, p));
        return frags;
    }

    // The adjacency over every toolpath made; (a, b): toolpath number a
    // follows b.
    EvaFragAdjacency& Adjacency(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                                const std::vector<std::vector<std::int32_t>>& groups = {},
                                const std::map<std::int64_t, std::int64_t>& links = {})
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> adjacency(&database, kTypeFragAdjacency, key);
            adjacency->followPairs = pairs;
            adjacency->fragGroups = groups;
            adjacency->groupLinks = links;
        }
        database.GetEntityStore().CommitEntity(key);
        adjacency = std::make_unique<EvaFragAdjacency>(database, key, 0);
        MSet<CEntityKey> loaded(kEntityType, false);
        for (const CEntityKey toolpath : toolpaths)
            loaded.Add(toolpath);
        adjacency->SetToolpaths(loaded);
        return *adjacency;
    }

    // An orderer over the frags, run to the end.
    std::unique_ptr<FragOrderer> Order(const std::vector<CEntityKey>& frags,
                                       Cxyz<double> start = {0, 0, 0})
    {
        EntityList list(false);
        for (const CEntityKey frag : frags)
            list.Add(frag);
        LiveWorkUnit unit;
        auto orderer =
            std::make_unique<FragOrderer>(settings, database, start, adjacency.get(), list, unit);
        orderer->Run(unit);
        return orderer;
    }

    struct SFragFacts
    {
        CEntityKey toolpath;
        bool closed;
        Cxyz<double> entry, exit;
    };
    SFragFacts Read(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        return {held->toolpathKey, held->closed, FragEntryPoint(*held), FragExitPoint(*held)};
    }

    SLinkerSettings settings;
    std::vector<CEntityKey> toolpaths;
    std::unique_ptr<EvaFragAdjacency> adjacency;
};

inline std::vector<CEntityKey> KeysOf(const EntityList& list)
{
    return list.Elements();
}

inline std::vector<std::int32_t> KindsOf(const std::vector<OrderedFragEntry>& entries)
{
    std::vector<std::int32_t> kinds;
    for (const OrderedFragEntry& entry : entries)
        kinds.push_back(entry.kind);
    return kinds;
}
