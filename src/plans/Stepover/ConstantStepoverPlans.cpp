/*
 * Declares what the constant-stepover plans take in and put out, and how they are archived. The
 * constructors add inputs and parameter rows to the machining base, with the two boundary kinds
 * sharing one class that branches on the kind number. Save puts a version word in front of the
 * base record, and Load checks that word before it reads on. DriveBoundaries may be filled from
 * ConstraintBoundaries at two moments: after loading the older version, and when outputs are
 * created.
 */
#include "plans/Stepover/ConstantStepoverPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/FibreOffsetParameters.h"
#include "plans/MachiningParameters/GroupTexts.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
const CMacroType kEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};

// Linear search that yields the first record with the id, or null. The pointer refers into the
// plan's own input list, so writing through it changes the plan.
CPlanIORecord* FindInput(CPlanBase& plan, std::int32_t id)
{
    for (CPlanIORecord& record : plan.Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(id))
            return &record;
    return nullptr;
}
}  // namespace

CConstantStepoverPassesFromBoundariesPlan::CConstantStepoverPassesFromBoundariesPlan(
    std::int32_t kind)
    : CMachiningBasePlan(kind)
{
    const bool flat = kind == kTypeConstantStepoverPassesFrom2DBoundariesPlan;
    for (const std::int32_t input :
         {DriveBoundaries, ConstraintBoundaries, Surfaces, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // Only the 2D kind takes MachiningPassesIn as well; the 3D kind gets a tolerance row further
    // down instead.
    if (flat)
        DeclareInput(MachiningPassesIn, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareMachiningParameters(*this, kind);
    DeclareBoundaryOffsetLimit(*this);
    if (!flat) {
        const SParameterRow rows[] = {
            {StepoverParam::Mach3DBoundaryTolerance, MachType::Real, kUnitDistance, "0.1",
             "DDV_MinDistanceEx(%1, 0)", "true", UndocumentedHelp()},
        };
        DeclareParameterRows(*this, rows);
    }
}

void CConstantStepoverPassesFromBoundariesPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CConstantStepoverPassesFromBoundariesPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion && version != kConstraintOnlyVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    // Both versions are read by the same record reader. The copy has to wait until after it,
    // because the constraint input it takes its key from arrives with the record.
    ReadMachiningPlan(archive, *this);
    if (version == kConstraintOnlyVersion)
        CopyConstraintIntoDrive();
}

void CConstantStepoverPassesFromBoundariesPlan::CopyConstraintIntoDrive()
{
    CPlanIORecord* drive = FindInput(*this, DriveBoundaries);
    const CPlanIORecord* constraint = FindInput(*this, ConstraintBoundaries);
    // A plan without a constraint record is left as it is.
    if (!constraint)
        return;
    if (drive) {
        drive->key = constraint->key;
        return;
    }
    // With no drive record, a copy of the constraint record is renamed and appended, so the
    // constraint input keeps its own id and both carry the same key.
    CPlanIORecord record = *constraint;
    record.parameterId = static_cast<std::uint32_t>(DriveBoundaries);
    Inputs().push_back(record);
}

bool CConstantStepoverPassesFromBoundariesPlan::CreateOutputs(EvaPlan&)
{
    const CPlanIORecord* drive = FindInput(*this, DriveBoundaries);
    // Only a drive record that exists and is empty is filled here, so a drive the user has set is
    // kept. Loading version 1 differs: it replaces the drive's key whatever it was.
    if (drive && drive->key == kNoEntity)
        CopyConstraintIntoDrive();
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}

CConstantStepoverPassesFrom2DBoundariesPlan::CConstantStepoverPassesFrom2DBoundariesPlan()
    : CConstantStepoverPassesFromBoundariesPlan(kTypeConstantStepoverPassesFrom2DBoundariesPlan)
{
}

CConstantStepoverPassesFrom3DBoundariesPlan::CConstantStepoverPassesFrom3DBoundariesPlan()
    : CConstantStepoverPassesFromBoundariesPlan(kTypeConstantStepoverPassesFrom3DBoundariesPlan)
{
}

CConstantStepoverPassesFromPassesPlan::CConstantStepoverPassesFromPassesPlan()
    : CMachiningBasePlan(kTypeConstantStepoverPassesFromPassesPlan)
{
    for (const std::int32_t input : {ConstraintBoundaries, MachiningPassesIn, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // Surfaces is a parameter with a formula here, not an input as in the boundary plans: its
    // value is evaluated through the plan named by MachiningPassesIn.
    const SParameterRow rows[] = {
        {Surfaces, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 6831)", "true", "true",
         UndocumentedHelp()},
    };
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeConstantStepoverPassesFromPassesPlan);
    DeclarePassesOffsetLimit(*this);
}

void CConstantStepoverPassesFromPassesPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CConstantStepoverPassesFromPassesPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadMachiningPlan(archive, *this);
}

bool CConstantStepoverPassesFromPassesPlan::CreateOutputs(EvaPlan&)
{
    // The boundary output is attempted only once the passes output has succeeded, and either
    // failure makes the whole call fail.
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true,
                        UndocumentedHelp()) &&
           CreateOutput(kOutputBoundaries, kTypeTessBoundaryCollection, true, UndocumentedHelp());
}
