/*
 * Turns lines, arcs, triangles, points, solid markers and text labels into immediate-mode GL
 * calls. Consecutive segments or triangles share one open primitive, tracked in
 * m_currentPrimitive: the drawing methods open it, Emit feeds it and remembers the last two
 * vertices, and EndPrimitive closes it. Colour comes from a list of entity keys, and a change of
 * material closes the open primitive, so colour is chosen before vertices are emitted. Spheres,
 * cones, disks and labels close the primitive and draw on their own. A GL context has to be
 * current throughout, including at destruction if a model rotation is still pushed.
 */
#include "Display/TessDisplay.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Display/RenderingState.h"
#include "Geometry/ArcSpan3D.h"
#include "Geometry/GridC.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Distance in x and y alone. DrawArc measures its radius and chords with it, so a climbing helix
// is divided like the circle it makes in plan.
float PlanDistance(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Halving 8 times gives at most 256 chords per piece, so a full turn of four quarters stops at
// 1024 however small the pixel size is.
constexpr int kMaxArcDepth = 8;
// An arc is cut into pieces of at most a quarter turn before halving, so
// that each piece's chord bulges to the side of its own arc.
constexpr double kArcPieceSweep = M_PI / 2;
// A sweep over whole quarters by rounding alone is not one piece more.
constexpr double kPieceRounding = 1e-9;  // quarter turns
// Circles and discs smaller than this draw nothing.
constexpr double kSmallestCircle = 0.001;  // mm
constexpr std::int32_t kMarkerSlices = 50;
constexpr std::int32_t kWireTorusSteps = 10;
constexpr std::int32_t kSolidTorusSteps = 50;
constexpr float kConeAlpha = 0.2f;
constexpr float kOrientedMarkerRadius = 1.0f;
constexpr float kShownNormalLength = 2.5f;
// The plates under a label: the outer one in the label's colour, the inner
// one near white, both translucent.
constexpr float kPlateAlpha = 0.2f;
constexpr float kInnerPlateGrey = 0.95f;

bool IsColourType(std::int32_t type)
{
    return type == kTypeColorDefinition || type == kTypeSystemColorDefinition;
}

// The code points of UTF-8 text; a malformed byte stands for itself, so
// that it is left out as any other code point the glyphs lack.
std::vector<std::uint32_t> CodePoints(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many bytes follow: 110 means one, 1110 two and
        // 11110 three. A continuation byte (10) in the lead's place, or a byte starting with
        // 11111, gets -1 and counts as malformed.
        const int extra = lead < 0x80         ? 0
                          : (lead >> 5) == 6  ? 1
                          : (lead >> 4) == 14 ? 2
                          : (lead >> 3) == 30 ? 3
                                              : -1;
        std::uint32_t code = extra == 0   ? lead
                             : extra == 1 ? lead & 0x1Fu
                             : extra == 2 ? lead & 0x0Fu
                                          : lead & 0x07u;
        // A sequence cut off by the end of the text fails here, before a byte past the end is
        // read. The sign of extra is tested first because -1 would wrap when cast to size_t.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next >> 6) == 2;
            // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            // 0x110000 lies just past the last Unicode code point, so a marked byte cannot be
            // taken for a real character. Moving on by one byte lets the next byte start a
            // sequence of its own.
            points.push_back(0x110000u + lead);
            ++i;
            continue;
        }
        points.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}
}  // namespace

// Takes the view rotation and pixel size directly. InitView is not run, so no rendering state is
// handed over for the labels to make current or to record their glyph lists in.
CTessDisplay::CTessDisplay(CEntityDatabase* database, const Quaternion& viewRotation,
                           float pixelSize)
    : m_database(database)
{
    m_viewRotation = viewRotation;
    m_pixelSize = pixelSize;
}

CTessDisplay::CTessDisplay(const Quaternion& viewRotation, const Cxyz<float>& viewOffset,
                           float scale, CEntityDatabase* database, CRenderingState* view,
                           const CEntityKey* backgroundColorKey)
    : m_database(database),
      m_backgroundColorKey(backgroundColorKey ? *backgroundColorKey : kNoEntity)
{
    InitView(viewRotation, viewOffset, scale, view);
}

CTessDisplay::~CTessDisplay()
{
    // SetModelRotation keeps a matrix pushed for as long as the rotation is not zero; popping it
    // here balances the stack.
    if (m_modelRotation.x != 0 || m_modelRotation.y != 0 || m_modelRotation.z != 0)
        glPopMatrix();
    m_database = nullptr;
}

void CTessDisplay::SetDirection(const Cxyz<float>& direction)
{
    m_direction = direction;
}

// Scales the stored direction to the lift distance, whatever its own length: (0, 0, 2) with a lift
// of 0.5 gives (0, 0, 0.5). The result follows m_direction, so a vertex's direction must be set
// before its lift is asked for.
Cxyz<float> CTessDisplay::LiftVector() const
{
    if (m_liftDistance == 0)
        return {0, 0, 0};
    // A zero direction lifts along +Z, like the rotation of +Z onto it.
    const float length = Length(m_direction);
    if (length == 0)
        return {0, 0, m_liftDistance};
    return m_direction * (m_liftDistance / length);
}

// Remembers the vertex as it was drawn, lift included. The last two vertices give DrawArrowHead
// its direction, and the last one gives DrawArc its start. Ticks and heads call glVertex3f
// directly, so that these two stay on the line itself.
void CTessDisplay::Emit(const Cxyz<float>& p)
{
    m_previousVertex = m_lastVertex;
    m_lastVertex = p;
    glVertex3f(p.x, p.y, p.z);
}

