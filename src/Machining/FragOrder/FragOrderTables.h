#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"

class CFragQueriesHolder;

// The kinds of link into a frag: a short link staying on the surface; an
// ordinary link (also the end entry); a surface-ramp link; a link between
// frags of one horizontal-area toolpath that needs no ramp; a link that
// ramps down to the frag.
inline constexpr std::int32_t kKindPlainLink = 1;
inline constexpr std::int32_t kKindFragPair = 2;
inline constexpr std::int32_t kKindSurfaceRamp = 3;
inline constexpr std::int32_t kKindSurface = 4;
inline constexpr std::int32_t kKindRamp = 5;

// The link into one output frag, as the orderer hands it to the linker.
// Fields not named for a kind are 0.
struct OrderedFragEntry
{
    std::int32_t kind = 2;
    double height = 0;  // mm, kinds 4 and 5: where the ramp or plunge starts
    CEntityKey leadOutFrag = kNoEntity;
    CEntityKey leadInFrag = kNoEntity;
    CEntityKey trimmedPrevious = kNoEntity;  // kind 3
    CEntityKey trimmedNext = kNoEntity;      // kind 3
    CEntityKey previous = kNoEntity;         // kind 3
    CEntityKey next = kNoEntity;             // kind 3

    friend bool operator==(const OrderedFragEntry&, const OrderedFragEntry&) = default;
};

// Per toolpath, one list per frag in ascending key order: the frag itself,
// then every frag found near it on the same level. The index and cached list
// share the level table's layout and are not used here.
struct NearbyTable
{
    std::vector<EntityList> lists;
    std::int32_t index = -1;
    EntityList cached{false};
};

// Frags grouped by the height of their level, lowest first; each level's
// keys ascending. Heights are compared exactly: they are the toolpaths'
// single-precision levels, so two heights a float step apart are two levels.
// Built once, then only read; the next level asked for is kept.
class LevelTable
{
public:
    // Evaluators of the frags, whose planar heights are the levels (0 for a
    // frag that does not lie on one). Called once on an empty table.
    void Build(const std::vector<CFragQueriesHolder>& evaluators);
    // Unites the frags of the level after the frag's into out; false, with
    // nothing added, at the last level or for a frag in no level.
    bool AddNextLevel(CEntityKey frag, EntityList& out);
    // The same, then every later level too.
    bool AddLaterLevels(CEntityKey frag, EntityList& out);
    bool IsEmpty() const { return m_levels.empty(); }
    const std::vector<EntityList>& Levels() const { return m_levels; }

private:
    std::vector<EntityList> m_levels;
    std::int32_t m_nextIndex = -1;
    EntityList m_nextLevel{true};
};

// Range answers between frag pairs for one overlap setting, both ways round,
// so a pair is measured at most once. Queries with other settings than the
// cache's are neither answered nor recorded.
class NearnessCache
{
public:
    NearnessCache(bool recordFar, double distance, bool measureInUV, bool accurate);

    bool IsKnownNear(CEntityKey a, CEntityKey b, double d, bool measureInUV, bool accurate) const;
    bool IsKnownFar(CEntityKey a, CEntityKey b, double d, bool measureInUV, bool accurate) const;
    void RecordNear(CEntityKey a, CEntityKey b, double d, bool measureInUV, bool accurate);
    void RecordFar(CEntityKey a, CEntityKey b, double d, bool measureInUV, bool accurate);

    double Distance() const { return m_distance; }

private:
    bool Answers(double d, bool measureInUV, bool accurate) const;
    bool Records(bool measureInUV, bool accurate) const;
    static bool Holds(const std::map<CEntityKey, EntityList>& map, CEntityKey a, CEntityKey b);
    static void Add(std::map<CEntityKey, EntityList>& map, CEntityKey a, CEntityKey b);

    std::map<CEntityKey, EntityList> m_near;
    std::map<CEntityKey, EntityList> m_far;
    bool m_recordFar;
    double m_distance;  // mm
    bool m_measureInUV;
    bool m_accurate;
};
