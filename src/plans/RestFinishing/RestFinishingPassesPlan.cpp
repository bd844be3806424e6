/*
 * Sets up the parameter model of the rest finishing passes plan and its archive form. The
 * constructor declares three inputs, then the shared machining and pencil rows, then the plan's
 * own rows, whose defaults and conditions are expression texts that refer to other parameters by
 * name. Save and Load have to mirror each other, since both rely on a version word standing
 * directly before the machining record. CreateOutputs adds the collection that receives the
 * passes.
 */
#include "plans/RestFinishing/RestFinishingPassesPlan.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"

using namespace MachParam;
using namespace RestParam;

CRestFinishingPassesPlan::CRestFinishingPassesPlan()
    : CMachiningBasePlan(kTypeRestFinishingPassesPlan)
{
    // The boundaries and both surface sets are direct inputs here and share the same settings, so
    // a change to this call affects all three.
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces, ProtectedSurfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    DeclareMachiningParameters(*this, kTypeRestFinishingPassesPlan);
    DeclarePencilFragmentParameters(*this);
    const CString& help = UndocumentedHelp();
    // The expressions depend on one another, so renaming a parameter means editing every text that
    // calls it. With the default reference diameter of 10, corner and shaft radius become 5 and
    // the ball-nose test gives |10 - 5 * 2| / 2 = 0, below 0.001. A corner radius of 4 would give
    // 1, so the test turns false, and with it the corner radius row's own check. Setting
    // RestAreasToMachine to 1 makes the last condition of the spiral and corner connection rows
    // false.
    const SParameterRow rows[] = {
        {RestSteepAngle, MachType::Real, kUnitAngle, "60", "DDV_MinMaxReal(%1, 0, 90)", "true",
         help},
        {RestReferenceToolIsBallNosed, MachType::Bool, kUnitPlain,
         "fabs(RestReferenceToolCutterDiameter() - (RestReferenceToolCornerRadius() * 2.0)) / 2.0 "
         "< 0.001",
         "true", "true",
         "DO NOT ADJUST - Whether the reference cutter we are using is ball-nosed."},
        {RestReferenceToolCutterDiameter, MachType::Real, kUnitDistance, "10",
         "DDV_MinDistanceEx(%1, ToolCutterDiameter())", "true", "reference cutter diameter"},
        {RestReferenceToolCornerRadius, MachType::Real, kUnitDistance,
         "RestReferenceToolCutterDiameter() / 2", "RestReferenceToolIsBallNosed()", "false",
         "reference cutter corner radius"},
        {RestReferenceToolShaftRadius, MachType::Real, kUnitDistance,
         "RestReferenceToolCutterDiameter() / 2", "true", "true", "reference cutter shaft radius"},
        {RestMinDepthOfCut, MachType::Real, kUnitDistance, "StepMachTolerance()",
         "DDV_MinDistance(%1, 0)", "true", help},
        {RestMaxDepthOfCut, MachType::Real, kUnitDistance, "ToolCornerRadius()",
         "DDV_MinMaxDistance(%1, RestMinDepthOfCut(), 2.0 *ToolShaftRadius())", "true", help},
        {RestAreasToMachine, MachType::Int, kUnitPlain, "0", "DDV_MinMaxInt(%1, 0, 2)", "true",
         help},
        {SpiralConnections, MachType::Int, kUnitPlain, "1", "DDV_MinMaxInt(%1, 0, 2)",
         "(RestAreasToMachine() != 1)", help},
        {CornerConnections, MachType::Int, kUnitPlain, "2", "DDV_MinMaxInt(%1, 0, 2)",
         "(RestAreasToMachine() != 1)", help},
        {CornerConnectionAngleLimit, MachType::Real, kUnitAngle, "150",
         "DDV_MinMaxReal(%1, 0, 180)", "(RestAreasToMachine() != 1) && (CornerConnections() != 0)",
         help},
        {RestSprialClockWiseDirection, MachType::Bool, kUnitPlain, "true", "true",
         "(RestAreasToMachine() != 1) &&(SpiralConnections() != 0)", help},
        {RestSmoothFillet, MachType::Bool, kUnitPlain, "true", "true", "true", help},
        {RestSmoothFilletTolerance, MachType::Real, kUnitDistance, "0.02",
         "DDV_MinDistanceEx(%1, 0)", "true", help},
        {RestCleanFolds, MachType::Bool, kUnitPlain, "true", "true", "true",
         "Remove folds in projected passes"},
        {RestCleanFoldsAngularThreshold, MachType::Real, kUnitAngle, "75",
         "DDV_MinMaxDistance(%1, 0, 180)", "true",
         "Angular threshold for identifying folds in projected passes"},
        {RestCleanFoldsCoarseAngularThreshold, MachType::Real, kUnitAngle, "25",
         "DDV_MinMaxDistance(%1, 0, 180)", "true",
         "Coarse angular threshold for identifying folds in projected passes"},
        {RestCleanFoldsShortSegmentTolerance, MachType::Real, kUnitDistance, "0.1",
         "DDV_MinDistanceEx(%1, 0)", "true",
         "Short segment length threshold for processing folds in projected passes"},
        {RestCleanFoldsNumberOfCycles, MachType::Int, kUnitPlain, "20", "DDV_MinInt(%1, 0)", "true",
         "Number of times to cycle through fold smoothing algorithm"},
    };
    DeclareParameterRows(*this, rows);
}

// The version word goes first so that Load can judge the archive before it reads any of the
// record.
void CRestFinishingPassesPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kArchiveVersion);
    CMachiningBasePlan::Save(archive);
}

void CRestFinishingPassesPlan::Load(EntityArchive& archive)
{
    // Starting from 0, which differs from kArchiveVersion, means the check passes only if a
    // matching word was really read.
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kArchiveVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    // The archive now stands just past the version word, where the base class Save began its
    // record.
    ReadMachiningPlan(archive, *this);
}

bool CRestFinishingPassesPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(MachiningPasses, kTypeMachiningPassesCollection, true, UndocumentedHelp());
}
