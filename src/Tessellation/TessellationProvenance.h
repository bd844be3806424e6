#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"

class CEntityDatabase;

// Plan kinds and parameter ids that the provenance queries follow.
inline constexpr std::int32_t kParamGeometry = 6806;
inline constexpr std::int32_t kParamWorkplane = 6827;
inline constexpr std::int32_t kParamSourcePlan = 6841;
inline constexpr std::int32_t kParamMetaOperation = 6843;

// Whether every triangulated area of the list knows its source and, unless
// allowMissingWorkPlane, its work plane; triangulated surfaces must also
// find their tessellation plan. Other kinds pass unread; an empty list
// answers true. A key of none raises 5718, an entity of another class 5726.
bool AreAllSurfacesTriangulated(CEntityDatabase& database, const EntityList& keys,
                                bool allowMissingWorkPlane);

// A copy of the members of the plan's first output collection: empty when
// the plan has no output. 5726 when the key is no plan or the output no
// collection.
EntityList GetFirstOutputMembers(CEntityDatabase& database, CEntityKey planKey);

// Into out, emptied first: the source keys of the tessellations among the
// members, and the members themselves for meshes read from files.
void CollectSourceKeys(CEntityDatabase& database, const EntityList& members, EntityList& out);
