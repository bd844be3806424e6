#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Core/Quaternion.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/CoincidentLoops.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "plans/Framework/EvaPlan.h"
#include "Platform/CString.h"

class CEntityDatabase;

// The closed loops at the signed offset from the boundaries of the set,
// written as boundaries of the name; the weave's spacing is resolution.
void WriteOffsetBoundaryLoops(CEntityDatabase& database, EvaToolBoxBoundaries& set, float offset,
                              float resolution, const CPipeThinSettings& thin, const CString& name,
                              EntityList& keys);

// The weave hands its loops over as moves that do not cut, and a boundary
// is cut into frags only along cutting moves: every loop is boundary here.
void MarkLoopsCutting(CPipeThinToolpath& toolpath);

// The thinning block of a plan's "Thin..." and "StraightLine..." parameters:
// mode 0 for a tolerance of 0, else 2 with arcs, 1 without.
CPipeThinSettings ReadPlanThinSettings(EvaPlan& plan, double tolerance, bool arcs);

// The evaluator base of every plan that works inside constraint boundaries.
// Construction picks the boundary collection that constrains the plan (the
// plan's boundaries, or for Z-level and core-roughing plans an offset or box
// copy made as a new entity), builds its tool box set and refuses to run
// without boundaries. One worker thread uses it.
class EvaMachBoundaryBasePlan : public EvaPlan
{
public:
    // A collection without boundaries raises CPlanAbortException 5732.
    EvaMachBoundaryBasePlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaMachBoundaryBasePlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override = 0;

    // The key of the boundary collection the plan works inside; may make a
    // new collection (a box or offset boundary) in the database.
    CEntityKey ResolveMachiningBoundaries(CEntityDatabase& database, CEntityKey planKey);
    // The diagonal of the constraint boundaries' XY box for several, the
    // diameter of a single one, 0 for none.
    double MeasureConstraintBoundaries(CEntityDatabase& database);
    static void MakeBoundaryEvaluator(EvaluatorHolder<EvaToolBoxBoundaries>& holder,
                                      CEntityDatabase& database, CEntityKey collectionKey,
                                      const Quaternion& rotation);

    bool IsThinArcEnabled();
    double GetThinCurveTolerance();
    // The thin-curve settings of the plan's intermediate toolpaths.
    CPipeThinSettings ReadThinSettings();

    EvaToolBoxBoundaries& BoundaryToolBoxSet() const { return *m_boundaryToolBoxSet; }
    CEntityKey BoundaryCollectionKey() const { return m_boundaryCollectionKey; }
    // Empty until the machining base resolves its constraint boundaries.
    CToolBoxFragsHolder& SharedBoundaryBoxSet() { return m_sharedBoundaryBoxSet; }

    // The type number of the plan this evaluator serves.
    std::int32_t PlanKind() const { return m_kind; }

    // The loops of the ConstraintBoundaries plan's output in the order its
    // collection first names them, and the pairs of them that lie on one
    // another within StepMachTolerance (the plan's own points' precision
    // at least) and so cancel under the even-odd rule.
    struct SCancellingLoops
    {
        std::vector<FlatLoop> loops;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        // No initializer: one would leave the struct not default-constructible
        // for optional's emplace until the plan's class is complete. Emplaced
        // with no arguments it is value-initialised, 0.
        double tolerance;
    };
    // Found once a run; none for a plan without StepMachTolerance.
    const SCancellingLoops& CancellingConstraintLoops();

protected:
    // The Boundaries output of the ConstraintBoundaries plan; where loops of
    // it cancel in pairs and others are left, a copy of it without the
    // pairs, made once a run, so that every strategy reads the region the
    // other loops hold and none the pairs' slivers.
    CEntityKey ReadConstraintBoundariesOutput();

private:
    CEntityKey MakeCoreRoughingBox(CEntityDatabase& database, CEntityKey boundaries);
    CEntityKey MakeOffsetBoundaries(CEntityDatabase& database, float offset);
    // The loops of the collection, each with the frags that lie on it.
    void FindCancellingLoops(CEntityKey boundaries);

    std::optional<SCancellingLoops> m_cancelling;
    // Of each loop, the places in the collection of the frags on it.
    std::vector<std::vector<std::size_t>> m_loopMembers;
    CEntityKey m_keptLoopsKey = kNoEntity;

    std::int32_t m_kind = 0;
    CEntityKey m_boundaryCollectionKey = kNoEntity;
    EvaluatorHolder<EvaToolBoxBoundaries> m_boundaryHolder;
    EvaToolBoxBoundaries* m_boundaryToolBoxSet = nullptr;
    CToolBoxFragsHolder m_sharedBoundaryBoxSet;
};
