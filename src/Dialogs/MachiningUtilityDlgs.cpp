/*
 * Builds the page sets of two machining dialogs and draws direction arrows for the curves of one
 * of them. Draw reads the tool rotation, the reverse flag and the curve keys from the plan, then
 * has CurveDirectionArrow pick the longest segment of each curve's first pass. The resulting
 * points are rotated, shifted by the view offset and drawn. Both dialogs own their pages while the
 * base dialog lists them, so each destructor takes its pages off that list before they are
 * destroyed.
 */
#include "Dialogs/MachiningUtilityDlgs.h"

#include <cmath>

#include "Core/MathConstants.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/UtilityPageTemplates.h"
#include "Display/TessDisplayDrawBase.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Platform/Exception.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/MachiningUtilityPlans.h"

namespace {
constexpr double kArrowStart = 0.55;
constexpr double kArrowEnd = 0.6;
// A size of 300 gives arrows of size 10.
constexpr float kArrowSizeDivisor = 30;
// The display style that draws polygons as lines, flat, in the preview's
// colour.
constexpr std::int32_t kPreviewArrowStyle = 18;

// Widened so that lengths and interpolation are computed in double; Single narrows the result
// again for drawing.
Cxyz<double> Double(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Not clamped: t = 0 gives a, t = 1 gives b, and 0.55 between x = 0 and x = 10 gives 5.5.
Cxyz<double> Along(const Cxyz<double>& a, const Cxyz<double>& b, double t)
{
    return a + (b - a) * t;
}

// The angle swept from start to end around the centre in the arc's sense,
// in [0, 2 pi).
double SweptAngle(const Cxyz<double>& centre, const Cxyz<double>& start, const Cxyz<double>& end,
                  bool clockwise)
{
    const double ux = start.x - centre.x;
    const double uy = start.y - centre.y;
    const double vx = end.x - centre.x;
    const double vy = end.y - centre.y;
    // The cross and dot products give the signed counterclockwise angle. From (1, 0) to (0, 1)
    // around the origin it is pi/2; clockwise it becomes -pi/2 and, after adding a full turn, 3
    // pi/2.
    double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (clockwise)
        angle = -angle;
    if (angle < 0)
        angle += TwoPi;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi, which would leave the
    // half-open range, so it becomes 0.
    return angle >= TwoPi ? 0 : angle;
}

Cxyz<double> ArcPoint(const ArcSpan2D& arc, double t, double startZ, double endZ)
{
    const Cxy<double> p = arc.PointAtParameter(t);
    // A flat arc keeps its exact height; otherwise the height rises linearly with the parameter,
    // as on a helix.
    const double z = startZ == endZ ? startZ : startZ + (endZ - startZ) * t;
    return {p.x, p.y, z};
}
}  // namespace

// Walks the pass pair by pair, keeping the arrow of the longest segment so far. Of equally long
// lines the first wins, because the comparison is strict.
std::optional<SDirectionArrow> CurveDirectionArrow(const MsArray& points, const GridC& pass,
                                                   bool reverse)
{
    const std::uint64_t n = pass.count;
    if (n < 2)
        return std::nullopt;
    FGridC view(pass);
    const std::size_t pointCount = points.PointCount();
    const auto pointAt = [&](std::uint64_t position, CGridVal& code) {
        code = GetGridPoint(view, position);
        // Checked before the index is used, so no caller reads beyond the point array.
        return code.PointIndex() < pointCount;
    };
    // Holds a squared length. Starting below zero lets even a segment of zero length yield an
    // arrow.
    double best = -1;
    std::optional<SDirectionArrow> arrow;
    for (std::uint64_t i = 0; i + 1 < n; ++i) {
        CGridVal code;
        CGridVal next;
        if (!pointAt(i, code) || !pointAt(i + 1, next))
            return std::nullopt;
        const Cxyz<double> a = Double(points.Point(code.PointIndex()));
        const Cxyz<double> b = Double(points.Point(next.PointIndex()));
        // An arc takes three positions: start, centre, end. Here a is the start and b the centre,
        // not the segment's end.
        if (next.IsPlanarArcCentre()) {
            // A centre must be followed by the arc's end; a pass cut short
            // after it has no further segment.
            CGridVal endCode;
            // Leaves the loop with the best arrow found so far, whereas a point index out of range
            // discards the whole result.
            if (i + 2 >= n)
                break;
            if (!pointAt(i + 2, endCode))
                return std::nullopt;
            const Cxyz<double> e = Double(points.Point(endCode.PointIndex()));
            const bool clockwise = next.Kind() == 4;
            const double radius = std::hypot(a.x - b.x, a.y - b.y);
            const double dz = e.z - a.z;
            const double swept = radius * SweptAngle(b, a, e, clockwise);
            // Squares are compared, as for lines. A quarter arc of radius 2 that rises by 1 gives
            // pi squared + 1, about 10.9, and so beats a line of length 3, which gives 9.
            if (swept * swept + dz * dz > best) {
                const ArcSpan2D arc{b.x, b.y, radius, a.x, a.y, e.x, e.y, clockwise};
                const double length = radius * arc.SweepAngle();
                best = length * length + dz * dz;
                // Swapping the two parameters turns the arrow round on the same stretch of the
                // arc, which keeps its stored start, end and sense.
                const double first = reverse ? kArrowEnd : kArrowStart;
                const double second = reverse ? kArrowStart : kArrowEnd;
                arrow = SDirectionArrow{ArcPoint(arc, first, a.z, e.z),
                                        ArcPoint(arc, second, a.z, e.z)};
            }
            // Together with the loop's own increment this steps over the centre, so the next
            // segment starts at the arc's end.
            ++i;
            continue;
        }
        const double length = LengthSquared(b - a);
        if (length > best) {
            best = length;
            // Reversed, the fractions are measured from b, so the arrow runs from 45 % to 40 % of
            // the way from a to b.
            arrow = reverse ? SDirectionArrow{Along(b, a, kArrowStart), Along(b, a, kArrowEnd)}
                            : SDirectionArrow{Along(a, b, kArrowStart), Along(a, b, kArrowEnd)};
        }
    }
    return arrow;
}

CMachineAlongCurveGeneralPage::CMachineAlongCurveGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateMachineAlongCurvePasses, 0)
{
}

