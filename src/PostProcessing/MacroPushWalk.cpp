/*
 * Drives a post program through toolpaths as a sequence of events: tapefile, toolpath, frag, then
 * single moves and arcs. RunPushWalk looks up the handlers first, since the later steps choose
 * their path by which of them exist; a handler for a whole level replaces the events below it.
 * Points are kept in the stored frame and rotated into machine coordinates just before they are
 * passed on, while the last position stays unrotated to detect gaps between frags. Arcs go to the
 * most fitting arc handler or are broken into straight moves. A false result travels back up and
 * ends the walk.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Geometry/ArcSpan3D.h"
#include "Geometry/ChordCount.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroFunction.h"
#include "Macro/MacroMessages.h"
#include "Macro/RuntimeContext.h"
#include "PostProcessing/AntiVibration.h"
#include "PostProcessing/MacroPostProcessor.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "PostProcessing/PushWalkSupport.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
// Indexed by EHandler, so the names must keep the order of the enum. A missing entry at the end
// would still compile and leave a null name, so a new handler needs its line here as well as in
// the enum.
constexpr const char* kHandlerNames[CMacroPostProcessor::kHandlerCount] = {
    "ppTapefile",
    "ppTapefileBegin",
    "ppTapefileEnd",
    "ppToolpath",
    "ppToolpathBegin",
    "ppToolpathEnd",
    "ppMultiAxisToolpathBegin",
    "ppMultiAxisToolpathEnd",
    "ppFrag",
    "ppFragBegin",
    "ppFragEnd",
    "ppSetFeedrate",
    "ppGoto",
    "ppGeneralArc",
    "ppGotoHArc",
    "ppGotoHArcBegin",
    "ppGotoHArcEnd",
    "ppGotoHelix",
    "ppGotoHelixBegin",
    "ppGotoHelixEnd",
    "ppGotoVArc",
    "ppGotoVArcBegin",
    "ppGotoVArcEnd",
    "ppMultiAxisGoto",
    "ppCycleSpotDrilling",
    "ppCycleSpotDrillingWithDwell",
    "ppCycleDeepDrilling",
    "ppCycleFastDeepDrilling",
    "ppCycleReaming",
    "ppCycleReamingWithDwell",
    "ppCycleTapping",
    "ppCycleBoring",
    "ppCycleFineBoring",
    "ppCycleBoreMilling",
};

// The output of the plan that holds the toolpath to walk. Programs see the same number as
// eToolpaths and eLinkPassesOut.
constexpr std::int32_t kParamToolpath = 6960;
// Leads from a toolpath plan to the plan it was made from; the preamble calls it eToolpathIn.
constexpr std::int32_t kParamToolpathIn = 6966;

// Absorbs rounding in stored heights, which would otherwise make a level move look like a sloping
// one.
constexpr double kFlatMove = 1e-6;  // mm of height change a flat move may have
// Deviation of chords from the arc, used when the program sets no usable tolerance of its own.
constexpr double kDefaultArcTolerance = 0.01;
// The finest chord tolerance, relative to the radius: bounds the chords of
// one arc at some 70,000 a turn, however small the program's tolerance.
constexpr double kFinestRelativeTolerance = 1e-9;

// A move's code tells ramp moves of the flat kind from the rest.
std::int32_t BaseMoveCode(std::int32_t toolpathType)
{
    if (toolpathType == kTypeTessToolpathRampUp)
        return 2;
    if (toolpathType == kTypeTessToolpathRampDown)
        return 1;
    return 0;
}

// The start or end of a frag whose segments are all degenerate: the frag's
// own recorded positions.
Cxyz<double> FragStart(CEntityDatabase& database, const CToolpathBuffer::FragListEntry& frag)
{
    // front() needs at least one segment, so the frag record is asked only when the list is empty.
    // Either way the point is in the stored frame and the caller rotates it.
    if (!frag.segments.empty())
        return frag.segments.front().start;
    return FragTravelEnds(database, frag.fragKey).first;
}

Cxyz<double> FragEnd(CEntityDatabase& database, const CToolpathBuffer::FragListEntry& frag)
{
    if (!frag.segments.empty())
        return frag.segments.back().end;
    return FragTravelEnds(database, frag.fragKey).second;
}
}  // namespace

const char* CMacroPostProcessor::HandlerName(EHandler handler)
{
    return kHandlerNames[handler];
}

CEntityDatabase& CMacroPostProcessor::Database() const
{
    // Needs an open context, which ResolveHandlers has checked at the start of the walk. Without a
    // database it raises instead of returning, so callers can use the reference directly.
    CEntityDatabase* database = Context()->Database();
    if (!database)
        ThrowMacroRuntimeException(nullptr, 0);
    return *database;
}

void CMacroPostProcessor::LogMissingHandler(EHandler handler) const
{
    CLogFilePtr(kLogError, Context()->Database())
        .AppendString(MessageText(kMsgSystemPrototypeFailed, HandlerName(handler)));
}

bool CMacroPostProcessor::CallHandler(EHandler handler, MList* result,
                                      std::initializer_list<MList*> arguments)
{
    // The array behind a braced list lives until the call's full expression ends, so the span over
    // it is valid for the whole call but must not be kept.
    return CallHandler(handler, result,
                       std::span<MList* const>(arguments.begin(), arguments.size()));
}

bool CMacroPostProcessor::CallHandler(EHandler handler, MList* result,
                                      std::span<MList* const> arguments)
{
    CMacroFunction* function = m_handlers[handler];
    // A missing handler counts as success, which lets a program define only the events it cares
    // about. Where an event must not be dropped, the caller has to test Handler itself, as the
    // multi-axis walk does.
    if (!function)
        return true;
    const std::size_t declared = function->Parameters().size();
    // Checked before the call because first(declared) below requires that many arguments to exist.
    // A ppGoto with four parameters fails here, as the event passes three.
    if (declared > arguments.size()) {
        CLogFilePtr(kLogError, Context()->Database())
            .AppendString(MessageText(kMsgHandlerParameterCount, HandlerName(handler)));
        return false;
    }
    // The program may leave out trailing parameters: a ppGoto declared with two receives the
    // position and the feed, but not the move code.
    return Context()->CallFunctionObject(function, result, arguments.first(declared));
}

bool CMacroPostProcessor::CallBoolHandler(EHandler handler, std::initializer_list<MList*> arguments)
{
    return CallBoolHandler(handler, std::span<MList* const>(arguments.begin(), arguments.size()));
}

bool CMacroPostProcessor::CallBoolHandler(EHandler handler, std::span<MList* const> arguments)
{
    BoolList result;
    // The order matters: the answer is read only after a successful call that left one. A missing
    // handler therefore gives false here, although CallHandler itself returns true for it.
    return CallHandler(handler, &result, arguments) && !result.IsEmpty() &&
           result.Elements().front();
}

void CMacroPostProcessor::SetLastPosition(const Cxyz<double>& position, const Cxyz<double>& axis)
{
    // The position is given in the stored frame, not in machine coordinates, because the walk
    // compares it with the unrotated start of the next frag.
    m_lastPositionValid = true;
    m_lastPosition = {position.x, position.y, position.z, axis.x, axis.y, axis.z};
}

bool CMacroPostProcessor::CallGoto(const Cxyz<double>& position, double feed, std::int32_t moveCode)
{
    // Expects a position already in machine coordinates. Join moves, lines and arc chords of
    // three-axis frags all come through here, so the member lists are refilled for each move.
    SetSingle(m_point, position);
    SetSingle(m_feed, feed);
    SetSingle(m_moveCode, moveCode);
    return CallHandler(kGoto, nullptr, {&m_point, &m_feed, &m_moveCode});
}

bool CMacroPostProcessor::ResolveHandlers()
{
    CMacroRuntimeContext* context = Context();
    if (!context)
        return false;
    const CMacroEnvironment& environment = context->Environment();
    // Names the program does not define leave null in their slot, which also overwrites a pointer
    // from an earlier walk.
    for (std::size_t i = 0; i < kHandlerCount; ++i)
        m_handlers[i] = environment.FindFunctionByName(kHandlerNames[i]);
    return true;
}

bool CMacroPostProcessor::RunPushWalk(LiveWorkUnit& unit, const EntityList& toolpaths,
                                      std::int32_t units, const CString& fileName)
{
    // Must come first: the walk reads m_handlers from its first step, and a null context is caught
    // here before it is used below.
    if (!ResolveHandlers())
        return Fail("it is not open");
    // The one message covers every false of the walk, including a handler with too many parameters
    // or a required multi-axis handler that is absent.
    if (!Context()->RunThenEndResources(
            [&] { return WalkTapefile(unit, toolpaths, units, fileName); }))
        return Fail("a handler of the post program answered false");
    return true;
}

bool CMacroPostProcessor::WalkTapefile(LiveWorkUnit& unit, const EntityList& toolpaths,
                                       std::int32_t units, const CString& fileName)
{
    // Handlers take non-const lists, so they get a copy; the loop below reads the caller's list
    // and does not depend on what becomes of the copy.
    EntityList keys = toolpaths;
    IntList unitList;
    unitList.Add(units);
    StringList fileNames;
    fileNames.Add(fileName);
    // A program with ppTapefile writes the whole output itself: no toolpath is walked, and
    // ppTapefileBegin and ppTapefileEnd are not called.
    if (Handler(kTapefile))
        return CallHandler(kTapefile, nullptr, {&keys, &unitList, &fileNames});
    if (!CallHandler(kTapefileBegin, nullptr, {&keys, &unitList, &fileNames}))
        return false;
    const std::uint64_t count = toolpaths.Size();
    // With no toolpaths the loop is skipped, so the division by count never meets zero, and the
    // begin and end handlers are still called. With four toolpaths the child units get 0.25, 0.5,
    // 0.75 and 1.
    for (std::uint64_t i = 0; i < count; ++i) {
        LiveWorkUnit child(unit, static_cast<float>(i + 1) / static_cast<float>(count));
        if (!WalkToolpath(child, toolpaths.Elements()[i]))
            return false;
    }
    return CallHandler(kTapefileEnd, nullptr, {&keys, &unitList, &fileNames});
}

bool CMacroPostProcessor::WalkToolpath(LiveWorkUnit& unit, CEntityKey toolpathPlan)
{
    EntityList toolpath;
    toolpath.Add(toolpathPlan);
    // ppToolpath takes over the toolpath before its plan is opened, so this also applies to
    // drilling and multi-axis toolpaths.
    if (Handler(kToolpath))
        return CallHandler(kToolpath, nullptr, {&toolpath});
    CEntityDatabase& database = Database();
    EvaPlan plan(database, toolpathPlan);
    // Starts as no entity, and the test below asks for the plan type of the source only when there
    // is one.
    CEntityKey source = kNoEntity;
    plan.TryGetEntityKeyParameter(kParamToolpathIn, source);
    // The drilling cycle linking plan may be posted as it stands, without a
    // toolpath plan over it.
    if (PlanTypeOf(database, toolpathPlan) == kTypeDrillingCycleLinkingPlan ||
        (source != kNoEntity && PlanTypeOf(database, source) == kTypeDrillingCycleLinkingPlan))
        return WalkDrillingToolpath(unit, toolpathPlan);

    CToolpathBuffer buffer(&database, plan.GetPlan().FindOutputKey(kParamToolpath));
    // Done before anything is read from the buffer, so that the start point, the frags and the end
    // point all come from the same state of it.
    ApplyAntiVibrationStepup(database, toolpathPlan, buffer);
    // Both forms are needed: ppFrag receives the three angles, while points and axes are turned
    // with the quaternion made from them.
    const SAngleTriple angles = ToolRotationAngles(plan);
    const Quaternion rotation = QuaternionFromEulerAngles(angles);
    const bool multiAxis = buffer.isMultiAxis;
    // CallHandler would pass over these events in silence and report success with the moves
    // missing. They are therefore required up front, even for a toolpath without frags.
    if (multiAxis)
        for (EHandler required : {kMultiAxisToolpathBegin, kMultiAxisToolpathEnd, kMultiAxisGoto})
            if (!Handler(required)) {
                LogMissingHandler(required);
                return false;
            }
    // front() and back() below need at least one frag; an empty toolpath succeeds without begin or
    // end events.
    if (buffer.frags.empty())
        return true;

    PointList start, startAxis;
    const CToolpathBuffer::FragListEntry& first = buffer.frags.front();
    start.Add(QuaternionRotate(rotation, FragStart(database, first)));
    bool answer = false;
    if (multiAxis) {
        // A first frag without segments has no tool axis, so the upright one of the stored frame
        // stands in and is rotated like a real one.
        const Cxyz<double> axis =
            first.segments.empty() ? Cxyz<double>{0, 0, 1} : first.segments.front().startAxis;
        startAxis.Add(QuaternionRotate(rotation, axis));
        answer = CallHandler(kMultiAxisToolpathBegin, nullptr, {&toolpath, &start, &startAxis});
    } else {
        answer = CallHandler(kToolpathBegin, nullptr, {&toolpath, &start});
    }
    // Each toolpath starts afresh: its first frag must not be joined by a move from the end of the
    // toolpath before it.
    m_lastPositionValid = false;
    m_lastPosition = {};
    if (!answer)
        return false;
    {
        LiveWorkUnit child(unit, 1.0f);
        const std::uint64_t count = buffer.frags.size();
        for (std::uint64_t j = 0; j < count; ++j) {
            const CToolpathBuffer::FragListEntry& frag = buffer.frags[j];
            // The whole toolpath goes one way or the other; the buffer's flag decides, not the
            // single frag.
            if (!(multiAxis ? WalkMultiAxisFrag(frag, rotation) : WalkFrag(frag, angles, rotation)))
                return false;
            child.SetProgress(j, count);
        }
    }
    const CToolpathBuffer::FragListEntry& last = buffer.frags.back();
    PointList end, endAxis;
    end.Add(QuaternionRotate(rotation, FragEnd(database, last)));
    if (!multiAxis)
        return CallHandler(kToolpathEnd, nullptr, {&toolpath, &end});
    // Mirrors the start: the end axis of the last segment, or the upright axis if the last frag
    // has none.
    const Cxyz<double> axis =
        last.segments.empty() ? Cxyz<double>{0, 0, 1} : last.segments.back().endAxis;
    endAxis.Add(QuaternionRotate(rotation, axis));
    return CallHandler(kMultiAxisToolpathEnd, nullptr, {&toolpath, &end, &endAxis});
}

bool CMacroPostProcessor::WalkFrag(const CToolpathBuffer::FragListEntry& frag,
                                   const SAngleTriple& angles, const Quaternion& rotation)
{
    EntityList fragList;
    fragList.Add(frag.fragKey);
    const CToolpathBuffer::SegmentList& segments = frag.segments;
    // Closes a gap between frags. If the last one ended at (10, 0, 5) and this one starts at (10,
    // 2, 5), a move to the new start goes out before the frag's own events. The comparison is
    // exact and made in the stored frame, so rounding from the rotation cannot cause extra moves.
    if (m_lastPositionValid && !segments.empty()) {
        const Cxyz<double>& start = segments.front().start;
        if (start != Cxyz<double>{m_lastPosition[0], m_lastPosition[1], m_lastPosition[2]})
            CallGoto(QuaternionRotate(rotation, start), segments.front().feedFactor, 0);
    }
    // With ppFrag the program handles the segments itself, so neither ppFragBegin and ppFragEnd
    // nor the move events follow.
    if (Handler(kFrag)) {
        RealList a, b, c;
        a.Add(angles.a);
        b.Add(angles.b);
        c.Add(angles.c);
        if (!CallHandler(kFrag, nullptr, {&fragList, &a, &b, &c}))
            return false;
        // The program wrote the frag itself; the next frag still joins its end.
        if (!segments.empty())
            SetLastPosition(segments.back().end, {0, 0, 1});
        return true;
    }
    const bool begun = CallHandler(kFragBegin, nullptr, {&fragList});
    std::int32_t baseCode = 0;
    {
        // The block keeps the record held only while its type is read, so it is released before
        // the handlers of the segments run.
        const CEntityHolderR<CToolpathFrag> record(&Database(), frag.fragKey);
        baseCode = BaseMoveCode(record->toolpathType);
    }
    if (!begun)
        return false;
    for (const CToolpathBuffer::FragSeg& segment : segments) {
        bool answer = false;
        if (segment.isLine) {
            // Only level lines carry the ramp code. In a ramp-up frag, a line from z 5 to z 5 gets
            // 2, while one from z 5 to z 6 gets 0, as do all lines of frags that are not ramps.
            const bool flat = std::abs(segment.end.z - segment.start.z) < kFlatMove;
            answer = CallGoto(QuaternionRotate(rotation, segment.end), segment.feedFactor,
                              flat ? baseCode : 0);
        } else {
            // The axis carries the direction of turn: down for clockwise, up for the other way.
            // OutputHorizontalArc reads it back from the sign of z, after the rotation. A vertical
            // arc brings its own axis.
            const Cxyz<double> axis = segment.isVerticalArc ? segment.arcAxis
                                      : segment.clockwise   ? Cxyz<double>{0, 0, -1}
                                                            : Cxyz<double>{0, 0, 1};
            answer =
                OutputArc(QuaternionRotate(rotation, segment.start),
                          QuaternionRotate(rotation, segment.centre),
                          QuaternionRotate(rotation, segment.end), segment.radius,
                          QuaternionRotate(rotation, axis), !segment.isHelix, segment.feedFactor);
        }
        if (!answer)
            return false;
        // Recorded only after the move succeeded and without rotation, ready for the gap test of
        // the next frag. The axis is fixed because these frags do not tilt the tool.
        SetLastPosition(segment.end, {0, 0, 1});
    }
    return CallHandler(kFragEnd, nullptr, {&fragList});
}

bool CMacroPostProcessor::WalkMultiAxisFrag(const CToolpathBuffer::FragListEntry& frag,
                                            const Quaternion& rotation)
{
    EntityList fragList;
    fragList.Add(frag.fragKey);
    const CToolpathBuffer::SegmentList& segments = frag.segments;
    // Rotates the position and the tool axis alike. It fills the same m_point and m_feed as
    // CallGoto, so the two must not be prepared at the same time.
    auto callGoto = [&](const Cxyz<double>& point, const Cxyz<double>& axis, double feed) {
        SetSingle(m_point, QuaternionRotate(rotation, point));
        SetSingle(m_axis, QuaternionRotate(rotation, axis));
        SetSingle(m_feed, feed);
        return CallHandler(kMultiAxisGoto, nullptr, {&m_point, &m_axis, &m_feed});
    };
    if (m_lastPositionValid && !segments.empty()) {
        const CToolpathBuffer::FragSeg& first = segments.front();
        const std::array<double, 6> start{first.start.x,     first.start.y,     first.start.z,
                                          first.startAxis.x, first.startAxis.y, first.startAxis.z};
        // All six numbers are compared, so a tool that stays at the same point but changes its
        // axis between frags also gets a joining move.
        if (start != m_lastPosition)
            callGoto(first.start, first.startAxis, first.feedFactor);
    }
    if (!CallHandler(kFragBegin, nullptr, {&fragList}))
        return false;
    for (const CToolpathBuffer::FragSeg& segment : segments) {
        // Multi-axis output has straight moves only; an arc segment ends the walk with false.
        if (!segment.isLine || !callGoto(segment.end, segment.endAxis, segment.feedFactor))
            return false;
        SetLastPosition(segment.end, segment.endAxis);
    }
    return CallHandler(kFragEnd, nullptr, {&fragList});
}

// An axis of a rotated toolpath keeps a rounding residue in the components
// that the rotation cleared; such a residue does not tilt the arc.
bool CMacroPostProcessor::OutputArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                                    const Cxyz<double>& end, double radius,
                                    const Cxyz<double>& axis, bool planar, double feed)
{
    // Comes before the sorting by axis: a program with ppGeneralArc gets arcs and helices in any
    // orientation through this one handler, and the last argument tells a flat arc from a helix.
    if (Handler(kGeneralArc)) {
        PointList s, c, e, v;
        s.Add(start);
        c.Add(centre);
        e.Add(end);
        v.Add(axis);
        RealList r;
        r.Add(radius);
        BoolList flat;
        flat.Add(planar);
        return CallHandler(kGeneralArc, nullptr, {&s, &c, &e, &r, &v, &flat});
    }
    // Sorts by the axis in machine coordinates. (0, 0, 1) or (0, 0, -1) is a horizontal arc or
    // helix, (1, 0, 0) with a planar arc a vertical one. A tilted axis such as (0.6, 0, 0.8), or a
    // helix around a level axis, has no event of its own and becomes straight moves.
    if (!IsAxisComponentZero(axis.x) || !IsAxisComponentZero(axis.y)) {
        if (!IsAxisComponentZero(axis.z) || !planar)
            return LineariseArc(ArcSpan3D(start, centre, end, radius, axis, planar), radius, feed);
        return OutputVerticalArc(start, centre, end, radius, axis, feed);
    }
    return OutputHorizontalArc(start, centre, end, radius, axis, planar, feed);
}

bool CMacroPostProcessor::OutputHorizontalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                                              const Cxyz<double>& end, double radius,
                                              const Cxyz<double>& axis, bool planar, double feed)
{
    const ArcSpan3D span(start, centre, end, radius, axis, planar);
    SArcEventLists& lists = m_arc;
    // The last value is the clockwise flag, true when the axis points down. It must come from the
    // rotated axis, since a rotation can turn the arc over.
    lists.Set(start, centre, end, radius, span.Sweep(), axis.z < 0);
    m_arcFeed.SetSingle(feed);
    const EHandler single = planar ? kGotoHArc : kGotoHelix;
    const EHandler begin = planar ? kGotoHArcBegin : kGotoHelixBegin;
    const EHandler finish = planar ? kGotoHArcEnd : kGotoHelixEnd;
    if (Handler(single)) {
        BoolList& result = m_answer;
        // The list is reused between arcs; without clearing, an answer left from an earlier arc
        // could pass for one to this call.
        result.Clear();
        if (!CallHandler(single, &result,
                         {&lists.start, &lists.centre, &lists.end, &lists.radius, &lists.sweep,
                          &lists.flag, &m_arcFeed}) ||
            result.IsEmpty())
            return false;
        // The answer true does not mean done: it asks for the arc as straight moves. False means
        // the program has written the arc, and only a missing answer or a failed call ends the
        // walk.
        return result.Elements().front() ? LineariseArc(span, radius, feed) : true;
    }
    // A named list keeps its array alive to the end of the function, so the begin and end handlers
    // can receive the same arguments.
    const std::initializer_list<MList*> arguments = {&lists.start,  &lists.centre, &lists.end,
                                                     &lists.radius, &lists.sweep,  &lists.flag};
    // Without the single handler the chords are framed by the begin and end events. A program that
    // defines neither still gets the arc, as plain ppGoto moves.
    return CallHandler(begin, nullptr, arguments) && LineariseArc(span, radius, feed) &&
           CallHandler(finish, nullptr, arguments);
}

bool CMacroPostProcessor::OutputVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                                            const Cxyz<double>& end, double radius,
                                            const Cxyz<double>& axis, double feed)
{
    const ArcSpan3D span(start, centre, end, radius, axis, true);
    // The event's flag can only say that the arc lies above or below its centre, so one with ends
    // on both sides goes out as chords. With the centre at z 10, a start at 12 and an end at 8 is
    // such a case; an end at exactly 10 is not.
    if ((start.z > centre.z && end.z < centre.z) || (start.z < centre.z && end.z > centre.z))
        return LineariseArc(span, radius, feed);
    SArcEventLists& lists = m_arc;
    // True when both ends are at or above the centre: with the centre at z 10, ends at 12 and 10
    // give true, ends at 8 and 10 give false.
    lists.Set(start, centre, end, radius, span.Sweep(), centre.z <= start.z && centre.z <= end.z);
    m_arcAxis.SetSingle(axis);
    const std::initializer_list<MList*> arguments = {&lists.start,  &lists.centre, &lists.end,
                                                     &lists.radius, &lists.sweep,  &lists.flag,
                                                     &m_arcAxis};
    if (Handler(kGotoVArc)) {
        BoolList& result = m_answer;
        result.Clear();
        if (!CallHandler(kGotoVArc, &result, arguments) || result.IsEmpty())
            return false;
        // Same meaning as for horizontal arcs: true asks for straight moves, false says the arc is
        // written.
        return result.Elements().front() ? LineariseArc(span, radius, feed) : true;
    }
    return CallHandler(kGotoVArcBegin, nullptr, arguments) && LineariseArc(span, radius, feed) &&
           CallHandler(kGotoVArcEnd, nullptr, arguments);
}

// A tolerance that is not above 0 would give no chord angle at all, and one
// far below the radius's precision an endless run of chords: the first is
// replaced by the default, the second bounded.
bool CMacroPostProcessor::LineariseArc(const ArcSpan3D& span, double radius, double feed)
{
    double tolerance = kDefaultArcTolerance;
    static const CString kToleranceGlobal = "rArcLinearisationTolerance";
    // Looked up for each arc, so a program can change its tolerance between moves. A global that
    // is absent, not a real list or not of exactly one value leaves the default in place without a
    // warning.
    if (const RealList* global = AsRealList(Context()->FindGlobal(kToleranceGlobal));
        global && global->Size() == 1) {
        tolerance = global->Elements().front();
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // also replaced.
        if (!(tolerance > 0)) {
            CLogFilePtr(kLogWarning, Context()->Database())
                .AppendString(
                    MessageText(kMsgArcToleranceNotPositive,
                                FormatReal(tolerance, 15, false, ".", true, false).c_str()));
            tolerance = kDefaultArcTolerance;
        }
    }
    // The bound grows with the radius: at 50 mm no tolerance below 0.00000005 mm is used.
    tolerance = std::max(tolerance, radius * kFinestRelativeTolerance);
    const int chords = SegmentCountForArc(radius, span.Sweep(), tolerance);
    // Starts at 1 because the tool already stands at the start of the arc. Four chords give the
    // parameters 0.25, 0.5, 0.75 and 1, so the last move ends exactly at the end of the span.
    for (int i = 1; i <= chords; ++i)
        if (!CallGoto(span.PointAtParameter(static_cast<double>(i) / chords), feed, 0))
            return false;
    return true;
}
