#include "Tessellation/MeshImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/StripBuilder.h"
#include "IGES/IGESMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessRawSurface.h"

CMeshImportArena::CMeshImportArena(std::size_t triangles)
    : m_bytes(std::max<std::size_t>(kBytesPerTriangle * triangles, 16)),
      m_mapped(m_bytes >= kMappedBytes), m_triangles(triangles)
{
    if (m_mapped) {
        void* block = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(block, m_bytes, MADV_HUGEPAGE);
        m_block = static_cast<std::byte*>(block);
    } else {
        m_block = static_cast<std::byte*>(::operator new (m_bytes, std::align_val_t{16}));
    }
}

CMeshImportArena::~CMeshImportArena()
{
    if (m_mapped)
        ::munmap(m_block, m_bytes);
    else
        ::operator delete (m_block, std::align_val_t{16});
}

namespace {
enum ETriangleState : std::uint8_t
{
    kDegenerate = 0,
    kDuplicate = 1,
    kUndecided = 2,
    kKept = 3,
    kFlipped = 4,
    kNoAgreement = 5,
    kCrowdedEdge = 6,
};

// Vertex indices of a chunk fit 21 bits (at most 1,536,000 corners), so a
// sorted triple packs into one 63-bit key and an edge with its triangle and
// direction into one 64-bit word.
constexpr int kIndexBits = 21;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
constexpr int kEdgeKeyShift = 64 - 2 * kIndexBits;  // 22: triangle (21 bits) and direction
static_assert(kMeshChunkCorners <= kIndexMask, "chunk vertex indices must fit the packed keys");

constexpr std::int32_t kNoNeighbour = -1;
constexpr int kRadixBits = 11;
constexpr std::uint32_t kRadixMask = (1u << kRadixBits) - 1;

// A corner with its coordinates as unsigned keys whose order is the floats'
// order, -0.0 and 0.0 alike.
struct SSortCorner
{
    std::uint32_t x, y, z;
    std::uint32_t corner;
};

std::uint32_t OrderedKey(float value)
{
    std::uint32_t bits = 0;
    const float zeroed = value + 0.0f;  // -0.0 becomes 0.0
    std::memcpy(&bits, &zeroed, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

float FromOrderedKey(std::uint32_t key)
{
    const std::uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool SamePoint(const SSortCorner& a, const SSortCorner& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Stable sort by 11-bit digits, least significant first: digit(record, pass)
// gives the digit of each pass. Linear in the records, which matters more
// than anything else here for meshes of a million triangles. 2,048 buckets
// keep every bucket's write position in cache while a million records are
// scattered; all passes are counted in one read, and a pass whose records
// all share one digit moves nothing. The records move between records and
// scratch (as long); answers the one that holds them sorted.
template <class T, class Digit>
T* RadixSort(T* records, T* scratch, std::size_t count, int passes, Digit digit)
{
    constexpr std::size_t kBuckets = std::size_t{1} << kRadixBits;
    std::vector<std::uint32_t> start(kBuckets * static_cast<std::size_t>(passes), 0);
    for (const T* r = records; r != records + count; ++r)
        for (int pass = 0; pass < passes; ++pass)
            ++start[kBuckets * static_cast<std::size_t>(pass) + digit(*r, pass)];
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t* counts = &start[kBuckets * static_cast<std::size_t>(pass)];
        if (std::find(counts, counts + kBuckets, count) != counts + kBuckets)
            continue;
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b)
            sum += std::exchange(counts[b], sum);
        for (const T* r = records; r != records + count; ++r)
            scratch[counts[digit(*r, pass)]++] = *r;
        std::swap(records, scratch);
    }
    return records;
}

bool HasNaN(const MeshCorner& c)
{
    return std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z);
}

// The working records of one chunk, laid out in the arena.
struct SMeshWork
{
    SMeshWork(CMeshImportArena& arena, std::size_t triangles)
    {
        if (triangles > arena.Triangles())
            ThrowSourceLocationException(kMsgBadInputData);
        // Sort space first: its 16-byte records stay aligned.
        std::byte* at = arena.Block();
        sortSpace = at;
        at += CMeshImportArena::kSortBytesPerTriangle * triangles;
        vertex = reinterpret_cast<std::uint32_t*>(at);
        at += 12 * triangles;
        neighbour = reinterpret_cast<std::int32_t*>(at);
        at += 12 * triangles;
        state = reinterpret_cast<std::uint8_t*>(at);
        at += triangles;
        conflict = reinterpret_cast<std::uint8_t*>(at);
        std::fill_n(state, triangles, kUndecided);
        std::fill_n(neighbour, 3 * triangles, kNoNeighbour);
        std::fill_n(conflict, 3 * triangles, std::uint8_t{0});
    }

    // Two runs of records of type T, count each, in the sort space.
    template <class T> std::pair<T*, T*> SortRuns(std::size_t count) const
    {
        static_assert(alignof(T) <= 16 && sizeof(T) <= 16);
        T* first = reinterpret_cast<T*>(sortSpace);
        return {first, first + count};
    }

    void Pair(std::uint32_t t, std::uint32_t u, bool sameDirection)
    {
        AddNeighbour(t, u, sameDirection);
        AddNeighbour(u, t, sameDirection);
    }

    void AddNeighbour(std::uint32_t t, std::uint32_t u, bool sameDirection)
    {
        for (std::size_t slot = 3 * t; slot < 3 * t + 3; ++slot) {
            if (neighbour[slot] == kNoNeighbour) {
                neighbour[slot] = static_cast<std::int32_t>(u);
                conflict[slot] = sameDirection ? 1 : 0;
                return;
            }
        }
    }

    std::byte* sortSpace = nullptr;
    std::uint32_t* vertex = nullptr;  // a, b, c of each triangle, in corner order
    std::uint8_t* state = nullptr;
    std::int32_t* neighbour = nullptr;  // three slots a triangle
    std::uint8_t* conflict = nullptr;   // the two run the shared edge the same way
};

// Merges equal corners into the sorted vertices; a triangle with a NaN
// corner is marked degenerate and gives no vertex.
void MergeCorners(const MeshCorner* first, std::size_t triangles, SMeshWork& work,
                  std::vector<Cxyz<float>>& vertices)
{
    const auto [runs, scratch] = work.SortRuns<SSortCorner>(3 * triangles);
    std::size_t count = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        const MeshCorner* c = first + 3 * t;
        // A NaN breaks the sort's ordering: such a triangle takes no part.
        if (HasNaN(c[0]) || HasNaN(c[1]) || HasNaN(c[2])) {
            work.state[t] = kDegenerate;
            continue;
        }
        for (std::uint32_t k = 0; k < 3; ++k)
            runs[count++] = {OrderedKey(c[k].x), OrderedKey(c[k].y), OrderedKey(c[k].z),
                             static_cast<std::uint32_t>(3 * t + k)};
    }
    // By x, then y, then z: z's digits first.
    const SSortCorner* sorted =
        RadixSort(runs, scratch, count, 9, [](const SSortCorner& c, int pass) {
            const std::uint32_t key = pass < 3 ? c.z : pass < 6 ? c.y : c.x;
            return (key >> (kRadixBits * (pass % 3))) & kRadixMask;
        });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < count; ++i)
        distinct += i == 0 || !SamePoint(sorted[i], sorted[i - 1]) ? 1 : 0;
    vertices.clear();
    vertices.reserve(distinct);
    for (std::size_t i = 0; i < count; ++i) {
        const SSortCorner& c = sorted[i];
        if (i == 0 || !SamePoint(c, sorted[i - 1]))
            vertices.push_back({FromOrderedKey(c.x), FromOrderedKey(c.y), FromOrderedKey(c.z)});
        work.vertex[c.corner] = static_cast<std::uint32_t>(vertices.size() - 1);
    }
}

