/*
 * Draws three model axes with arrow heads, letters and ticks, sized to the picture and turned to
 * face the viewer. CAxisTriad works out the geometry from the settings and the view, and sends
 * each step to an IAxisTriadTarget; the GL target turns those steps into immediate-mode calls.
 * Draw first makes sure the letter lists exist, then runs the axes once, or twice when hidden
 * parts are to be dashed. Changes to the depth and line state are bracketed by PushAttributes and
 * PopAttributes.
 */
#include "plans/DataExchange/BitmapAxisTriad.h"

#include <GL/gl.h>

#include <algorithm>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/GLPrimitives.h"
#include "Display/RenderingState.h"

namespace {
// The arrow head's half width over the triad's size.
constexpr double kHeadHalfWidth = 0.47619049781574513;
constexpr float kLetterScale = 2.5f;
constexpr float kLengthOfPicture = 0.45f;
constexpr float kSizeOfLength = 0.033333335f;
// Shorter axes than this are not drawn.
constexpr float kShortestAxis = 0.0002f;

Cxyz<float> ToFloat(const Cxyz<double>& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

void Vertex(const Cxyz<float>& p)
{
    glVertex3f(p.x, p.y, p.z);
}
}  // namespace

SAxisTriadSettings SAxisTriadSettings::Read()
{
    const CGLBaseAppSettings& settings = CGLBaseAppSettings::Instance();
    const CString& key = RegistryKeys().axesOptions;
    SAxisTriadSettings read;
    read.origin = settings.ReadInt(key, "Origin", read.origin);
    read.depth = settings.ReadInt(key, "Depth", read.depth);
    read.fixedLength = settings.ReadInt(key, "FixedLengthBool", 0) != 0;
    read.length = settings.ReadFloat(key, "Length", read.length);
    read.lettering = settings.ReadInt(key, "Lettering", 1) != 0;
    read.graticule = settings.ReadInt(key, "GraticuleBool", 0) != 0;
    read.graticuleDistance = settings.ReadFloat(key, "GraticuleDistance", read.graticuleDistance);
    return read;
}

Cxyz<float> NormaliseFloatVector(const Cxyz<float>& v)
{
    const float length = Length(v);
    // The exact zero test keeps an axis that points straight at the viewer from dividing by zero;
    // its cross product with the view is the zero vector.
    return length == 0.0f ? v : v / length;
}

SRotationMatrix ViewMatrixOf(const Quaternion& q)
{
    const SRotationMatrix m = QuaternionMatrix(q);
    SRotationMatrix r{};
    // Column i of m becomes row i of r.
    for (int i = 0; i < 3; ++i) {
        r.row[i].x = i == 0 ? m.row[0].x : i == 1 ? m.row[0].y : m.row[0].z;
        r.row[i].y = i == 0 ? m.row[1].x : i == 1 ? m.row[1].y : m.row[1].z;
        r.row[i].z = i == 0 ? m.row[2].x : i == 1 ? m.row[2].y : m.row[2].z;
    }
    return r;
}

Cxyz<float> ViewDirectionOf(const Quaternion& q)
{
    return ToFloat(ViewMatrixOf(q).row[2]);
}

void CGLAxisTriadTarget::Line(const Cxyz<float>& a, const Cxyz<float>& b)
{
    glBegin(GL_LINES);
    Vertex(a);
    Vertex(b);
    glEnd();
}

void CGLAxisTriadTarget::Triangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c)
{
    glBegin(GL_TRIANGLES);
    Vertex(a);
    Vertex(b);
    Vertex(c);
    glEnd();
}

void CGLAxisTriadTarget::Letter(const Cxyz<float>& position, std::int32_t listId, float size,
                                const Quaternion& q, const SGlyphMetrics& metrics)
{
    // GL applies the call nearest the list first: the glyph is centred in its own units, turned,
    // scaled and last moved to its position. Another order would scale or turn the position too.
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glScaled(size, size, size);
    // The conjugate of q undoes the view rotation already in the model-view matrix, so the letter
    // stays upright in the picture.
    MultGLMatrix({-q.x, -q.y, -q.z, q.w});
    glTranslatef(-metrics.blackBoxX / 2, -metrics.blackBoxY / 2, 0);
    glCallList(static_cast<GLuint>(listId));
    glPopMatrix();
}

void CGLAxisTriadTarget::PushAttributes(bool lines)
{
    // GL_LINE_BIT also covers the stipple switch and pattern, so the pop turns off what
    // LineStipple turned on.
    glPushAttrib(lines ? GL_DEPTH_BUFFER_BIT | GL_LINE_BIT : GL_DEPTH_BUFFER_BIT);
}

void CGLAxisTriadTarget::PopAttributes()
{
    glPopAttrib();
}

void CGLAxisTriadTarget::DepthFunction(std::uint32_t function)
{
    glDepthFunc(function);
}

