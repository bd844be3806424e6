#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesPlan.h"

// Makes one boundary, the XY convex hull of every point of the boundaries,
// curves and frags in another plan's first output collection. Locked like
// any entity.
class CConvexHullBoundaryPlan : public CBoundariesPlan
{
public:
    CConvexHullBoundaryPlan();

    void Save(EntityArchive& archive) override;  // version 1, then the boundaries plan's record
    void Load(EntityArchive& archive) override;  // two versions of 1, else 5712
};

// Answers false, leaving the output empty and unstamped, when there is no hull.
class EvaConvexHullBoundaryPlan : public EvaBoundariesPlan
{
public:
    using EvaBoundariesPlan::EvaBoundariesPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
