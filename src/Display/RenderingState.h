#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Display/MemoryBitmap.h"

struct SOffscreenEntries;

// What a picture asks of its context: the mode (2 renders into the bitmap;
// no other is kept), the pixel format flags and the depth-buffer bits.
struct SRenderingRequest
{
    std::int32_t mode = 2;
    std::uint32_t flags = 0x28;  // draw to bitmap, support GL
    std::uint8_t depthBits = 32;
};

// The GL context of a picture drawn without a window: an off-screen context
// over the bitmap's own pixels, the ids of the display lists made in it (the
// label glyphs, deleted with it), the device's pixels per millimetre, and
// the viewport, projection, model view and default state of a picture.
// A rendering state belongs to one thread: its context is made current on
// the thread that calls MakeCurrent and must be drawn into only there. Two
// states on two threads draw their own pictures.
class CRenderingState : public CMemoryBitmap
{
public:
    // Where the off-screen entries come from; null is a library that
    // cannot be opened.
    using OffscreenSource = const SOffscreenEntries* (*)();

    explicit CRenderingState(OffscreenSource source = nullptr);
    ~CRenderingState() override;

    // Set m_viewRect, m_size and m_origin first. False, with everything
    // released, for a mode other than 2, a size of 0 or above 16384, a bit
    // count above 32, a GL library that cannot be opened (no GL call is then
    // made) or a context that cannot be made.
    bool Create(const SRenderingRequest& request, bool acceptAccelerated, std::uint16_t bitCount);
    // Deletes the recorded display lists and the context, then the pixels;
    // nothing on a state never made.
    void Release() override;
    // True when the context is current on this thread already or becomes
    // so; false without a context.
    bool MakeCurrent();
    bool IsCurrent() const;
    bool HasContext() const { return m_glContext != nullptr; }
    bool HasDisplayList(std::int32_t id) const;
    void AddDisplayList(std::int32_t id);

    // Each makes the context current first and answers false, with no GL
    // call, when it cannot.
    bool SetViewport();
    // The visible width is the picture's width in device millimetres over
    // the scale; identity when the picture has no width or height.
    bool SetOrthoProjection(float scale, double nearPlane, double farPlane);
    // Model point p is drawn at rotation * (p + offset).
    bool SetModelView(const Quaternion& rotation, const Cxyz<float>& offset);
    // Packed 0xAABBGGRR; the clear colour takes alpha 0.
    bool SetDefaultState(std::uint32_t background);

    struct SRect
    {
        std::int32_t left, top, right, bottom;
    };
    struct SSize
    {
        std::int32_t width, height;
    };
    struct SPoint
    {
        std::int32_t x, y;
    };
    SRect m_viewRect{0, 0, 1, 1};
    SSize m_size{1, 1};
    SPoint m_origin{1, 1};  // target coordinates of the picture's left and bottom edges
    Cxyz<float> m_pixelsPerMm{0, 0, 0};  // x and y of the device ("PixelsPerMillimetre")
    std::vector<std::int32_t> m_displayLists;
    std::int32_t m_mode = 0;
    // Always false: the off-screen context has no swap hint.
    bool m_swapHint = false;

private:
    const SOffscreenEntries* m_entries = nullptr;
    OffscreenSource m_source;
    void* m_glContext = nullptr;
};
