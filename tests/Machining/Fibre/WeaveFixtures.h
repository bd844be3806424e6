#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/Fibre/ZProfileWeave.h"
#include "Tessellation/TessRawSurface.h"

// Axis-aligned rectangle [x0, x1] x [y0, y1].
struct SRect
{
    float x0, x1, y0, y1;
};

// Fills both families with the stretches of the union of the rectangles,
// clipped to each fibre's extent, as a slice of solid walls would.
inline void FillFromRects(CWeave& weave, const std::vector<SRect>& rects)
{
    for (CFibreSet* set : {&weave.xFibres, &weave.yFibres}) {
        set->ClearIntervals();
        for (std::int32_t i = 0; i < set->count; ++i) {
            FibreIntervalList& fibre = set->Fibre(i);
            for (const SRect& r : rects) {
                const bool alongX = set->runsAlongX;
                const float p = fibre.position;
                const float a0 = alongX ? r.y0 : r.x0, a1 = alongX ? r.y1 : r.x1;
                const float b0 = alongX ? r.x0 : r.y0, b1 = alongX ? r.x1 : r.y1;
                if (p < a0 || p > a1)
                    continue;
                const float low = std::max(b0, set->crossLo), high = std::min(b1, set->crossHi);
                if (low <= high)
                    fibre.Add({low,
                               high,
                               {0, kNoContactCode},
                               {0, kNoContactCode},
                               0,
                               0,
                               kNoLoop,
                               kNoLoop});
            }
        }
    }
}

// Triangles of axis-aligned quads, each given by its four corners in order.
struct SMeshBuilder
{
    void Quad(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
              const Cxyz<float>& d)
    {
        points.insert(points.end(), {a, b, c, a, c, d});
    }
    // The walls and top and bottom faces of the box [x0, x1] x [y0, y1] x [z0, z1].
    void Block(float x0, float x1, float y0, float y1, float z0, float z1)
    {
        Walls(x0, x1, y0, y1, z0, z1);
        Quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
        Quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});
    }
    void Walls(float x0, float x1, float y0, float y1, float z0, float z1)
    {
        Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
        Quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
        Quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});
        Quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});
    }
    CEntityKey Commit(CEntityDatabase& database) const
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, key);
            mesh->vertices.assign(points.begin(), points.end());
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }
    std::vector<Cxyz<float>> points;
};

// A 20 x 20 x 10 block, with a centred 10 x 10 hole through it when asked.
inline SMeshBuilder BlockMesh(bool hole)
{
    SMeshBuilder m;
    if (!hole) {
        m.Block(0, 20, 0, 20, 0, 10);
        return m;
    }
    m.Walls(0, 20, 0, 20, 0, 10);
    m.Walls(5, 15, 5, 15, 0, 10);
    for (float z : {0.0f, 10.0f}) {
        m.Quad({0, 0, z}, {20, 0, z}, {20, 5, z}, {0, 5, z});
        m.Quad({0, 15, z}, {20, 15, z}, {20, 20, z}, {0, 20, z});
        m.Quad({0, 5, z}, {5, 5, z}, {5, 15, z}, {0, 15, z});
        m.Quad({15, 5, z}, {20, 5, z}, {20, 15, z}, {15, 15, z});
    }
    return m;
}

inline CCutter FlatCutter(double radius)
{
    CCutter c;
    c.InitFromRadii(radius, 0);
    return c;
}

// Three covered pieces poking into the cell (7, 7) of a 10 x 10 weave of
// spacing 1 from its west, north and east sides, with the points where the
// side-profile tests between them start and end.
struct SThreePieceCell
{
    static constexpr std::int32_t i = 7, j = 7;
    CWeave probe{FloatBox{6, 0, 10, 0, 10, 0, 0}, 0, 1};
    float a = probe.xFibres.Position(i - 1), b = probe.xFibres.Position(i);
    float c = probe.yFibres.Position(j - 1), e = probe.yFibres.Position(j);
    float d = b - a;
    std::vector<SRect> pieces = {{a - 1.5f * d, a + 0.3f * d, c + 0.4f * d, c + 0.6f * d},
                                 {a + 0.4f * d, a + 0.6f * d, e - 0.3f * d, e + 1.5f * d},
                                 {b - 0.3f * d, b + 1.5f * d, c + 0.4f * d, c + 0.6f * d}};
    Cxy<float> west{a, c + 0.5f * d}, north{a + 0.5f * d, e}, east{b, c + 0.5f * d};

    // The pieces as blocks, so that the cells they cross as strips join.
    void AddPieceBlocks(SMeshBuilder& mesh) const
    {
        for (const SRect& r : pieces)
            mesh.Block(r.x0 + 0.05f, r.x1 - 0.05f, r.y0 + 0.05f, r.y1 - 0.05f, 0, 10);
    }
    // A weave of the probe's layout holding the pieces, sliced at 1 by a
    // flat cutter of radius 0.05.
    CWeave Weave() const
    {
        CWeave weave(FloatBox{6, 0, 10, 0, 10, 0, 0}, 0, 1);
        CCutter cutter;
        cutter.InitFromRadii(0.05, 0);
        weave.cutter = cutter;
        weave.sliceHeight = 1;
        FillFromRects(weave, pieces);
        return weave;
    }
};

// A wall of height 10 above z 0 along the plan segment from a to b, of
// thickness w, reaching e beyond each end.
inline void Wall(SMeshBuilder& m, Cxy<float> a, Cxy<float> b, float w, float e)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const Cxy<float> u{dx / length, dy / length}, n{-u.y * w / 2, u.x * w / 2};
    const Cxy<float> s{a.x - u.x * e, a.y - u.y * e}, t{b.x + u.x * e, b.y + u.y * e};
    const Cxy<float> q[4] = {{s.x - n.x, s.y - n.y},
                             {t.x - n.x, t.y - n.y},
                             {t.x + n.x, t.y + n.y},
                             {s.x + n.x, s.y + n.y}};
    for (int k = 0; k < 4; ++k) {
        const Cxy<float>& p = q[k];
        const Cxy<float>& r = q[(k + 1) % 4];
        m.Quad({p.x, p.y, 0}, {r.x, r.y, 0}, {r.x, r.y, 10}, {p.x, p.y, 10});
    }
    m.Quad({q[0].x, q[0].y, 10}, {q[1].x, q[1].y, 10}, {q[2].x, q[2].y, 10}, {q[3].x, q[3].y, 10});
}
