/*
 * Defines the id numbers and the classes through which a tessellation plan is declared, given its
 * outputs and stored. The base class declares inputs and parameters in its constructor and handles
 * archiving for both kinds; the two derived classes add just their kind number and their own
 * CreateOutputs. The ids tie these steps together: a parameter or output is declared under its
 * number and found again by it.
 */
#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/PlanBase.h"

// The inputs, outputs and parameters of both tessellation plan kinds.
namespace TessellationParam {
// Expression texts hold ids as bare digits, as in EvaluateI(Geometry(), 7445), so a search for the
// name does not find every use of a number. The datum point code also asks the loader for its
// output under this id, so changing it affects more than this plan's input.
inline constexpr std::int32_t Geometry = 6806;
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t EditSurfacesInput = 7860;
inline constexpr std::int32_t Tessellations = 6810;
inline constexpr std::int32_t BrokenSurfaces = 7335;
inline constexpr std::int32_t DatumPoints = 7522;
inline constexpr std::int32_t UnoffsetSurfaces = 7668;
inline constexpr std::int32_t TessellationEditType = 7861;
inline constexpr std::int32_t Tolerance = 6813;
inline constexpr std::int32_t CurveTolerance = 6812;
inline constexpr std::int32_t TrimmingPreference = 6814;
inline constexpr std::int32_t Workplane = 6827;
inline constexpr std::int32_t WorkplaneFormulae = 7717;
inline constexpr std::int32_t NewTessellationAnalyse = 7435;
inline constexpr std::int32_t NewTessellationSmallAngle = 7436;
inline constexpr std::int32_t NewTessellationValue = 7433;
inline constexpr std::int32_t NewTessellationSurface = 7434;
inline constexpr std::int32_t NewTessellationAdjustGridCellSizes = 7582;
inline constexpr std::int32_t NewTessellationMaxCellSize = 7583;
inline constexpr std::int32_t NewTessellationMaxCellAspectRatio = 7584;
inline constexpr std::int32_t NewTessellationMinLengthForAspectCheck = 7585;
inline constexpr std::int32_t NewTessellationMaxSplitsForCellSize = 7586;
inline constexpr std::int32_t NewTessellationMaxSplitsForAspectRatio = 7587;
inline constexpr std::int32_t NewTessellationMaxNumberGridLinesTrimmed = 7709;
inline constexpr std::int32_t NewTessellationMaxNumberGridLinesUntrimmed = 7710;
inline constexpr std::int32_t NewTessellationTolAdjustAreaThreshold = 7600;
inline constexpr std::int32_t NewTessellationTolAdjustAngleThreshold = 7601;
inline constexpr std::int32_t NewTessellationMaximumValidCoordinate = 7721;
// Gates the switch after it: the trim switch is enabled only while this one is true. The offset
// pair and the redo pair work the same way.
inline constexpr std::int32_t NewTessellationEditTrimSurfacesEnabled = 7651;
inline constexpr std::int32_t NewTessellationEditTrimSurfaces = 7621;
inline constexpr std::int32_t NewTessellationEditOffsetSurfacesEnabled = 7650;
inline constexpr std::int32_t NewTessellationEditOffsetSurfaces = 7648;
inline constexpr std::int32_t NewTessellationEditSurfaceOffset = 7663;
inline constexpr std::int32_t NewTessellationEditSurfaceOffsetUseHelpDir = 7664;
inline constexpr std::int32_t NewTessellationOffsetHelpX = 7665;
inline constexpr std::int32_t NewTessellationOffsetHelpY = 7666;
inline constexpr std::int32_t NewTessellationOffsetHelpZ = 7667;
inline constexpr std::int32_t NewTessellationReverseOrientation = 8042;
inline constexpr std::int32_t NewTessellationEditTrimBoundaryList = 7622;
inline constexpr std::int32_t RedoTriangulationEnabled = 7649;
inline constexpr std::int32_t RedoTriangulation = 7603;
inline constexpr std::int32_t SurfaceIndices = 7604;
inline constexpr std::int32_t SuppressFail = 7441;
inline constexpr std::int32_t SuppressDialogs = 7440;
inline constexpr std::int32_t Curves = 7752;
inline constexpr std::int32_t Boundaries = 6980;
}  // namespace TessellationParam

// The plan entity of both tessellation kinds: all its state is its
// parameters, inputs and outputs. Its record is two class versions, each 1,
// then the plan. Locked like any entity.
class CTessellationPlan : public CPlanBase
{
public:
    // Load accepts exactly this value, so raising it would turn away archives already saved unless
    // Load learns to read the older layout too.
    static constexpr std::uint32_t kClassVersion = 1;

    // The kind is passed on to CPlanBase. The derived classes fix it in their constructors, which
    // keeps a plan's kind and its set of outputs together.
    explicit CTessellationPlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // 5712 for a version word other than 1
};

// Kind 5156: "Tessellations", "BrokenSurfaces", "DatumPoints" and, when
// offsetting is asked for, "UnoffsetSurfaces".
class CSurfaceTessellationPlan : public CTessellationPlan
{
public:
    CSurfaceTessellationPlan() : CTessellationPlan(kTypeSurfaceTessellationPlan) {}
    // False when a collection could not be made. The evaluator supplies the offset switch that
    // decides on the fourth output.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Kind 5190: "Tessellations" and "DatumPoints", both tess collections.
class CCurveTessellationPlan : public CTessellationPlan
{
public:
    CCurveTessellationPlan() : CTessellationPlan(kTypeCurveTessellationPlan) {}
    bool CreateOutputs(EvaPlan& evaluator) override;
};