void CTessDisplay::DrawDirectionTick(const Cxyz<float>& direction)
{
    if (m_tickLength <= 0)
        return;
    // Goes out to the tip and back, so that the strip carries on from the same vertex. The tick is
    // m_tickLength times the length of direction, which is not normalised here.
    const Cxyz<float> tip = m_lastVertex + direction * m_tickLength;
    glVertex3f(tip.x, tip.y, tip.z);
    glVertex3f(m_lastVertex.x, m_lastVertex.y, m_lastVertex.z);
}

// Readies the strip for a segment. A new one opens at start; a continuing one of unchanged colour
// emits nothing, because start is taken to be the strip's last vertex already.
void CTessDisplay::StartSegment(const Cxyz<float>& start, bool continuing, std::int32_t element,
                                const Cxyz<float>& direction, bool tick)
{
    SetDirection(direction);
    const Cxyz<float> p = start + LiftVector();
    const bool changed = SelectSchemeColor(element);
    // When the colour changed, SelectSchemeColor has already closed the old strip.
    if (!continuing && !changed)
        CTessDisplay::EndPrimitive();
    // Even a continuing segment has to begin a strip and repeat its start when a colour change
    // closed the old one or nothing was open.
    if (!continuing || changed || m_currentPrimitive == kNoPrimitive) {
        m_currentPrimitive = kGLLineStrip;
        glBegin(GL_LINE_STRIP);
        Emit(p);
        if (tick)
            DrawDirectionTick(direction);
    }
}

void CTessDisplay::DrawLine(const Cxyz<float>& start, const Cxyz<float>& end, bool continuing,
                            std::int32_t element, const Cxyz<float>& startDirection,
                            const Cxyz<float>& endDirection)
{
    StartSegment(start, continuing, element, startDirection, true);
    // The end is lifted along its own direction, so the direction changes after the start is
    // emitted and before LiftVector is read again.
    SetDirection(endDirection);
    Emit(end + LiftVector());
    // The head and the tick both finish back at the end vertex, so the next segment can continue
    // from it.
    if (m_arrowMode == 2)
        DrawArrowHead(0.0f);
    DrawDirectionTick(endDirection);
}

// Adds a vertex without choosing a colour, so the chords of an arc keep the one that StartSegment
// selected.
void CTessDisplay::LineTo(const Cxyz<float>& point, const Cxyz<float>& direction)
{
    if (m_currentPrimitive == kNoPrimitive) {
        m_currentPrimitive = kGLLineStrip;
        glBegin(GL_LINE_STRIP);
    }
    SetDirection(direction);
    Emit(point + LiftVector());
}

// Draws the head as further vertices of the open strip: from the tip to one barb, across to the
// other and back to the tip, so that the strip can go on. The direction is that of the last two
// emitted vertices; if they are equal there is no head.
void CTessDisplay::DrawArrowHead(float notch)
{
    const Cxyz<float> d = m_lastVertex - m_previousVertex;
    const float length = Length(d);
    if (length == 0)
        return;
    // The head's length depends on the segment's: 0.1 for one longer than 1, 0.05 for one longer
    // than 0.1, otherwise a fifth of it. Segments of 10, 0.5 and 0.05 get heads of 0.1, 0.05 and
    // 0.01.
    const float s = length > 1 ? 0.1f / length : length > 0.1f ? 0.05f / length : 0.2f;
    const Cxyz<float> a = d * s;
    // Half the head's width, square to the line in plan. A vertical line has no direction in plan,
    // so its barbs spread along y instead.
    Cxyz<float> q{a.y / 2, -a.x / 2, 0};
    if (a.x == 0 && a.y == 0)
        q = {0, a.z / 2, 0};
    const Cxyz<float> l = m_lastVertex;
    const auto vertex = [](const Cxyz<float>& p) { glVertex3f(p.x, p.y, p.z); };
    vertex(l - a + q);
    // The middle of the back edge moves towards the tip by this share of the head: a notch of 0.5
    // puts it at l - a / 2.
    if (notch > 0)
        vertex(l - a * (1 - notch));
    vertex(l - a - q);
    vertex(l);
}

// Walks the codes with last holding the point reached and open telling whether a segment may start
// there. A gap needs no special restart: DrawLine is asked to continue, and StartSegment begins a
// new strip at last if the old one has been closed.
void CTessDisplay::DrawPlanarGridPolyline(std::span<const std::pair<double, double>> pairs,
                                          const CGrid& grid, std::int32_t gridCount,
                                          std::int32_t gridIndex)
{
    const auto pointAt = [&](const CGridVal& code, Cxyz<float>& out) {
        // An index past the pairs is reported to the walk, which breaks the line there instead of
        // reading outside them.
        if (code.PointIndex() >= pairs.size())
            return false;
        const auto& [x, y] = pairs[code.PointIndex()];
        out = {static_cast<float>(x), static_cast<float>(y), 0.0f};
        return true;
    };
    // Picks name the segment by the position it ends at; a name past the
    // element range is clamped rather than wrapped onto another segment.
    const auto nameOf = [&](std::size_t k) {
        // The names of several grids interleave. With gridCount 3 and gridIndex 1, position 4 is
        // named 1 + 4 * 3 = 13, and dividing 13 by 3 gives back position 4 with grid 1 as the
        // remainder. The sum is formed in 64 bits so that it can still be clamped.
        const std::int64_t name =
            static_cast<std::int64_t>(gridIndex) + static_cast<std::int64_t>(k) * gridCount;
        return static_cast<std::int32_t>(std::min<std::int64_t>(name, INT32_MAX));
    };
    const std::vector<CGridVal>& codes = grid.codes;
    bool open = false;
    Cxyz<float> last;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const CGridVal& code = codes[k];
        if (code.IsPlanarArcCentre()) {
            Cxyz<float> centre, end;
            // A centre needs a point before it and a visible end with a valid index after it.
            // Failing that, the centre is dropped and the next position starts a new line.
            if (open && k + 1 < codes.size() && !IsHiddenGridPosition(codes[k + 1]) &&
                pointAt(code, centre) && pointAt(codes[k + 1], end)) {
                // The end position is used up together with its centre, and the arc is named after
                // it.
                ++k;
                DrawArc(code.Kind() == 4, last, centre, end, true, nameOf(k), {0, 0, 1}, {0, 0, 1});
                last = end;
            } else {
                open = false;
            }
            continue;
        }
        Cxyz<float> p;
        if (!pointAt(code, p)) {
            open = false;
            continue;
        }
        // A hidden position is moved to without drawing: the strip ends, yet the point becomes the
        // start of the next segment.
        if (open && !IsHiddenGridPosition(code))
            DrawLine(last, p, true, nameOf(k));
        else
            EndPrimitive();
        last = p;
        open = true;
    }
    EndPrimitive();
}

