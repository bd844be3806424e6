#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"

// Little-endian bytes of a value, as the binary mesh files hold them.
template <class T> std::string Bytes(T value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A binary STL facet: three vertices and the attribute word.
struct SStlFacet
{
    std::array<float, 9> xyz;
    std::uint16_t attribute = 0;
};

// A whole binary STL file: the header padded with zeros to 80 bytes, the
// count (the facets' unless given), the facets with zero normals.
inline std::string BinaryStl(const std::string& header, const std::vector<SStlFacet>& facets,
                             std::optional<std::uint32_t> count = std::nullopt)
{
    std::string bytes = header.substr(0, 80);
    bytes.resize(80, '\0');
    bytes += Bytes(count.value_or(static_cast<std::uint32_t>(facets.size())));
    for (const SStlFacet& f : facets) {
        bytes += std::string(12, '\0');
        for (const float v : f.xyz)
            bytes += Bytes(v);
        bytes += Bytes(f.attribute);
    }
    return bytes;
}

// What a loaded mesh entity holds, as the tests compare it.
struct SMeshSummary
{
    std::int32_t type = 0;
    CString name;
    std::vector<Cxyz<float>> vertices;
    std::vector<std::uint32_t> indexWords;
    std::size_t triangles = 0;
    std::optional<std::int32_t> colour;  // the colour definition's number
};

inline std::vector<SMeshSummary> Summaries(CEntityDatabase& database, const EntityList& keys)
{
    std::vector<SMeshSummary> meshes;
    for (const CEntityKey key : keys.Elements()) {
        SMeshSummary summary;
        summary.type = database.GetEntityStore().GetEntityType(key);
        CEntityHolderR<CTessRawSurface> mesh(&database, key);
        summary.vertices = mesh->vertices;
        for (const FacetGroup& group : mesh->facetGroups) {
            summary.indexWords.insert(summary.indexWords.end(), group.indexWords.begin(),
                                      group.indexWords.end());
            ForEachFacetTriangle(
                group.indexWords, mesh->vertices.size(),
                [&](std::uint32_t, std::uint32_t, std::uint32_t) { ++summary.triangles; });
        }
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*mesh.Get());
        summary.name = attributes->name;
        // A colour of its own, not the default of its type's attributes.
        const CEntityKey colourKey = attributes->colours.Elements().front();
        CEntityHolderR<CEntityAttributes> typeAttributes(&database,
                                                         database.GetTypeAttributes(summary.type));
        if (colourKey != kNoEntity && colourKey != typeAttributes->colours.Elements().front()) {
            CEntityAttributesHolderR colour;
            colour.OpenByKey(&database, colourKey, true);
            summary.colour = colour->number;
        }
        meshes.push_back(std::move(summary));
    }
    return meshes;
}

// Whether the database holds no mesh and no colour definition among its
// first keys: what a failed load made is gone again.
inline bool NoMeshesLeft(CEntityDatabase& database, CEntityKey keys = 256)
{
    for (CEntityKey key = 1; key < keys; ++key) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (type == kTypeTessRawSurface || type == kTypeTessStereoLithographySurface ||
            type == kTypeColorDefinition)
            return false;
    }
    return true;
}

// What one load of a mesh file did.
struct SMeshLoad
{
    bool test = false;  // the reader's test, run without collecting errors
    bool loaded = false;
    std::vector<SMeshSummary> meshes;
    std::vector<std::string> log;     // every line of the load
    std::vector<std::string> errors;  // its error lines
    bool nothingLeft = false;         // no mesh stands in the database
};

// Writes the bytes to a file, runs test(file) without collecting errors,
// then the load as the loader plan does; inspect(file) sees the file after.
template <class File, class Test, class Inspect>
SMeshLoad LoadMeshBytes(const std::string& bytes, Test test, Inspect inspect,
                        LiveWorkUnit* workUnit = nullptr)
{
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    CScratchFolder folder;
    const std::string path = folder / "mesh";
    WriteWholeFile(path, bytes);
    SMeshLoad result;
    File file(path);
    file.SetCollectErrors(false);
    result.test = test(file);
    file.SetCollectErrors(true);
    EntityList keys(false);
    result.loaded = file.Load(logged.database, keys, workUnit);
    result.meshes = Summaries(logged.database, keys);
    result.log = logged.window.Texts();
    for (const std::string& line : result.log)
        if (line.rfind("error: ", 0) == 0)
            result.errors.push_back(line);
    result.nothingLeft = NoMeshesLeft(logged.database);
    inspect(file);
    return result;
}
