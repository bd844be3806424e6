/*
 * Describes a plan that starts from existing machining passes and adds a stepdown and a number of
 * offsets. The passes are its declared input; surfaces, protected surfaces and boundaries default
 * to expressions evaluated on them. Save and Load keep a version word ahead of the shared
 * machining record.
 */
#include "plans/Stepover/AxiallyOffsetPassesPlan.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"

using namespace MachParam;

namespace {
const CMacroType kEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};

const char* const kStepdownHelp =
    "The Stepdown is available for Area Clearance Passes, Core Roughing Passes, and Waterline "
    "Passes. It is the spacing of the passes along the cutter axis. This is different from "
    "Adaptive Stepdown, which adjusts the passes to get the best fit to the edges of a surface. "
    "Passes are spaced at the distance set, regardless of the xy value of each position (unless "
    "adaptive stepdown is selected). ";
}  // namespace

CAxiallyOffsetPassesPlan::CAxiallyOffsetPassesPlan()
    : CMachiningBasePlan(kTypeAxiallyOffsetPassesPlan)
{
    const CString& help = UndocumentedHelp();
    // The three entity rows below call this input by name in their defaults, so its name and
    // theirs must stay in step.
    DeclareInput(MachiningPassesIn, kInputDependent, kNoEntity, true, help);
    // The Stepdown default follows the cutter: a corner radius of 6 gives 6 / 5 = 1.2 for a ball
    // nose and 6 / 3 = 2 otherwise. A corner radius of 0 is handled first and gives 1.0, as the
    // division would yield a stepdown of 0.
    const SParameterRow rows[] = {
        {Surfaces, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 6831)", "true", "true",
         help},
        {ProtectedSurfaces, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 7288)", "true",
         "true", help},
        {ConstraintBoundaries, kEntity, kUnitPlain, "EvaluateE(MachiningPassesIn(), 6977)", "true",
         "true", help},
        {Stepdown, MachType::Real, kUnitDistance,
         "(ToolCornerRadius() == 0.0) ? 1.0 : ToolCornerRadius() / (ToolIsBallNosed() ? 5.0 : "
         "3.0)",
         "DDV_MinDistanceEx(Stepdown(), 0)", "true", kStepdownHelp},
        {AxialParam::NumberOfOffsets, MachType::Int, kUnitPlain, "1",
         "DDV_MinIntEx(NumberOfOffsets(), 0)", "true", help},
    };
    DeclareParameterRows(*this, rows);
    DeclareMachiningParameters(*this, kTypeAxiallyOffsetPassesPlan);
}

void CAxiallyOffsetPassesPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CAxiallyOffsetPassesPlan::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    // The test is for equality, so lower and higher version words are both refused before the
    // machining record is read.
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadMachiningPlan(archive, *this);
}

bool CAxiallyOffsetPassesPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}
