/*
 * Draws one toolpath frag by display mode and passes its points to sinks and visitors. Draw and
 * DrawPicked both lead to DrawRange, which picks the colour and the style; a CFragIterator then
 * steps through the segments while the free walk functions turn them into draw calls. Stipple and
 * arrow settings live in the shared context, so they are switched on just around the drawing that
 * needs them.
 */
#include "Display/EvaToolpathFrag.h"

#include <GL/gl.h>

#include <array>

#include "Core/EntityTypeNumbers.h"
#include "Display/MemberPointVisits.h"
#include "Display/TessDisplay.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// A dashed line: every other pixel, each dash four pixels long.
constexpr std::int32_t kStippleFactor = 4;
constexpr std::uint16_t kStipplePattern = 0xAAAA;

Cxyz<double> Rotated(const Quaternion& rotation, const Cxyz<double>& p)
{
    // The identity hands the point back exactly, with no rounding from a rotation.
    return IsIdentityQuaternion(rotation) ? p : QuaternionRotate(rotation, p);
}

Cxyz<float> Single(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
}  // namespace

std::int32_t MoveColourIndexOfToolpathType(std::int32_t toolpathType)
{
    // The colours step with the kind of move: rapid 2, ramp down 4, cutting
    // 6, ramp up 8. Stock model slices stand apart, boundaries are no moves,
    // and an external toolpath, whose class its type does not tell, draws as
    // cutting.
    switch (toolpathType) {
    case kTypeTess2DStockModelSlice:
        return 10;
    case kTypeTessBoundary:
        return 0;
    case kTypeExternalToolpath:
        return 6;
    default:
        break;
    }
    // Classes 0 to 3 give 2, 4, 6 and 8, and a negative class gives 0. The steps of two leave the
    // odd index free for arcs: class 2 draws lines in 2 * (2 + 1) = 6 and arcs in 7.
    const std::int32_t moveClass = FeedrateIndexOfToolpathType(toolpathType);
    return moveClass < 0 ? 0 : 2 * (moveClass + 1);
}

void DrawWalkSegments(CFragIterator& walk, CTessDisplayDrawBase& context,
                      const Quaternion& rotation, std::int32_t colour)
{
    // Tells the context whether a segment joins the one before; the first of a walk has nothing to
    // join.
    bool continuing = false;
    do {
        if (!walk.loaded)
            continue;
        // Set before the draw call, so that the segment is drawn with its own value.
        context.m_elementValue = walk.GetEndFeedFactor();
        // The vectors of the segment's own start and end, so that a walk
        // against the grid lifts each vertex along its own axis.
        if (IsLineKind(walk.kind)) {
            // The rotation is applied to line ends but not to arcs, so a caller with a rotation
            // other than the identity gets its arcs unturned.
            context.DrawLineSegment(Rotated(rotation, walk.start), Rotated(rotation, walk.end),
                                    continuing, colour, walk.startVector, walk.endVector);
        } else if (IsHelicalKind(walk.kind)) {
            context.DrawHelicalArcSingle(walk.IsHelixSegment(), walk.start, walk.centre, walk.end,
                                         continuing, colour + 1, walk.startVector, walk.endVector);
        } else if (IsVerticalArcKind(walk.kind)) {
            context.DrawVerticalArc(walk.IsVerticalArcOfKind6(), walk.start, walk.centre, walk.end,
                                    continuing, colour + 1, walk.startVector, walk.endVector);
        } else {
            // Nothing is drawn for it: the next segment starts a strip of its
            // own rather than joining the strip across the gap.
            continuing = false;
            continue;
        }
        continuing = true;
    } while (walk.Next());
    context.EndPrimitive();
}

void DrawWalkPoints(CFragIterator& walk, CTessDisplayDrawBase& context, const Quaternion& rotation)
{
    // The start is drawn for the first loaded segment and after that just the ends, so shared
    // vertices are not doubled. A line followed by an arc gives three points with elements 0, 0
    // and 1.
    bool first = true;
    do {
        if (!walk.loaded)
            continue;
        const std::int32_t element = IsAnyArcKind(walk.kind) ? 1 : 0;
        if (first)
            context.DrawPoint(Single(Rotated(rotation, walk.start)), element);
        context.DrawPoint(Single(Rotated(rotation, walk.end)), element);
        first = false;
    } while (walk.Next());
    context.EndPrimitive();
}