void CGLAxisTriadTarget::DepthWrites(bool on)
{
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void CGLAxisTriadTarget::LineStipple(std::int32_t factor, std::uint16_t pattern)
{
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(factor, pattern);
}

bool CGLAxisTriadTarget::HasLetterList(std::int32_t listId)
{
    return m_state.HasDisplayList(listId);
}

void CGLAxisTriadTarget::BuildLetterLists(const std::array<char, 3>& letters,
                                          const std::array<std::int32_t, 3>& listIds,
                                          std::array<SGlyphMetrics, 3>& metrics)
{
    std::array<std::uint32_t, 3> codes{};
    std::array<std::uint32_t, 3> lists{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Through unsigned char, so that a letter above 127 does not become a huge code by sign
        // extension.
        codes[i] = static_cast<unsigned char>(letters[i]);
        lists[i] = static_cast<std::uint32_t>(listIds[i]);
    }
    BuildCharacterLists(LabelFontFile(), codes, lists, metrics, nullptr);
    for (const std::int32_t id : listIds)
        m_state.AddDisplayList(id);
}

float CAxisTriad::AxisLength(const SAxisTriadView& view) const
{
    if (m_settings.fixedLength)
        return m_settings.length;
    // Pixels over pixels per millimetre over scale give the visible model length. With 600 by 450
    // pixels, 4 pixels per mm and scale 1 that is 150 by 112.5, so the axes are 0.45 * 112.5 =
    // 50.625 long.
    const float w = static_cast<float>(view.width) / view.pixelsPerMmX / view.scale;
    const float h = static_cast<float>(view.height) / view.pixelsPerMmY / view.scale;
    return kLengthOfPicture * std::min(w, h);
}

Cxyz<float> CAxisTriad::CentredOrigin(const SAxisTriadView& view) const
{
    const SRotationMatrix r = ViewMatrixOf(view.q);
    const Cxyz<double> t{view.offset.x, view.offset.y, view.offset.z};
    const Cxyz<double> c{Dot(r.row[0], t), Dot(r.row[1], t), Dot(r.row[2], t)};
    // Leaving out the z term cancels the offset only across the picture: R (P + offset) becomes
    // (0, 0, c.z), the middle of the picture at unchanged depth.
    return ToFloat(-c.x * r.row[0] - c.y * r.row[1]);
}

void CAxisTriad::Draw(const SAxisTriadView& view, const std::array<char, 3>& letters)
{
    // Compared without sign: negative values count as the largest.
    const auto origin = static_cast<std::uint32_t>(m_settings.origin);
    // A stored -1 turns into 4294967295 and is cut to 2, the dashed mode. The origin is not cut:
    // any value but 1 means the model origin.
    const std::uint32_t depth = std::min(static_cast<std::uint32_t>(m_settings.depth), 2u);
    const Cxyz<float> o = origin == 1 ? CentredOrigin(view) : Cxyz<float>{0, 0, 0};
    const float length = AxisLength(view);
    const float size = length * kSizeOfLength;
    // Written as a negation so that a NaN length also returns here.
    if (!(length >= kShortestAxis))
        return;
    if (m_settings.lettering) {
        bool have = true;
        for (const std::int32_t id : kLetterLists)
            have = have && m_target.HasLetterList(id);
        if (!have)
            m_target.BuildLetterLists(letters, kLetterLists, m_metrics);
    }
    const Cxyz<float> v = ViewDirectionOf(view.q);
    const Cxyz<float> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto drawAll = [&] {
        for (std::size_t i = 0; i < 3; ++i)
            DrawAxis(o, axes[i], length, size, i, view.q, v);
    };
    // GL_ALWAYS lets the axes through whatever lies in front, and with depth writes off they leave
    // the stored depths alone.
    if (depth == 1) {
        m_target.PushAttributes(false);
        m_target.DepthFunction(GL_ALWAYS);
        m_target.DepthWrites(false);
    }
    drawAll();
    // What the geometry hides is drawn again, dashed.
    if (depth == 2) {
        m_target.PushAttributes(true);
        m_target.DepthFunction(GL_GEQUAL);
        m_target.DepthWrites(false);
        m_target.LineStipple(kStippleFactor, kStipplePattern);
        drawAll();
        m_target.PopAttributes();
    }
    if (depth == 1)
        m_target.PopAttributes();
}

void CAxisTriad::DrawAxis(const Cxyz<float>& origin, const Cxyz<float>& direction, float length,
                          float size, std::size_t letter, const Quaternion& q,
                          const Cxyz<float>& view)
{
    const Cxyz<float> tip = origin + direction * length;
    DrawArrow(origin, tip, size, view);
    // Perpendicular to both the axis and the viewing direction, so letter and ticks stand beside
    // the axis as seen in the picture.
    const Cxyz<float> across = NormaliseFloatVector(Cross(direction, view));
    if (m_settings.lettering)
        m_target.Letter(origin + direction * (length - size / 2) + across * (1.5f * size),
                        kLetterLists[letter], kLetterScale * size, q, m_metrics[letter]);
    if (!m_settings.graticule)
        return;
    const float spacing = m_settings.graticuleDistance;
    // Ticks stop two head sizes before the tip. For length 20 the size is about 0.667 and the
    // limit about 18.67, so a spacing of 5 gives ticks at 5, 10 and 15.
    const float limit = length - 2 * size;
    if (spacing >= limit)
        return;
    float at = spacing;
    // The tick cap ends the loop for a zero or negative spacing, with which the position would not
    // reach the limit.
    for (std::int32_t tick = 0; tick < kMaxTicks && at < limit; ++tick) {
        const Cxyz<float> p = origin + direction * at;
        m_target.Line(p + across * (size / 2), p - across * (size / 2));
        at += spacing;
    }
}

void CAxisTriad::DrawArrow(const Cxyz<float>& origin, const Cxyz<float>& tip, float size,
                           const Cxyz<float>& view)
{
    m_target.Line(origin, tip);
    const Cxyz<float> m = NormaliseFloatVector(Cross(tip - origin, view));
    // The axis direction as it appears in the picture, of unit length. The head built from it and
    // m lies flat to the viewer and keeps its full size however far the axis tilts; for an axis
    // along the view both are zero and the head shrinks to the tip.
    const Cxyz<float> w = Cross(view, m);
    const auto half = static_cast<float>(kHeadHalfWidth * size);
    m_target.Triangle(tip, tip - w * size - m * half, tip - w * size + m * half);
}
