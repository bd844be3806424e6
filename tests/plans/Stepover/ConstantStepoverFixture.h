#pragma once
#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityStore.h"
#include "Database/MemoryArchive.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Support/FailureText.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/Stepover/ConstantStepoverPlans.h"
#include "plans/Stepover/EvaConstantStepoverBoundaryPlans.h"
#include "plans/Stepover/EvaConstantStepoverPassesFromPassesPlan.h"
#include "Support/TestToolpaths.h"

using StepoverTexts = std::vector<std::pair<std::int32_t, CString>>;

// One written toolpath: its type, its number and the points of its passes.
struct SStepoverPass
{
    std::int32_t type = 0;
    std::int32_t number = -1;
    std::vector<Cxyz<double>> points;
};

// Constant-stepover plans over a flat model at z 0 (x, y -50..50), with a
// Ø6 ball and resolution 0.5 unless the texts say otherwise.
struct SStepoverDatabase : SMachiningBaseDatabase
{
    // A boundary of one closed loop through the XY corners.
    CEntityKey Polygon(const std::vector<Cxy<float>>& corners)
    {
        TMsArray points(true, 0, 0, 0);
        TGridC grid;
        for (const Cxy<float>& c : corners) {
            grid.AppendExplicit(CGridVal(points.PointCount()));
            points.AppendPoint({c.x, c.y, 0});
        }
        grid.AppendExplicit(CGridVal(points.PointCount()));
        grid.passKind = 2;
        grid.closed = true;
        return CreateBoundaryFrags(database, CreateBoundaryFromTypedLoop(database, points, grid));
    }

    CEntityKey Collection(const std::vector<CEntityKey>& boundaries)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> collection(&database,
                                                               kTypeTessBoundaryCollection, key);
            for (const CEntityKey b : boundaries)
                collection->AddKey(b);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The plan of the kind driven by the collection of drive boundaries,
    // constrained by the box x, y -40..40.
    CEntityKey MakeStepoverPlan(std::int32_t kind, CEntityKey drive, const StepoverTexts& texts)
    {
        StepoverTexts all = {{ToolParam::ToolCutterDiameter, "6"},
                             {ToolParam::ToolCornerRadius, "3"},
                             {MachParam::MachWeaveResolution, "0.5"}};
        all.insert(all.end(), texts.begin(), texts.end());
        const CEntityKey plan =
            MakeKindPlan(kind, all, MakeBoundaries({Box(-40, 40, -40, 40)}), MakeFlatSurfaces(0));
        // The 3D kind takes its tool from the boundaries' plan: a plan that
        // carries the machining parameters stands in for a boundaries plan.
        CEntityKey source = kNoEntity;
        if (kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan) {
            source = MakeKindPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan, all);
            Edit(source,
                 [&](CPlanBase& p) { p.BindOutput(kOutputBoundaries, drive, false, "B."); });
        } else {
            source = MakeSourcePlan(kOutputBoundaries, drive);
        }
        BindInput(plan, MachParam::DriveBoundaries, source);
        return plan;
    }

    // The passes plan over the source frags inside the square x, y
    // -10..10: its source is a plan carrying the tool whose passes output
    // is the collection of the frags.
    CEntityKey MakePassesPlan(const std::vector<CEntityKey>& frags, const StepoverTexts& texts)
    {
        const CEntityKey source = MakeKindPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan,
                                               BallTexts(), kNoEntity, MakeFlatSurfaces(0));
        const CEntityKey collection = CreatePassesCollection(database, frags);
        Edit(source, [&](CPlanBase& p) { p.Outputs().front().key = collection; });
        return MakePassesPlanOver(source, texts);
    }

    static StepoverTexts BallTexts()
    {
        return {{ToolParam::ToolCutterDiameter, "6"},
                {ToolParam::ToolCornerRadius, "3"},
                {MachParam::MachWeaveResolution, "0.5"}};
    }

    // The passes plan over the passes output of the source plan, inside
    // the square x, y -10..10.
    CEntityKey MakePassesPlanOver(CEntityKey source, const StepoverTexts& texts)
    {
        StepoverTexts all = BallTexts();
        all.insert(all.end(), texts.begin(), texts.end());
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(kTypeConstantStepoverPassesFromPassesPlan, plan))
            throw std::runtime_error("no passes plan");
        const CEntityKey passes =
            MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(p.Outputs().begin(),
                               {static_cast<std::uint32_t>(MachParam::MachiningPasses), kOutputKind,
                                passes, false});
            for (const auto& [id, text] : all)
                p.FindParameter(id)->defaultText = text;
        });
        BindInput(plan, MachParam::ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries({Box(-10, 10, -10, 10)})));
        BindInput(plan, MachParam::MachiningPassesIn, source);
        return plan;
    }

    // Runs the plan's evaluator; the failure text or "<no exception>".
    std::string Run(CEntityKey plan)
    {
        return FailureText([&] {
            std::unique_ptr<EvaPlan> evaluator;
            if (GetEntityType(plan) == kTypeConstantStepoverPassesFromPassesPlan)
                evaluator =
                    std::make_unique<EvaConstantStepoverPassesFromPassesPlan>(database, plan);
            else if (GetEntityType(plan) == kTypeConstantStepoverPassesFrom2DBoundariesPlan)
                evaluator =
                    std::make_unique<EvaConstantStepoverPassesFrom2DBoundariesPlan>(database, plan);
            else
                evaluator =
                    std::make_unique<EvaConstantStepoverPassesFrom3DBoundariesPlan>(database, plan);
            LiveWorkUnit unit;
            evaluator->Evaluate(&unit);
        });
    }

    std::int32_t GetEntityType(CEntityKey key)
    {
        return database.GetEntityStore().GetEntityType(key);
    }

    // The output toolpaths in number order, each with every pass of its
    // frags in the collection.
    std::vector<SStepoverPass> Passes(CEntityKey plan)
    {
        std::map<CEntityKey, SStepoverPass> byToolpath;
        CEntityHolderR<CPlanBase> read(&database, plan);
        CEntityHolderR<CMachiningPassesCollection> passes(
            &database, read->FindOutputKey(MachParam::MachiningPasses));
        adjacency = passes->fragAdjacencyKey;
        for (const CEntityKey member : passes->GetMembers().Elements()) {
            CEntityHolderR<CToolpathFrag> frag(&database, member);
            CEntityHolderR<CTessToolpath> toolpath(&database, frag->toolpathKey);
            SStepoverPass& pass = byToolpath[frag->toolpathKey];
            pass.type = GetEntityType(frag->toolpathKey);
            pass.number = toolpath->toolpathNumber;
            // The frag's own range of the pass: what trimming kept.
            EvaluatorHolder<EvaToolpathFrag> queries(database, member, Quaternion{0, 0, 0, 1}, 0);
            CFragIterator walk(*queries.Get(), false);
            bool first = true;
            do {
                if (!walk.loaded)
                    continue;
                if (first)
                    pass.points.push_back(walk.start);
                first = false;
                pass.points.push_back(walk.end);
            } while (walk.Next());
        }
        std::vector<SStepoverPass> out;
        for (auto& [key, pass] : byToolpath)
            out.push_back(pass);
        std::sort(out.begin(), out.end(), [](const SStepoverPass& a, const SStepoverPass& b) {
            return a.number < b.number;
        });
        return out;
    }

    // (next, previous) for every toolpath that follows another.
    std::vector<std::pair<std::int32_t, std::int32_t>> Follows()
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        CEntityHolderR<CFragAdjacency> read(&database, adjacency);
        for (const auto& [next, previous] : read->followPairs)
            if (next >= 0 && previous >= 0)
                out.emplace_back(next, previous);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::size_t LinesWith(const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& text : log.window.Texts())
            if (text.find(part) != std::string::npos)
                ++count;
        return count;
    }

    CEntityKey adjacency = kNoEntity;
};

