/*
 * Makes toolpaths that follow curves, at a depth and a sideways offset. Evaluate checks the
 * lengths, reads the parameters and collects the curves; MachineCurves builds a profile for each
 * curve, offsets a copy of its spans and reports gouges; WriteChains turns each resulting loop
 * into a toolpath entity and trims it. The loops pass through the shared member thinToolpath one
 * at a time, and the trim switch is kept in m_trimToBoundaries, so Evaluate must set it before any
 * chain is written.
 */
#include "plans/Utility/EvaMachineAlongCurvePlan.h"

#include <cfloat>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/RotationAngles.h"
#include "Geometry/OffsetProfileBuilder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Utility/MachiningUtilityMessages.h"
#include "plans/Utility/MachiningUtilityPlans.h"

using namespace MachParam;
using namespace UtilityParam;

namespace {
// A curve whose z extent is below this is flat: its offset loops are resolved.
constexpr float kFlatCurveExtent = 0.001f;
// Below this the offset is none at all.
constexpr double kZeroOffset = 10 * DBL_EPSILON;
// Above this neighbouring offset spans are joined.
constexpr double kJoinOffset = 1e-6;

// A single NaN or infinite coordinate is enough to answer true; an array without points answers
// false.
bool HasNonFinitePoint(const MsArray& points)
{
    for (std::size_t i = 0; i < points.PointCount(); ++i) {
        const Cxyz<float> p = points.Point(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return true;
    }
    return false;
}
}  // namespace

bool EvaMachineAlongCurvePlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    // An offset loop that far from its curve is past what the offsetting
    // holds, and fails naming nothing. The side's two are read only beside
    // the curves; the trim offset follows them, so it is told after them.
    const bool beside = GetIntParameter(MachineAlongCurveSide) != 0;
    // The tests stop at the first length that does not fit, and the run then fails before any
    // curve is opened.
    if ((beside &&
         (!LengthFitsTheModel(kMsgAlongCurveOffsetPastModel, "MachineAlongCurveSideDistance",
                              GetRealParameter(MachineAlongCurveSideDistance)) ||
          !LengthFitsTheModel(kMsgAlongCurveOffsetPastModel, "MachineAlongCurveThickness",
                              GetRealParameter(MachineAlongCurveThickness)))) ||
        !LengthFitsTheModel(kMsgAlongCurveOffsetPastModel, "MachineAlongCurveTrimOffset",
                            GetRealParameter(MachineAlongCurveTrimOffset)))
        return false;
    const double depth = GetRealParameter(MachineAlongCurveFullDepth);
    const double offset = GetRealParameter(MachineAlongCurveFullOffset);
    const bool reverse = GetBoolParameter(MachineAlongCurveReverse);
    m_trimToBoundaries = GetBoolParameter(EnableTrimToBoundaries);
    // Resolved once here, ahead of the curves, since the same boundary set serves the trimming of
    // every loop.
    if (m_trimToBoundaries)
        ResolveConstraintBoundaries();

    CEntityKey curvesPlan = kNoEntity;
    TryGetEntityKeyParameter(Curves, curvesPlan);
    // The list is held outside the block so that the plan and its collection are closed before the
    // curves are machined.
    EntityList curves;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), curvesPlan);
        CEntityHolderR<CTessCollection> collection(&Database(), plan->FindOutputKey(Tessellations));
        curves = collection->GetMembers();
    }
    return MachineCurves(curves, depth, offset, reverse, unit);
}

