/*
 * Reads the member list of another plan's collection and adds a converted boundary for its curves
 * and toolpath frags to this plan's first output. Evaluate derives a single rotation from the tool
 * angles, has the points checked, converts the members one by one with that rotation and stamps
 * the output at the end. The free functions at the top find plan inputs and outputs by parameter
 * id, and other boundary evaluators call them too.
 */
#include "plans/Boundary/ConvertToBoundaryPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Boundary/ConvexHull.h"
#include "plans/Framework/PlanWords.h"

namespace {
constexpr std::int32_t kParamBoundaryLinearisationTolerance = 6811;

}  // namespace

CEntityKey InputKey(const CPlanBase& plan, std::int32_t id)
{
    for (const CPlanIORecord& record : plan.Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(id))
            return record.key;
    return kNoEntity;
}

std::int32_t FirstOutputId(const CPlanBase& plan)
{
    if (plan.Outputs().empty())
        return kParamBoundaries;
    return static_cast<std::int32_t>(plan.Outputs().front().parameterId);
}

EntityList ReadInputPlanMembers(CEntityDatabase& database, const CPlanBase& plan,
                                std::int32_t inputId)
{
    // Two steps lead to the members: the input names a plan, and that plan's output 0 names the
    // collection. The list is returned by value, so it outlives both read holders.
    CEntityHolderR<CPlanBase> input(&database, InputKey(plan, inputId));
    CEntityHolderR<CTessCollection> collection(&database, input->GetOutputKey(0));
    return collection->GetMembers();
}

CConvertToBoundaryPlan::CConvertToBoundaryPlan() : CBoundariesPlan(kTypeConvertToBoundaryPlan)
{
    DeclareBoundaryToolParameters(*this);
    DeclareTessellationsInput();
    // Kept for the archives and macros that set it; the conversion reads
    // the members' own points.
    DeclareParameter(kParamBoundaryLinearisationTolerance, kBoundaryReal, kUnitDistance, "0.01",
                     "DDV_MinDistanceEx(%1, 0)", "true", PlanWords().undocumentedParameter, 0);
    DeclareInheritedRotationParameters(*this);
}

void CConvertToBoundaryPlan::Save(EntityArchive& archive)
{
    SaveDerivedRecord(archive);
}

void CConvertToBoundaryPlan::Load(EntityArchive& archive)
{
    LoadDerivedRecord(archive);
}

bool EvaConvertToBoundaryPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const EntityList members = ReadInputPlanMembers(database, GetPlan(), kParamTessellations);

    SAngleTriple inherited{0, 0, 0};
    // Both triples come from the same parameters when the flag is set. With an A angle of 30
    // degrees, the turns of +30 and -30 then cancel; with the flag clear, 0 and -30 leave a turn
    // of -30.
    if (GetBoolParameter(kParamUseInputToolRotation))
        inherited = {GetAngleParameter(kParamToolARotation), GetAngleParameter(kParamToolBRotation),
                     GetAngleParameter(kParamToolCRotation)};
    const SAngleTriple own{GetAngleParameter(kParamToolARotation),
                           GetAngleParameter(kParamToolBRotation),
                           GetAngleParameter(kParamToolCRotation)};
    // R = Q2 * conj(Q1): the identity when the input's rotation is inherited,
    // else back from the plan's own tool frame.
    Quaternion toOwn = QuaternionFromEulerAngles(own);
    // Negating x, y and z but not w gives the conjugate, which undoes the turn of a unit
    // quaternion.
    toOwn = {-toOwn.x, -toOwn.y, -toOwn.z, toOwn.w};
    const Quaternion rotation = QuaternionMultiply(QuaternionFromEulerAngles(inherited), toOwn);

    // This can throw, so it runs before the loop has added anything to the output.
    RefuseNonFinitePoints(database, members);
    const std::int32_t output = FirstOutputId(GetPlan());
    const std::size_t count = members.Size();
    for (std::size_t i = 0; i < count; ++i) {
        const CEntityKey key = members.Elements()[i];
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        CEntityKey converted = kNoEntity;
        if (type == kTypeTessSimpleCurve || type == kTypeTessPCurve)
            converted = ConvertLinearToBoundary(database, key, rotation);
        else if (type == kTypeToolpathFrag)
            converted = ConvertFragToBoundary(database, key, rotation);
        if (converted != kNoEntity)
            GetPlan().AddToOutputCollection(output, converted);
        // Skipped members count as well, so four members always report 0.25, 0.5, 0.75 and 1. With
        // no members the loop body never runs and nothing is divided by zero.
        if (workUnit)
            workUnit->SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
    }
    StampToolAndRotation();
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}