// Measures angles, radius and chords in plan while the height runs evenly from start to end, so
// unequal heights give a helix. Up to a half turn the chord count is found by halving the chord
// itself; a longer sweep takes it from QuarteredChordCount.
void CTessDisplay::DrawArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                           const Cxyz<float>& end, bool continuing, std::int32_t element,
                           const Cxyz<float>& startDirection, const Cxyz<float>& endDirection)
{
    StartSegment(start, continuing, element, startDirection, true);
    const float radius = PlanDistance(centre, end);
    // The start is read back from the strip, with its lift taken off, because a continuing arc
    // emits no start of its own.
    const Cxyz<float> a = m_lastVertex - LiftVector();
    const double a0 =
        std::atan2(static_cast<double>(a.y) - centre.y, static_cast<double>(a.x) - centre.x);
    // The difference of two atan2 angles can have the wrong sign for the turn, and a whole turn
    // then corrects it. Counterclockwise from 170 to -170 degrees gives -340, which becomes 20.
    double sweep =
        std::atan2(static_cast<double>(end.y) - centre.y, static_cast<double>(end.x) - centre.x) -
        a0;
    if (clockwise && sweep > 0)
        sweep -= 2 * M_PI;
    if (!clockwise && sweep < 0)
        sweep += 2 * M_PI;
    // Equal ends are a full turn (a helix turn or a circle), not a point.
    const bool fullTurn = a.x == end.x && a.y == end.y && radius > 0;
    // Equal ends give a sweep of 0, which neither correction above changes.
    if (fullTurn)
        sweep = clockwise ? -2 * M_PI : 2 * M_PI;
    // A half turn by the rounding of its ends stays one piece.
    if (std::abs(sweep) > M_PI * (1 + kPieceRounding)) {
        EmitArcPoints(a, centre, end, a0, sweep, radius, QuarteredChordCount(sweep, radius),
                      startDirection, endDirection);
        DrawDirectionTick(endDirection);
        return;
    }
    const Cxyz<float>& b = end;
    // The gap between a chord's midpoint and its arc, in plan. It holds up to a half turn; beyond
    // that the arc's middle lies on the other side of the centre from the chord's.
    const auto sagittaOf = [&](const Cxyz<float>& p, const Cxyz<float>& q) {
        const Cxyz<float> m =
            (p.x == q.x && p.y == q.y) ? p : Cxyz<float>{(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
        return radius - PlanDistance(m, {centre.x, centre.y, m.z});
    };
    float sagitta = sagittaOf(a, b);
    // An arc flatter than a pixel is drawn as one chord. The negated comparison also sends a
    // sagitta that is not a number this way, past the halving.
    if (!(sagitta > m_pixelSize)) {
        SetDirection(endDirection);
        Emit(end + LiftVector());
    } else {
        // The depth found on the first half serves the whole arc: all its
        // chords have one sagitta.
        const float sigma = clockwise ? 1.0f : -1.0f;
        // Picks the side to which the arc bulges: right of the chord when counterclockwise, left
        // when clockwise.
        Cxyz<float> chordEnd = b;
        int depth = 0;
        while (depth < kMaxArcDepth) {
            const float chord = PlanDistance(a, chordEnd);
            // The chord is a divisor below.
            if (chord == 0)
                break;
            const Cxyz<float> d = chordEnd - a;
            const Cxyz<float> m{(a.x + chordEnd.x) / 2, (a.y + chordEnd.y) / 2, 0};
            // Scales the chord's perpendicular to the sagitta's length, so that the new chord end
            // is the middle of the arc just measured. For a quarter turn of radius 10 and a pixel
            // size of 0.5 the sagitta goes 2.93, 0.76, 0.19, which gives depth 2 and 4 chords.
            const float f = sagitta / (sigma * chord);
            chordEnd = {m.x - f * d.y, m.y + f * d.x, 0};
            ++depth;
            sagitta = sagittaOf(a, chordEnd);
            if (!(sagitta >= m_pixelSize))
                break;
        }
        EmitArcPoints(a, centre, end, a0, sweep, radius, 1 << depth, startDirection, endDirection);
    }
    DrawDirectionTick(endDirection);
}

// Three quarters of a turn at radius 10 and a pixel size of 0.5 make 3 pieces. Two halvings bring
// their sagitta from 2.93 to 0.19, so the answer is 3 << 2 = 12. The sweep must not be 0, since
// the number of pieces divides it.
int CTessDisplay::QuarteredChordCount(double sweep, float radius) const
{
    // Quarter-turn pieces, each halved while its sagitta r (1 - cos(angle / 2))
    // reaches the pixel size.
    const int pieces =
        static_cast<int>(std::ceil(std::abs(sweep) / kArcPieceSweep - kPieceRounding));
    double pieceSweep = std::abs(sweep) / pieces;
    int depth = 0;
    while (depth < kMaxArcDepth && radius * (1 - std::cos(pieceSweep / 2)) >= m_pixelSize) {
        pieceSweep /= 2;
        ++depth;
    }
    return pieces << depth;
}

// Emits the chord ends after the start, which is in the strip already. Angle, height and direction
// all run linearly with t, and each vertex is lifted along its own blended direction.
void CTessDisplay::EmitArcPoints(const Cxyz<float>& a, const Cxyz<float>& centre,
                                 const Cxyz<float>& end, double startAngle, double sweep,
                                 float radius, int chords, const Cxyz<float>& startDirection,
                                 const Cxyz<float>& endDirection)
{
    for (int i = 1; i < chords; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(chords);
        const Cxyz<float> direction = startDirection == endDirection
                                          ? startDirection
                                          : startDirection * (1 - t) + endDirection * t;
        // Equal heights are used as they are, so that a flat arc stays exactly level instead of
        // picking up rounding.
        const float height = a.z == end.z ? a.z : t * end.z + (1 - t) * a.z;
        const double angle = startAngle + sweep * t;
        LineTo({static_cast<float>(centre.x + radius * std::cos(angle)),
                static_cast<float>(centre.y + radius * std::sin(angle)), height},
               direction);
    }
    // The last vertex is the given end and not a computed one, so that the next segment joins
    // without a gap.
    LineTo(end, endDirection);
    if (m_arrowMode == 2)
        DrawArrowHead(0.5f);
}

// Works in double precision and converts to float as vertices are emitted. The intermediate points
// come from ArcSpan3D, and the directions are blended between the two ends as in EmitArcPoints.
void CTessDisplay::DrawVerticalArc(bool sense, const Cxyz<double>& start,
                                   const Cxyz<double>& centre, const Cxyz<double>& end,
                                   bool continuing, std::int32_t element,
                                   const Cxyz<double>& startDirection,
                                   const Cxyz<double>& endDirection)
{
    StartSegment(ToFloat(start), continuing, element, ToFloat(startDirection), false);
    const double radius = Length(start - centre);
    const Cxyz<double> chord = end - start;
    // A horizontal axis square to the chord puts the arc in the vertical plane through its ends.
    // Ends that lie one above the other have no chord in plan, so the axis then comes from the two
    // radii.
    Cxyz<double> axis{-chord.y, chord.x, 0};
    if (chord.x == 0 && chord.y == 0)
        axis = Cross(start - centre, end - centre);
    const double axisLength = Length(axis);
    // With no radius, or with no plane as for equal ends, the arc becomes a straight segment to
    // its end.
    if (radius <= 0 || axisLength == 0) {
        SetDirection(ToFloat(endDirection));
        Emit(ToFloat(end) + LiftVector());
        return;
    }
    // The sign of the axis carries the sense: the opposite axis makes the arc turn the other way.
    axis = axis / (sense ? axisLength : -axisLength);
    std::vector<Cxyz<double>> points;
    ArcSpan3D(start, centre, end, radius, axis, true)
        .Tessellate(points, static_cast<double>(m_pixelSize));
    const std::size_t n = points.size();
    // The first and last points are left out, since StartSegment has seen to the one and the exact
    // end follows. Writing i + 1 < n keeps an empty list from wrapping below zero.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        LineTo(ToFloat(points[i]), ToFloat(startDirection * (1 - t) + endDirection * t));
    }
    LineTo(ToFloat(end), ToFloat(endDirection));
    if (m_arrowMode == 2)
        DrawArrowHead(0.5f);
}

// Feeds a triangle to the open primitive. In a strip or fan just c is sent, so the caller must
// pass triangles whose a and b are there already. The mode counts when nothing is open, and null
// normals leave GL's current normal in force.
void CTessDisplay::EmitTriangle(const Cxyz<float>* normals[3], const Cxyz<float>& a,
                                const Cxyz<float>& b, const Cxyz<float>& c, std::uint32_t mode)
{
    const auto vertex = [&](int i, const Cxyz<float>& p) {
        if (normals)
            glNormal3f(normals[i]->x, normals[i]->y, normals[i]->z);
        Emit(p);
    };
    switch (m_currentPrimitive) {
    case kGLTriangles:
        vertex(0, a);
        vertex(1, b);
        vertex(2, c);
        break;
    case kGLTriangleStrip:
    case kGLTriangleFan:
        vertex(2, c);
        break;
    case kNoPrimitive:
        m_currentPrimitive = mode;
        glBegin(mode);
        vertex(0, a);
        vertex(1, b);
        vertex(2, c);
        // The three Emit calls leave b as the previous vertex; for a fan, its shared corner a
        // takes that place.
        if (mode == kGLTriangleFan)
            m_previousVertex = a;
        break;
    default:
        break;  // a line strip is open: the caller ends it before triangles
    }
}

void CTessDisplay::DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                                std::uint32_t mode, std::int32_t element)
{
    // While m_shadeModel holds the value of kNoPrimitive, triangles go out with neither a colour
    // choice nor a normal.
    if (m_shadeModel != static_cast<std::int32_t>(kNoPrimitive)) {
        // A change of colour closes the open strip or fan, and EmitTriangle then starts a new one
        // with all three corners.
        SelectSchemeColor(element);
        const Cxyz<float> n = Cross(b - a, c - a);
        glNormal3f(n.x, n.y, n.z);
    }
    EmitTriangle(nullptr, a, b, c, mode);
}