bool EvaMachineAlongCurvePlan::MachineCurves(const EntityList& curves, double depth, double offset,
                                             bool reverse, LiveWorkUnit& unit)
{
    const std::size_t n = curves.Size();
    const Quaternion rotation = QuaternionFromEulerAngles({GetAngleParameter(ToolARotation),
                                                           GetAngleParameter(ToolBRotation),
                                                           GetAngleParameter(ToolCRotation)});
    // The sign of the offset is ignored here: only its size decides whether there is one.
    const bool noOffset = std::fabs(offset) < kZeroOffset;
    if (n == 0)
        return true;

    std::size_t i = 0;
    for (const CEntityKey key : curves.Elements()) {
        // The fraction rises with each curve: four curves give 0.25, 0.5, 0.75 and 1. The index is
        // advanced before any early continue, so a curve left out still counts.
        LiveWorkUnit child(unit, static_cast<float>(i + 1) / static_cast<float>(n));
        ++i;
        COffsetProfileBuilder profile;
        bool flat = false;
        {
            // The curve is open for reading only in this block; what is needed later is taken into
            // profile and flat before it closes.
            CEntityHolderR<CTessSimpleCurve> curve(&Database(), key);
            // A point that is not a number would be carried into every span
            // and the toolpath: the curve is left out, and the user told.
            if (HasNonFinitePoint(curve->points)) {
                CLogFilePtr(kLogWarning, GetDatabase())
                    .AppendString(MessageText(kMsgCurvePointNotFinite));
                continue;
            }
            // A curve that yields no profile is passed over without a message, and the run can
            // still succeed.
            if (!profile.BuildFromCurve(curve->points, curve->FirstPass(), depth, offset, reverse,
                                        rotation))
                continue;
            const FloatBox& box = curve->box;
            // A box that holds nothing counts as flat. Otherwise a curve from z 5 to 5.0005 is
            // flat, and one from 5 to 5.002 is not.
            flat = box.count == 0 || box.zmax - box.zmin < kFlatCurveExtent;
        }

        // The offset is applied to a list added to the profile, not to the source list. Without a
        // source list these steps are skipped, yet the chains are still collected below.
        COffsetSpanList* copy = nullptr;
        if (profile.sourceList) {
            copy = &profile.AddList();
            copy->CopyProfile(*profile.sourceList);
            copy->OffsetAll(offset);
            // The order matters: spans are moved first, then joined, then resolved. An offset of
            // 0.5 on a flat curve gets all three steps, one of 5e-7 is too small to be joined but
            // is still resolved, and one of 0 gets neither joining nor resolving.
            if (std::fabs(offset) > kJoinOffset)
                copy->JoinAllNeighbours();
            if (flat && !noOffset)
                copy->ResolveProfile();
        }
        if (copy) {
            StringList messages;
            // Gouges are reported but do not stop the curve: its chains are written all the same.
            if (copy->ReportGouges(messages)) {
                for (const CString& text : messages.Elements())
                    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
                // The user is told, but the run does not wait for an answer.
                TellUser(GetDatabase(), MessageText(kMsgToolpathMayContainLoops), kLogWarning);
            }
        }
        WriteChains(profile, child);
        child.SetProgress(1.0f);
    }
    return true;
}

void EvaMachineAlongCurvePlan::WriteChains(COffsetProfileBuilder& profile, LiveWorkUnit& unit)
{
    profile.CollectLoops();
    for (COffsetSpan* first : profile.loops) {
        // Set up anew for each loop, because the member still carries the one before it.
        thinToolpath.Init(thinSettings, CPipeThinSettings{});
        bool started = false;
        // The walk ends at a span without a successor, which is an open chain, or on coming back
        // to the first. For a closed chain A, B, C it gives the start of A and then the ends of A,
        // B and C.
        for (COffsetSpan* span = first; span;) {
            span->state = 6;
            if (!started) {
                // A span without a start point begins the pass at its end.
                const OffsetPoint* start = span->start ? span->start.get() : span->end.get();
                thinToolpath.StartPass({start->x, start->y, start->z}, false,
                                       CPipeThinToolpath::kGeneralPassKind, false);
                started = true;
            }
            // Only the end is added, as the pass already stands at the end of the span before it.
            const PipePoint end{span->end->x, span->end->y, span->end->z};
            if (span->kind == COffsetSpan::kLine) {
                thinToolpath.AddPoint(end, true);
            } else if (const OffsetPoint* centre = span->GetCentre()) {
                // The radius goes in without its sign; the direction of the arc is given by the
                // span's flag, negated for this call.
                thinToolpath.AddArcPoint(end, {centre->x, centre->y}, std::fabs(span->GetRadius()),
                                         !span->counterclockwise, false, true);
            }
            COffsetSpan* next = span->Successor();
            if (!next || next == first)
                break;
            span = next;
        }
        if (!started)
            continue;
        thinToolpath.EndChain();

        CEntityKey key = kNoEntity;
        // A fresh list for each loop, so that the trimming below gets the fragments of this loop
        // alone.
        EntityList frags;
        {
            LiveWorkUnit write(unit, 0.5f);
            // The last argument is the number of output fragments before this one is added, so it
            // grows with each toolpath kept.
            thinToolpath.WriteToolpath(key, Database(), frags, nullptr,
                                       kTypeTessToolpathMachineAlongCurve, write,
                                       static_cast<std::int32_t>(OutputFrags().Size()));
        }
        // No key means no toolpath was written, so there is nothing to add or trim for this loop.
        if (key == kNoEntity)
            continue;
        AddOutputFrag(key);
        LiveWorkUnit trim(unit, 0.8f);
        // A null boundary set is passed when trimming to boundaries is off; the call itself is
        // made either way.
        TrimPasses(frags, m_trimToBoundaries ? &TrimBoundaryBoxSet() : nullptr, trim);
    }
}
