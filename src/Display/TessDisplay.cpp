#include "Display/TessDisplay.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Geometry/ArcSpan3D.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

float PlanDistance(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

constexpr int kMaxArcDepth = 8;
}  // namespace

CTessDisplay::CTessDisplay(CEntityDatabase* database, const Quaternion& viewRotation,
                           float pixelSize)
    : m_database(database)
{
    m_viewRotation = viewRotation;
    m_pixelSize = pixelSize;
}

CTessDisplay::~CTessDisplay()
{
    if (m_modelRotation.x != 0 || m_modelRotation.y != 0 || m_modelRotation.z != 0)
        glPopMatrix();
}

void CTessDisplay::SetDirection(const Cxyz<float>& direction)
{
    m_direction = direction;
}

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
    const Cxyz<float> tip = m_lastVertex + direction * m_tickLength;
    glVertex3f(tip.x, tip.y, tip.z);
    glVertex3f(m_lastVertex.x, m_lastVertex.y, m_lastVertex.z);
}

void CTessDisplay::StartSegment(const Cxyz<float>& start, bool continuing, std::int32_t element,
                                const Cxyz<float>& direction, bool tick)
{
    SetDirection(direction);
    const Cxyz<float> p = start + LiftVector();
    const bool changed = CTessDisplay::SelectElementColor(element);
    if (!continuing && !changed)
        CTessDisplay::EndPrimitive();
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
    SetDirection(endDirection);
    Emit(end + LiftVector());
    if (m_arrowMode == 2)
        DrawArrowHead(0.0f);
    DrawDirectionTick(endDirection);
}

void CTessDisplay::LineTo(const Cxyz<float>& point, const Cxyz<float>& direction)
{
    if (m_currentPrimitive == kNoPrimitive) {
        m_currentPrimitive = kGLLineStrip;
        glBegin(GL_LINE_STRIP);
    }
    SetDirection(direction);
    Emit(point + LiftVector());
}

void CTessDisplay::DrawArrowHead(float notch)
{
    const Cxyz<float> d = m_lastVertex - m_previousVertex;
    const float length = Length(d);
    if (length == 0)
        return;
    const float s = length > 1 ? 0.1f / length : length > 0.1f ? 0.05f / length : 0.2f;
    const Cxyz<float> a = d * s;
    Cxyz<float> q{a.y / 2, -a.x / 2, 0};
    if (a.x == 0 && a.y == 0)
        q = {0, a.z / 2, 0};
    const Cxyz<float> l = m_lastVertex;
    const auto vertex = [](const Cxyz<float>& p) { glVertex3f(p.x, p.y, p.z); };
    vertex(l - a + q);
    if (notch > 0)
        vertex(l - a * (1 - notch));
    vertex(l - a - q);
    vertex(l);
}