void CTessDisplay::DrawTriangleWithNormals(const Cxyz<float>& a, const Cxyz<float>& normalA,
                                           const Cxyz<float>& b, const Cxyz<float>& normalB,
                                           const Cxyz<float>& c, const Cxyz<float>& normalC,
                                           std::uint32_t mode, std::int32_t element)
{
    SelectSchemeColor(element);
    // The order matches a, b, c, because EmitTriangle picks a normal by its corner's index.
    const Cxyz<float>* normals[3] = {&normalA, &normalB, &normalC};
    EmitTriangle(normals, a, b, c, mode);
}

void CTessDisplay::DrawPoint(const Cxyz<float>& point, std::int32_t element)
{
    // Consecutive points share one primitive. The colour comes first because a change closes that
    // primitive, which the tests below must see.
    SelectSchemeColor(element);
    // Points emitted into a strip would become its vertices.
    if (m_currentPrimitive != kGLPoints && m_currentPrimitive != kNoPrimitive)
        CTessDisplay::EndPrimitive();
    if (m_currentPrimitive == kNoPrimitive) {
        m_currentPrimitive = kGLPoints;
        glBegin(GL_POINTS);
    }
    Emit(point);
}

void CTessDisplay::SetLineStipple(bool on, std::int32_t factor, std::uint16_t pattern)
{
    // GL refuses state changes between glBegin and glEnd.
    CTessDisplay::EndPrimitive();
    if (on) {
        // Each bit of the pattern covers factor pixels: 0x00FF with a factor of 2 draws 16 pixels
        // and skips 16.
        glLineStipple(factor, pattern);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

void CTessDisplay::EndPrimitive()
{
    // Through the virtual head, so that a target that draws heads its own way
    // draws the strip's last one too.
    if (m_currentPrimitive == kGLLineStrip && m_arrowMode == 1)
        DrawArrowHead();
    // The head above consists of strip vertices, so it has to come before glEnd. With nothing open
    // the whole method does nothing, which lets other methods call it without asking.
    if (m_currentPrimitive != kNoPrimitive) {
        glEnd();
        m_currentPrimitive = kNoPrimitive;
    }
}

void CTessDisplay::SetElementKeys(const EntityList& keys)
{
    // Unite adds to what the list holds, so the old keys have to go first.
    m_colorKeys.Clear();
    m_colorKeys.Unite(keys);
}

// Clamps the element into the list: with 3 keys, element 7 takes the third and -1 the first. The
// empty list is answered beforehand because count - 1 would wrap.
CEntityKey CTessDisplay::ElementKey(std::int32_t element) const
{
    const std::size_t count = m_colorKeys.Size();
    if (count == 0)
        return kNoEntity;
    const std::size_t slot =
        element < 0 ? 0 : std::min(static_cast<std::size_t>(element), count - 1);
    return m_colorKeys.Elements()[slot];
}

// Checks the stored type before opening the entity. When the answer is false, material is left as
// it was.
bool CTessDisplay::ReadMaterial(CEntityKey key, CColorDefinition::SMaterial& material) const
{
    if (key == kNoEntity || !m_database ||
        !IsColourType(m_database->GetEntityStore().GetEntityType(key)))
        return false;
    CEntityHolderR<CEntityBase> entity(m_database, key);
    const auto* colour = dynamic_cast<const CColorDefinition*>(entity.Get());
    if (!colour)
        return false;
    material = colour->Material();
    return true;
}

// The four values stay as they came in when the element has no readable colour, so callers must
// preset them.
void CTessDisplay::GetElementColor(std::int32_t element, float& red, float& green, float& blue,
                                   float& alpha)
{
    CColorDefinition::SMaterial material{};
    if (!ReadMaterial(ElementKey(element), material))
        return;
    red = material.diffuse[0];
    green = material.diffuse[1];
    blue = material.diffuse[2];
    alpha = material.diffuse[3];
}

// True means that a new material was applied and the open primitive closed on the way;
// StartSegment relies on this to know that it must begin again. An unchanged colour or an
// unreadable key gives false and leaves the primitive open.
bool CTessDisplay::SelectSchemeColor(std::int32_t element)
{
    if (m_colorKeys.Size() == 0)
        return false;
    const CEntityKey key = ElementKey(element);
    if (key == m_currentColorKey && m_appliedColorFactor == m_colorFactor)
        return false;
    CColorDefinition::SMaterial material{};
    if (!ReadMaterial(key, material))
        return false;
    if (m_colorFactor != 1.0) {
        // A factor of 0.5 scales the colour by 0.5 * 0.3 + 0.7 = 0.85, and one of 0 or less by
        // 0.7, so dimming stops there. Alpha is not scaled.
        const auto dim = static_cast<float>(std::max(m_colorFactor, 0.0) * 0.3 + 0.7);
        for (int i = 0; i < 3; ++i)
            material.diffuse[static_cast<std::size_t>(i)] *= dim;
    }
    // Closing before the new material is applied lets an arrow head added by EndPrimitive still
    // take the old colour.
    CTessDisplay::EndPrimitive();
    CColorDefinition::ApplyMaterial(material, m_displayStyle);
    m_currentColorKey = key;
    m_appliedColorFactor = m_colorFactor;
    return true;
}

// The listed styles change GL state: 18 draws polygons as lines and the others fill them, and 13
// alone shades smoothly. Any other style is just recorded for ApplyMaterial. No primitive may be
// open, since GL refuses these changes inside one.
void CTessDisplay::SetDisplayStyle(std::int32_t style)
{
    switch (style) {
    case 2:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18: {
        glPolygonMode(GL_FRONT_AND_BACK, style == 18 ? GL_LINE : GL_FILL);
        const std::int32_t shade = style == 13 ? kGLSmooth : kGLFlat;
        if (shade != m_shadeModel) {
            glShadeModel(static_cast<GLenum>(shade));
            m_shadeModel = shade;
        }
        break;
    }
    default:
        break;
    }
    m_displayStyle = style;
}

void CTessDisplay::SetModelRotation(float a, float b, float c)
{
    const Cxyz<float> angles{a, b, c};
    // The slabs are turned before the test for an unchanged rotation, so they get the angles on
    // each call. A sign of -1 marks a slab that is not in use.
    for (ViewSlab* slab : {&m_viewSlabX, &m_viewSlabY})
        if (slab->sign != -1)
            slab->SetRotation(angles);
    if (angles == m_modelRotation)
        return;
    // The last rotation is popped before the next is pushed, so rotations replace each other
    // instead of adding up. Zero angles leave nothing pushed.
    if (m_modelRotation.x != 0 || m_modelRotation.y != 0 || m_modelRotation.z != 0)
        glPopMatrix();
    if (a != 0 || b != 0 || c != 0) {
        glPushMatrix();
        const Quaternion q = QuaternionFromEulerAngles({a, b, c});
        // The conjugate quaternion is the inverse turn. glRotatef wants degrees, so an angle of pi
        // / 2 becomes 90.
        const SAxisAngle turn = QuaternionToAxisAngle({-q.x, -q.y, -q.z, q.w});
        glRotatef(static_cast<float>(turn.angle * 360.0 / (2 * M_PI)),
                  static_cast<float>(turn.axis.x), static_cast<float>(turn.axis.y),
                  static_cast<float>(turn.axis.z));
    }
    m_modelRotation = angles;
}

bool CTessDisplay::IsBoxInView(const FloatBox& box)
{
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    // Boxes are ruled out while GL is selecting and not while it renders. An empty box has no
    // extent to judge and passes.
    if (renderMode != GL_SELECT || box.count == 0)
        return true;
    if (m_viewSlabX.sign != -1 || m_viewSlabY.sign != -1) {
        FloatBox lifted = box;
        if (m_liftDistance != 0) {
            lifted.zmin += m_liftDistance;
            lifted.zmax += m_liftDistance;
        }
        return m_viewSlabX.Overlaps(lifted) && m_viewSlabY.Overlaps(lifted);
    }
    // Without a picture's slabs the pick region is the viewport under the
    // pick matrix: the box passes when its projected corners reach into it.
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float lift = m_liftDistance;
    double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the sides: 5 is binary 101, which takes xmax, ymin and zmax.
        const double p[4] = {corner & 1 ? box.xmax : box.xmin, corner & 2 ? box.ymax : box.ymin,
                             (corner & 4 ? box.zmax : box.zmin) + lift, 1.0};
        double eye[4], clip[4];
        // GL stores matrices by column, so row r is made of elements r, 4 + r, 8 + r and 12 + r,
        // the last being the translation.
        for (int r = 0; r < 4; ++r)
            eye[r] = model[r] * p[0] + model[4 + r] * p[1] + model[8 + r] * p[2] + model[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] +
                      projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
        if (clip[3] <= 0)
            return true;  // behind the eye: too close to judge
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], clip[axis] / clip[3]);
            high[axis] = std::max(high[axis], clip[axis] / clip[3]);
        }
    }
    (void)viewport;
    // Compares the rectangle around the projected corners with the range -1 to 1 on both axes.
    // That rectangle can be larger than the box's outline, so a box that just misses may still
    // pass.
    return high[0] >= -1 && low[0] <= 1 && high[1] >= -1 && low[1] <= 1;
}

