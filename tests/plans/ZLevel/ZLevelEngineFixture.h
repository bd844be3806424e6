/*
 * Sets up a small database with a Z-level plan and a live engine, and makes toolpath records by
 * hand for tests that call single engine steps. The constructor stores a surface and a boundary,
 * wraps each as the output of a source plan, binds those to the plan under test and only then
 * creates the engine. Outline builds a record in memory alone, while Written passes it through the
 * engine's toolpath counter into the database. Tests therefore chain Written(z, Outline(...)) when
 * the search needs a stored toolpath.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Database/EntityStore.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "Machining/Linker/FragAdjacency.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

// A plan of a Z-level kind over a two-triangle model, its passes output
// made, and an engine over it whose current level the test fills.
struct SZLevelEngine : SRecipeDatabase
{
    // The kind selects the plan entity only; the engine is a waterline engine whatever kind is
    // given. The texts are pairs of parameter id and value.
    explicit SZLevelEngine(std::int32_t kind = 5174,
                           std::initializer_list<std::pair<std::int32_t, const char*>> texts = {})
    {
        // The key is filled in by the write holder, whose block ends before the commit so that the
        // entity is no longer held for writing. The boundaries below follow the same pattern.
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CEntityCollection> surfaces(&database, kTypeTessSurfaceCollection,
                                                       collection);
            surfaces->AddKey(MakeTwoTriangleSurface(database));
        }
        database.GetEntityStore().CommitEntity(collection);
        // The lambda captures by value, so it takes the key as it stands here; it has to come
        // after the block that fills the key.
        const CEntityKey source =
            Make([=](CPlanBase& plan) { plan.BindOutput(6810, collection, false, "Out."); });
        CEntityKey boundaries = kNoEntity;
        {
            FloatBox square;
            square.Extend({-100, -100, 0});
            square.Extend({100, 100, 0});
            CEntityHolderW<CEntityCollection> collection(&database, kTypeTessBoundaryCollection,
                                                         boundaries);
            collection->AddKey(CreateBoxBoundary(database, square, false));
        }
        database.GetEntityStore().CommitEntity(boundaries);
        const CEntityKey boundarySource =
            Make([=](CPlanBase& plan) { plan.BindOutput(6980, boundaries, false, "Out."); });
        database.CreateEntity(static_cast<std::uint32_t>(kind), plan);
        BindInput(plan, MachParam::Surfaces, source);
        BindInput(plan, MachParam::ConstraintBoundaries, boundarySource);
        SetText(plan, MachParam::EnableTrimToBoundaries, "false");
        // Applied after the fixture's own setting, so a test can turn trimming to boundaries back
        // on through these texts.
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        Edit(plan, [](CPlanBase& p) {
            p.CreateOutput(MachParam::MachiningPasses, kTypeMachiningPassesCollection, true,
                           "Passes.");
        });
        engine = std::make_unique<EvaWaterlinePassesPlan>(database, plan);
        // CurrentLevel is an iterator into LevelQueue, so an entry has to exist before it is set.
        // Level() dereferences it unchecked.
        engine->LevelQueue.emplace_back();
        engine->CurrentLevel = engine->LevelQueue.begin();
    }

    CZLevelWeave& Level() { return *engine->CurrentLevel; }

    CEntityKey plan = kNoEntity;
    // Declared after the plan key and owned here, so it is destroyed before the database in the
    // base class, which it was constructed over.
    std::unique_ptr<EvaZProfilePlan> engine;
};

// A record of one closed outline (kind 30) round the box at height z,
// clockwise, with further passes of the kinds given inside it.
inline SZLevelToolpath Outline(float x0, float y0, float x1, float y1, float z = 0,
                               std::vector<std::int32_t> innerKinds = {})
{
    SZLevelToolpath record;
    record.toolpathType = kTypeTessToolpathWaterline;
    auto loop = [&](float a0, float b0, float a1, float b1, std::int32_t kind) {
        TGridC grid;
        const auto first = record.passPoints.PointCount();
        for (const Cxyz<float>& p :
             {Cxyz<float>{a0, b0, z}, {a0, b1, z}, {a1, b1, z}, {a1, b0, z}, {a0, b0, z}}) {
            // The index is taken before the point is appended, so it names the point about to be
            // added. All loops share one point array: the outline uses 0 to 4 and the first inner
            // loop 5 to 9. The starting corner is stored twice, as the first and the fifth point.
            grid.Append(CGridVal::FromCode(record.passPoints.PointCount()));
            record.passPoints.AppendPoint(p);
        }
        (void)first;
        grid.passKind = kind;
        grid.closed = true;
        record.passGrids.push_back(std::move(grid));
    };
    loop(x0, y0, x1, y1, kOuterLoopKind);
    // Each further kind lies 0.5 deeper than the one before. In a 10 by 10 box the first inner
    // loop runs from 0.5 to 9.5 and the second from 1 to 9, so the box must be wider than twice
    // the last inset.
    float inset = 0.5f;
    for (const std::int32_t kind : innerKinds) {
        loop(x0 + inset, y0 + inset, x1 - inset, y1 - inset, kind);
        inset += 0.5f;
    }
    return record;
}

// The record written as the level writer writes it, committed.
inline SZLevelToolpath Written(SZLevelEngine& z, SZLevelToolpath record)
{
    // The record was taken by value, so the key is added to this copy and the caller has to use
    // the returned record; the one passed in stays without it.
    record.toolpathKeys.Add(
        record.WriteToolpath(z.database, z.engine->ToolpathCounter, false, false));
    return record;
}
