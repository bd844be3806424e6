/*
 * Sets up four plan kinds that differ only in the inputs and parameter rows their constructors
 * declare. Saving, loading and output creation run through three shared functions, so all four
 * have the same archive layout and the same single output. A change to the shared save has to be
 * matched in the shared load.
 */
#include "plans/Boundary/AreaDetectionPlans.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessCollections.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"

using namespace MachParam;

namespace {
// Parameter id of the output that all four kinds create.
constexpr std::int32_t kOutputBoundaries = 6980;

// Every input is declared dependent and starts without an entity; the list order is the order of
// declaration.
void DeclareInputs(CPlanBase& plan, std::initializer_list<std::int32_t> inputs)
{
    for (const std::int32_t input : inputs)
        plan.DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
}
}  // namespace

// The version word goes first, so a load can refuse the record before reading it. The qualified
// call is needed: Save is virtual and the overrides call this function, so a plain plan.Save would
// recurse without end.
void SaveAreaPlan(EntityArchive& archive, CMachiningBasePlan& plan)
{
    archive.WriteValue(CDetectRestAreasPlan::kArchiveVersion);
    plan.CMachiningBasePlan::Save(archive);
}

void CDetectRestAreasPlan::LoadAreaPlan(EntityArchive& archive, CMachiningBasePlan& plan)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    // Reads what CMachiningBasePlan::Save wrote after the version word, so the two must stay in
    // step.
    ReadMachiningPlan(archive, plan);
}

bool CDetectRestAreasPlan::CreateAreaOutputs(CPlanBase& plan)
{
    return plan.CreateOutput(kOutputBoundaries, kTypeTessBoundaryCollection, true,
                             UndocumentedHelp());
}

CDetectRestAreasPlan::CDetectRestAreasPlan() : CMachiningBasePlan(kTypeDetectRestAreasPlan)
{
    DeclareInputs(*this, {ConstraintBoundaries, MachiningPassesIn, Surfaces});
    DeclareMachiningParameters(*this, kTypeDetectRestAreasPlan);
    // The one row this kind adds to the shared machining parameters, with a default of 0.05 as a
    // distance.
    const SParameterRow rows[] = {
        {ToolpathInterpolationArcTolerance, MachType::Real, kUnitDistance, "0.05",
         "DDV_MinDistanceEx(%1, 0)", "true", UndocumentedHelp()},
    };
    DeclareParameterRows(*this, rows);
}

void CDetectRestAreasPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

CDetectShallowAreasPlan::CDetectShallowAreasPlan() : CMachiningBasePlan(kTypeDetectShallowAreasPlan)
{
    DeclareInputs(*this, {ConstraintBoundaries, Surfaces});
    DeclareMachiningParameters(*this, kTypeDetectShallowAreasPlan);
}

// Uses the same version word as the rest area plan, so raising kArchiveVersion affects all four
// kinds at once.
void CDetectShallowAreasPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

void CDetectShallowAreasPlan::Load(EntityArchive& archive)
{
    CDetectRestAreasPlan::LoadAreaPlan(archive, *this);
}

bool CDetectShallowAreasPlan::CreateOutputs(EvaPlan&)
{
    return CDetectRestAreasPlan::CreateAreaOutputs(*this);
}

// The only one of the four kinds that takes ProtectedSurfaces as an input.
CDetectContactAreasPlan::CDetectContactAreasPlan() : CMachiningBasePlan(kTypeDetectContactAreasPlan)
{
    DeclareInputs(*this, {ConstraintBoundaries, Surfaces, ProtectedSurfaces});
    DeclareMachiningParameters(*this, kTypeDetectContactAreasPlan);
    DeclareContactAreaParameters(*this);
}

void CDetectContactAreasPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

void CDetectContactAreasPlan::Load(EntityArchive& archive)
{
    CDetectRestAreasPlan::LoadAreaPlan(archive, *this);
}

bool CDetectContactAreasPlan::CreateOutputs(EvaPlan&)
{
    return CDetectRestAreasPlan::CreateAreaOutputs(*this);
}

// Here the kind's own row is declared ahead of the shared machining parameters, while
// CDetectRestAreasPlan declares its row after them.
CDetectTheoreticalRestAreasPlan::CDetectTheoreticalRestAreasPlan()
    : CMachiningBasePlan(kTypeDetectTheoreticalRestAreasPlan)
{
    DeclareInputs(*this, {ConstraintBoundaries, Surfaces, MachiningPassesIn});
    const SParameterRow rows[] = {
        {WppHorizAreasReq, MachType::Bool, kUnitPlain, "false", "true", "true", UndocumentedHelp()},
    };
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeDetectTheoreticalRestAreasPlan);
    DeclareTheoreticalRestAreaParameters(*this);
}

void CDetectTheoreticalRestAreasPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

void CDetectTheoreticalRestAreasPlan::Load(EntityArchive& archive)
{
    CDetectRestAreasPlan::LoadAreaPlan(archive, *this);
}

// The evaluation plan is not needed: the output is created on the plan itself.
bool CDetectTheoreticalRestAreasPlan::CreateOutputs(EvaPlan&)
{
    return CDetectRestAreasPlan::CreateAreaOutputs(*this);
}
