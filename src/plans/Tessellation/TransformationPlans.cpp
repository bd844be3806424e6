/*
 * Declares and stores the plans that repeat another plan's result through a work plane. The base
 * constructor takes the source plan as the Geometry input and declares the work plane, its
 * formulae and the repeat count; CreateOutputs then mirrors the source's list of outputs. The
 * toolpath and boundary kinds add rotation parameters whose default expressions turn the source's
 * angles through the work plane. Boundary plans also read an older archive version, replacing its
 * outdated default expressions after the read.
 */
#include "plans/Tessellation/TransformationPlans.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/SourcePlanType.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"

namespace {
namespace P = TransformationParam;

constexpr std::uint32_t kBoundariesVersionOldRotations = 1;

const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kRealList{0, MACRO_TYPE_REAL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
const CMacroType kStringList{0, MACRO_TYPE_STRING};

constexpr char kStepsValidation[] = "(size(%1) %% 5) == 0";
// Open at the end: the index and a closing parenthesis are added before use. It has to match the
// stored text character for character, or old plans keep their former rotation expression.
constexpr char kOldRotationStart[] =
    "GetSinglet(ToolAxisToAB(rTransformVec(ABToToolAxis(EvaluateA(Geometry(), 6833), "
    "EvaluateA(Geometry(), 6834)), Workplane())), ";

constexpr const char* kRotationHelp[] = {
    "The A rotation (rotation around X) of the tool being machined with.  This would be "
    "inherited from the boundaries.",
    "The B rotation (rotation around Y) of the tool being machined with.  This would be "
    "inherited from the boundaries.",
    "The C rotation (rotation around Z) of the tool being machined with.  This would be "
    "inherited from the boundaries.",
};
constexpr std::int32_t kRotationIds[] = {P::ToolARotation, P::ToolBRotation, P::ToolCRotation};

// Index i picks the id, the help and the component of the transformed angles alike, so the arrays
// above have to stay in A, B, C order.
void DeclareRotations(CPlanBase& plan, const CString& prefix)
{
    for (int i = 0; i < 3; ++i)
        plan.DeclareParameter(kRotationIds[i], kReal, kUnitAngle,
                              prefix + TransformedRotationExpression(i), "true", "true",
                              kRotationHelp[i], 0);
}

}  // namespace

// The expression transforms the three source angles together and then takes one of them: index 0
// picks A, 1 picks B and 2 picks C.
CString TransformedRotationExpression(int index)
{
    return "GetSinglet(rTransformABC(EvaluateA(Geometry(), 6833), EvaluateA(Geometry(), 6834), "
           "EvaluateA(Geometry(), 7427), Workplane(), RepeatCount()), " +
           std::to_string(index) + ")";
}

CWorkPlaneTransformationPlan::CWorkPlaneTransformationPlan(std::int32_t kind) : CSimplePlan(kind)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    const CString& help = words.undocumentedParameter;
    DeclareInput(P::Geometry, kInputDependent, kNoEntity, false, help);
    DeclareParameter(P::Workplane, kRealList, kUnitPlain, "[r: ]", kStepsValidation, yes, help, 0);
    // The default is derived from Workplane, so setting that list alone also sets the formulae for
    // as long as this parameter keeps its default.
    DeclareParameter(P::WorkplaneFormulae, kStringList, kUnitPlain,
                     "CreateWorkPlanFormulae(Workplane())", kStepsValidation, yes, help, 0);
    DeclareIntegerParameter(P::RepeatCount, 1, "DDV_MinInt(%1, 1)", yes, help, 0);
    DeclareIntegerParameter(7712, 0, "DDV_MinInt(%1, 0)", yes, help, 0);
    for (const auto& [id, value] :
         {std::pair{7713, 0.0}, {7714, 0.0}, {7715, 1.0}, {7841, 0.0}, {7842, 0.0}, {7843, 0.0}})
        DeclareDistanceParameter(id, value, yes, yes, help);
    for (const std::int32_t id : {7716, 7757, 7758, 7759})
        DeclareRealParameter(id, 0, yes, yes, help);
}

std::int32_t CWorkPlaneTransformationPlan::GetPlanType()
{
    return SourcePlanType(*this, P::Geometry);
}

