#pragma once
#include <cstdint>
#include <list>

#include "Geometry/OffsetSpan.h"

class StringList;

// The spans of one or more chains of a 2-D profile, joined end to start
// through linked records. An offset list is copied from a source list,
// offset, joined and resolved; the source stays for the clearance tests and
// must outlive it. The list owns its spans; one thread uses it.
//
// Span states: 0 new or reset, 1 joined to its predecessor, 2 crossings
// resolved, 3 being visited, 4 provisionally kept, 5 kept, 6 emitted, 7
// removed (vanished, inverted between like neighbours or absorbed), 9
// discarded. Every test for a removed span accepts 7 to 9.
class COffsetSpanList
{
public:
    COffsetSpanList() = default;
    ~COffsetSpanList();
    COffsetSpanList(const COffsetSpanList&) = delete;
    COffsetSpanList& operator=(const COffsetSpanList&) = delete;

    // Fills an empty list with copies of the source's chains, twins linked
    // both ways.
    void CopyProfile(COffsetSpanList& sourceList);
    // Null records give null; the records keep the links they carry.
    COffsetSpan* AddLine(OffsetPointPtr start, OffsetPointPtr end);
    COffsetSpan* AddArc(OffsetPointPtr centre, double radius, OffsetPointPtr start,
                        OffsetPointPtr end, bool counterclockwise);
    // To the left of each span for a positive distance (mm).
    void OffsetAll(double distance);
    // Closes the gaps and overlaps that the offset opened between neighbours.
    void JoinAllNeighbours();
    // Removes vanished, inverted and overlapping spans, cuts the chains at
    // their crossings and relinks them, then keeps (5) or discards (9) each
    // chain. True when a span is kept (Geometry/OffsetRun.cpp).
    bool ResolveProfile();
    // Adds message 1100 for every span that comes too close to the source
    // profile; whether any text was added.
    bool ReportGouges(StringList& messages) const;
    // On the source list: whether the offset span comes closer than the
    // offset distance to a source span other than its own and its
    // neighbours' twins.
    bool GougesSource(const COffsetSpan& span, double tol) const;
    void DeleteSpans();

    bool right = true;  // the side passed to every span's Offset
    COffsetSpan* firstSpan = nullptr;
    double offsetDistance = 0;          // mm, of the last OffsetAll
    std::list<OffsetSpanPtr> spans;     // in creation order
    COffsetSpanList* source = nullptr;  // not owned

private:
    struct SPieces
    {
        COffsetSpan* before = nullptr;  // arrives at the crossing
        COffsetSpan* after = nullptr;   // leaves it
    };

    COffsetSpan* Append(OffsetSpanPtr span);
    void CopyChain(COffsetSpan* span);
    bool JoinNeighbours(COffsetSpan& a, COffsetSpan& b);
    bool BridgeWithArc(COffsetSpan& a, COffsetSpan& b);
    void RemoveSpan(COffsetSpan* span);

    void CheckInverted(COffsetSpan& span);
    bool RemoveIfVanished(COffsetSpan& span);
    void AbsorbOverlaps();
    void FindCrossings();
    void RecordCrossings(COffsetSpan& a, COffsetSpan& c);
    bool IsNearLinkedSource(const COffsetSpan& span, double x, double y) const;
    void DropPointsNearSource(const COffsetSpan& a, COffsetSpan& c);
    bool HandleTouchAtEnd(COffsetSpan& a, COffsetSpan& c, double x, double y);
    void CutAtCrossings();
    bool ResolveCrossing(COffsetSpan& a);
    bool IsRealCrossing(const COffsetSpan& a, const COffsetSpan& b, OffsetPoint* q, OffsetPoint* r,
                        bool& sA, bool& eA, bool& sB, bool& eB) const;
    SPieces CutAtCrossing(COffsetSpan& span, bool atStart, bool atEnd, OffsetPoint* point);
    void RelinkAtCrossing(double x, double y, COffsetSpan* aAfter, COffsetSpan* aBefore,
                          COffsetSpan* bAfter, COffsetSpan* bBefore);
    bool ClassifyChains();
    bool ClassifyByClearance();
};

// The span that starts the chain through s, walking back from p, its
// predecessor; s itself for a closed loop.
COffsetSpan* FindChainStart(COffsetSpan* p, COffsetSpan* s);