std::uint64_t SortedTripleKey(const std::uint32_t* v)
{
    std::uint64_t a = v[0], b = v[1], c = v[2];
    if (a > b)
        std::swap(a, b);
    if (b > c)
        std::swap(b, c);
    if (a > b)
        std::swap(a, b);
    return a << (2 * kIndexBits) | b << kIndexBits | c;
}

// Marks degenerate and duplicate triangles; of equal triangles the first in
// input order stays.
void DropDegenerateAndDuplicates(std::size_t triangles, SMeshWork& work)
{
    struct STripleKey
    {
        std::uint64_t key;
        std::uint32_t triangle;
    };
    const auto [runs, scratch] = work.SortRuns<STripleKey>(triangles);
    std::size_t count = 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (work.state[t] != kUndecided)
            continue;
        const std::uint32_t* v = &work.vertex[3 * t];
        if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) {
            work.state[t] = kDegenerate;
            continue;
        }
        runs[count++] = {SortedTripleKey(v), t};
    }
    // Stable: of equal triples the earlier triangle comes first.
    const STripleKey* keys = RadixSort(runs, scratch, count, 6, [](const STripleKey& k, int pass) {
        return static_cast<std::uint32_t>(k.key >> (kRadixBits * pass)) & kRadixMask;
    });
    for (std::size_t i = 1; i < count; ++i)
        if (keys[i].key == keys[i - 1].key)
            work.state[keys[i].triangle] = kDuplicate;
}