// Leaves GL_TRIANGLES open from one call to the next, so a run of triangles shares one primitive.
// The colour is that of element 0.
void CTessDisplay::DrawShadedTriangle(const Cxyz<float>& a, const Cxyz<float>& b,
                                      const Cxyz<float>& c, const Cxyz<float>& normalA,
                                      const Cxyz<float>& normalB, const Cxyz<float>& normalC,
                                      bool useNormals, bool showNormals)
{
    SelectSchemeColor(0);
    // Triangles emitted into an open strip would become its vertices.
    if (m_currentPrimitive != kGLTriangles && m_currentPrimitive != kNoPrimitive)
        CTessDisplay::EndPrimitive();
    if (m_currentPrimitive == kNoPrimitive) {
        m_currentPrimitive = kGLTriangles;
        glBegin(GL_TRIANGLES);
    }
    const Cxyz<float>* corners[3] = {&a, &b, &c};
    const Cxyz<float>* normals[3] = {&normalA, &normalB, &normalC};
    if (!useNormals) {
        const Cxyz<float> n = Cross(b - a, c - a);
        glNormal3f(n.x, n.y, n.z);
    }
    for (int i = 0; i < 3; ++i) {
        // Given normals are sent reversed, unlike the face normal above, which goes out as the
        // cross product makes it.
        if (useNormals)
            glNormal3f(-normals[i]->x, -normals[i]->y, -normals[i]->z);
        Emit(*corners[i]);
    }
    if (!showNormals)
        return;
    // Lighting cannot be switched inside a primitive, so the triangles are interrupted here and
    // reopened at the end. Plain glEnd and glBegin leave m_currentPrimitive unchanged, and the
    // next call goes on as if nothing had happened.
    glEnd();
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glBegin(GL_LINES);
    for (int i = 0; i < 3; ++i) {
        // Shown along the normal as given, not reversed: (0, 0, 1) ends 2.5 above its corner.
        const Cxyz<float> tip = *corners[i] + *normals[i] * kShownNormalLength;
        glVertex3f(corners[i]->x, corners[i]->y, corners[i]->z);
        glVertex3f(tip.x, tip.y, tip.z);
    }
    glEnd();
    glEnable(GL_LIGHTING);
    glEnable(GL_DITHER);
    glBegin(m_currentPrimitive);
}

