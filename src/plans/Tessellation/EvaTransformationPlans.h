#pragma once
#include <map>
#include <vector>

#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"

struct CWorkPlaneTransform;

// The value of each work-plane formula in the evaluator's plan context, in
// order. A formula must be one expression over side-effect-free built-ins
// and the plan's parameters and give one finite real; at the first that does
// not, the answer is false with the reason in error.
bool EvaluateWorkPlaneFormulae(EvaPlan& evaluator, const StringList& formulae,
                               std::vector<double>& reals, CString& error);

// The evaluator of the transformation plans: it builds the plan's work plane
// from the work-plane formulae and, for the tessellation kinds, copies every
// tessellated entity of the source plan's first output through it. Each
// formula is checked to be one expression that calls only side-effect-free
// built-ins and the plan's parameters before it runs; one that fails fails
// the plan with its compile error. A work plane equal to one already in the
// database (the same frame and steps) is taken again instead of a new one.
class EvaWorkPlaneTransformationPlan : public EvaPlan
{
public:
    EvaWorkPlaneTransformationPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaWorkPlaneTransformationPlan() override;

    // The plan's work plane; none, with an error line, when a formula fails.
    CEntityKey CreateWorkPlaneFromFormulae();
    // The plane that a copy of an entity expressed in the source plane is
    // expressed in: the source plane's steps followed by the plan plane's.
    CEntityKey GetCombinedWorkPlane(CEntityKey sourcePlane, CEntityKey planPlane);

    bool Evaluate(LiveWorkUnit* workUnit) override;

protected:
    // Empties the plan's first output and answers its key.
    CEntityKey EmptyFirstOutput();

private:
    CEntityKey FindOrCreateWorkPlane(const CWorkPlaneTransform& transform, std::int32_t count);

    std::map<CEntityKey, CEntityKey> m_combined;  // source plane -> combined plane, this run
};

// The toolpath and boundary kinds: every frag of the source's first output
// copied through the work plane and from the source's tool orientation into
// the plan's. Copies of passes get an adjacency of their own, in which the
// copies' toolpaths are numbered by their place in the output.
class EvaTransformToolpathFragPlan : public EvaWorkPlaneTransformationPlan
{
public:
    EvaTransformToolpathFragPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
