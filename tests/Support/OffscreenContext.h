#pragma once
#include <GL/osmesa.h>

#include <stdexcept>
#include <vector>

// An OSMesa context with a small RGBA buffer, current on the calling thread
// for the object's life, with an orthographic view of [-100, 100] in x and y.
class COffscreenContext
{
public:
    explicit COffscreenContext(int width = 64, int height = 64)
        : m_pixels(static_cast<std::size_t>(width) * height * 4)
    {
        m_context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!m_context ||
            !OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, width, height))
            throw std::runtime_error("no off-screen GL context");
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~COffscreenContext()
    {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        OSMesaDestroyContext(m_context);
    }
    COffscreenContext(const COffscreenContext&) = delete;
    COffscreenContext& operator=(const COffscreenContext&) = delete;

private:
    std::vector<unsigned char> m_pixels;
    OSMesaContext m_context = nullptr;
};
