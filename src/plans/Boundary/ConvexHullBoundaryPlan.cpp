/*
 * Builds a single hull boundary from the members of the input plan's collection and adds it to
 * this plan's first output. Reading the members is shared with the conversion plan, and the
 * geometry is left to BuildConvexHullBoundary, which throws on non-finite points.
 */
#include "plans/Boundary/ConvexHullBoundaryPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityArchive.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Boundary/ConvexHull.h"
#include "plans/Framework/PlanWords.h"

CConvexHullBoundaryPlan::CConvexHullBoundaryPlan() : CBoundariesPlan(kTypeConvexHullBoundaryPlan)
{
    DeclareBoundaryToolParameters(*this);
    DeclareTessellationsInput();
    DeclareInheritedRotationParameters(*this);
}

void CConvexHullBoundaryPlan::Save(EntityArchive& archive)
{
    SaveDerivedRecord(archive);
}

void CConvexHullBoundaryPlan::Load(EntityArchive& archive)
{
    LoadDerivedRecord(archive);
}

bool EvaConvexHullBoundaryPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const EntityList members = ReadInputPlanMembers(Database(), GetPlan(), kParamTessellations);
    const CEntityKey hull = BuildConvexHullBoundary(Database(), members);
    if (hull != kNoEntity) {
        GetPlan().AddToOutputCollection(FirstOutputId(GetPlan()), hull);
        StampToolAndRotation();
    }
    // Progress reaches 1 with or without a hull, so only the return value tells the two apart.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return hull != kNoEntity;
}
