/*
 * Declares, saves and loads the plans that edit another plan's finished passes. A constructor
 * declares its inputs before the source rows that refer to them, then the machining parameters
 * where the plan has them. Each Save writes its own version word and then calls its base's Save,
 * so the words lie outermost class first, in front of the machining plan record. The Load
 * functions must take the same number of words in the same order.
 */
#include "plans/Stepover/TrimPassesPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/Framework/SourcePlanType.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"

using namespace MachParam;

namespace {
constexpr int kSoftware40Major = 4;
constexpr int kSoftware40Minor = 0;
const CMacroType kEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};

// Any word but 1 throws, a 0 as much as a 2, before the data after it is read.
void ReadVersionOne(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != CTrimPassesBasePlan::kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// The two version words of an edit plan, then its machining plan record.
void ReadEditPlan(EntityArchive& archive, CMachiningBasePlan& plan)
{
    // The first word is the derived class's, the second the one CTrimPassesBasePlan::Save wrote.
    // The record is then read directly, because CTrimPassesBasePlan::Load would take a further
    // word.
    ReadVersionOne(archive);
    ReadVersionOne(archive);
    CMachiningBasePlan::ReadMachiningPlan(archive, plan);
}

// The constraint boundaries and surfaces of the passes being edited.
void DeclareSourceRows(CPlanBase& plan)
{
    const SParameterRow rows[] = {
        {ConstraintBoundaries, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 6977)", "true",
         "true", UndocumentedHelp()},
        {Surfaces, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 6831)", "true", "true",
         UndocumentedHelp()},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void CTrimPassesBasePlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CTrimPassesBasePlan::Load(EntityArchive& archive)
{
    ReadVersionOne(archive);
    ReadMachiningPlan(archive, *this);
}

std::int32_t CTrimPassesBasePlan::GetPlanType()
{
    return SourcePlanType(*this, MachiningPassesIn);
}

bool CTrimPassesBasePlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}

CTrimPassesPlan::CTrimPassesPlan(std::int32_t kind) : CTrimPassesBasePlan(kind)
{
    DeclareInput(MachiningPassesIn, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareSourceRows(*this);
}

void CTrimPassesPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CTrimPassesBasePlan::Save(archive);
}

void CTrimPassesPlan::Load(EntityArchive& archive)
{
    ReadEditPlan(archive, *this);
}

bool CTrimPassesPlan::CreateOutputs(EvaPlan&)
{
    // The second output is not attempted when the first fails.
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true,
                        UndocumentedHelp()) &&
           CreateOutput(TrimPlanParam::TrimmedOutPasses, kTypeMachiningPassesCollection, true,
                        UndocumentedHelp());
}

CTrimPassesToSurfacePlan::CTrimPassesToSurfacePlan(std::int32_t kind) : CTrimPassesPlan(kind)
{
    DeclareInput(ProtectedSurfaces, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // The kind is passed on, so the holder plan gets the parameters of its own kind.
    DeclareMachiningParameters(*this, kind);
}

void CTrimPassesToSurfacePlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CTrimPassesPlan::Save(archive);
}

void CTrimPassesToSurfacePlan::Load(EntityArchive& archive)
{
    // An archive that can't tell its version is read as having the word. A known 4.0 archive
    // yields two words here, a 4.1 or unknown one three; the build number plays no part.
    int major = 0, minor = 0, build = 0;
    const bool known = archive.GetVersion(major, minor, build);
    if (!known || major != kSoftware40Major || minor != kSoftware40Minor)
        ReadVersionOne(archive);
    CTrimPassesPlan::Load(archive);
}

CToolpathEditingPlan::CToolpathEditingPlan() : CTrimPassesBasePlan(kTypeToolpathEditingPlan)
{
    for (const std::int32_t input : {TrimBoundaries, MachiningPassesIn, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareSourceRows(*this);
    DeclareMachiningParameters(*this, kTypeToolpathEditingPlan);
}

void CToolpathEditingPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CTrimPassesBasePlan::Save(archive);
}

void CToolpathEditingPlan::Load(EntityArchive& archive)
{
    // The two words are this class's and the base's, as Save wrote them.
    ReadEditPlan(archive, *this);
}