// How far p lies from the outline of the square of the half width about
// the centre, in XY.
inline double SquareOutlineDistance(const Cxyz<double>& p, double cx, double cy, double half)
{
    const double dx = std::fabs(p.x - cx), dy = std::fabs(p.y - cy);
    if (dx <= half && dy <= half)
        return std::min(half - dx, half - dy);
    return std::hypot(std::max(dx - half, 0.0), std::max(dy - half, 0.0));
}

// The 3D distance from p to the segment a-b.
inline double SegmentDistance3D(const Cxyz<double>& p, const Cxyz<double>& a, const Cxyz<double>& b)
{
    const Cxyz<double> d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    double t = len2 == 0 ? 0 : ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * d.x), p.y - (a.y + t * d.y), p.z - (a.z + t * d.z));
}

// The 3D distance from p to the polyline through the points.
inline double PolylineDistance3D(const Cxyz<double>& p, const std::vector<Cxyz<double>>& line)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, SegmentDistance3D(p, line[i], line[i + 1]));
    if (line.size() == 1)
        best = SegmentDistance3D(p, line[0], line[0]);
    return best;
}

// The plan's archive bytes; their first word is the class version.
inline std::vector<std::uint8_t> SavedPlan(CPlanBase& plan, std::int32_t& version)
{
    CMemoryEntityArchive archive;
    plan.Save(archive);
    std::memcpy(&version, archive.Bytes().data(), sizeof version);
    return archive.Bytes();
}

// Loads the bytes with their first word set to the version into a new plan
// of the kind; the failure text or "<no exception>".
inline std::string LoadVersion(std::int32_t kind, std::vector<std::uint8_t> bytes,
                               std::int32_t version, std::unique_ptr<CEntityBase>& loaded)
{
    std::memcpy(bytes.data(), &version, sizeof version);
    CMemoryEntityArchive archive;
    archive.Write(bytes.data(), bytes.size());
    loaded = CDatabaseFactory::Instance().Create(kind);
    return FailureText([&] { loaded->Load(archive); });
}