// EvaTessBase is the first base and is built first, so GetEntity can already serve the
// CFragQueries constructor. Changing the order of the bases in the class would break this.
EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key,
                                 std::int32_t primaryMode, std::int32_t secondaryMode,
                                 std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      CFragQueries(database, GetEntity())
{
}

EvaToolpathFrag::EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key,
                                 const Quaternion& rotation, std::int32_t depth)
    : EvaTessBase(database, key, rotation, depth), CFragQueries(database, GetEntity())
{
}

EvaToolpathFrag::~EvaToolpathFrag() = default;

void EvaToolpathFrag::Draw(CTessDisplayDrawBase& context, float scale)
{
    DrawRange(context, scale, GetFragStartPosition(), GetFragEndPosition(), false);
}

void EvaToolpathFrag::DrawPicked(CTessDisplay& context, float scale, bool renderMode, bool flatten)
{
    // When picking, the frag's name is on the GL name stack from here until the pop below, which
    // must match it.
    PrepareRender(context, scale, renderMode);
    DrawRange(context, scale, GetFragStartPosition(), GetFragEndPosition(), flatten);
    if (!renderMode)
        glPopName();
}

void EvaToolpathFrag::DrawRange(CTessDisplayDrawBase& context, float scale,
                                const FragPosition& from, const FragPosition& to, bool flatten)
{
    const std::int32_t colour = MoveColourIndexOfToolpathType(GetFrag().toolpathType);
    switch (GetDisplayMode(scale)) {
    case 3: {
        // This walk covers the frag from end to end; the from and to positions play no part in the
        // points mode.
        CFragIterator walk(*this, false);
        // A flattened frag shows its points where its lines would be.
        if (flatten) {
            // The iterator has loaded its first segment on construction, before the height was
            // fixed. Without the reload that segment would keep its own heights while the later
            // ones lie at 0.
            walk.SetFixedHeight(true, 0);
            walk.LoadSegment();
        }
        DrawWalkPoints(walk, context, kIdentity);
        break;
    }
    case 4:
    // Drawn like mode 4; the ticks of mode 19 depend on the tick length that the collection puts
    // in the context.
    case 19:
        DrawFragRange(context, from, to, colour, flatten);
        break;
    case 5:
        context.SetLineStipple(true, kStippleFactor, kStipplePattern);
        DrawFragRange(context, from, to, colour, flatten);
        // Switched off again so that whatever the context draws next is solid.
        context.SetLineStipple(false, kStippleFactor, kStipplePattern);
        break;
    case 6:
    case 20:
        context.m_arrowMode = 2;
        DrawFragRange(context, from, to, colour, flatten);
        // Back to 0, or the next drawing in this context would get arrow heads too.
        context.m_arrowMode = 0;
        break;
    default:
        break;
    }
}

void EvaToolpathFrag::DrawFragRange(CTessDisplayDrawBase& context, const FragPosition& from,
                                    const FragPosition& to, std::int32_t colour, bool flatten) const
{
    // The positions limit the walk, so a replay or a partial drawing needs no clipping afterwards.
    CFragIterator walk(*this, from, to);
    if (flatten) {
        // Fixing the height comes before the reload, as in the points mode, so that the first
        // segment is flattened as well.
        walk.SetFixedHeight(true, 0);
        walk.LoadSegment();
    }
    DrawWalkSegments(walk, context, kIdentity, colour);
}

void EvaToolpathFrag::WriteGeometry(CGeometrySink& sink)
{
    WriteFragGeometry(sink, kIdentity, false);
}

void EvaToolpathFrag::VisitPoints(CPointVisitor& visitor)
{
    // VisitFragPoints works on a list of visitors, so the single one is wrapped in an array that
    // lives for the call.
    CPointVisitor* const visitors[] = {&visitor};
    VisitFragPoints(*this, visitors);
}

void EvaToolpathFrag::VisitFlat(CPointVisitor& visitor, bool flat)
{
    CPointVisitor* const visitors[] = {&visitor};
    VisitFragPoints(*this, visitors, flat);
}
