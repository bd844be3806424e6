#pragma once
#include <GL/gl.h>

#include <initializer_list>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessCollections.h"

// A committed colour definition of the given alpha.
inline CEntityKey Colour(CEntityDatabase& database, float alpha = 1.0f)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> colour(&database, kTypeColorDefinition, key);
        colour->SetColor(0.5f, 0.25f, 1.0f, alpha);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Gives the entity attributes of its own whose colours are the keys.
inline void GiveColours(CEntityDatabase& database, CEntityKey entity,
                        std::initializer_list<CEntityKey> colours)
{
    CEntityAttributesHolderW attributes;
    attributes.Acquire(&database, entity, true);
    attributes->colours.Clear();
    for (const CEntityKey colour : colours)
        attributes->colours.Add(colour);
}

inline EntityList Keys(std::initializer_list<CEntityKey> keys)
{
    EntityList list(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}

// A committed collection of type T over the keys, in order.
template <class T = CTessCollection>
CEntityKey MakeCollection(CEntityDatabase& database, const std::vector<CEntityKey>& members,
                          std::int32_t type = kTypeTessCollection)
{
    EntityList keys(false);
    for (const CEntityKey member : members)
        keys.Add(member);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<T> collection(&database, static_cast<std::uint32_t>(type), key);
        collection->AddKeys(keys);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Replaces the members of a committed collection.
inline void SetMembers(CEntityDatabase& database, CEntityKey collection,
                       const std::vector<CEntityKey>& members)
{
    CEntityHolderW<CEntityCollection> held;
    held.Attach(&database, collection);
    held->Clear();
    for (const CEntityKey member : members)
        held->AddKey(member);
}

// A single triangle surface, wound anticlockwise seen from +Z, at height z
// and shifted by dx.
inline CEntityKey MakeTriangle(CEntityDatabase& database, float dx = 0, float z = 0)
{
    return MakeTriangulatedSurface(database, {{dx, 0, z}, {dx + 1, 0, z}, {dx, 1, z}},
                                   {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
}

inline bool DepthMaskOn()
{
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask == GL_TRUE;
}
