#include "plans/Utility/EvaPencilPassesPlan.h"

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityStore.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/Machining/FragSamples.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/SurfaceTrimming.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kLogPencilInformation = kLogInformation | kLogReportCategory;

// The plan as the net of its flutes alone sees it: the same surfaces,
// boundaries and limits, the flutes carried up in place of the body and the
// holder, grown by the pencil overthickness as the plan's own cutter is.
class CFlutesAloneNetOwner : public IPencilNetOwner
{
public:
    CFlutesAloneNetOwner(EvaPencilNetPlan& plan, const CCutter& flutes, double overthickness,
                         bool overthicknessIsZero)
        : m_plan(plan), m_flutes(flutes), m_zero(overthicknessIsZero)
    {
        if (overthicknessIsZero)
            m_drop = flutes;
        else
            m_drop.InitOffset(flutes, 0, overthickness, 0);
    }

    ToolBoxSet& PencilToolBoxSet() override { return m_plan.PencilToolBoxSet(); }
    EvaBoxSet& PencilSurfaces() override { return m_plan.PencilSurfaces(); }
    const CCutter& PencilDropCutter() const override { return m_drop; }
    const CCutter& PencilCutter() const override { return m_flutes; }
    bool PencilOverthicknessIsZero() const override { return m_zero; }
    std::int32_t AdjustContactPoint(CSCutL& location) override
    {
        return m_plan.AdjustContactPoint(location);
    }
    bool NodeInRange(const CSCutLB& node) override { return m_plan.NodeInRange(node); }

private:
    EvaPencilNetPlan& m_plan;
    const CCutter& m_flutes;
    CCutter m_drop;
    bool m_zero;
};
}  // namespace

EvaPencilPassesPlan::~EvaPencilPassesPlan() = default;

bool EvaPencilPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    if (!ChordChangeCanBeMet())
        return false;
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit preparation(unit, 0.1f);
        Prepare(preparation);
    }
    {
        LiveWorkUnit build(unit, 0.9f);
        m_net.Build(*m_spacing, StepTest(), build);
    }
    CLogFilePtr(kLogPencilInformation, GetDatabase())
        .AppendText("pencil chains ")
        .AppendInt(static_cast<std::int32_t>(m_net.chains.size()));
    {
        LiveWorkUnit writing(unit, 0.9f);
        WritePieces(writing);
    }
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit shaft(unit, 0.95f);
        ApplyShaftProfile(shaft);
    }
    // After the passes are done: the net of the flutes alone only tells.
    {
        LiveWorkUnit held(unit, 1.0f);
        FindCornersHeldOff(held);
    }
    CommitFragAdjacency();
    return true;
}

void EvaPencilPassesPlan::ExplainEmptyOutputs()
{
    // A tool that fits every corner touches one surface at a time: a corner
    // radius below the fillets' (a flat end's is 0) and a radius below the
    // corners' in plan leave the net without a chain, or with chains along
    // the fillets' edges that come to no pass, unless the Z range or the
    // boundaries kept the net from the corners.
    if (!EmptyWithoutTrimCause())
        return;
    const double diameter = GetRealParameter(ToolCutterDiameter);
    const double corner = GetRealParameter(ToolCornerRadius);
    // The net keeps only the contacts inside the Z range: a range short of
    // the surfaces' heights may be all that kept it from their corners, and
    // blaming the corners' radii alone would send the user to the wrong tool.
    if (surfaces.Get() && Surfaces().GetExtents().count > 0) {
        const FloatBox& box = Surfaces().GetExtents();
        const double lo = GetRealParameter(PosZLo), hi = GetRealParameter(PosZHi);
        const double slack = GetRealParameter(StepMachTolerance);
        if (lo > double(box.zmin) + slack || hi < double(box.zmax) - slack) {
            // Inside the range the holder may keep the tool from the corners
            // its flutes alone would follow: both kept the net from them.
            const int id = m_cornersHeldOff.most > 0 ? kMsgPencilFindsNoCornerInZRangeOrHolder
                                                     : kMsgPencilFindsNoCornerInZRange;
            CLogFilePtr(kLogWarning, GetDatabase())
                .AppendString(
                    MessageText(id, lo, hi, double(box.zmin), double(box.zmax), diameter, corner));
            return;
        }
    }
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(HolderOrBodyMayHoldOff() ? kMsgPencilFindsNoCornerInHolder
                                                           : kMsgPencilFindsNoCorner,
                                  diameter, corner));
}