// Style 0 answers false and its callers draw nothing. An element without a readable colour yields
// black with alpha 0, and style 3 raises alpha to 1 in either case.
bool CTessDisplay::MarkerColor(std::int32_t style, std::int32_t element,
                               std::array<float, 4>& color)
{
    if (style == 0)
        return false;
    color = {0, 0, 0, 0};
    GetElementColor(element, color[0], color[1], color[2], color[3]);
    if (style == 3)
        color[3] = 1;
    return true;
}

void CTessDisplay::DrawSphere(const Cxyz<double>& centre, double radius, float red, float green,
                              float blue, float alpha)
{
    // The sphere opens primitives of its own, and GL does not nest them.
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(red, green, blue, alpha, false);
    DrawSphereAt(Single(centre), static_cast<float>(radius), &m_sphereQuadric);
}

void CTessDisplay::DrawElementSphere(const Cxyz<double>& centre, float radius, std::int32_t element)
{
    std::array<float, 4> color{0, 0, 0, 0};
    GetElementColor(element, color[0], color[1], color[2], color[3]);
    // The element's own alpha is dropped, so these spheres are opaque.
    DrawSphere(centre, radius, color[0], color[1], color[2], 1.0f);
}

void CTessDisplay::DrawMarker(const Cxyz<float>& point, float radius, std::int32_t element)
{
    DrawElementSphere({point.x, point.y, point.z}, radius, element);
}

