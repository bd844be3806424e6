/*
 * Declares the probe settings of an inspection and the output collection for its vectors, without
 * computing any vector. Evaluate only attaches to the existing collection and marks it completed.
 * The evaluator also derives an approach length from the probe parameters; ComputeApproachLength
 * has to run before GetApproachLength, which gives 0 until then.
 */
#include "plans/DataExchange/InspectionVectorsPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/InspectionCollections.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"

namespace {
using namespace InspectionVectorsParam;

const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
// Without the singlet flag the parameter holds a list of reals, as the probe holder's definition
// needs.
const CMacroType kRealList{0, MACRO_TYPE_REAL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// The unnamed namespace keeps this type apart from the SParameter of InspectionResultsPlan.cpp,
// which has different last fields; moved out of it, the two would clash.
struct SParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    // An expression. The defaults for holder, diameter and length look themselves up by the probe
    // name, so they follow the chosen probe.
    const char* defaultText;
    const char* validation;
    const char* help;  // null: undocumented
};

// The factor is no length: declared as one, an inch project would show the
// factor 1 as 0.0394 and scale what is typed.
const SParameter kParameters[] = {
    {ProbeName, &kString, kUnitPlain, "\"TS632\"", "true",
     "The name of the inspection probe being used."},
    {ProbeHolder, &kRealList, kUnitDistance,
     "GetInspectionProbeHolderDefinition(InspectionProbeName())", "DDV_ToolHolderDefinition(%1)",
     "The reallist definition of the holder for the inspection probe."},
    {ProbeDiameter, &kReal, kUnitDistance, "GetInspectionProbeDiameter(InspectionProbeName())",
     "DDV_MinDistanceEx(%1, 0)", "The diameter of the inspection probe."},
    {ProbeLength, &kReal, kUnitDistance, "GetInspectionProbeLength(InspectionProbeName())",
     "DDV_MinDistanceEx(%1, 0)", "The length of the inspection probe."},
    {ProbeDistance, &kReal, kUnitPlain, "1", "DDV_MinMaxDistance(%1, 0.25, 2.0)",
     "For determining the inspection vector length."},
    {Folder, &kString, kUnitFileText, "GetProjectDirectory()", "true",
     "The folder for inspection files."},
    {FileType, &kString, kUnitFileText, "\"Heidenhain inspection files\"", "true",
     "The type of the inspection file."},
    {FileExtension, &kString, kUnitFileText, "\"tab\"", "true",
     "The extension of the filetype for inspection."},
    {SnapToHorizontal, &kReal, kUnitAngle, "2", "DDV_MinMaxReal(%1, 0, 90)",
     "The error in degrees to snap the inspection vector to horizontal."},
    {CircleZShift, &kReal, kUnitDistance, "3", "DDV_MinDistance(%1, 0)", nullptr},
};
}  // namespace

CInspectionVectorsPlan::CInspectionVectorsPlan() : CSimplePlan(kTypeInspectionVectorsPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(Surfaces, kInputDependent, kNoEntity, true, words.undocumentedParameter);
    // A row has no condition of its own for being enabled, so every parameter is declared as
    // always enabled. A null help text is replaced by the common wording.
    for (const SParameter& p : kParameters)
        DeclareParameter(p.id, *p.type, p.unit, p.defaultText, p.validation, words.alwaysTrue,
                         p.help ? CString(p.help) : words.undocumentedParameter, 0);
}

// Makes the collection under the id that Evaluate later looks up; without it there is nothing to
// attach to.
bool CInspectionVectorsPlan::CreateOutputs(EvaPlan&)
{
    CreateOutput(InspectionVectors, kTypeInspectionVectorCollection, true,
                 PlanWords().undocumentedParameter);
    return true;
}

EvaInspectionVectorsPlan::EvaInspectionVectorsPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    // Both constructors make this check, because the parameter ids read later belong to this kind
    // of plan only.
    if (!dynamic_cast<CInspectionVectorsPlan*>(&GetPlan()))
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

EvaInspectionVectorsPlan::EvaInspectionVectorsPlan(CEntityDatabase& database, CEntityKey planKey,
                                                   SInteractive interactive)
    : EvaPlan(database, planKey, interactive)
{
    if (!dynamic_cast<CInspectionVectorsPlan*>(&GetPlan()))
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

bool EvaInspectionVectorsPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // The holder starts empty and is attached to the output already there, so no new collection is
    // made. It is a write holder because the completed mark is set through it; the vectors
    // themselves are not touched.
    CEntityHolderW<CInspectionVectorCollection> vectors;
    vectors.Attach(GetDatabase(), GetPlan().FindOutputKey(InspectionVectors));
    vectors->completed = true;
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

void EvaInspectionVectorsPlan::ComputeApproachLength()
{
    // The result is a snapshot, so call this again after the factor or the diameter changes. A
    // diameter of 6 with factor 1 gives 1.5 * 6 = 9; the factor's limits of 0.25 and 2 give 4.5
    // and 15.
    m_approachLength = (GetRealParameter(ProbeDistance) + 0.5) * GetRealParameter(ProbeDiameter);
}
