/*
 * Draws spheres, cones, cylinders, disks, circles, torus sections and box edges with
 * immediate-mode GL calls, and saves and restores GL state around such drawing. The oriented
 * shapes share one path: PushOriented pushes the matrix, moves to the point and turns +Z onto the
 * axis, then vertices are emitted about the local +Z, and the caller pops the matrix. Everything
 * acts on the context that is current, and PushOriented on whichever matrix stack is selected.
 */
#include "Display/GLPrimitives.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/ArcSpan3D.h"

namespace {
constexpr std::int32_t kMarkerSlices = 50;
constexpr std::int32_t kSphereSlices = 10;
constexpr std::int32_t kSphereStacks = 10;
constexpr std::int32_t kCirclePoints = 50;
// Tied to kTorusRingFraction: 50 steps of 0.02 turn close the ring exactly once, so the two change
// together.
constexpr std::int32_t kTorusRingSteps = 50;
// The ring step of a torus, as a fraction of a turn.
constexpr double kTorusRingFraction = 0.02;
// The underside of the tube, where the sine is -1.
constexpr double kTubeStartDegrees = 270;
constexpr double kTwoPi = 2 * M_PI;
constexpr double kDegrees = 180 / M_PI;
constexpr double kRadians = M_PI / 180;
constexpr float kMarkerAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
constexpr float kMarkerSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kMarkerEmission[4] = {0.05f, 0.05f, 0.05f, 1.0f};
// GL accepts a shininess from 0 to 128.
constexpr float kMarkerShininess = 65.0f;

// A zero vector comes back unchanged instead of being divided by its length.
Cxyz<double> UnitOrSame(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length > 0 ? v / length : v;
}

// Leaves one matrix pushed, which the caller must pop. The translation is issued before the
// rotation, so vertices are first turned about the local origin and then moved to the point.
void PushOriented(const Cxyz<double>& at, const Cxyz<double>& direction)
{
    glPushMatrix();
    glTranslatef(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    ApplyOrientation(direction);
}

// Phi runs from the +Z pole (0) to the -Z pole (pi), theta around Z. A style other than kGLULine
// is drawn filled.
void SphereBody(double radius, std::int32_t slices, std::int32_t stacks, std::int32_t style)
{
    const auto vertex = [radius](double phi, double theta) {
        const double nx = std::sin(phi) * std::cos(theta);
        const double ny = std::sin(phi) * std::sin(theta);
        const double nz = std::cos(phi);
        glNormal3d(nx, ny, nz);
        glVertex3d(radius * nx, radius * ny, radius * nz);
    };
    if (style == kGLULine) {
        // The rings leave out the poles, where they would shrink to points: 10 stacks give 9
        // rings.
        for (std::int32_t i = 1; i < stacks; ++i) {
            glBegin(GL_LINE_LOOP);
            for (std::int32_t j = 0; j < slices; ++j)
                vertex(M_PI * i / stacks, kTwoPi * j / slices);
            glEnd();
        }
        // The meridians run from pole to pole, so here both ends are included.
        for (std::int32_t j = 0; j < slices; ++j) {
            glBegin(GL_LINE_STRIP);
            for (std::int32_t i = 0; i <= stacks; ++i)
                vertex(M_PI * i / stacks, kTwoPi * j / slices);
            glEnd();
        }
        return;
    }
    for (std::int32_t i = 0; i < stacks; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (std::int32_t j = 0; j <= slices; ++j) {
            // The last column reuses angle 0 instead of 2 pi, so that rounding cannot open a gap
            // at the seam.
            const double theta = kTwoPi * (j == slices ? 0 : j) / slices;
            // The vertex nearer +Z goes first, which winds the quads counter-clockwise seen from
            // outside, GL's default front.
            vertex(M_PI * i / stacks, theta);
            vertex(M_PI * (i + 1) / stacks, theta);
        }
        glEnd();
    }
}

// The side of a truncated cone along +Z from z = 0 to the height.
void CylinderBody(double baseRadius, double topRadius, double height, std::int32_t slices,
                  std::int32_t stacks, std::int32_t style)
{
    // A count of 0 would divide by zero in the angles and heights below.
    slices = std::max(slices, 1);
    stacks = std::max(stacks, 1);
    // The side's normal leans by the radius change over the height.
    const double lean = height != 0 ? (baseRadius - topRadius) / height : 0;
    // Brings the normal to unit length. For a cone widening from radius 0 to 3 over height 4, lean
    // is -0.75 and the scale 0.8, so the normal points 0.8 outwards and -0.6 along Z.
    const double normalScale = 1 / std::sqrt(1 + lean * lean);
    const auto vertex = [&](std::int32_t slice, std::int32_t stack) {
        const double theta = kTwoPi * (slice == slices ? 0 : slice) / slices;
        const double t = static_cast<double>(stack) / stacks;
        const double r = baseRadius + (topRadius - baseRadius) * t;
        glNormal3d(std::cos(theta) * normalScale, std::sin(theta) * normalScale,
                   lean * normalScale);
        glVertex3d(r * std::cos(theta), r * std::sin(theta), height * t);
    };
    if (style == kGLULine) {
        for (std::int32_t i = 0; i <= stacks; ++i) {
            glBegin(GL_LINE_LOOP);
            for (std::int32_t j = 0; j < slices; ++j)
                vertex(j, i);
            glEnd();
        }
        // The side is straight, so one line from end ring to end ring crosses all the stacks.
        glBegin(GL_LINES);
        for (std::int32_t j = 0; j < slices; ++j) {
            vertex(j, 0);
            vertex(j, stacks);
        }
        glEnd();
        return;
    }
    for (std::int32_t i = 0; i < stacks; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (std::int32_t j = 0; j <= slices; ++j) {
            // Upper edge first, for the same outward winding as the sphere.
            vertex(j, i + 1);
            vertex(j, i);
        }
        glEnd();
    }
}

// An annulus in z = 0 facing +Z.
void DiskBody(double innerRadius, double outerRadius, std::int32_t slices, std::int32_t style)
{
    const auto vertex = [slices](double r, std::int32_t slice) {
        const double theta = kTwoPi * (slice == slices ? 0 : slice) / slices;
        glVertex3d(r * std::cos(theta), r * std::sin(theta), 0);
    };
    // One normal serves every vertex, because GL keeps the current normal until it is set again.
    glNormal3d(0, 0, 1);
    if (style == kGLULine) {
        for (const double r : {innerRadius, outerRadius}) {
            // With an inner radius of 0 there is no inner ring to outline; the spokes then start
            // at the centre.
            if (r <= 0)
                continue;
            glBegin(GL_LINE_LOOP);
            for (std::int32_t j = 0; j < slices; ++j)
                vertex(r, j);
            glEnd();
        }
        glBegin(GL_LINES);
        for (std::int32_t j = 0; j < slices; ++j) {
            vertex(innerRadius, j);
            vertex(outerRadius, j);
        }
        glEnd();
        return;
    }
    glBegin(GL_QUAD_STRIP);
    for (std::int32_t j = 0; j <= slices; ++j) {
        // Inner before outer winds the quads counter-clockwise seen from +Z. An inner radius of 0
        // collapses them to triangles about the centre.
        vertex(innerRadius, j);
        vertex(outerRadius, j);
    }
    glEnd();
}
}  // namespace

// Expects a unit quaternion, as nothing is normalised here.
void MultGLMatrix(const Quaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // GL reads the array column by column, so the first four values are the image of X. A quarter
    // turn about Z has z = w = 0.7071, which makes that column (0, 1, 0, 0): X goes to Y.
    const GLfloat m[16] = {
        static_cast<GLfloat>(1 - 2 * (y * y + z * z)),
        static_cast<GLfloat>(2 * (x * y + w * z)),
        static_cast<GLfloat>(2 * (x * z - w * y)),
        0,
        static_cast<GLfloat>(2 * (x * y - w * z)),
        static_cast<GLfloat>(1 - 2 * (x * x + z * z)),
        static_cast<GLfloat>(2 * (y * z + w * x)),
        0,
        static_cast<GLfloat>(2 * (x * z + w * y)),
        static_cast<GLfloat>(2 * (y * z - w * x)),
        static_cast<GLfloat>(1 - 2 * (x * x + y * y)),
        0,
        0,
        0,
        0,
        1,
    };
    glMultMatrixf(m);
}

void ApplyOrientation(const Cxyz<double>& direction)
{
    const Cxyz<double> n = UnitOrSame(direction);
    // The cross product of +Z and n: the axis of the turn, with the sine of its angle as length.
    const Cxyz<double> axis{-n.y, n.x, 0};
    const double sine = Length(axis);
    // Parallel directions give no axis. +Z, or a zero direction, needs no turn; -Z takes a half
    // turn about X.
    if (sine == 0) {
        if (n.z < 0)
            glRotated(180, 1, 0, 0);
        return;
    }
    // asin yields at most 90 degrees, so a direction pointing below the XY plane takes the
    // supplement. For (0.6, 0, -0.8) the sine is 0.6, asin gives 36.87 and the turn is 143.13
    // degrees about +Y. The clamp keeps a sine rounded above 1 from becoming NaN.
    double angle = std::asin(std::clamp(sine, -1.0, 1.0)) * kDegrees;
    if (n.z < 0)
        angle = 180 - angle;
    glRotated(angle, axis.x / sine, axis.y / sine, 0);
}

void DrawSphereAt(const Cxyz<float>& centre, float radius, const SQuadric* quadric)
{
    if (!quadric)
        return;
    // Selects the modelview stack and leaves it selected after the return.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(centre.x, centre.y, centre.z);
    SphereBody(radius, kSphereSlices, kSphereStacks, quadric->drawStyle);
    glPopMatrix();
}

// A cylinder side of radius 0 at the apex and baseRadius at the far end, so the cone opens along
// the axis. The wide end is not covered.
void DrawConeAt(const SQuadric& quadric, const Cxyz<float>& apex, const Cxyz<double>& axis,
                double baseRadius, double height)
{
    PushOriented({apex.x, apex.y, apex.z}, axis);
    CylinderBody(0, baseRadius, height, kMarkerSlices, 1, quadric.drawStyle);
    glPopMatrix();
}

// Draws the side alone; closed ends take a DrawDiskAt each.
void DrawCylinderAt(const SQuadric& quadric, const Cxyz<float>& base, const Cxyz<double>& axis,
                    double baseRadius, double topRadius, double height, std::int32_t slices,
                    std::int32_t stacks)
{
    PushOriented({base.x, base.y, base.z}, axis);
    CylinderBody(baseRadius, topRadius, height, slices, stacks, quadric.drawStyle);
    glPopMatrix();
}

void DrawDiskAt(const SQuadric& quadric, const Cxyz<double>& centre, const Cxyz<double>& normal,
                double innerRadius, double outerRadius)
{
    // Matrix contents are not among the pushed attributes, so the matrix has its own push and pop,
    // nested inside this pair.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PushOriented(centre, normal);
    DiskBody(innerRadius, outerRadius, kMarkerSlices, quadric.drawStyle);
    glPopMatrix();
    glPopAttrib();
}

void DrawCircleAt(const Cxyz<double>& centre, const Cxyz<double>& normal, double radius)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PushOriented(centre, normal);
    glBegin(GL_LINE_LOOP);
    // Stops one short of the full turn, since the loop primitive joins the last point to the
    // first.
    for (std::int32_t i = 0; i < kCirclePoints; ++i) {
        const double a = kTwoPi * i * (1.0 / kCirclePoints);
        glVertex3d(radius * std::cos(a), radius * std::sin(a), 0);
    }
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

// Theta goes round the tube and phi round the ring. An end angle of 360 with 3 tube steps gives
// theta 270, 300, 330 and 360: the quarter from the underside to the outer rim.
void DrawTorusSection(const Cxyz<double>& centre, const Cxyz<double>& axis, double tubeRadius,
                      double ringRadius, double endAngle, std::int32_t tubeSteps)
{
    tubeSteps = std::max(tubeSteps, 1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PushOriented(centre, axis);
    const auto vertex = [&](double theta, double phi) {
        const double c = std::cos(theta);
        // The negated sine runs the ring clockwise about the axis. As each strip sends the later
        // phi first, its faces still front outwards for an end angle above 270.
        glNormal3d(c * std::cos(phi), -c * std::sin(phi), std::sin(theta));
        const double r = ringRadius + tubeRadius * c;
        glVertex3d(r * std::cos(phi), -r * std::sin(phi), tubeRadius * std::sin(theta));
    };
    for (std::int32_t k = 1; k <= kTorusRingSteps; ++k) {
        const double phi = k * kTwoPi * kTorusRingFraction;
        const double previous = (k - 1) * kTwoPi * kTorusRingFraction;
        glBegin(GL_QUAD_STRIP);
        for (std::int32_t i = 0; i <= tubeSteps; ++i) {
            const double theta =
                (kTubeStartDegrees + (endAngle - kTubeStartDegrees) * i / tubeSteps) * kRadians;
            vertex(theta, phi);
            vertex(theta, previous);
        }
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}

void DrawBoxEdges(const FloatBox& b)
{
    const auto v = [](float x, float y, float z) { glVertex3f(x, y, z); };
    // One closed path covers eight of the twelve edges: the four along Z, and two each along X and
    // Y.
    glBegin(GL_LINE_LOOP);
    v(b.xmin, b.ymin, b.zmin);
    v(b.xmin, b.ymax, b.zmin);
    v(b.xmin, b.ymax, b.zmax);
    v(b.xmax, b.ymax, b.zmax);
    v(b.xmax, b.ymax, b.zmin);
    v(b.xmax, b.ymin, b.zmin);
    v(b.xmax, b.ymin, b.zmax);
    v(b.xmin, b.ymin, b.zmax);
    glEnd();
    // The four edges the loop misses: the Y edges at zmax and the X edges at zmin.
    glBegin(GL_LINES);
    v(b.xmin, b.ymin, b.zmax);
    v(b.xmin, b.ymax, b.zmax);
    v(b.xmax, b.ymax, b.zmax);
    v(b.xmax, b.ymin, b.zmax);
    v(b.xmin, b.ymax, b.zmin);
    v(b.xmax, b.ymax, b.zmin);
    v(b.xmin, b.ymin, b.zmin);
    v(b.xmax, b.ymin, b.zmin);
    glEnd();
}

void EmitArcChords(const Cxyz<double>& start, const Cxyz<double>& end, const Cxyz<double>& centre,
                   const Cxyz<double>& axis, double radius, double tolerance, bool skipFirst)
{
    // Written as a negation so that a NaN radius is refused too.
    if (!(radius > 0))
        return;
    std::vector<Cxyz<double>> points;
    ArcSpan3D(start, centre, end, radius, axis, true).Tessellate(points, tolerance);
    // Skipping the first point suits a strip whose last vertex is already this arc's start.
    for (std::size_t i = skipFirst ? 1 : 0; i < points.size(); ++i)
        glVertex3f(static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                   static_cast<float>(points[i].z));
}

void PopGLMatrix()
{
    glPopMatrix();
}

void PopGLAttribIf(bool pop)
{
    if (pop)
        glPopAttrib();
}

// The sides are set one by one because their modes may differ.
void RestorePolygonMode(std::int32_t front, std::int32_t back)
{
    glPolygonMode(GL_FRONT, static_cast<GLenum>(front));
    glPolygonMode(GL_BACK, static_cast<GLenum>(back));
}

void ApplyCullFace(const SCullFaceState& saved)
{
    if (!saved.enabled)
        glDisable(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(saved.face));
}

MarkerMaterial::MarkerMaterial(float red, float green, float blue, float alpha, bool unlit)
    : m_unlit(unlit), m_diffuse{red, green, blue, alpha}
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Has to be read before glColor4f below replaces it.
    glGetFloatv(GL_CURRENT_COLOR, m_savedColor.data());
    // Sets the blend function only: alpha shows if the caller has GL_BLEND enabled.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (m_unlit) {
        glEnable(GL_LINE_SMOOTH);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_DITHER);
        // Under lighting the marker's own colour enters through the diffuse term; the other terms
        // are the same for every marker.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kMarkerAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_diffuse.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kMarkerSpecular);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &kMarkerShininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kMarkerEmission);
    }
    glColor4f(red, green, blue, alpha);
}

// The pop acts on the current context's stack, so the context of construction must be current
// again here.
MarkerMaterial::~MarkerMaterial()
{
    Restore();
}

void MarkerMaterial::Restore()
{
    // A second pop would take off an attribute set pushed by other code, so an early Restore
    // leaves the destructor nothing to do.
    if (m_restored)
        return;
    m_restored = true;
    glPopAttrib();
    glColor4f(m_savedColor[0], m_savedColor[1], m_savedColor[2], m_savedColor[3]);
}
