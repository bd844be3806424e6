#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Framework/PlanTestSupport.h"

using XYPoint = Cxy<double>;
using XYLoop = std::vector<XYPoint>;

inline XYLoop Rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Boundaries, curves, collections and boundary plans in a database whose log
// lines are kept, and runs of plans over them through the evaluator factory.
struct SBoundaryPlanFixture : SPlanFixture
{
    CEntityKey Commit(CEntityKey key)
    {
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A closed boundary through the points in order; its first frag.
    CEntityKey Loop(const XYLoop& loop)
    {
        TMsArray points;
        std::vector<CGridVal> codes;
        for (const XYPoint& p : loop) {
            codes.emplace_back(points.PointCount());
            points.AppendPoint(Cxyz<float>{static_cast<float>(p.x), static_cast<float>(p.y), 0});
        }
        codes.push_back(codes.front());
        return CreateBoundaryFragFromLoop(database, FMsArray(points),
                                          FGridC(TGridC(codes.data(), codes.size())));
    }

    // An open tessellated curve through the points.
    CEntityKey Curve(const std::vector<Cxyz<double>>& points)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
            GridC pass;
            pass.count = points.size();
            curve->SetCurve(points.data(), points.size(), nullptr, 0, pass, kNoEntity, kNoEntity);
        }
        return Commit(key);
    }

    CEntityKey Collection(const std::vector<CEntityKey>& members,
                          std::int32_t type = kTypeTessBoundaryCollection)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessCollection> collection(&database, static_cast<std::uint32_t>(type),
                                                       key);
            for (const CEntityKey member : members)
                collection->AddKey(member);
        }
        return Commit(key);
    }

    // A boundaries plan holding the collection as its output.
    CEntityKey Holding(CEntityKey collection)
    {
        const CEntityKey plan = Create(kTypeBoundariesPlan);
        Edit(plan, [&](CPlanBase& p) {
            p.Inputs().front().key = collection;
            p.BindOutput(kParamBoundaries, collection, true, "");
        });
        return Commit(plan);
    }

    // A plan of the kind whose input names source; change edits its
    // parameters before its outputs are made. Answers the plan's key.
    CEntityKey Make(std::int32_t kind, std::int32_t inputId, CEntityKey source,
                    const std::function<void(CPlanBase&)>& change = {})
    {
        const CEntityKey key = Create(kind);
        Edit(key, [&](CPlanBase& plan) {
            for (CPlanIORecord& record : plan.Inputs())
                if (record.parameterId == static_cast<std::uint32_t>(inputId))
                    record.key = source;
            if (change)
                change(plan);
        });
        {
            // The outputs are made while the plan is held for writing: the
            // evaluator they are handed is over another plan.
            if (m_scratchPlan == kNoEntity)
                m_scratchPlan = Create(kTypeBareTestPlan);
            EvaPlan scratch(database, m_scratchPlan, EvaPlan::SInteractive{});
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&database, key);
            plan->CreateOutputs(scratch);
        }
        return Commit(key);
    }

    // Validates and runs the plan through its factory evaluator, committing
    // its outputs as the run driver does.
    bool Run(CEntityKey key)
    {
        CEntityKey planKey = key;
        const std::unique_ptr<EvaBase> base = CreatePlanEvaluator(database, planKey);
        auto* evaluator = dynamic_cast<EvaPlan*>(base.get());
        if (!evaluator)
            throw std::runtime_error("no plan evaluator");
        if (!evaluator->ValidateParameters())
            return false;
        return evaluator->EvaluateAndCommit(nullptr);
    }

    bool Validates(CEntityKey key)
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        return evaluator.ValidateParameters();
    }

    CEntityKey OutputOf(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> held(&database, plan);
        return held->FindOutputKey(kParamBoundaries);
    }

    std::vector<CEntityKey> Members(CEntityKey collection)
    {
        CEntityHolderR<CEntityCollection> held(&database, collection);
        return held->GetMembers().Elements();
    }

    // The XY points of the boundary behind a frag, in stored order.
    std::vector<XYPoint> BoundaryPoints(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        CEntityHolderR<CTessBoundary> boundary(&database, held->toolpathKey);
        std::vector<XYPoint> points;
        for (std::size_t i = 0; i < boundary->points.PointCount(); ++i) {
            const Cxyz<float> p = boundary->points.Point(i);
            points.push_back({p.x, p.y});
        }
        return points;
    }

    // The vertices the passes of the boundary behind a frag run through: arc
    // centres left out.
    std::vector<XYPoint> BoundaryVertices(CEntityKey frag)
    {
        CEntityHolderR<CToolpathFrag> held(&database, frag);
        CEntityHolderR<CTessBoundary> boundary(&database, held->toolpathKey);
        std::vector<XYPoint> points;
        for (const GridC& pass : boundary->passes)
            for (std::uint64_t i = 0; i < pass.count; ++i) {
                const CGridVal code = pass.GetGridVal(i);
                if (code.IsPlanarArcCentre())
                    continue;
                const Cxyz<float> p = boundary->points.Point(code.PointIndex());
                points.push_back({p.x, p.y});
            }
        return points;
    }

private:
    CEntityKey m_scratchPlan = kNoEntity;
};
