/*
 * Rebuilds a toolpath or boundary in the output coordinates of a work plane, and makes copies
 * raised in Z. TransformFragFrom walks the source segment by segment and feeds CFragImage, which
 * maps the points and keeps codes, points and optional tool axes in step. Arcs stay arcs, given by
 * their centre, unless a scale step has unequal factors; then the two chord functions replace them
 * by points on the curve. After the walk the image is closed if the path ends where it began, and
 * its points, pass, axes and box are stored in the entity.
 */
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr std::int32_t kPassIn3D = 25;

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The pass being built from one walk: its codes, points and, for a source
// with tool axes, one axis a point.
class CFragImage
{
public:
    // The plane and both rotations are held by reference, so the image must not outlive them. The
    // point array is moved in and already carries its planar form.
    CFragImage(const CTessWorkPlane& plane, const Quaternion& pre, const Quaternion& post,
               TMsArray points, bool withAxes)
        : m_plane(plane), m_pre(pre), m_post(post), m_points(std::move(points)),
          m_withAxes(withAxes)
    {
        m_grid.passKind = kPassIn3D;
    }

    // A vertex: the frame alone where the tool axes carry the orientation.
    void AddVertex(const Cxyz<double>& p, const Cxyz<double>& axis)
    {
        if (!m_withAxes) {
            AddPoint(p, 0);
            return;
        }
        AddCode(0);
        m_points.AppendPoint(ToFloat(m_plane.TransformPoint(p)));
        AddAxis(axis);
    }

    // A chord point or arc centre, mapped with both rotations. Where the
    // source has tool axes it gets the axis of the segment's start, so that
    // the axes stay one a point.
    void AddPoint(const Cxyz<double>& p, std::int32_t kindBits, const Cxyz<double>& axis = {})
    {
        AddCode(kindBits);
        m_points.AppendPoint(ToFloat(MapThroughWorkPlane(m_plane, m_pre, m_post, p)));
        if (m_withAxes)
            AddAxis(axis);
    }

    // Counts codes, and a walk without a loaded segment adds none. Close removes a point, so this
    // is asked first.
    bool Empty() const { return m_grid.count == 0; }

    // The closing vertex is given by the closed pass, whose last code reads
    // its first point.
    void Close()
    {
        // The codes stay, one more than the points: a square walked as five vertices keeps five
        // codes and four points. The axis goes with its point so that both arrays keep the same
        // length.
        m_grid.closed = true;
        m_points.RemoveLastPoint();
        if (m_withAxes)
            m_axes.RemoveLastPoint();
    }

    const TMsArray& Points() const { return m_points; }
    const TMsArray& Axes() const { return m_axes; }
    const TGridC& Grid() const { return m_grid; }

private:
    // Must run before the point is appended: the code takes the present point count as its index,
    // so the first point gets 0 and the fourth gets 3.
    void AddCode(std::int32_t kindBits)
    {
        m_grid.Append(CGridVal(m_points.PointCount(), kindBits));
    }

    // An axis has its own mapping because under unequal scaling the normal of a plane does not
    // follow the points of that plane.
    void AddAxis(const Cxyz<double>& axis)
    {
        m_axes.AppendPoint(ToFloat(TransformAxisVector(axis, m_plane)));
    }

    const CTessWorkPlane& m_plane;
    const Quaternion& m_pre;
    const Quaternion& m_post;
    TMsArray m_points;
    // Stays empty when m_withAxes is false; otherwise it has one entry for each entry of m_points.
    TMsArray m_axes;
    TGridC m_grid;
    bool m_withAxes;
};

