#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Tools/Cutter.h"
#include "Support/TestCutters.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessSurfaceCollection.h"

// A grid code: the vertex with its point flag and, for an inside cell's
// lower-left node, cell code 4.
inline std::uint32_t NodeCode(std::uint32_t vertex, bool inside = true)
{
    return (inside ? 0x40000000u : 0) | 0x01000000u | vertex;
}

// A columns x rows grid over the vertices first, first + 1, ... row after
// row, every cell inside.
inline TriangleGridGroup InsideGrid(std::int32_t columns, std::int32_t rows,
                                    std::uint32_t first = 0)
{
    TriangleGridGroup group;
    group.columns = columns;
    group.rows = rows;
    for (std::int32_t i = 0; i < columns * rows; ++i)
        group.indices.push_back(NodeCode(first + static_cast<std::uint32_t>(i)));
    return group;
}

// A committed untrimmed (or, with strips, trimmed) surface tessellation.
inline CEntityKey MakeGridSurface(CEntityDatabase& database,
                                  const std::vector<Cxyz<float>>& vertices,
                                  const std::vector<TriangleGridGroup>& grids,
                                  const std::vector<std::vector<std::uint32_t>>& strips = {})
{
    CEntityKey key = kNoEntity;
    const std::vector<std::pair<double, double>> parameters(vertices.size(), {0.0, 0.0});
    if (strips.empty()) {
        CEntityHolderW<CTessUntrimmedSurface> surface(&database, kTypeTessUntrimmedSurface, key);
        surface->SetData(vertices, parameters, grids, EmptyParameterRange(), EmptyParameterRange(),
                         kNoEntity, kNoEntity);
    } else {
        CEntityHolderW<CTessTrimmedSurface> surface(&database, kTypeTessTrimmedSurface, key);
        surface->SetData(vertices, parameters, grids, EmptyParameterRange(), EmptyParameterRange(),
                         kNoEntity, kNoEntity);
        for (const std::vector<std::uint32_t>& words : strips) {
            FacetGroup group{words, EmptyFloatRange()};
            ComputeFacetGroupBox(group, vertices.data(), vertices.size());
            surface->trimGroups.push_back(group);
            surface->box.Merge(group.box);
        }
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A committed surface collection over the members.
inline CEntityKey MakeSurfaceCollection(CEntityDatabase& database,
                                        const std::vector<CEntityKey>& members)
{
    return MakeCollection<CTessSurfaceCollection>(database, members, kTypeTessSurfaceCollection);
}

// The vertices of a columns x rows node field over (x0 + i, y0 + j) with the
// height of z(i, j), row after row.
template <class Z>
std::vector<Cxyz<float>> NodeField(std::int32_t columns, std::int32_t rows, float x0, float y0,
                                   Z&& z)
{
    std::vector<Cxyz<float>> points;
    for (std::int32_t j = 0; j < rows; ++j)
        for (std::int32_t i = 0; i < columns; ++i)
            points.push_back({x0 + static_cast<float>(i), y0 + static_cast<float>(j), z(i, j)});
    return points;
}

// A committed triangle list over the facets, shared corners merged.
inline CEntityKey MakeFacets(CEntityDatabase& database,
                             const std::vector<std::array<Cxyz<float>, 3>>& facets)
{
    std::vector<Cxyz<float>> points;
    std::vector<std::uint32_t> words;
    // Real meshes have tens of thousands of corners: a search of the points
    // met so far would take the test's whole time.
    std::map<std::tuple<float, float, float>, std::uint32_t> index;
    for (const std::array<Cxyz<float>, 3>& f : facets)
        for (const Cxyz<float>& p : f) {
            const auto [at, added] =
                index.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(points.size()));
            words.push_back(at->second);
            if (added)
                points.push_back(p);
        }
    words[0] = FacetRunStart(kRunTriangleList, words[0]);
    return MakeTriangulatedSurface(database, points, {words});
}

// A drop at (x, y) from height z with the start contact there, both modes 0.
inline CToolDropPos StartDrop(const CCutter& cutter, double x, double y, double z)
{
    CToolDropPos d;
    d.X = x;
    d.Y = y;
    d.TipZ = z;
    d.ContactPoint = {x, y, z};
    d.Cutter = &cutter;
    return d;
}
