/*
 * Draws a toolpath collection and hands its points to visitors, keeping the tool shape, tool axis
 * and replay range beside the inherited members. The constructor loads the tool; UpdateMembers
 * then derives the axis and the first replay range, once there are members to read. DrawMembers
 * decides the tick length, lets the base class draw with it and adds the start marker. In partial
 * display both visit methods go to VisitPartial, which relies on the shape, axis and replay
 * positions set by those earlier steps.
 */
#include "Display/EvaToolpathCollection.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaToolpathFrag.h"
#include "Display/FragRangeVisit.h"
#include "Display/TessDisplay.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {
constexpr std::int32_t kModeAxisTicks = 19;
constexpr std::int32_t kModeAxisArrows = 20;
constexpr std::int32_t kStartMarkerElement = 2;
constexpr std::int32_t kStartMarkerStyle = 4;
constexpr double kStartMarkerHalfSize = 2;
constexpr double kTickFactor = 0.1;
constexpr double kDegreesPerRadian = 180.0 / M_PI;

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// A positive angle turns +y towards +z: (0, 1, 0) by 90 degrees gives (0, 0, 1).
Cxyz<double> RotateX(const Cxyz<double>& p, double degrees)
{
    const double r = degrees / kDegreesPerRadian, c = std::cos(r), s = std::sin(r);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

// A positive angle turns +z towards +x: (0, 0, 1) by 90 degrees gives (1, 0, 0).
Cxyz<double> RotateY(const Cxyz<double>& p, double degrees)
{
    const double r = degrees / kDegreesPerRadian, c = std::cos(r), s = std::sin(r);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

const EvaToolpathFrag& FragMember(EvaTessBase* member)
{
    // The cast also yields null for a null member, so both cases raise the same exception and
    // callers can use the reference unchecked.
    const auto* frag = dynamic_cast<const EvaToolpathFrag*>(member);
    if (!frag)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
    return *frag;
}

// A frag's first and last position in its own direction.
FragPosition FirstPosition(const EvaToolpathFrag& frag)
{
    return frag.GetFragStartPosition();
}

FragPosition LastPosition(const EvaToolpathFrag& frag)
{
    return frag.GetFragEndPosition();
}
}  // namespace

EvaToolpathCollection::EvaToolpathCollection(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaDrawTessBoundaryCollection(database, key, primaryMode, secondaryMode, depth)
{
    // The unset code marks a replay that has no place yet; UpdateMembers tests it to place the
    // replay once.
    m_replayEnd.position.index = FragPosition::kUnsetIndex;
    m_replayEnd.position.code = FragPosition::kUnset;
    m_replayStart = m_replayEnd;
    LoadToolShape(true);
}

EvaToolpathCollection::~EvaToolpathCollection() = default;

void EvaToolpathCollection::LoadToolShape(bool onlyWithToolSettings)
{
    HoldEntity();
    const auto* collection = dynamic_cast<const CTessBoundaryCollection*>(GetEntity());
    if (!collection) {
        ReleaseEntity();
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    }
    // A recorded tool is built on either call. A tool of another mode waits until partial display
    // asks for it with the flag clear, and kModeNone builds nothing.
    const bool toolSet = collection->toolMode == CTessBoundaryCollection::kModeToolRecorded;
    if (collection->toolMode != CTessBoundaryCollection::kModeNone &&
        (toolSet || !onlyWithToolSettings))
        m_toolShape = CToolShape::Build(collection->toolGeometry, collection->shaftProfile);
    // Copied for every tool mode, so that the rotation can be used later without holding the
    // entity.
    m_toolAngles[0] = collection->aRotation;
    m_toolAngles[1] = collection->bRotation;
    m_toolAngles[2] = collection->cRotation;
    ReleaseEntity();
}

bool EvaToolpathCollection::HasToolRotation() const
{
    return m_toolAngles[0] != 0 || m_toolAngles[1] != 0 || m_toolAngles[2] != 0;
}

void EvaToolpathCollection::ComputeToolAxis()
{
    if (IsEmpty())
        return;
    // The axis comes from the first segment of the first frag. If that segment is not loaded or
    // its vector is zero, the z axis stands in.
    CFragIterator walk(FragMember(GetMember(0)), false);
    m_toolAxis = walk.loaded && LengthSquared(walk.startVector) > 0 ? walk.startVector
                                                                    : Cxyz<double>{0, 0, 1};
    if (!HasToolRotation())
        return;
    const Quaternion q =
        QuaternionFromEulerAngles({m_toolAngles[0], m_toolAngles[1], m_toolAngles[2]});
    m_toolAxis = QuaternionRotate(q, m_toolAxis);
    // Brings the turned axis to unit length; the divisor 1 keeps a zero vector from dividing by
    // zero.
    const double length = Length(m_toolAxis);
    m_toolAxis = m_toolAxis / (length == 0 ? 1.0 : length);
}

void EvaToolpathCollection::ResetReplay()
{
    if (IsEmpty())
        return;
    const FragPosition first = FirstPosition(FragMember(GetMember(0)));
    // Both ends lie at the start of frag 0, so the range has no length until a caller moves one of
    // them.
    m_replayStart = {first, 0};
    m_replayEnd = {first, 0};
}

void EvaToolpathCollection::UpdateMembers(bool release)
{
    // The base class is told not to release, since the release belongs after the work on the
    // members below.
    EvaDrawTessBoundaryCollection::UpdateMembers(false);
    if (!IsEmpty()) {
        ComputeToolAxis();
        // A replay that already has a place keeps it through later updates.
        if (m_replayEnd.position.code == FragPosition::kUnset)
            ResetReplay();
    }
    if (release)
        ReleaseEntity();
}

bool EvaToolpathCollection::SetPartialDisplay(bool partial)
{
    // Read before the base class changes the flag, because the replay is reset just on the change
    // from off to on; switching on twice keeps its place.
    const bool was = IsPartialDisplay();
    if (partial && !m_toolShape.IsValid()) {
        LoadToolShape(false);
        // LoadToolShape has read the angles again, and the axis depends on them.
        ComputeToolAxis();
    }
    if (!was && partial && !IsEmpty())
        ResetReplay();
    return EvaDrawTessBoundaryCollection::SetPartialDisplay(partial);
}

bool EvaToolpathCollection::HasToolAxes() const
{
    if (IsEmpty())
        return false;
    const CToolpathFrag& frag = FragMember(GetMember(0)).GetFrag();
    const CEntityHolderR<CTessToolpath> toolpath(&GetDatabase(), frag.toolpathKey);
    return toolpath->toolAxes.PointCount() == toolpath->points.PointCount();
}

void EvaToolpathCollection::DecideTickLength(float scale)
{
    // The length is worked out again when the mode changes, not on each drawing. Deciding it while
    // the collection is empty would store 0 for that mode, hence the call after UpdateMembers.
    const std::int32_t mode = GetDisplayMode(scale);
    if (mode == m_lastDisplayMode)
        return;
    m_tickLength = 0;
    if ((mode == kModeAxisTicks || mode == kModeAxisArrows) && !IsEmpty() && HasToolAxes()) {
        const CEntityHolderR<CTessBoundaryCollection> collection(&GetDatabase(), GetEntityKey());
        const CToolGeometry& tool = collection->toolGeometry;
        const std::vector<double>& body = tool.ToolBodyDefinition.Elements();
        // The last body element is added to the flute length: 30 and 50 give a tick of 0.1 * 80 =
        // 8. An empty body definition counts as 0.
        const double bodyEnd = body.empty() ? 0.0 : body.back();
        m_tickLength = static_cast<float>(kTickFactor * (tool.ToolFluteLength + bodyEnd));
    }
    m_lastDisplayMode = mode;
}

std::int32_t EvaToolpathCollection::DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                                                std::int32_t restart, std::int32_t pass)
{
    // The ticks are decided over the members, which the first drawing makes.
    GLint glMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &glMode);
    // Members are left as they are while picking and in pass 1.
    if (glMode != GL_SELECT && pass != 1)
        UpdateMembers(true);
    DecideTickLength(scale);
    // The context carries the length to the frags during the base class drawing. It is cleared
    // afterwards so that the marker and later drawings get no ticks.
    context.m_tickLength = m_tickLength;
    const std::int32_t result =
        EvaDrawTessBoundaryCollection::DrawMembers(context, scale, renderMode, restart, pass);
    context.m_tickLength = 0;
    if (IsEmpty())
        return result;
    HoldEntity();
    if (renderMode) {
        context.m_colorKeys.Clear();
        ReadAttributeColors(GetMember(0)->GetEntityKey(), GetDatabase(), context.m_colorKeys);
    } else {
        context.m_colorKeys.Clear();
        // GL names have 32 bits, so the low half of the key is used. The push and the pop below
        // hang on the same flag and must stay balanced.
        glPushName(static_cast<GLuint>(GetEntityKey() & 0xFFFFFFFFu));
    }
    context.m_displayStyle = kStartMarkerStyle;
    if (GetEntityType() == kTypeTessToolpathCollection)
        DrawStartMarker(context);
    if (!renderMode)
        glPopName();
    ReleaseEntity();
    return result;
}