// Pairs the triangles across their shared edges; a third and further
// triangle on one edge is set apart with a warning.
void PairNeighbours(std::size_t triangles, SMeshWork& work, const ILogContext* log)
{
    const auto [runs, scratch] = work.SortRuns<std::uint64_t>(3 * triangles);
    std::size_t count = 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        if (work.state[t] != kUndecided)
            continue;
        const std::uint32_t* v = &work.vertex[3 * t];
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t from = v[k];
            const std::uint64_t to = v[(k + 1) % 3];
            const bool reversed = from > to;
            const std::uint64_t lower = reversed ? to : from;
            const std::uint64_t higher = reversed ? from : to;
            runs[count++] = (lower << kIndexBits | higher) << kEdgeKeyShift |
                            std::uint64_t{t} << 1 | (reversed ? 1 : 0);
        }
    }
    // By the edge's two vertices only (42 bits above the triangle); stable, so
    // the records of one edge stay in triangle order.
    const std::uint64_t* edges = RadixSort(runs, scratch, count, 4, [](std::uint64_t e, int pass) {
        return static_cast<std::uint32_t>(e >> (kEdgeKeyShift + kRadixBits * pass)) & kRadixMask;
    });
    const auto triangleOf = [](std::uint64_t e) {
        return static_cast<std::uint32_t>((e >> 1) & kIndexMask);
    };
    for (std::size_t i = 0; i < count;) {
        const std::uint64_t key = edges[i] >> kEdgeKeyShift;
        std::size_t end = i + 1;
        while (end < count && edges[end] >> kEdgeKeyShift == key)
            ++end;
        if (end - i >= 2)
            work.Pair(triangleOf(edges[i]), triangleOf(edges[i + 1]),
                      (edges[i] & 1) == (edges[i + 1] & 1));
        for (std::size_t j = i + 2; j < end; ++j) {
            work.state[triangleOf(edges[j])] = kCrowdedEdge;
            CLogFilePtr(kLogWarning | kLogReportCategory, log)
                .AppendText("Non combinatoric edge found!!!");
        }
        i = end;
    }
}