// Adds only the inner points of the arc: its start is already in the image and the caller adds its
// end. With n = 4 they lie at t = 0.25, 0.5 and 0.75, and a helix from z 0 to 8 gets the heights
// 2, 4 and 6; n = 1 adds nothing. The points are taken on the source arc and mapped one by one,
// which puts them on the ellipse that the arc becomes.
void AddHorizontalChords(CFragImage& image, const CFragIterator& walk, bool clockwise,
                         double tolerance)
{
    // Measured in XY alone, since the start of a helix may lie at another height than the centre.
    const double radius = std::hypot(walk.start.x - walk.centre.x, walk.start.y - walk.centre.y);
    const ArcSpan2D arc{walk.centre.x, walk.centre.y, radius,     walk.start.x,
                        walk.start.y,  walk.end.x,    walk.end.y, clockwise};
    const int n = arc.SegmentCount(tolerance);
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const Cxy<double> p = arc.PointAtParameter(t);
        // A flat arc keeps its height exactly; a helix climbs evenly.
        const double z =
            walk.start.z == walk.end.z ? walk.start.z : (1 - t) * walk.start.z + t * walk.end.z;
        image.AddPoint({p.x, p.y, z}, 0, walk.startVector);
    }
}

void AddVerticalChords(CFragImage& image, const CFragIterator& walk, double tolerance)
{
    // The product is square to the plane through the centre and both ends. Dividing by its length
    // makes it a unit normal; the divisor 1 avoids a division by zero.
    Cxyz<double> normal = Cross(walk.start - walk.centre, walk.end - walk.centre);
    const double length = Length(normal);
    normal = normal / (length > 0 ? length : 1.0);
    const ArcSpan3D arc(walk.start, walk.centre, walk.end, walk.radius, normal, true);
    const int n = arc.SegmentCount(tolerance);
    for (int i = 1; i < n; ++i)
        image.AddPoint(arc.PointAtParameter(static_cast<double>(i) / n), 0, walk.startVector);
}
}  // namespace

// The test that refuses a flat frame comes before CopyAttributesFrom, so a refusal leaves this
// entity's attributes and points as they were. A walk without segments still adds a pass, an empty
// one.
void CTessToolpath::TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                                      const CEntityKey& workPlaneKey, double tolerance,
                                      double verticalTolerance, const Quaternion& preRotation,
                                      const Quaternion& postRotation)
{
    CEntityHolderR<CTessWorkPlane> plane(GetDatabase(), workPlaneKey);
    const bool nonUniform = HasNonUniformScale(plane->transform);
    // Swaps the codes of horizontal arcs: a clockwise arc takes 4 in an ordinary frame and 5 in a
    // mirroring one. With unequal scaling no arc codes are written, so the flag stays false.
    const bool mirrored = !nonUniform && plane->Determinant() < 0;
    // A flat frame has no normal to carry a tool axis onto: every axis would
    // come out as the zero vector, which no machine can follow.
    if (walk.HasVectors() && plane->Determinant() == 0)
        ThrowSourceLocationException("Tessellation\\TessToolpath", 562, kMsgBadInputData);
    CopyAttributesFrom(source);

    // Only a boundary keeps its plane: its loops are flat by nature, while a
    // toolpath's frame may tilt it.
    const FMsArray& sourcePoints = walk.GetPoints();
    const bool keepPlane = sourcePoints.planar && source.GetTypeNumber() == kTypeTessBoundary;
    TMsArray newPoints(keepPlane, sourcePoints.directionCos, sourcePoints.directionSin,
                       sourcePoints.offset);
    const bool withAxes = walk.HasVectors();
    CFragImage image(*plane, preRotation, postRotation, std::move(newPoints), withAxes);

    // Goes on to the first loaded segment. A walk that already stands on one is not advanced, as
    // another Next would lose that segment.
    while (!walk.loaded && walk.Next()) {
    }
    if (walk.loaded) {
        // The start is added once. After it each segment adds only its inner points and its end,
        // so a line followed by an arc kept as an arc gives four points: start, end, centre, end.
        image.AddVertex(walk.start, walk.startVector);
        do {
            // In a do-while loop, continue jumps to the condition, so Next still runs.
            if (!walk.loaded)
                continue;
            if (IsHelicalKind(walk.kind)) {
                // The code of an arc goes with its centre, between the two end vertices. The kind
                // is shifted up to bit 24, so 4 becomes 0x04000000.
                const bool clockwise = walk.IsHelixSegment();
                if (nonUniform)
                    AddHorizontalChords(image, walk, clockwise, tolerance);
                else
                    image.AddPoint(walk.centre, (clockwise != mirrored ? 4 : 5) << 24,
                                   walk.startVector);
            } else if (IsVerticalArcKind(walk.kind)) {
                if (nonUniform)
                    AddVerticalChords(image, walk, verticalTolerance);
                else
                    image.AddPoint(walk.centre, (walk.IsVerticalArcOfKind6() ? 6 : 7) << 24,
                                   walk.startVector);
            }
            image.AddVertex(walk.end, walk.endVector);
        } while (walk.Next());
    }

    const CFragQueries* frag = walk.GetFragEvaluator();
    // Either test closes the pass, and without a fragment only the second counts. That one wants
    // the same index as well as the same point, so a path that merely returns to equal coordinates
    // at another index stays open.
    const bool fragClosed = frag && frag->GetFrag().closed;
    const bool endsMeet =
        walk.walkStart.index == walk.walkEnd.index && walk.walkStart.point == walk.walkEnd.point;
    if (!image.Empty() && (fragClosed || endsMeet))
        image.Close();

    StoreWorkingPoints(points, image.Points());
    passes.push_back(ToStoredGrid(image.Grid()));
    if (withAxes)
        StoreWorkingPoints(toolAxes, image.Axes());
    // Measured from the stored points and the pass just added, so both must be in place first.
    // Starting from the empty range drops any earlier box.
    box = EmptyFloatRange();
    const FMsArray view(points);
    FGridC grid(passes.back());
    ExtendBoxByFragGrid(box, view, grid, true);
}