bool CWorkPlaneTransformationPlan::CreateOutputs(EvaPlan&)
{
    CEntityDatabase* database = GetDatabase();
    // A copy of the records, so that the source's holder is released before this plan makes
    // outputs.
    std::vector<CPlanIORecord> outputs;
    {
        const CEntityHolderR<CPlanBase> source(database, FindInputKey(*this, P::Geometry));
        outputs = source->Outputs();
    }
    bool created = true;
    // CreateOutput stands before the && so that it runs for each record even after a failure;
    // turned round, the first failure would skip the rest. Ids are kept: a surface tessellation
    // source with 6810, 7335 and 7522 gives this plan the same three.
    for (const CPlanIORecord& record : outputs)
        created = CreateOutput(static_cast<std::int32_t>(record.parameterId),
                               database->GetEntityStore().GetEntityType(record.key), record.flag,
                               PlanWords().undocumentedParameter) &&
                  created;
    return created;
}

CTransformToolpathPlan::CTransformToolpathPlan()
    : CWorkPlaneTransformationPlan(kTypeTransformToolpathPlan)
{
    const CString source = "Geometry()";
    DeclareCutterParameters(*this, kTypeTransformToolpathPlan,
                            CDatabaseFactory::Instance().GetCategory(kTypeTransformToolpathPlan),
                            source, RestrainNegativeThickness());
    DeclareToolDataParameters(*this, source);
    DeclareToolCatalogueParameters(*this, source);
    // For a five-axis source the three angles default to 0; otherwise they are the source's angles
    // turned through the work plane.
    DeclareRotations(*this, "IsFiveAxisPlan(PlanTypeNumber(Geometry())) ? 0.0 : ");
    // IsParameter guards the lookup for sources that have no such parameter; the default is then
    // -1.
    DeclareParameter(P::ToolpathNumber, kInt, kUnitPlain,
                     "IsParameter(Geometry(), 7445) ? EvaluateI(Geometry(), 7445) : -1", "true",
                     "true", "The specific toolpath number.", 0);
    DeclareParameter(P::FileName, kString, kUnitPlain,
                     "IsParameter(Geometry(), 6807) ? EvaluateS(Geometry(), 6807) : \"\"", "true",
                     "true", "A filename.", 0);
}

CTransformBoundariesPlan::CTransformBoundariesPlan(std::int32_t kind)
    : CWorkPlaneTransformationPlan(kind)
{
    DeclareRotations(*this, "");
}

void CTransformBoundariesPlan::Save(EntityArchive& archive)
{
    SaveBoundariesRecord(archive);
}

void CTransformBoundariesPlan::Load(EntityArchive& archive)
{
    LoadBoundariesRecord(archive);
}

void CTransformBoundariesPlan::SaveBoundariesRecord(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CTransformBoundariesPlan::LoadBoundariesRecord(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion && version != kBoundariesVersionOldRotations)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
    if (version != kBoundariesVersionOldRotations)
        return;
    // Only a text equal to the old default is replaced, so a rotation that was set to something
    // else stays. This has to follow the read, before which the parameters hold the constructor's
    // texts. The loop ends before C, whose stored text is kept.
    for (int i = 0; i < 2; ++i) {
        CParameterDefinition* rotation = FindParameter(kRotationIds[i]);
        if (rotation && rotation->defaultText == kOldRotationStart + std::to_string(i) + ")")
            rotation->defaultText = TransformedRotationExpression(i);
    }
}

void CTransformBoundariesKindPlan::Save(EntityArchive& archive)
{
    // This word stands in front of the boundaries record, which begins with a version word of its
    // own.
    archive.WriteUInt32(kOwnClassVersion);
    SaveBoundariesRecord(archive);
}

void CTransformBoundariesKindPlan::Load(EntityArchive& archive)
{
    // These archives hold no version word for the kind. Reading one regardless would take the
    // boundaries version for it and shift everything after.
    if (!WrittenBySoftware40(archive)) {
        std::uint32_t version = 0;
        archive.ReadUInt32(version);
        if (version != kOwnClassVersion)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    LoadBoundariesRecord(archive);
}
