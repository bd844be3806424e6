#pragma once
#include <cstdint>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TriangulatedSurface.h"

// A committed triangulated surface of the given vertices and one facet group
// per word list, its boxes computed.
inline CEntityKey MakeTriangulatedSurface(CEntityDatabase& database,
                                          const std::vector<Cxyz<float>>& vertices,
                                          const std::vector<std::vector<std::uint32_t>>& groups,
                                          std::int32_t type = kTypeTriangulatedSurface)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTriangulatedSurface> surface(&database, static_cast<std::uint32_t>(type),
                                                     key);
        surface->vertices = vertices;
        for (const std::vector<std::uint32_t>& words : groups)
            surface->facetGroups.push_back({words, {}});
        surface->UpdateBounds();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Two triangles over the unit square at height 1, as one triangle-list run.
inline CEntityKey MakeTwoTriangleSurface(CEntityDatabase& database)
{
    return MakeTriangulatedSurface(database, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                                   {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
}