void CTessDisplay::DrawLiftedSphere(const Cxyz<double>& centre, const Cxyz<double>& direction)
{
    // LiftVector reads the direction, so it is set first. It stays in force for later calls that
    // set none.
    SetDirection(Single(direction));
    const Cxyz<float> lift = LiftVector();
    DrawElementSphere(centre + Cxyz<double>{lift.x, lift.y, lift.z}, kOrientedMarkerRadius, 1);
}

void CTessDisplay::DrawOrientedMarker(const Cxyz<float>& position, const Cxyz<float>& direction)
{
    DrawLiftedSphere({position.x, position.y, position.z}, {direction.x, direction.y, direction.z});
}

void CTessDisplay::DrawCone(const Cxyz<double>& apex, const Cxyz<double>& axis, double endRadius,
                            double height, float red, float green, float blue)
{
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(red, green, blue, kConeAlpha, false);
    // The quadric is shared with the wire shapes, so its style is set at each use.
    m_shapeQuadric.drawStyle = kGLUFill;
    DrawConeAt(m_shapeQuadric, Single(apex), axis, endRadius, height);
}

void CTessDisplay::DrawDisk(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius,
                            float red, float green, float blue)
{
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(red, green, blue, 1.0f, false);
    m_shapeQuadric.drawStyle = kGLUFill;
    // An inner radius of 0 leaves no hole.
    DrawDiskAt(m_shapeQuadric, centre, normal, 0, radius);
}

void CTessDisplay::DrawElementDisk(std::int32_t style, const Cxyz<double>& centre,
                                   const Cxyz<double>& normal, double innerRadius,
                                   double outerRadius, std::int32_t element)
{
    std::array<float, 4> color;
    if (!MarkerColor(style, element, color))
        return;
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(color[0], color[1], color[2], color[3], style == 1);
    m_shapeQuadric.drawStyle = style == 1 ? kGLULine : kGLUFill;
    DrawDiskAt(m_shapeQuadric, centre, normal, innerRadius, outerRadius);
}

void CTessDisplay::DrawSolidDisc(const Cxyz<double>& centre, const Cxyz<double>& normal,
                                 double radius, std::int32_t element)
{
    DrawElementDisk(2, centre, normal, 0, radius, element);
}

void CTessDisplay::DrawElementCylinder(std::int32_t style, const Cxyz<double>& base,
                                       const Cxyz<double>& axis, double height, double baseRadius,
                                       double topRadius, std::int32_t slices, std::int32_t stacks,
                                       std::int32_t element)
{
    std::array<float, 4> color;
    if (!MarkerColor(style, element, color))
        return;
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(color[0], color[1], color[2], color[3], style == 1);
    const bool wire = style == 1;
    m_shapeQuadric.drawStyle = wire ? kGLULine : kGLUFill;
    // Solid cylinders ignore the slices and stacks passed in and take 50 and 1. Wire ones use
    // them, with at least one stack.
    DrawCylinderAt(m_shapeQuadric, Single(base), axis, baseRadius, topRadius, height,
                   wire ? slices : kMarkerSlices, wire ? std::max(stacks, 1) : 1);
}

void CTessDisplay::DrawElementTorus(std::int32_t style, const Cxyz<double>& centre,
                                    const Cxyz<double>& axis, double tubeRadius, double ringRadius,
                                    double endAngle, std::int32_t element)
{
    std::array<float, 4> color;
    if (!MarkerColor(style, element, color))
        return;
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(color[0], color[1], color[2], color[3], style == 1);
    if (style != 1) {
        DrawTorusSection(centre, axis, tubeRadius, ringRadius, endAngle, kSolidTorusSteps);
        return;
    }
    // GL returns two polygon modes, front and back, and both are kept so that the wire torus can
    // put them back.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawTorusSection(centre, axis, tubeRadius, ringRadius, endAngle, kWireTorusSteps);
    RestorePolygonMode(modes[0], modes[1]);
}

