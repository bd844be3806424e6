#pragma once
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "Core/Cxyz.h"

// The vertices of the points, lines and polygons that GL receives while f
// draws, in model units: a feedback buffer under a view that maps model x, y
// and z in [-10, 10] one to one onto window units divided by 10. With
// mergeRepeats a vertex at the previous one is left out; polygons, when
// given, counts the polygons fed back.
inline std::vector<Cxyz<float>> FedVertices(const std::function<void()>& f, bool mergeRepeats,
                                            std::size_t* polygons = nullptr)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(-1, -1, 2, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    f();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<Cxyz<float>> vertices;
    const auto take = [&](GLint at) {
        const Cxyz<float> p{buffer[at] * 10, buffer[at + 1] * 10, (1 - 2 * buffer[at + 2]) * 10};
        if (!mergeRepeats || vertices.empty() || Length(vertices.back() - p) > 1e-4f)
            vertices.push_back(p);
    };
    std::size_t polygonCount = 0;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            take(i + 1);
            take(i + 4);
            i += 7;
        } else if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[i + 1]);
            for (GLint k = 0; k < n; ++k)
                take(i + 2 + 3 * k);
            i += 2 + 3 * n;
            ++polygonCount;
        } else if (token == GL_POINT_TOKEN) {
            take(i + 1);
            i += 4;
        } else {
            ++i;
        }
    }
    if (polygons)
        *polygons = polygonCount;
    return vertices;
}
