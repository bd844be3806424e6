/*
 * Declares the parameters of the rectangular boundary plan and computes its one rectangle. Most of
 * the arithmetic lives in default expressions: the extents come from the first output of the
 * "Surfaces" plan, the limits from the extents, and the lengths and centres from the limits. The
 * evaluator reads just the four X and Y limits, so a value the user typed and a derived one are
 * treated alike. It then sorts them, makes the boundary, adds it to the plan's first output and
 * stamps that output.
 */
#include "plans/Boundary/BoundingBoxPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Geometry/FloatBox.h"
#include "Tessellation/TessBoundary.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Framework/PlanWords.h"

namespace {
// Holds a list of points: the limit expressions take the minimum from index 0 and the maximum from
// index 1.
constexpr std::int32_t kParamExtents = 6758;
constexpr std::int32_t kParamInputIsLoadToolpathsPlan = 7484;

// Flag 0 in place of MACRO_FLAG_SINGLET makes this a list type, which is why the expressions must
// pick a point with GetSinglet.
const CMacroType kPointList{0, MACRO_TYPE_POINT};

// One row of the table below. It has a flag column, which SBoundaryPlanParameter lacks, and no
// enabled column, as the constructor enables every row. Example of the chain of defaults: extents
// of X 10 to 50 with an OffsetDistance of 2 give XMin 8, XMax 52, X length 44 and centre 8 + 22 =
// 30. Z is not widened by the offset.
struct SBoxParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    const char* defaultText;
    const char* validation;
    const char* help;  // null: the shared undocumented text
    std::int32_t flag;
};

// The limits and their derived centres and lengths carry flag 1: they are
// what the dialog shows and the user edits.
const SBoxParameter kBoxParameters[] = {
    {kParamExtents, &kPointList, kUnitPlain,
     "GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), "
     "ToolCRotation())",
     "true", "To make it easier to calculate z lo and z high", 0},
    {kParamOffsetDistance, &kBoundaryReal, kUnitDistance, "0", "true", nullptr, 0},
    {kParamXMin, &kBoundaryReal, kUnitDistance,
     "GetXPosition(GetSinglet(Extents(), 0)) - OffsetDistance()", "true", "Minimum X value.", 1},
    {kParamXMax, &kBoundaryReal, kUnitDistance,
     "GetXPosition(GetSinglet(Extents(), 1)) + OffsetDistance()", "DDV_MinDistance(%1, XMin())",
     "Maximum X value.", 1},
    {kParamYMin, &kBoundaryReal, kUnitDistance,
     "GetYPosition(GetSinglet(Extents(), 0)) - OffsetDistance()", "true", "Minimum Y value.", 1},
    {kParamYMax, &kBoundaryReal, kUnitDistance,
     "GetYPosition(GetSinglet(Extents(), 1)) + OffsetDistance()", "DDV_MinDistance(%1, YMin())",
     "Maximum Y value.", 1},
    {6839, &kBoundaryReal, kUnitDistance, "GetZPosition(GetSinglet(Extents(), 0))", "true",
     "Minimum Z value.", 1},
    {6840, &kBoundaryReal, kUnitDistance, "GetZPosition(GetSinglet(Extents(), 1))",
     "DDV_MinDistance(%1, ZMin())", "Maximum Z value.", 1},
    {7014, &kBoundaryReal, kUnitDistance, "fabs(XMax() - XMin())", "true", "X length.", 1},
    {7016, &kBoundaryReal, kUnitDistance, "fabs(YMax() - YMin())", "true", "Y length.", 1},
    {7017, &kBoundaryReal, kUnitDistance, "fabs(ZMax() - ZMin())", "true", "Length Z value.", 1},
    {7420, &kBoundaryReal, kUnitDistance, "XMin() + (XLength() / 2.0)", "true", "Centre X value.",
     1},
    {7421, &kBoundaryReal, kUnitDistance, "YMin() + (YLength() / 2.0)", "true", "Centre Y value.",
     1},
    {7422, &kBoundaryReal, kUnitDistance, "ZMin() + (ZLength() / 2.0)", "true", "Centre Z value.",
     1},
    {kParamInputIsLoadToolpathsPlan, &kBoundaryBool, kUnitPlain,
     "IsFromLoadToolpathsPlan(Surfaces())", "true", nullptr, 0},
};

// One limit pair as the low and high of a span: the first value starts
// both ends and the second widens whichever side it lies on.
void SortedSpan(float first, float second, float& low, float& high)
{
    // For 52 then 8, both ends start at 52 and low drops to 8, giving 8 to 52. Equal values leave
    // a span of zero width.
    low = high = first;
    if (second < first)
        low = second;
    else if (second > first)
        high = second;
}
}  // namespace

CBoundingBoxPlan::CBoundingBoxPlan() : CBoundariesPlan(kTypeBoundingBoxPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareBoundaryToolParameters(*this);
    // The input must be declared under this id because the defaults of the extents and of the last
    // table row call Surfaces().
    DeclareInput(kParamSurfaces, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    DeclareDisplayRotationParameters(*this);
    // A null help text is replaced by the shared one here, so the table can leave it out.
    for (const SBoxParameter& p : kBoxParameters)
        DeclareParameter(p.id, *p.type, p.unit, p.defaultText, p.validation, words.alwaysTrue,
                         p.help ? CString(p.help) : words.undocumentedParameter, p.flag);
}

// The class has no fields of its own to write. Anything added here must be read in the same place
// by Load.
void CBoundingBoxPlan::Save(EntityArchive& archive)
{
    SaveDerivedRecord(archive);
}

void CBoundingBoxPlan::Load(EntityArchive& archive)
{
    LoadDerivedRecord(archive);
}

bool EvaBoundingBoxPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // The limits are narrowed to float before sorting, so the comparison is made on the very
    // values the box will hold.
    const auto yMin = static_cast<float>(GetRealParameter(kParamYMin));
    const auto xMin = static_cast<float>(GetRealParameter(kParamXMin));
    const auto yMax = static_cast<float>(GetRealParameter(kParamYMax));
    const auto xMax = static_cast<float>(GetRealParameter(kParamXMax));
    FloatBox rectangle;
    rectangle.count = 2;
    // Sorting keeps low at or below high even when the user has entered a minimum above the
    // maximum.
    SortedSpan(xMin, xMax, rectangle.xmin, rectangle.xmax);
    SortedSpan(yMin, yMax, rectangle.ymin, rectangle.ymax);
    const CEntityKey boundary = CreateBoxBoundary(Database(), rectangle, false);
    // A failed creation leaves the collection as it was, so no empty key gets into it.
    if (boundary != kNoEntity)
        GetPlan().AddToOutputCollection(FirstOutputId(GetPlan()), boundary);
    StampToolAndRotation();
    // The work unit is optional; without one the plan is computed but no progress is reported.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return boundary != kNoEntity;
}