// Spreads windings from each undecided triangle over its neighbours, depth
// first; a triangle whose decided neighbours disagree, or that has none,
// cannot be settled.
void OrientTriangles(std::size_t triangles, SMeshWork& work)
{
    std::vector<std::uint32_t> stack;
    const auto pushUndecidedNeighbours = [&](std::uint32_t t) {
        for (std::size_t slot = 3 * t; slot < 3 * t + 3; ++slot) {
            const std::int32_t n = work.neighbour[slot];
            if (n != kNoNeighbour && work.state[n] == kUndecided)
                stack.push_back(static_cast<std::uint32_t>(n));
        }
    };
    for (std::uint32_t seed = 0; seed < triangles; ++seed) {
        if (work.state[seed] != kUndecided)
            continue;
        work.state[seed] = kKept;
        pushUndecidedNeighbours(seed);
        while (!stack.empty()) {
            const std::uint32_t t = stack.back();
            stack.pop_back();
            if (work.state[t] != kUndecided)
                continue;
            bool keep = false, flip = false;
            for (std::size_t slot = 3 * t; slot < 3 * t + 3; ++slot) {
                const std::int32_t n = work.neighbour[slot];
                if (n == kNoNeighbour)
                    continue;
                const bool conflict = work.conflict[slot] != 0;
                if (work.state[n] == kKept)
                    (conflict ? flip : keep) = true;
                else if (work.state[n] == kFlipped)
                    (conflict ? keep : flip) = true;
            }
            work.state[t] = keep == flip ? kNoAgreement : keep ? kKept : kFlipped;
            pushUndecidedNeighbours(t);
        }
    }
}
void BuildMeshTopology(CMeshImportArena& arena, std::vector<Cxyz<float>>& vertices,
                       FacetGroup& group, const MeshCorner* first, const MeshCorner* last,
                       const ILogContext* log)
{
    const std::size_t corners = static_cast<std::size_t>(last - first);
    const std::size_t triangles = corners / 3;
    if (corners > kMeshChunkCorners)
        ThrowSourceLocationException(kMsgBadInputData);
    SMeshWork work(arena, triangles);
    MergeCorners(first, triangles, work, vertices);
    DropDegenerateAndDuplicates(triangles, work);
    PairNeighbours(triangles, work, log);
    OrientTriangles(triangles, work);

    group.indexWords.clear();
    std::int32_t degenerate = 0, duplicate = 0, exceptional = 0;
    {
        // Only rotations may continue a primitive: a reversed fit would store
        // the triangle against the winding just settled.
        StripBuilder builder(group.indexWords, false);
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t* v = &work.vertex[3 * t];
            switch (work.state[t]) {
            case kDegenerate:
                ++degenerate;
                break;
            case kDuplicate:
                ++duplicate;
                break;
            case kKept:
                builder.AddTriangleAnyRotation(v[0], v[1], v[2]);
                break;
            case kFlipped:
                builder.AddTriangleAnyRotation(v[0], v[2], v[1]);
                break;
            default:
                break;
            }
        }
        const std::size_t separate =
            std::count_if(work.state, work.state + triangles, [](std::uint8_t state) {
                return state == kNoAgreement || state == kCrowdedEdge;
            });
        vertices.reserve(vertices.size() + 3 * separate);
        for (std::size_t t = 0; t < triangles; ++t) {
            if (work.state[t] != kNoAgreement && work.state[t] != kCrowdedEdge)
                continue;
            const std::uint32_t* v = &work.vertex[3 * t];
            const auto base = static_cast<std::uint32_t>(vertices.size());
            for (int k = 0; k < 3; ++k)
                vertices.push_back(vertices[v[k]]);
            builder.AddTriangleAnyRotation(base, base + 1, base + 2);
            ++exceptional;
        }
        builder.Flush();
    }
    CLogFilePtr(kLogInformation | kLogReportCategory, log)
        .AppendText("Raw bytes: ")
        .AppendUnsigned(corners * 12)
        .AppendText("    new bytes: ")
        .AppendUnsigned(12 * vertices.size() + 4 * group.indexWords.size());
    CLogFilePtr(kLogInformation | kLogReportCategory, log)
        .AppendText("Degenerate triangles: ")
        .AppendInt(degenerate)
        .AppendText("  Duplicate triangles: ")
        .AppendInt(duplicate)
        .AppendText("  Exceptional triangles: ")
        .AppendInt(exceptional)
        .AppendText(" out of nTriangles: ")
        .AppendUnsigned(triangles);
}
}  // namespace

