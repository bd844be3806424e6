/*
 * Folds elements with equal corner positions onto the first one offered. Offer and First both
 * reduce a record to a key that does not depend on its starting corner, hash it and let Find probe
 * the table of its kind; Offer fills the free slot it lands on, First only reads. Slots keep
 * pointers and corners are read again at each comparison, so records must stay alive and unmoved.
 */
#include "Machining/BoxSet/CoincidentElements.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "Core/Cxyz.h"
#include "Display/TessEdge.h"

namespace {
using Corners = std::array<Cxyz<float>, 3>;

// -0 and 0 are one position, and hash as one.
float Settled(float v)
{
    return v + 0.0f;
}

bool Below(const Cxyz<float>& p, const Cxyz<float>& q)
{
    if (p.x != q.x)
        return p.x < q.x;
    if (p.y != q.y)
        return p.y < q.y;
    return p.z < q.z;
}

// The facet's corners from its least, turned so that its winding stays (it
// decides the side its cutter offset goes to); an edge's two ends least
// first, its third corner unused.
Corners KeyCorners(const TessEdge& record, int kind)
{
    Corners c{};
    c[0] = *record.lower;
    c[1] = *record.upper;
    if (kind == 0) {
        // Needs a facet on the up side: a border record, with no upNext, must not come here as a
        // facet.
        c[2] = *OtherEnd(*record.upNext, record.upper);
        // With corners at x = 5, 2, 9 the least is index 1 and the rotation gives 2, 9, 5; the
        // opposite winding gives 2, 5, 9 and stays a separate key.
        const std::size_t least =
            Below(c[1], c[0]) ? (Below(c[2], c[1]) ? 2 : 1) : (Below(c[2], c[0]) ? 2 : 0);
        std::rotate(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(least), c.end());
    } else if (Below(c[1], c[0])) {
        std::swap(c[0], c[1]);
    }
    return c;
}

bool Same(const Corners& p, const Corners& q, int kind)
{
    const int n = kind == 0 ? 3 : 2;
    for (int i = 0; i < n; ++i)
        if (!(p[i].x == q[i].x && p[i].y == q[i].y && p[i].z == q[i].z))
            return false;
    return true;
}

std::uint64_t Hash(const Corners& c, int kind)
{
    std::uint64_t h = 0;
    const int n = kind == 0 ? 3 : 2;
    for (int i = 0; i < n; ++i)
        for (const float v : {c[i].x, c[i].y, c[i].z})
            h = (h ^ std::bit_cast<std::uint32_t>(Settled(v))) * 0x9E3779B97F4A7C15ull;
    // The finish of MurmurHash3: every input bit reaches the low bits the
    // table is indexed by.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}
}  // namespace

std::size_t CCoincidentElements::Find(const STable& table, const TessEdge& record, EKind kind,
                                      std::uint64_t hash)
{
    const Corners key = KeyCorners(record, kind);
    const std::size_t mask = table.slots.size() - 1;
    // Ends because Offer keeps at least half the slots free; an empty table must not get here, as
    // its mask would wrap.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const SSlot& slot = table.slots[i];
        if (!slot.record || slot.record == &record)
            return i;
        if (slot.hash == hash && Same(KeyCorners(*slot.record, kind), key, kind))
            return i;
    }
}

void CCoincidentElements::Grow(STable& table)
{
    std::vector<SSlot> old = std::move(table.slots);
    // Lengths run 64, 128, 256, powers of two as the mask needs. With 32 of 64 slots used, the
    // next offer doubles the table, even if it proves a repeat.
    table.slots.assign(std::max<std::size_t>(2 * old.size(), 64), SSlot{});
    const std::size_t mask = table.slots.size() - 1;
    for (const SSlot& slot : old) {
        if (!slot.record)
            continue;
        std::size_t i = slot.hash & mask;
        while (table.slots[i].record)
            i = (i + 1) & mask;
        table.slots[i] = slot;
    }
}

bool CCoincidentElements::Offer(const TessEdge& record, EKind kind)
{
    STable& table = m_tables[kind];
    // Half full at most, so that a probe ends soon.
    if (2 * (table.used + 1) > table.slots.size())
        Grow(table);
    const std::uint64_t hash = Hash(KeyCorners(record, kind), kind);
    SSlot& slot = table.slots[Find(table, record, kind, hash)];
    // A record offered twice is still the first of its copies, not a repeat of itself.
    if (slot.record)
        return slot.record == &record;
    slot = {hash, &record};
    ++table.used;
    return true;
}

const TessEdge* CCoincidentElements::First(const TessEdge& record, EKind kind) const
{
    const STable& table = m_tables[kind];
    if (table.slots.empty())
        return &record;
    const SSlot& slot =
        table.slots[Find(table, record, kind, Hash(KeyCorners(record, kind), kind))];
    return slot.record ? slot.record : &record;
}
