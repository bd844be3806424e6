#pragma once

// The off-screen context entries of the GL library and the polygon
// tessellator of the GLU library, bound on first use (see GLEntryPoints.cpp).
// The contexts are opaque here so that callers need not include the
// library's headers.
struct SOffscreenEntries
{
    void* (*createContext)(unsigned format, int depthBits, int stencilBits, int accumBits,
                           void* shareList);
    unsigned char (*makeCurrent)(void* context, void* buffer, unsigned type, int width, int height);
    void (*destroyContext)(void* context);
    void* (*currentContext)();
};

// Null when the GL library cannot be opened or lacks an entry.
const SOffscreenEntries* OffscreenEntries();

struct GLUtesselator;

// The tessellator calls; the callback type is the library's generic one.
struct SGLUTessEntries
{
    using Callback = void (*)();
    GLUtesselator* (*newTess)();
    void (*deleteTess)(GLUtesselator* tess);
    void (*tessCallback)(GLUtesselator* tess, unsigned which, Callback callback);
    void (*tessProperty)(GLUtesselator* tess, unsigned which, double value);
    void (*tessNormal)(GLUtesselator* tess, double x, double y, double z);
    void (*beginPolygon)(GLUtesselator* tess, void* data);
    void (*beginContour)(GLUtesselator* tess);
    void (*vertex)(GLUtesselator* tess, double* location, void* data);
    void (*endContour)(GLUtesselator* tess);
    void (*endPolygon)(GLUtesselator* tess);
};

// Null when the GL or the GLU library cannot be opened or lacks an entry.
const SGLUTessEntries* GLUTessEntries();
