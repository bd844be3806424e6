/*
 * Sets up and tears down an off-screen GL context that draws into the pixels of a memory bitmap,
 * and gives that context its viewport, matrices and default state. Create builds pixels, GL
 * entries and context in that order, and a failure on the way goes through Release, which takes
 * the context down before the pixels. The setters for viewport, matrices and state call
 * MakeCurrent first, so they need a successful Create and answer false without one. Bitmap,
 * viewport and projection all read m_size, so it has to be set before Create.
 */
#include "Display/RenderingState.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/GLLibrary.h"
#include "Display/GLPrimitives.h"

namespace {
// A screen of 96 dots per inch when the settings name no device.
constexpr float kDefaultPixelsPerMm = 96.0f / 25.4f;
constexpr const char* kPixelsPerMillimetre = "PixelsPerMillimetre";
constexpr std::int32_t kBitmapMode = 2;
}  // namespace

CRenderingState::CRenderingState(OffscreenSource source)
    : m_source(source ? source : &OffscreenEntries)
{
}

CRenderingState::~CRenderingState()
{
    CRenderingState::Release();
}

bool CRenderingState::Create(const SRenderingRequest& request, bool, std::uint16_t bitCount)
{
    // Releasing first lets a live state be made again without leaking its context. The mode is
    // stored afterwards because Release zeroes it.
    Release();
    m_mode = request.mode;
    if (m_mode != kBitmapMode)
        return false;
    if (!CMemoryBitmap::Create(m_size.width, m_size.height, bitCount)) {
        Release();
        return false;
    }
    m_entries = m_source();
    if (!m_entries) {
        Release();
        return false;
    }
    m_glContext = m_entries->createContext(OSMESA_RGBA, request.depthBits, 0, 0, nullptr);
    if (!m_glContext) {
        Release();
        return false;
    }
    const float perMm = CRegistrySettings::Instance().ReadFloat(
        RegistryKeys().graphicsOptions, kPixelsPerMillimetre, kDefaultPixelsPerMm);
    // A setting that is no positive number would make every size infinite.
    const float used = perMm > 0 && perMm < 1e6f ? perMm : kDefaultPixelsPerMm;
    m_pixelsPerMm = {used, used, 0};
    return true;
}

void CRenderingState::Release()
{
    if (m_glContext) {
        // glDeleteLists acts on the current context, so the lists go while this one can still be
        // bound.
        if (!m_displayLists.empty() && MakeCurrent()) {
            for (const std::int32_t id : m_displayLists)
                glDeleteLists(static_cast<GLuint>(id), 1);
        }
        m_displayLists.clear();
        // The context is unbound before it is destroyed, and the pixels it draws into go last.
        if (IsCurrent())
            m_entries->makeCurrent(nullptr, nullptr, 0, 0, 0);
        m_entries->destroyContext(m_glContext);
        m_glContext = nullptr;
    }
    m_displayLists.clear();
    CMemoryBitmap::Release();
    m_mode = 0;
    m_swapHint = false;
}

bool CRenderingState::IsCurrent() const
{
    return m_glContext && m_entries->currentContext() == m_glContext;
}

bool CRenderingState::MakeCurrent()
{
    if (!m_glContext || !HasBits())
        return false;
    if (IsCurrent())
        return true;
    return m_entries->makeCurrent(m_glContext, Bits(), GL_UNSIGNED_BYTE, BitmapWidth(),
                                  BitmapHeight()) != 0;
}

bool CRenderingState::HasDisplayList(std::int32_t id) const
{
    return std::find(m_displayLists.begin(), m_displayLists.end(), id) != m_displayLists.end();
}

void CRenderingState::AddDisplayList(std::int32_t id)
{
    if (!HasDisplayList(id))
        m_displayLists.push_back(id);
}

bool CRenderingState::SetViewport()
{
    if (!MakeCurrent())
        return false;
    const GLint x = m_viewRect.left - m_origin.x;
    // The y difference is taken the other way round from x because GL counts rows from the bottom.
    // With m_origin (50, 100), left 40 and bottom 120 give (-10, -20).
    const GLint y = m_origin.y - m_viewRect.bottom;
    glViewport(x, y, m_size.width, m_size.height);
    glScissor(x, y, m_size.width, m_size.height);
    return true;
}

bool CRenderingState::SetOrthoProjection(float scale, double nearPlane, double farPlane)
{
    if (!MakeCurrent())
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 378 pixels at 3.78 per millimetre are 100 mm; at scale 2 they show 50 mm of the model, so
    // halfWidth is 25.
    const double halfWidth = m_size.width / m_pixelsPerMm.x * (1.0 / scale) * 0.5;
    const double halfHeight = m_size.height / m_pixelsPerMm.y * (1.0 / scale) * 0.5;
    // glOrtho refuses an empty range, so the identity stays in that case.
    if (halfWidth != 0 && halfHeight != 0)
        glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

bool CRenderingState::SetModelView(const Quaternion& rotation, const Cxyz<float>& offset)
{
    if (!MakeCurrent())
        return false;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL applies the last matrix call to a point first, so the offset is added before the rotation
    // turns the point.
    MultGLMatrix(rotation);
    glTranslatef(offset.x, offset.y, offset.z);
    return true;
}

bool CRenderingState::SetDefaultState(std::uint32_t background)
{
    if (!MakeCurrent())
        return false;
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // The low byte is red: 0x00FF8000 gives red 0, green 128 / 255 and blue 1.
    glClearColor(static_cast<float>(background & 0xFF) / 255.0f,
                 static_cast<float>((background >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((background >> 16) & 0xFF) / 255.0f, 0.0f);
    // Normals may arrive at any length, such as plain cross products, and lighting needs unit
    // ones.
    glEnable(GL_NORMALIZE);
    return true;
}