void EvaPencilPassesPlan::Prepare(LiveWorkUnit& unit)
{
    m_overthickness = GetRealParameter(PencilOverthickness);
    if (m_overthickness == 0)
        m_pencilCutter = GetCutter();
    else
        m_pencilCutter.InitOffset(GetCutter(), 0, m_overthickness, 0);
    const double stepLimit =
        m_overthickness == 0 ? -1.0 : GetRealParameter(StepMinHorizontalChange);
    const double bigCell = GetRealParameter(PencilBigCellResolution);
    m_net.BuildWeave(static_cast<float>(bigCell), 0, *this, m_overthickness, stepLimit);
    const float margin = GetModelMargin(GetCutter(), 2 * bigCell);
    ToolBoxSet& boundaries = BoundaryToolBoxSet();
    {
        LiveWorkUnit child(unit, 0.8f);
        Surfaces().PrepareForPlan(*this, boundaries.region, margin, true, child);
    }
    boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    if (GetBoolParameter(EnableTrimToBoundaries))
        ResolveConstraintBoundaries();

    m_spacing.emplace(GetRealParameter(PencilBiTangentMinHorizontalChange),
                      GetRealParameter(PencilCellResolution),
                      GetRealParameter(PencilBiTangentMaxContactPointChordChange),
                      GetRealParameter(PencilBiTangentMaxVerticalStepforward), m_pencilCutter, -1,
                      -1);
    m_spacing->profileFilter = contactSegmentRule;
    m_spacing->keepFlagged = secondSegmentFlat ? 1 : 0;
}

void EvaPencilPassesPlan::WritePieces(LiveWorkUnit& unit)
{
    const double minFragLength = GetRealParameter(MinFragLength);
    const double chordThreshold =
        GetRealParameter(PencilBiTangentMaxContactPointChordChangeThreshold);
    const double verticalLimit = GetRealParameter(PencilBiTangentMaxVerticalStepforward);
    const bool trimToBoundaries = GetBoolParameter(EnableTrimToBoundaries);
    const bool flat = GetCutter().kind == kCutterFlat;
    const auto thicknessZ = static_cast<float>(GetToolThicknessZ());
    const SampleSpacingTest step = StepTest();
    IPassTrimmer* trimmer = SimultaneousPassTrimmer(*this);
    for (PencilChain& chain : m_net.chains) {
        TList<PencilChain> pieces;
        chain.SplitIntoPieces(pieces, verticalLimit, chordThreshold, minFragLength, flat,
                              m_overthickness != 0, step);
        for (PencilChain& piece : pieces) {
            thinToolpath.Init(thinSettings, CPipeThinSettings{});
            thinToolpath.andRule = true;
            m_net.WritePencilPaths(thinToolpath, piece, thicknessZ, step, false);
            CEntityKey key = kNoEntity;
            EntityList frags;
            LiveWorkUnit write;
            thinToolpath.WriteToolpath(key, Database(), frags, trimmer, kTypeTessToolpathMill,
                                       write, static_cast<std::int32_t>(OutputFrags().Size()));
            if (key == kNoEntity)
                continue;
            AddOutputFrag(key);
            TrimPasses(frags, trimToBoundaries ? &TrimBoundaryBoxSet() : nullptr, unit);
        }
        unit.SetProgress(-1.0f);
    }
}

bool EvaPencilPassesPlan::HolderMayMeetPart(EvaBoxSet& model, const CCutter& flutes,
                                            double tolerance) const
{
    // The flutes alone rest on the part with the tip no lower than their
    // widest's height below its lowest point, or off it on the floor. Up to
    // where the whole tool first stands wider than them, it lies within
    // them and meets nothing they do not; above, with the tip that low, it
    // stands over the part's highest point and meets nothing: it rests where
    // they do, on every corner.
    // Smoothed facets and stock models may stand above the surfaces' box.
    const FloatBox& box = model.GetExtents();
    if (box.count == 0 || model.grid.smoothedFacets != 0 || !model.stockModels.empty() ||
        model.toolBoxSet)
        return true;
    const double lowest = std::min(double(model.baseZ), double(box.zmin) - HeightOfWidest(flutes));
    const double within = HeightInnerStaysWithin(m_pencilCutter, flutes);
    return !(double(box.zmax) + tolerance < lowest + within);
}