void EvaToolpathCollection::DrawStartMarker(CTessDisplay& context)
{
    const CToolpathFrag& frag = FragMember(GetMember(0)).GetFrag();
    const CEntityHolderR<CTessToolpath> toolpath(&GetDatabase(), frag.toolpathKey);
    if (frag.passIndex >= toolpath->passes.size())
        return;
    const GridC& grid = toolpath->passes[frag.passIndex];
    if (grid.count == 0)
        return;
    // A reversed frag begins at the far end of its grid: of 5 entries it takes entry 4, otherwise
    // entry 0.
    const std::uint64_t index = grid.GetGridVal(frag.reversed ? grid.count - 1 : 0).PointIndex();
    if (index >= toolpath->points.PointCount())
        return;
    const Cxyz<float> pf = toolpath->points.Point(index);
    const Cxyz<double> p{pf.x, pf.y, pf.z};
    Cxyz<double> axis{0, 0, 1};
    if (toolpath->toolAxes.PointCount() > 0 && index < toolpath->toolAxes.PointCount()) {
        const Cxyz<float> a = toolpath->toolAxes.Point(index);
        axis = {a.x, a.y, a.z};
    }
    // Tilt and turn carry the z axis onto the tool axis: (1, 0, 0) gives tilt 0 and turn 90, (0,
    // 1, 0) gives tilt 90 and turn 0. The clamp keeps a component rounded just past 1 from making
    // asin return NaN. An axis close to y has no useful turn, so 0 is taken.
    const double tilt = std::asin(std::clamp(axis.y, -1.0, 1.0)) * kDegreesPerRadian;
    const double turn = std::fabs(axis.x) >= 0.001 || std::fabs(axis.z) >= 0.001
                            ? std::atan2(axis.x, axis.z) * kDegreesPerRadian
                            : 0.0;
    const auto corner = [&](double dx, double dy) {
        const Cxyz<double> local{dx, dy, 0};
        return Single(p + RotateY(RotateX(local, -tilt), turn));
    };
    const double h = kStartMarkerHalfSize;
    const Cxyz<float> c[4] = {corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h)};
    const Cxyz<float> d = Single(axis);
    // The sides passing true begin where the line before ended; the diagonals begin elsewhere and
    // pass false.
    context.DrawLine(c[0], c[1], false, kStartMarkerElement, d, d);
    context.DrawLine(c[1], c[2], true, kStartMarkerElement, d, d);
    context.DrawLine(c[2], c[3], true, kStartMarkerElement, d, d);
    context.DrawLine(c[3], c[0], true, kStartMarkerElement, d, d);
    context.DrawLine(c[0], c[2], false, kStartMarkerElement, d, d);
    context.DrawLine(c[1], c[3], false, kStartMarkerElement, d, d);
    context.EndPrimitive();
}