void CTessDisplay::DrawElementCircle3D(const Cxyz<double>& c, const Cxyz<double>& normal, double r,
                                       std::int32_t element)
{
    // Written as a negation so that a radius that is not a number is turned away too.
    if (!(r >= kSmallestCircle))
        return;
    SelectSchemeColor(element);
    // The chords are made about a unit axis; a circle about no axis has no
    // plane.
    const double axisLength = Length(normal);
    if (!(axisLength > 0) || !std::isfinite(axisLength))
        return;
    const Cxyz<double> k = normal / axisLength;
    // Any direction square to the axis will do for u. An axis within about 0.57 degrees of x makes
    // this product shorter than 0.01, too weak to normalise well, so y is taken instead.
    Cxyz<double> u = Cross(k, Cxyz<double>{1, 0, 0});
    if (Length(u) < 0.01)
        u = {0, 1, 0};
    u = u / Length(u);
    Cxyz<double> w = Cross(k, u);
    const double wLength = Length(w);
    w = wLength > 0 ? w / wLength : w;
    // The quarter points, with the first repeated to close the circle. About +z with radius 2 and
    // centre 0 they are (2, 0), (0, -2), (-2, 0), (0, 2) and (2, 0).
    const Cxyz<double> points[5] = {c - w * r, c - u * r, c + w * r, c + u * r, c - w * r};
    const double tolerance = m_pixelSize;
    // This strip is opened and closed without m_currentPrimitive, so EndPrimitive adds no arrow
    // head to it.
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < 4; ++i)
        EmitArcChords(points[i], points[i + 1], c, k, r, tolerance, i > 0);
    glEnd();
}

void CTessDisplay::DrawCircle(const Cxyz<float>& centre, const Cxyz<float>& axis, float radius,
                              std::int32_t element)
{
    DrawElementCircle3D({centre.x, centre.y, centre.z}, {axis.x, axis.y, axis.z}, radius, element);
}

void CTessDisplay::DrawCircleMarker(const Cxyz<double>& centre, const Cxyz<double>& normal,
                                    double radius)
{
    std::array<float, 4> color{0, 0, 0, 0};
    GetElementColor(0, color[0], color[1], color[2], color[3]);
    CTessDisplay::EndPrimitive();
    MarkerMaterial material(color[0], color[1], color[2], color[3], true);
    DrawCircleAt(centre, normal, radius);
}

void CTessDisplay::BuildFontLists()
{
    // Display lists are made in the current context, so the picture's own is bound first.
    if (m_view)
        m_view->MakeCurrent();
    BuildGlyphLists(LabelFontFile(), kGlyphListBase, m_glyphMetrics, m_database);
    // Recording the ids lets the rendering state delete the lists along with its context.
    if (m_view)
        for (std::int32_t i = 0; i < kGlyphCount; ++i)
            m_view->AddDisplayList(static_cast<std::int32_t>(kGlyphListBase) + i);
}

// Margins are in units of the text height because DrawLabel scales its whole drawing by that
// height: a height of 4 with space 1 and border 1 gives 0.25 and 0.5. A height of 0 cannot divide
// and gets fixed margins.
CTessDisplay::SLabelMargins CTessDisplay::LabelMargins(double textHeight, double borderSpace,
                                                       double borderWidth)
{
    if (textHeight == 0)
        return {1, 1};
    return {borderSpace / textHeight, (borderSpace + borderWidth) / textHeight};
}

void CTessDisplay::DrawLabel(const Cxyz<double>& anchor, const std::string& text, double textHeight,
                             double borderSpace, double borderWidth, float red, float green,
                             float blue)
{
    CTessDisplay::EndPrimitive();
    // The lists are built for the first label and serve this object's later ones.
    if (!m_fontListsBuilt) {
        BuildFontLists();
        m_fontListsBuilt = true;
    }
    std::vector<std::uint32_t> glyphs;
    double width = 0, height = 0;
    for (const std::uint32_t code : CodePoints(text)) {
        // A code point without a glyph takes no width and is not drawn.
        if (code >= static_cast<std::uint32_t>(kGlyphCount))
            continue;
        const SGlyphMetrics& m = m_glyphMetrics[code];
        width += m.cellIncX;
        height = std::max(height, static_cast<double>(m.blackBoxY));
        glyphs.push_back(code);
    }
    glPushMatrix();
    glEnable(GL_POLYGON_SMOOTH);
    glTranslatef(static_cast<float>(anchor.x), static_cast<float>(anchor.y),
                 static_cast<float>(anchor.z));
    const Quaternion& q = m_viewRotation;
    // The conjugate undoes the view rotation, so the label faces the viewer however the model is
    // turned.
    MultGLMatrix({-q.x, -q.y, -q.z, q.w});
    // Dividing by the view scale keeps the text the same size in the picture: a height of 4 at
    // scale 2 is 2 model units, drawn twice as large.
    const double size = textHeight / m_scale;
    glScaled(size, size, size);
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    // The label passes the depth test everywhere and writes no depth, so it shows over what is
    // already drawn and does not hide what comes later.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    const auto [inner, outer] = LabelMargins(textHeight, borderSpace, borderWidth);
    // Centres the text on the anchor and raises it until the outer plate's lower edge is level
    // with it. A width of 3 and an outer margin of 0.5 put that plate from -2 to 2 across and from
    // 0 upwards.
    glTranslated(-width / 2, outer, textHeight);
    GLfloat saved[4] = {0, 0, 0, 1};
    // The attributes pushed above cover just the depth state, so the current colour is kept by
    // hand.
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(red, green, blue, kPlateAlpha);
    // With the depth test out of play, drawing order decides what lies on top: outer plate, inner
    // plate, then glyphs. The rim between the two plates shows as the border.
    glRectd(-outer, -outer, width + outer, height + outer);
    glColor4f(kInnerPlateGrey, kInnerPlateGrey, kInnerPlateGrey, kPlateAlpha);
    glRectd(-inner, -inner, width + inner, height + inner);
    glColor4f(red, green, blue, 1.0f);
    // The off-screen library fails replaying lists while picking or feeding
    // back; a picked label is found by its plates.
    GLint renderMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    if (renderMode == GL_RENDER)
        for (const std::uint32_t code : glyphs)
            glCallList(kGlyphListBase + code);
    glDisable(GL_POLYGON_SMOOTH);
    glColor4f(saved[0], saved[1], saved[2], saved[3]);
    // Matrices and attributes have separate stacks, so the order of these two pops does not
    // matter.
    glPopMatrix();
    glPopAttrib();
}