void BuildMeshTopology(std::vector<Cxyz<float>>& vertices, FacetGroup& group,
                       const MeshCorner* first, const MeshCorner* last, const ILogContext* log)
{
    // Checked before the arena is sized.
    if (static_cast<std::size_t>(last - first) > kMeshChunkCorners)
        ThrowSourceLocationException(kMsgBadInputData);
    CMeshImportArena arena(static_cast<std::size_t>(last - first) / 3);
    BuildMeshTopology(arena, vertices, group, first, last, log);
}

CEntityKey CreateCustomColorDefinition(CEntityDatabase& database, std::uint32_t color)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> definition(&database, kTypeColorDefinition, key);
        definition->SetColorRef(color);
        CEntityAttributesHolderW attributes(*definition.Get());
        attributes->name = MessageText(kMsgIGESCustomColor);
        attributes->number = static_cast<std::int32_t>(color);
        attributes->showNumber = true;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

namespace {
void SetFirstColor(CEntityAttributes& attributes, CEntityKey colorKey)
{
    std::vector<CEntityKey> keys = attributes.colours.Elements();
    if (keys.empty())
        keys.push_back(colorKey);
    else
        keys[0] = colorKey;
    EntityList replaced(false);
    for (const CEntityKey key : keys)
        replaced.Add(key);
    attributes.colours.Assign(replaced);
}

void MakeMeshEntity(CMeshImportArena& arena, CEntityDatabase& database, EntityList& keys,
                    std::int32_t type, const MeshCorner* first, const MeshCorner* last,
                    const CString& name, bool hasColor, std::uint32_t color)
{
    std::vector<Cxyz<float>> vertices;
    FacetGroup group{{}, EmptyFloatRange()};
    BuildMeshTopology(arena, vertices, group, first, last, &database);

    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessRawSurface> mesh(&database, static_cast<std::uint32_t>(type), key);
        keys.Add(key);
        mesh->vertices = std::move(vertices);
        mesh->facetGroups.push_back(std::move(group));
        mesh->RecomputeExtents();
        CEntityAttributesHolderW attributes(*mesh.Get());
        attributes->name = name;
        if (hasColor)
            SetFirstColor(*attributes, CreateCustomColorDefinition(database, color));
    }
    database.GetEntityStore().CommitEntity(key);
}
}  // namespace

void CreateMeshEntities(CEntityDatabase& database, EntityList& keys, std::int32_t type,
                        std::span<const MeshCorner> corners, const CString& name, bool hasColor,
                        std::uint32_t color)
{
    if (corners.size() % 3 != 0)
        ThrowSourceLocationException(kMsgBadInputData);
    CMeshImportArena arena(std::min(corners.size(), kMeshChunkCorners) / 3);
    CreateMeshEntities(arena, database, keys, type, corners, name, hasColor, color);
}

void CreateMeshEntities(CMeshImportArena& arena, CEntityDatabase& database, EntityList& keys,
                        std::int32_t type, std::span<const MeshCorner> corners, const CString& name,
                        bool hasColor, std::uint32_t color)
{
    if (corners.size() % 3 != 0)
        ThrowSourceLocationException(kMsgBadInputData);
    std::size_t begin = 0;
    do {
        const std::size_t end = std::min(corners.size(), begin + kMeshChunkCorners);
        MakeMeshEntity(arena, database, keys, type, corners.data() + begin, corners.data() + end,
                       name, hasColor, color);
        begin = end;
    } while (begin < corners.size());
}