// The page needs the base dialog's evaluator, so it is built after the base. The standard pages go
// in first, which places this one behind them.
CMachineAlongCurveDlg::CMachineAlongCurveDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter),
      m_general(std::make_unique<CMachineAlongCurveGeneralPage>(GetEvaluator()))
{
    AddStandardPages();
    AddShownPage(*m_general);
}

CMachineAlongCurveDlg::~CMachineAlongCurveDlg()
{
    // Members are destroyed before the base class, so the page must leave the base's list while it
    // still exists.
    RemovePage(m_general.get());
}

bool CMachineAlongCurveDlg::OnInitDialog()
{
    return CMachiningBaseDlg::OnInitDialog();
}

// Plan values are read first and the curves afterwards, each stage with its own handler: a failure
// in the first draws nothing, a failure in the second costs one arrow.
void CMachineAlongCurveDlg::Draw(CTessDisplayDrawBase& context, float size)
{
    EvaPlan& evaluator = GetEvaluator();
    CEntityDatabase& database = GetDatabase();
    Quaternion rotation{0, 0, 0, 1};
    bool reverse = false;
    EntityList curves;
    // The preview is drawn while the user edits: a plan not ready to be
    // shown draws nothing rather than failing the view.
    try {
        CEntityKey curvesPlan = kNoEntity;
        if (!evaluator.TryGetEntityKeyParameter(UtilityParam::Curves, curvesPlan) ||
            curvesPlan == kNoEntity)
            return;
        rotation =
            QuaternionFromEulerAngles({evaluator.GetAngleParameter(MachParam::ToolARotation),
                                       evaluator.GetAngleParameter(MachParam::ToolBRotation),
                                       evaluator.GetAngleParameter(MachParam::ToolCRotation)});
        reverse = evaluator.GetBoolParameter(UtilityParam::MachineAlongCurveReverse);
        CEntityHolderR<CPlanBase> plan(&database, curvesPlan);
        CEntityHolderR<CTessCollection> collection(
            &database, plan->FindOutputKey(UtilityParam::Tessellations));
        // The keys are kept outside the try block, so the plan and collection holders are already
        // gone when the curves are opened one by one.
        curves = collection->GetMembers();
    } catch (const CException&) {
        return;
    }
    const float arrowSize = size / kArrowSizeDivisor;
    for (const CEntityKey key : curves.Elements()) {
        std::optional<SDirectionArrow> arrow;
        try {
            CEntityHolderR<CTessSimpleCurve> curve(&database, key);
            // A curve without a pass leaves the arrow empty and is skipped below.
            if (const GridC* pass = curve->FirstPass())
                arrow = CurveDirectionArrow(curve->points, *pass, reverse);
        } catch (const CException&) {
            continue;
        }
        if (!arrow)
            continue;
        // The arrow comes in the curve's own frame. It is turned by the inverse of the tool
        // rotation in double precision, and only then narrowed and moved by the view offset.
        const Cxyz<float> from =
            Single(QuaternionRotateBack(rotation, arrow->from)) + context.m_viewOffset;
        const Cxyz<float> to =
            Single(QuaternionRotateBack(rotation, arrow->to)) + context.m_viewOffset;
        context.SetDisplayStyle(kPreviewArrowStyle);
        context.DrawArrow(from, to, arrowSize);
    }
}

CPencilPassesDlg::CPencilPassesDlg(CEntityDatabase& database, CEntityKey planKey)
    : CMachiningBaseDlg(database, planKey, kMachiningDlgPasses, kToolKindMillingCutter)
{
    // The order matters twice: it is the index order of Page, and the first kShown entries become
    // shown pages while the rest become second pages.
    static constexpr std::uint32_t kTemplates[kPageCount] = {kTemplatePencilPasses,
                                                             kTemplateMachiningShaftProfile,
                                                             kTemplateMachiningRestPasses,
                                                             kTemplateMachiningBitangency,
                                                             kTemplateMachiningStepforward,
                                                             kTemplateMachiningThinning,
                                                             kTemplateMachiningBoundaryTrimming};
    constexpr std::size_t kShown = 3;
    for (std::size_t i = 0; i < kPageCount; ++i)
        m_pages[i] = std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplates[i], 0);
    // Comes before the loop so that the tool pages precede the plan's own.
    AddStandardPages();
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (i < kShown)
            AddShownPage(*m_pages[i]);
        else
            AddSecondPage(*m_pages[i]);
    }
}

CPencilPassesDlg::~CPencilPassesDlg()
{
    // The pages are still alive here; the array frees them only after this body has run.
    for (const auto& page : m_pages)
        RemovePage(page.get());
}
