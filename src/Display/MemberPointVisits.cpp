/*
 * Hands the points of one entity to a set of visitors. VisitMemberPoints makes the entity's
 * evaluator and picks the way: a toolpath frag goes through VisitFragPoints in a single walk, a
 * tessellation evaluator is run for one visitor after another. On arcs, a visitor that measures
 * ranges takes the arc itself, the others only its end points.
 */
#include "Display/MemberPointVisits.h"

#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/EvaTessBase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Tessellation/MeasureVectorRange.h"

namespace {
Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
}  // namespace

void VisitFragPoints(const EvaToolpathFrag& frag, std::span<CPointVisitor* const> visitors,
                     bool flat)
{
    // One walk serves every visitor: the walk costs more than the visits.
    std::vector<CMeasureVectorRange*> measures;
    // One slot for each visitor at the same index, null where it is no range measurer, so the cast
    // is paid once and not for each segment.
    for (CPointVisitor* visitor : visitors)
        measures.push_back(dynamic_cast<CMeasureVectorRange*>(visitor));
    CFragIterator walk(frag, false);
    // The loop reads the first segment without a call to Next, so it is loaded again once the
    // height is fixed.
    if (flat) {
        walk.SetFixedHeight(true, 0);
        walk.LoadSegment();
    }
    bool started = false;
    do {
        // In a do loop, continue goes on to the condition, so Next still moves past a segment that
        // is not loaded.
        if (!walk.loaded)
            continue;
        const bool helical = IsHelicalKind(walk.kind);
        const bool vertical = !helical && IsVerticalArcKind(walk.kind);
        const Cxyz<float> start = ToFloat(walk.start);
        const Cxyz<float> end = ToFloat(walk.end);
        for (std::size_t i = 0; i < visitors.size(); ++i) {
            if (measures[i] != nullptr && helical) {
                VisitArc2D(*measures[i], walk.IsHelixSegment(), start, ToFloat(walk.centre), end,
                           started, 0);
            } else if (measures[i] != nullptr && vertical) {
                VisitVerticalArc(*measures[i], walk.IsVerticalArcOfKind6(), walk.start, walk.centre,
                                 walk.end, started, 0);
            } else {
                // Later segments are taken to begin at the previous end: lines A-B and B-C give A,
                // B, C, not B twice.
                if (!started)
                    visitors[i]->AddPoint(start, 0);
                visitors[i]->AddPoint(end, 0);
            }
        }
        started = true;
    } while (walk.Next());
}

void VisitMemberPoints(CEntityDatabase& database, CEntityKey key,
                       std::span<CPointVisitor* const> visitors)
{
    Quaternion identity = IdentityOrientation();
    const std::unique_ptr<EvaBase> evaluator = CreateEvaluator(database, key, identity, 0);
    // A frag first: one walk serves all the visitors.
    if (const auto* frag = dynamic_cast<const EvaToolpathFrag*>(evaluator.get())) {
        VisitFragPoints(*frag, visitors);
        return;
    }
    if (auto* display = dynamic_cast<EvaTessBase*>(evaluator.get())) {
        for (CPointVisitor* visitor : visitors)
            display->VisitPoints(*visitor);
        return;
    }
    // A null evaluator ends up here too, as both casts of null give null.
    ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
}