// The type is checked before the base method changes anything. The base method does the mapping
// but knows nothing of perpendicular, which is therefore copied here.
void CTessBoundary::TransformFragFrom(CFragIterator& walk, const CTessToolpath& source,
                                      const CEntityKey& workPlaneKey, double tolerance,
                                      double verticalTolerance, const Quaternion& preRotation,
                                      const Quaternion& postRotation)
{
    const auto* boundary = dynamic_cast<const CTessBoundary*>(&source);
    if (!boundary)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    CTessToolpath::TransformFragFrom(walk, source, workPlaneKey, tolerance, verticalTolerance,
                                     preRotation, postRotation);
    perpendicular = boundary->perpendicular;
}

// Fills target, or a new entity when target is none, and returns its key. The write holder's block
// ends before the commit, and a target that is already committed is not committed again.
CEntityKey CTessToolpath::CopyWithOffset(CEntityKey target, double distance,
                                         std::int32_t toolpathNumber)
{
    CEntityDatabase* database = GetDatabase();
    if (target == kNoEntity)
        target = CreateCopyTarget<CTessToolpath>(kTypeTessToolpath);
    {
        CEntityHolderW<CTessToolpath> copy;
        copy.Attach(database, target);
        copy->toolpathNumber = toolpathNumber;
        copy->sourceKey = sourceKey;
        copy->workPlaneKey = workPlaneKey;
        {
            CEntityAttributesHolderR own;
            own.OpenForEntity(*this);
            CEntityAttributesHolderW copied(*copy.Get());
            copied->SetName(own->name);
        }

        // A horizontal plane rises by moving its height; the points of any
        // other form are raised one by one.
        const bool raisePlane = points.planar && points.HasZeroDirection();
        // A horizontal plane at offset 2 raised by 5 gets offset 7. A planar form with another
        // direction keeps its offset, and a form that is not planar gets 0.
        MsArray raised(points.planar, points.directionCos, points.directionSin,
                       points.planar ? points.offset + (raisePlane ? distance : 0) : 0);
        for (std::size_t i = 0; i < points.PointCount(); ++i) {
            const Cxyz<float> p = points.Point(i);
            raised.AppendPoint(ToFloat({p.x, p.y, p.z + distance}));
        }
        // The points keep their number and order, so the codes in passes still fit and are taken
        // unchanged.
        copy->AppendPasses(raised, passes);
        copy->box = box;
        // The bounds of an empty box mean nothing and must stay the empty ones.
        if (box.count != 0) {
            copy->box.zmin = static_cast<float>(box.zmin + distance);
            copy->box.zmax = static_cast<float>(box.zmax + distance);
        }
    }
    CEntityStore& store = database->GetEntityStore();
    if (!store.IsCommitted(target))
        store.CommitEntity(target);
    return target;
}
