#include "Machining/StockModel/StockTriangleCode.h"

std::int32_t ApplyEdgeSplit(StockRing& ring, std::int32_t a, std::int32_t b,
                            const SStockRingVertex* inserted, std::int32_t c)
{
    const auto n = static_cast<std::int32_t>(ring.Size());
    const std::int32_t nb = ring[b].Next;
    std::int32_t e = a;
    // The vertex before A; a walk that never comes back (a broken ring)
    // stops after every vertex has been passed.
    for (std::int32_t v = ring[a].Next, steps = 0; v != a && steps <= n; ++steps) {
        if (ring[v].Next == a) {
            e = v;
            break;
        }
        v = ring[v].Next;
    }
    StockRingVertices& vertices = ring.Vertices();
    vertices.push_back(vertices[a]);
    vertices.push_back(vertices[b]);
    vertices[b].Next = a;
    vertices.push_back(inserted[c]);
    vertices.push_back(inserted[c + 1]);
    const std::int32_t a2 = n, b2 = n + 1, p = n + 2, q = n + 3;
    vertices[e].Next = a2;
    vertices[a2].Next = p;
    vertices[p].Next = q;
    vertices[q].Next = b2;
    vertices[b2].Next = nb;
    return c + 2;
}
