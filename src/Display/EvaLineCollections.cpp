/*
 * Serves two collections of lines: simple curves, which are only given pick candidates here, and
 * boundaries, which are also drawn and visited. Curve picking decodes the grid values of each pass
 * into edges and arc points. For boundaries m_fragMode decides the path: when it is set, members
 * must be toolpath frags and are shown flat at the collection's offset, otherwise they draw in the
 * ordinary way. Drawing, flat visiting and picking apply the same collection rotation, which
 * UpdateMembers takes from the entity.
 */
#include "Display/EvaLineCollections.h"

#include <GL/gl.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaToolpathFrag.h"
#include "Display/SurfacePick.h"
#include "Display/TessDisplay.h"
#include "Geometry/PointFunctions.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
constexpr std::uint64_t kSkippedEnd = 0x40000000;
// This bit lies inside the four-bit kind field that starts at bit 24, so kinds 4 to 7 and 12 to 15
// carry it. A code of 0x05000000 has the flag and is of kind 5.
constexpr std::uint64_t kDataFlag = 1ull << 26;

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

bool IsSkippedEnd(std::uint64_t code)
{
    // The shifts clear the low 28 bits, index and kind included: 0x44000005 counts as a skipped
    // end, 0x50000000 does not.
    return (code >> 28 << 28) == kSkippedEnd;
}

// A helical arc offers its start, and its end and centre unless the ends
// coincide.
void PickHelix(CSurfacePick& picker, const Cxyz<float>& start, const Cxyz<float>& end,
               const Cxyz<float>& centre)
{
    picker.PickVertex(start);
    if (start.x == end.x && start.y == end.y && start.z == end.z)
        return;
    picker.PickVertex(end);
    picker.PickVertex(centre);
}
}  // namespace

EvaDrawCurveCollection::EvaDrawCurveCollection(CEntityDatabase& database, const CEntityKey& key,
                                               std::int32_t primaryMode, std::int32_t secondaryMode,
                                               std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth, true)
{
}

void EvaDrawCurveCollection::AddPickCandidates(CSurfacePick& picker)
{
    for (std::uint64_t m = 0; m < GetCount(); ++m) {
        CEntityHolderR<CTessSimpleCurve> curve(&GetDatabase(), GetMember(m)->GetEntityKey());
        const MsArray& points = curve->points;
        const std::size_t pointCount = points.PointCount();
        // Strips the flags from a code and checks the index before the point is read, so a damaged
        // grid raises instead of reading past the array.
        const auto at = [&](std::uint64_t code) {
            const std::uint64_t index = code & CGridVal::kIndexMask;
            if (index >= pointCount)
                ThrowSourceLocationException(kMsgBadInputData);
            return points.Point(index);
        };
        for (const GridC& grid : curve->passes) {
            const std::uint64_t n = grid.count;
            // Starts at 1 because each edge needs the value before it; a grid of one value or none
            // offers nothing. For P0, P1, D, P2, P3 with D flagged, the walk offers edge P0-P1,
            // then the points of the arc from P1 to P2, then edge P2-P3.
            for (std::uint64_t k = 1; k < n; ++k) {
                const std::uint64_t code = grid.GetGridVal(k).code;
                if ((code & kDataFlag) == 0) {
                    if (!IsSkippedEnd(code))
                        picker.PickEdge(at(grid.GetGridVal(k - 1).code), at(code));
                    continue;
                }
                const std::uint64_t j = k + 1;
                // A flagged value describes the span to the value after it, so one at the very end
                // has nothing to offer.
                if (j >= n)
                    break;
                const std::uint64_t endCode = grid.GetGridVal(j).code;
                const std::uint64_t kind = (code >> 24) & 0xF;
                // Other flagged kinds offer no points, but their end value is still stepped over
                // below.
                if (!IsSkippedEnd(endCode) && (kind == 4 || kind == 5)) {
                    const Cxyz<float> start = at(grid.GetGridVal(k - 1).code);
                    const Cxyz<float> end = at(endCode);
                    picker.PickVertex(start);
                    // When the ends coincide the start alone is offered, as PickHelix does for
                    // frags.
                    if (!PointsEqual(start, end)) {
                        picker.PickVertex(end);
                        picker.PickVertex(at(code));
                    }
                }
                // Moves on to the span's end, which then serves as the start of the next span.
                k = j;
            }
        }
    }
}

EvaDrawTessBoundaryCollection::EvaDrawTessBoundaryCollection(CEntityDatabase& database,
                                                             const CEntityKey& key,
                                                             std::int32_t primaryMode,
                                                             std::int32_t secondaryMode,
                                                             std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth, false)
{
    // The entity is not kept held after construction: RefreshFragMode opens it for the length of
    // its call, and UpdateMembers holds it again.
    ReleaseEntity();
}

// Answers true only when the mode has changed, and stores the new mode before doing so; a second
// call without a change in the entity answers false.
bool EvaDrawTessBoundaryCollection::RefreshFragMode()
{
    const CEntityHolderR<CTessBoundaryCollection> collection(&GetDatabase(), GetEntityKey());
    const bool fragMode = collection->toolMode == CTessBoundaryCollection::kModeRotationOnly;
    if (fragMode == m_fragMode)
        return false;
    m_fragMode = fragMode;
    return true;
}