void EvaPencilPassesPlan::FindCornersHeldOff(LiveWorkUnit& unit)
{
    const CCutter* flutesAlone = FlutesAloneCutter();
    if (flutesAlone == nullptr || !m_spacing)
        return;
    CFlutesAloneNetOwner owner(*this, *flutesAlone, m_overthickness, m_overthickness == 0);
    const CCutter& drop = owner.PencilDropCutter();
    const double tolerance = GetRealParameter(StepMachTolerance);
    EvaBoxSet& model = Surfaces();
    if (!HolderMayMeetPart(model, drop, tolerance))
        return;
    SampleSpacingTest spacing = *m_spacing;
    spacing.cutter = &drop;
    SampleSpacingTest step = StepTest();
    step.cutter = &drop;
    FullPencilNet net;
    net.BuildWeave(static_cast<float>(GetRealParameter(PencilBigCellResolution)), 0, owner,
                   m_overthickness,
                   m_overthickness == 0 ? -1.0 : GetRealParameter(StepMinHorizontalChange));
    net.Build(spacing, step, unit);

    const double minFragLength = GetRealParameter(MinFragLength);
    const double chordThreshold =
        GetRealParameter(PencilBiTangentMaxContactPointChordChangeThreshold);
    const double verticalLimit = GetRealParameter(PencilBiTangentMaxVerticalStepforward);
    const bool flat = GetCutter().kind == kCutterFlat;
    const bool trimToBoundaries = GetBoolParameter(EnableTrimToBoundaries);
    ToolBoxSet& boundaries = TrimBoundaryBoxSet();
    const double low =
        double(model.GetExtents().zmin) - 1 -
        (m_pencilCutter.profile.empty() ? 0.0 : m_pencilCutter.profile.back().height);
    SCornersHeldOff& held = m_cornersHeldOff;
    // The pieces the flutes alone would make passes of, where the plan's
    // limits keep them: each item whose corner the whole tool, dropped
    // there, stands above by more than the tolerance is a corner the
    // holder or body keeps the passes from.
    for (PencilChain& chain : net.chains) {
        TList<PencilChain> pieces;
        chain.SplitIntoPieces(pieces, verticalLimit, chordThreshold, minFragLength, flat,
                              m_overthickness != 0, step);
        for (const PencilChain& piece : pieces) {
            bool lastHeld = false;
            Cxyz<double> last{0, 0, 0};
            for (const PencilChainItem& item : piece) {
                if (item.nodeA == nullptr || !NodeInRange(*item.nodeA)) {
                    lastHeld = false;
                    continue;
                }
                const Cxyz<float> p = item.Position(0, false);
                const Cxyz<double> tip{p.x, p.y, p.z};
                if (trimToBoundaries &&
                    !(MeasureInteriorDistance2D(tip.x, tip.y, tolerance, boundaries) > 0)) {
                    lastHeld = false;
                    continue;
                }
                const double whole = model.DropCutter(tip.x, tip.y, low, m_pencilCutter).tip.z;
                const double height = whole - tip.z;
                if (!(height > tolerance)) {
                    lastHeld = false;
                    continue;
                }
                GrowPlaceBox(held.x0, held.y0, held.x1, held.y1, tip, held.most == 0);
                if (height > held.most)
                    held.most = height, held.at = tip;
                if (lastHeld)
                    held.length += Length(tip - last);
                last = tip, lastHeld = true;
            }
        }
    }
}

void EvaPencilPassesPlan::TellRunFindings()
{
    EvaMachiningBasePlan::TellRunFindings();
    const SCornersHeldOff& held = m_cornersHeldOff;
    if (!(held.most > 0))
        return;
    const Cxyz<double>& at = held.at;
    CString text;
    if (const std::optional<Cxyz<double>> part = PlaceInPartsFrame(at)) {
        text =
            MessageText(kMsgHolderKeepsPencilFromCornersTurned, held.most, part->x, part->y,
                        part->z, at.x, at.y, at.z, held.length, held.x0, held.x1, held.y0, held.y1);
    } else {
        text = MessageText(kMsgHolderKeepsPencilFromCorners, held.most, at.x, at.y, at.z,
                           held.length, held.x0, held.x1, held.y0, held.y1);
    }
    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
}
