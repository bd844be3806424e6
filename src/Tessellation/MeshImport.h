#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Platform/CString.h"

class CEntityDatabase;
class ILogContext;
struct FacetGroup;

// One corner of a triangle soup: three consecutive corners make a triangle,
// in the order given. The index is the import's own.
struct MeshCorner
{
    float x = 0, y = 0, z = 0;
    std::int32_t index = 0;
};

// Corners of one mesh entity at most (512,000 triangles): the vertex indices
// of an entity then stay well inside the 24 bits of a facet index word.
inline constexpr std::size_t kMeshChunkCorners = 1536000;

// Working memory of the chunks of one or more imports, sized once for
// chunks of up to triangles and reused by each: fresh memory for every chunk
// cost more in page faults than the sorts that use it. Large arenas are
// mapped with huge pages, which fault in 2 MB at a time and keep the sorts'
// scattered writes within reach of the TLB; small ones come from the heap,
// whose memory is warm. Raises std::bad_alloc when there is no memory.
class CMeshImportArena
{
public:
    explicit CMeshImportArena(std::size_t triangles);
    CMeshImportArena(const CMeshImportArena&) = delete;
    CMeshImportArena& operator=(const CMeshImportArena&) = delete;
    ~CMeshImportArena();

    std::size_t Triangles() const { return m_triangles; }
    std::byte* Block() const { return m_block; }

    // Per triangle: the space of the sorts (at most three corners of 16
    // bytes, twice), its three vertex indices and three neighbours (4 bytes
    // each), its state and three conflict flags.
    static constexpr std::size_t kSortBytesPerTriangle = 2 * 3 * 16;
    static constexpr std::size_t kBytesPerTriangle = kSortBytesPerTriangle + 12 + 12 + 1 + 3;

private:
    static constexpr std::size_t kMappedBytes = std::size_t{8} << 20;

    std::size_t m_bytes = 0;
    bool m_mapped = false;
    std::size_t m_triangles = 0;
    std::byte* m_block = nullptr;
};

// Turns a triangle soup into mesh entities of type (5038 or 5034), one per
// chunk of kMeshChunkCorners in input order and at least one, so that no
// corners make one empty entity. Each entity is named name and, with
// hasColor, gets a colour definition of the packed 0x00BBGGRR colour as its
// first colour key; the keys made are added to keys, and an entity made for
// an earlier chunk stays when a later one fails. A corner count that is not
// a multiple of three raises "Bad input data." before anything is made; a
// failed creation raises 5707, an entity of another class 5726.
void CreateMeshEntities(CEntityDatabase& database, EntityList& keys, std::int32_t type,
                        std::span<const MeshCorner> corners, const CString& name, bool hasColor,
                        std::uint32_t color);
// The same with the working memory of arena, which must hold chunks of
// min(corners, kMeshChunkCorners) / 3 triangles ("Bad input data." if not).
void CreateMeshEntities(CMeshImportArena& arena, CEntityDatabase& database, EntityList& keys,
                        std::int32_t type, std::span<const MeshCorner> corners, const CString& name,
                        bool hasColor, std::uint32_t color);

// The repair of one chunk: equal corners merged into vertices (sorted, 0.0
// and -0.0 alike), degenerate and duplicate triangles dropped (a triangle
// with a NaN coordinate counts as degenerate), neighbours paired across
// shared edges, windings made to agree where they can, and the triangles
// written as strips and fans into the group's index words with their
// windings kept. A triangle on an edge of more than two, or one whose
// neighbours cannot agree, goes on three new vertices of its own. Writes the
// two statistics lines to log. The whole triangles of the range are used.
void BuildMeshTopology(std::vector<Cxyz<float>>& vertices, FacetGroup& group,
                       const MeshCorner* first, const MeshCorner* last, const ILogContext* log);

// A committed colour definition of the packed 0x00BBGGRR colour, named "IGES
// Custom Color" and numbered by the colour value; answers its key. A failed
// creation raises 5707.
CEntityKey CreateCustomColorDefinition(CEntityDatabase& database, std::uint32_t color);
