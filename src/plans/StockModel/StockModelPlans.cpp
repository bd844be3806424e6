/*
 * Declares the inputs and parameters of the stock model plans while they are constructed, writes
 * and reads their records, and creates the one output collection that receives the result. Two
 * kinds share a base class that is told its kind; the converting plan stands directly on the plan
 * base and lists its own parameter rows. Save puts a version word first and Load checks it before
 * anything else is read, so the two must keep the same order.
 */
#include "plans/StockModel/StockModelPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/StockModelParameters.h"

using namespace MachParam;

namespace {

// The test is for equality, so an older number is refused just like a newer one: with 1 expected,
// both 0 and 2 raise.
void ReadVersionWord(EntityArchive& archive, std::int32_t expected)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != expected)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// The Z of the surfaces plan's first output, turned into the tool's frame.
CString SurfaceExtentCorner(int corner)
{
    // Only expression text is put together here; no extent is computed. Corner 0 ends the text in
    // ", 0))" and serves as the default of PosZLo, corner 1 as that of PosZHi.
    return "GetZPosition(GetSinglet(GetExtentsEx([e: GetPlanOutputByIndex(" + ParamCall(Surfaces) +
           ", 0)], " + ParamCall(ToolARotation) + ", " + ParamCall(ToolBRotation) + ", " +
           ParamCall(ToolCRotation) + "), " + FormatInt(corner) + "))";
}
}  // namespace

CStockModelPlanBase::CStockModelPlanBase(std::int32_t kind) : CMachiningBasePlan(kind)
{
    DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareInput(MachiningPassesIn, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // The other kind gets no base stock model input from this constructor, so code shared by both
    // kinds must not count on finding one.
    if (kind == kTypeStockModelPlan)
        DeclareInput(kParamStockModelIn, kInputDependent, kNoEntity, true,
                     "Base stock model to use for defining new stock model");
    DeclareStockModelParameters(*this, kind);
}

void CStockModelPlanBase::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CStockModelPlanBase::Load(EntityArchive& archive)
{
    ReadVersionWord(archive, kArchiveVersion);
    // Save writes through CMachiningBasePlan::Save, while reading goes through ReadMachiningPlan,
    // so a change to the record layout has to be made on both sides.
    ReadMachiningPlan(archive, *this);
}

bool CStockModelPlanBase::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kParamTessellations, kTypeTessSurfaceCollection, true, UndocumentedHelp());
}

CStockModelPlan::CStockModelPlan() : CStockModelPlanBase(kTypeStockModelPlan) {}

C2DStockModelPlan::C2DStockModelPlan() : CStockModelPlanBase(kType2DStockModelPlan) {}

CConvertToStockModelPlan::CConvertToStockModelPlan() : CPlanBase(kTypeConvertToStockModelPlan)
{
    DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareInput(Surfaces, kInputDependent, kNoEntity, true, UndocumentedHelp());
    // The A and B texts have one space after "with.", the C text two.
    const SParameterRow rows[] = {
        StockRotationRow(ToolARotation,
                         "The A rotation (rotation around X) of the tool being machined with. "
                         "This would be inherited from the boundaries."),
        StockRotationRow(ToolBRotation,
                         "The B rotation (rotation around Y) of the tool being machined with. "
                         "This would be inherited from the boundaries."),
        StockRotationRow(ToolCRotation,
                         "The C rotation (rotation around Z) of the tool being machined with.  "
                         "This would be inherited from the boundaries."),
        {PosZLo, MachType::Real, kUnitDistance, SurfaceExtentCorner(0),
         MakeDistanceValidationParameter(kMaxDistance, PosZHi), "true",
         "The low z height of the calculation being performed."},
        {PosZHi, MachType::Real, kUnitDistance, SurfaceExtentCorner(1),
         MakeDistanceValidationParameter(kMinDistance, PosZLo), "true",
         "The high z height of the calculation being performed."},
        {MachWeaveResolution, MachType::Real, kUnitDistance, RealText(1), AboveZero(), "true",
         "Resolution of scanning.  This is normally relative to the size of the cutter."},
        {StockModelDrawBlockSize, MachType::Real, kUnitDistance, RealText(20), AboveZero(), "true",
         kDrawBlockSizeHelp},
        {SurfaceBoxWidth, MachType::Real, kUnitDistance, RealText(0.2), AboveZero(), "true",
         kSurfaceBoxWidthHelp},
    };
    // The rows of the two heights name each other as limits, PosZHi as the maximum of PosZLo and
    // PosZLo as the minimum of PosZHi, so neither row can be dropped or renumbered alone.
    DeclareParameterRows(*this, rows);
}

void CConvertToStockModelPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CPlanBase::Save(archive);
}

void CConvertToStockModelPlan::Load(EntityArchive& archive)
{
    ReadVersionWord(archive, kArchiveVersion);
    CPlanBase::Load(archive);
}

bool CConvertToStockModelPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kParamTessellations, kTypeTessSurfaceCollection, true,
                        "The converted stock model");
}
