#pragma once
#include <cstdint>
#include <vector>

struct TessEdge;

// The facets and edges of a box set's walk that lie exactly on one met
// before them, found by their corners' positions: a stacked mesh (a sweep
// over many turns, a surface given twice) would otherwise file every copy
// into the same cells, and a copy adds no contact to those the first one
// gives. The count pass offers an element; the fill pass asks whether an
// element is the one its copies were folded into, so that both passes file
// the same elements. Open hash tables of the first copies, grown as they
// fill. Used by the building thread only.
class CCoincidentElements
{
public:
    // Count pass: true when a copy came before.
    bool RepeatsFacet(const TessEdge& record) { return !Offer(record, kFacet); }
    bool RepeatsEdge(const TessEdge& record) { return !Offer(record, kEdge); }
    // Fill pass: true when the element is the first of its copies, or was
    // never offered.
    bool IsFirstFacet(const TessEdge& record) const { return First(record, kFacet) == &record; }
    bool IsFirstEdge(const TessEdge& record) const { return First(record, kEdge) == &record; }

private:
    enum EKind : int
    {
        kFacet,
        kEdge
    };
    struct SSlot
    {
        std::uint64_t hash = 0;
        const TessEdge* record = nullptr;
    };
    struct STable
    {
        std::vector<SSlot> slots;  // a power of two long, or empty
        std::size_t used = 0;
    };

    bool Offer(const TessEdge& record, EKind kind);
    const TessEdge* First(const TessEdge& record, EKind kind) const;
    // The slot of the element's copies, or the free slot where it would go.
    static std::size_t Find(const STable& table, const TessEdge& record, EKind kind,
                            std::uint64_t hash);
    static void Grow(STable& table);

    STable m_tables[2];  // by kind
};