void EvaToolpathCollection::VisitMembersClipped(CClippedPointVisitor& visitor)
{
    if (IsPartialDisplay())
        VisitPartial(visitor);
    else
        EvaDrawTessBoundaryCollection::VisitMembersClipped(visitor);
}

void EvaToolpathCollection::VisitMembers(CPointVisitor& visitor)
{
    if (IsPartialDisplay())
        VisitPartial(visitor);
    else
        EvaDrawTessBoundaryCollection::VisitMembers(visitor);
}

void EvaToolpathCollection::VisitPartial(CPointVisitor& visitor)
{
    if (IsEmpty() || m_replayEnd.position.IsUnset())
        return;
    // m_toolAxis was turned when it was computed, so here the position alone needs the same
    // rotation.
    Cxyz<double> position = m_replayEnd.position.point;
    if (HasToolRotation())
        position = QuaternionRotate(
            QuaternionFromEulerAngles({m_toolAngles[0], m_toolAngles[1], m_toolAngles[2]}),
            position);
    auto* measure = dynamic_cast<CMeasureVectorRange*>(&visitor);
    // Measured before the visitor receives its rotation, as the position and axis are already
    // turned.
    if (measure)
        m_toolShape.MeasureExtent(*measure, m_toolStyles[0], m_toolStyles[1], m_toolStyles[2],
                                  position, m_toolAxis);
    visitor.SetRotation(static_cast<float>(GetARotation()), static_cast<float>(GetBRotation()),
                        static_cast<float>(GetCRotation()));
    const auto last = static_cast<std::int32_t>(GetCount()) - 1;
    // Indices outside the members are cut to the valid range, and a start beyond the end visits no
    // frag.
    const std::int32_t first = std::max(m_replayStart.fragIndex, 0);
    const std::int32_t end = std::min(m_replayEnd.fragIndex, last);
    for (std::int32_t i = first; i <= end; ++i) {
        const EvaToolpathFrag& frag = FragMember(GetMember(static_cast<std::size_t>(i)));
        // With a replay from frag 1 to frag 3, frag 1 runs from the replay start to its own end,
        // frag 2 runs whole, and frag 3 stops at the replay end. If both lie on one frag, both
        // positions bound it.
        const FragPosition from = i == first ? m_replayStart.position : FirstPosition(frag);
        const FragPosition to = i == end ? m_replayEnd.position : LastPosition(frag);
        if (measure) {
            VisitFragRange(frag, *measure, from, to, 1, 0);
            continue;
        }
        CFragIterator walk(frag, from, to);
        bool started = false;
        do {
            // In a do loop, continue still evaluates the condition, so the walk moves on. Three
            // loaded segments give four points, the start being added once per frag.
            if (!walk.loaded)
                continue;
            if (!started)
                visitor.AddPoint(Single(walk.start), 0);
            visitor.AddPoint(Single(walk.end), 0);
            started = true;
        } while (walk.Next());
    }
    // Undoes the rotation so that it does not affect what the visitor is given next.
    visitor.SetRotation(0, 0, 0);
}