void EvaDrawTessBoundaryCollection::UpdateMembers(bool release)
{
    HoldEntity();
    // The rotation is taken once. While the tool mode is kModeNone the flag stays unset and the
    // next update looks again; after that, later changes to the entity's angles are not read here.
    if (!m_rotationTaken) {
        if (const auto* collection = dynamic_cast<const CTessBoundaryCollection*>(GetEntity());
            collection && collection->toolMode != CTessBoundaryCollection::kModeNone) {
            SetRotation(collection->aRotation, collection->bRotation, collection->cRotation);
            m_rotationTaken = true;
        }
    }
    EvaTessBaseCollection::UpdateMembers(release);
}

std::int32_t EvaDrawTessBoundaryCollection::DrawMembers(CTessDisplay& context, float scale,
                                                        bool renderMode, std::int32_t restart,
                                                        std::int32_t pass)
{
    if (IsPartialDisplay())
        return 0;
    GLint glMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &glMode);
    // Picking and pass 1 go over the members as they stand, which keeps the stored next-member
    // index fitting the list.
    if (glMode != GL_SELECT && pass != 1)
        UpdateMembers(true);
    // Starts over when asked to or when the last drawing reached the end. With 5 members and a
    // non-zero restart, a next member of 3 continues at 3, while 5 goes back to 0.
    if (restart == 0 || GetCount() == GetNextMember())
        SetNextMember(0);
    context.SetModelRotation(static_cast<float>(GetARotation()), static_cast<float>(GetBRotation()),
                             static_cast<float>(GetCRotation()));
    context.m_liftDistance = GetZOffset();
    if (m_fragMode && GetExtents().count == 0)
        return 0;
    std::int32_t counted = 0;
    for (std::uint64_t i = GetNextMember(); i < GetCount(); ++i) {
        EvaTessBase& member = *GetMember(i);
        FloatBox box = member.GetExtents();
        // The frag is drawn flat, so its own height range must not decide whether it is in view.
        if (m_fragMode) {
            box.zmin = box.zmax = 0;
            box.count = 6;
        }
        if (!context.IsBoxInView(box))
            continue;
        if (!IsDrawnInPass(member, restart, pass, counted))
            continue;
        if (m_fragMode) {
            auto* frag = dynamic_cast<EvaToolpathFrag*>(&member);
            if (!frag)
                ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
            // This path skips both PrepareRender and glPopName, so DrawPicked has to leave the GL
            // name stack level by itself.
            frag->DrawPicked(context, scale, renderMode, true);
            continue;
        }
        member.PrepareRender(context, scale, renderMode);
        member.Draw(context, scale);
        if (!renderMode)
            glPopName();
    }
    SetNextMember(GetCount());
    return counted;
}

void EvaDrawTessBoundaryCollection::VisitMembers(CPointVisitor& visitor)
{
    if (!m_fragMode) {
        EvaTessBaseCollection::VisitMembers(visitor);
        return;
    }
    // Flat visiting does not go through the base class, so the rotation and offset are handed to
    // the visitor here.
    visitor.SetRotation(static_cast<float>(GetARotation()), static_cast<float>(GetBRotation()),
                        static_cast<float>(GetCRotation()));
    visitor.zOffset = GetZOffset();
    for (std::uint64_t i = 0; i < GetCount(); ++i) {
        auto* frag = dynamic_cast<EvaToolpathFrag*>(GetMember(i));
        if (!frag)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        frag->VisitFlat(visitor, true);
    }
}

void EvaDrawTessBoundaryCollection::AddPickCandidates(CSurfacePick& picker)
{
    picker.SetRotation(static_cast<float>(GetARotation()), static_cast<float>(GetBRotation()),
                       static_cast<float>(GetCRotation()));
    for (std::uint64_t i = 0; i < GetCount(); ++i) {
        const auto* frag = dynamic_cast<const EvaToolpathFrag*>(GetMember(i));
        // Members of another class are passed over here, whereas drawing in frag mode raises for
        // them.
        if (!frag)
            continue;
        CFragIterator walk(*frag, false);
        if (m_fragMode) {
            // The height is set after the walk has been made, so the segment is loaded again; the
            // first one could otherwise keep its own height.
            walk.SetFixedHeight(true, GetZOffset());
            walk.LoadSegment();
        }
        do {
            // In a do-while loop continue goes to the condition, so the walk still moves on to the
            // next segment.
            if (!walk.loaded)
                continue;
            if (IsLineKind(walk.kind))
                picker.PickEdge(Single(walk.start), Single(walk.end));
            else if (IsHelicalKind(walk.kind))
                PickHelix(picker, Single(walk.start), Single(walk.end), Single(walk.centre));
        } while (walk.Next());
    }
    // Puts the picker back to no rotation, so candidates added after this collection are not
    // turned with it.
    picker.SetRotation(0, 0, 0);
}