void CTessDisplay::DrawArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                           const Cxyz<float>& end, bool continuing, std::int32_t element,
                           const Cxyz<float>& startDirection, const Cxyz<float>& endDirection)
{
    StartSegment(start, continuing, element, startDirection, true);
    const float radius = PlanDistance(centre, end);
    const Cxyz<float> a = m_lastVertex - LiftVector();
    const Cxyz<float>& b = end;
    const auto sagittaOf = [&](const Cxyz<float>& p, const Cxyz<float>& q) {
        const Cxyz<float> m =
            (p.x == q.x && p.y == q.y) ? p : Cxyz<float>{(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
        return radius - PlanDistance(m, {centre.x, centre.y, m.z});
    };
    float sagitta = sagittaOf(a, b);
    if (!(sagitta > m_pixelSize)) {
        SetDirection(endDirection);
        Emit(end + LiftVector());
    } else {
        // The depth found on the first half serves the whole arc: all its
        // chords have one sagitta.
        const float sigma = clockwise ? 1.0f : -1.0f;
        Cxyz<float> chordEnd = b;
        int depth = 0;
        while (depth < kMaxArcDepth) {
            const float chord = PlanDistance(a, chordEnd);
            if (chord == 0)
                break;
            const Cxyz<float> d = chordEnd - a;
            const Cxyz<float> m{(a.x + chordEnd.x) / 2, (a.y + chordEnd.y) / 2, 0};
            const float f = sagitta / (sigma * chord);
            chordEnd = {m.x - f * d.y, m.y + f * d.x, 0};
            ++depth;
            sagitta = sagittaOf(a, chordEnd);
            if (!(sagitta >= m_pixelSize))
                break;
        }
        const int chords = 1 << depth;
        const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
        double sweep = std::atan2(b.y - centre.y, b.x - centre.x) - a0;
        if (clockwise && sweep > 0)
            sweep -= 2 * M_PI;
        if (!clockwise && sweep < 0)
            sweep += 2 * M_PI;
        for (int i = 1; i < chords; ++i) {
            const float t = static_cast<float>(i) / chords;
            const Cxyz<float> direction = startDirection == endDirection
                                              ? startDirection
                                              : startDirection * (1 - t) + endDirection * t;
            const float height = a.z == end.z ? a.z : t * end.z + (1 - t) * a.z;
            const double angle = a0 + sweep * t;
            LineTo({static_cast<float>(centre.x + radius * std::cos(angle)),
                    static_cast<float>(centre.y + radius * std::sin(angle)), height},
                   direction);
        }
        LineTo(end, endDirection);
        if (m_arrowMode == 2)
            DrawArrowHead(0.5f);
    }
    DrawDirectionTick(endDirection);
}

void CTessDisplay::DrawVerticalArc(bool sense, const Cxyz<double>& start,
                                   const Cxyz<double>& centre, const Cxyz<double>& end,
                                   bool continuing, std::int32_t element,
                                   const Cxyz<double>& startDirection,
                                   const Cxyz<double>& endDirection)
{
    StartSegment(ToFloat(start), continuing, element, ToFloat(startDirection), false);
    const double radius = Length(start - centre);
    const Cxyz<double> chord = end - start;
    Cxyz<double> axis{-chord.y, chord.x, 0};
    if (chord.x == 0 && chord.y == 0)
        axis = Cross(start - centre, end - centre);
    const double axisLength = Length(axis);
    if (radius <= 0 || axisLength == 0) {
        SetDirection(ToFloat(endDirection));
        Emit(ToFloat(end) + LiftVector());
        return;
    }
    axis = axis / (sense ? axisLength : -axisLength);
    std::vector<Cxyz<double>> points;
    ArcSpan3D(start, centre, end, radius, axis, true)
        .Tessellate(points, static_cast<double>(m_pixelSize));
    const std::size_t n = points.size();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        LineTo(ToFloat(points[i]), ToFloat(startDirection * (1 - t) + endDirection * t));
    }
    LineTo(ToFloat(end), ToFloat(endDirection));
    if (m_arrowMode == 2)
        DrawArrowHead(0.5f);
}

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
    if (m_shadeModel != static_cast<std::int32_t>(kNoPrimitive)) {
        CTessDisplay::SelectElementColor(element);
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
    CTessDisplay::SelectElementColor(element);
    const Cxyz<float>* normals[3] = {&normalA, &normalB, &normalC};
    EmitTriangle(normals, a, b, c, mode);
}

void CTessDisplay::DrawPoint(const Cxyz<float>& point, std::int32_t element)
{
    CTessDisplay::SelectElementColor(element);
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
    if (m_currentPrimitive != kNoPrimitive) {
        glEnd();
        m_currentPrimitive = kNoPrimitive;
    }
}

void CTessDisplay::SetElementKeys(const EntityList& keys)
{
    m_colorKeys.Clear();
    m_colorKeys.Unite(keys);
}

std::array<float, 4> CTessDisplay::ElementColor(std::int32_t element) const
{
    const std::size_t count = m_colorKeys.Size();
    if (count == 0 || m_database == nullptr)
        return {0.6f, 0.6f, 0.6f, 1.0f};
    const std::size_t slot =
        element < 0 ? 0 : std::min(static_cast<std::size_t>(element), count - 1);
    const CEntityKey key = m_colorKeys.Elements()[slot];
    if (key == kNoEntity)
        return {0.6f, 0.6f, 0.6f, 1.0f};
    CEntityHolderR<CColorDefinition> colour(m_database, key);
    return {colour->red, colour->green, colour->blue, colour->alpha};
}

bool CTessDisplay::SelectElementColor(std::int32_t element)
{
    const std::array<float, 4> colour = ElementColor(element);
    if (colour == m_currentColor)
        return false;
    CTessDisplay::EndPrimitive();
    m_currentColor = colour;
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
    return true;
}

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
    if (angles == m_modelRotation)
        return;
    if (m_modelRotation.x != 0 || m_modelRotation.y != 0 || m_modelRotation.z != 0)
        glPopMatrix();
    if (a != 0 || b != 0 || c != 0) {
        glPushMatrix();
        const Quaternion q = QuaternionFromEulerAngles({a, b, c});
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
    if (renderMode != GL_SELECT || box.count == 0)
        return true;
    // The pick region is the viewport under the pick matrix: the box passes
    // when its projected corners reach into it.
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float lift = m_liftDistance;
    double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[4] = {corner & 1 ? box.xmax : box.xmin, corner & 2 ? box.ymax : box.ymin,
                             (corner & 4 ? box.zmax : box.zmin) + lift, 1.0};
        double eye[4], clip[4];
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
    return high[0] >= -1 && low[0] <= 1 && high[1] >= -1 && low[1] <= 1;
}
