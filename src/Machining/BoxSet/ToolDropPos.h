#pragma once
#include <limits>
#include <cstdint>
#include <memory>
#include <optional>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/CurvedFacet.h"
#include "Geometry/FloatBox.h"
#include "Machining/BoxSet/CellPieceScale.h"
#include "Machining/Tools/Cutter.h"

class EvaBoxSet;
class ToolBoxSet;
class EvaStockModel;
struct TessEdge;
struct SRecordFacet;
struct SCellEntry;

// A facet of a prepared area as the drop takes it: its vertices P0, P1, P2
// and the edge records P0 -> P1, P1 -> P2, P2 -> P0 (P0 is the vertex the
// representative record leaves).
struct SDropFacet
{
    const Cxyz<float>* p[3];
    const TessEdge* e[3];
};

// The facet an edge record stands for in the facet lists: the record, its
// up-side successor and that one's successor.
SDropFacet FacetFromEdgeRecord(const TessEdge& record);

// One drop of a cutter with a vertical axis: how high the tip must stand at
// (X, Y) to touch the part without cutting into it. The caller sets the
// axis, the start height, the start contact ((X, Y, start), normal up,
// segment and flags 0), the cutter and the two modes; every contact that is
// strictly higher raises the tip and writes the contact fields together, so
// the first contact found at a height wins ties. A plain record on the
// caller's stack; a drop allocates nothing.
class CToolDropPos
{
public:
    double X = 0;
    double Y = 0;
    double TipZ = 0;
    Cxyz<double> ContactPoint{};
    Cxyz<double> ContactNormal{0, 0, 1};
    const CCutter* Cutter = nullptr;
    std::uint8_t FullSearch = 0;
    std::uint8_t Smoothing = 0;
    std::int32_t Segment = 0;
    std::uint8_t ContactByNormal = 0;
    std::uint8_t BulgeContact = 0;
    // A drop that only asks whether the tip must rise above this height
    // ends at the first contact that lifts it there: contacts only raise
    // the tip, so the answer is the whole drop's. Infinite for a whole drop.
    double StopAbove = std::numeric_limits<double>::infinity();
    bool Stopped() const { return TipZ > StopAbove; }
    // The height below which the walk passes elements over: the tip, or a
    // height the drop is known to reach when that is higher (Drop). The tip
    // itself still rises contact by contact. With a lead, a hair lower:
    // contacts that tie with the tip are made, so that a tie is seen.
    double PassZ() const
    {
        const double tip = TipZ - m_tieMargin;
        return tip > m_known ? tip : m_known;
    }

    // Whether another contact reached the tip's height without raising it:
    // which of the two wins then follows the order the contacts were made.
    bool TiedAtTip() const { return m_tieZ == TipZ; }

    // The state a drop from (x, y, startZ) starts in: no contact yet, the
    // tip at the start and its normal straight up.
    void StartAt(double x, double y, double startZ, const CCutter& cutter);

    // After a bulge contact: the tip onto the real cutter at the contact.
    void ReseatOnContact(bool keepNormal);

    // The contacts; smoothing is the caller's state, which the vertex's
    // bottom contact needs to match the drop's.
    void DropOnVertex(const Cxyz<float>& p, std::uint8_t smoothing, std::uint8_t strict);
    void DropOnEdge(const Cxyz<float>& p, const Cxyz<float>& q, std::uint8_t skipBottom);
    void DropOnFacetPlane(const Cxyz<float>& p0, const Cxyz<float>& p1, const Cxyz<float>& p2,
                          std::uint8_t skipBottom);
    void DropOnFacet(const SDropFacet& facet, std::uint8_t skipBottom);
    // The quadratic patch of tip heights over the smoothed vertices, with
    // the controls of the edges S0 S1, S1 S2, S2 S0; false when the axis
    // cannot be placed on it.
    bool DropOnSmoothPatch(const Cxyz<double> (&smoothed)[3],
                           const SCurvedEdgeControl (&controls)[3]);
    void DropOnEdgeRecord(const TessEdge& edge, std::uint32_t flags);
    // The same for the record's ends.
    void DropOnEdgeEnds(const Cxyz<float>& lower, const Cxyz<float>& upper);

    // The whole drop over a box set: its cells, its stock models' grids,
    // and the whole areas where the grid did not answer. True when the grid
    // did not answer completely and the walk over whole areas ran. An axis
    // or start height that is not finite raises "Bad input data.".
    bool Drop(EvaBoxSet& set);

    // The walk's pieces.
    bool VisitCellFacets(EvaBoxSet& set, std::int32_t cell, double h, bool vertexPass,
                         bool facetPass);
    bool VisitCellEdges(EvaBoxSet& set, std::int32_t cell, double h);
    bool VisitSurfaceCollection(EvaBoxSet& set);
    bool AreaInReach(const FloatBox& box) const;
    // The reach test of AreaInReach in plan alone.
    bool PlanInReach(const FloatBox& box) const;

    // The segments of an attached tool box set: every element the reach
    // test lets through, or only the cells within reach of the axis.
    void DropOnToolBoxSet(ToolBoxSet& set, const Quaternion& orientation);
    void DropOnToolBoxSegments(ToolBoxSet& set);
    // The flat regions of a tool box set's levels (none on a plain set):
    // the highest level above the tip whose region holds the axis, by the
    // cells (halving the nested levels), or by the frags from the top down
    // for the stock levels of the fallback; a turned set's tilted levels
    // through the cutter's tilt-profile circles, region tested by the cells
    // in mode 0 and by the frags in mode 1.
    void DropOnLevels(ToolBoxSet& set);
    void DropOnTiltedLevels(ToolBoxSet& set, std::int32_t mode);
    void DropOnStockLevels(ToolBoxSet& set);

    // The generic walk's handlers (the fallback and stock-model cells). A
    // contact is made during the call, and nothing handed is kept: points
    // made just for the walk may be handed too.
    static constexpr bool kCopiesPoints = true;
    void AddVertex(const Cxyz<float>& p, const Quaternion* rotation);
    void AddEdge(const Cxyz<float>& p, const Cxyz<float>& q, const Quaternion* rotation);
    void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                  const Quaternion* rotation);
    void AddRecordEdge(const TessEdge& edge, std::uint32_t flags);
    void AddRecordFacet(const SRecordFacet& facet);

    // What the walk found that the cells could not answer (the ring walk's
    // flags of CellRingWalk.h).
    std::uint32_t searchFlags = 0;

private:
    // The cell under the axis, and which of the set's lists answer the drop
    // (DropCutter.cpp).
    struct SHomeCell;
    struct SCellPasses;

    // The steps of Drop, in calling order: the drop once with the set's
    // lead, and once more without it when the lead may have named another
    // of tied contacts.
    void RequireFiniteQuery() const;
    bool DropOnce(EvaBoxSet& set, bool leads);
    bool LeadMayNameAnother() const;
    std::optional<SHomeCell> HomeCell(const EvaBoxSet& set) const;
    SCellPasses CellPassesFor(const EvaBoxSet& set) const;
    bool CornerAloneUnsmoothed(const EvaBoxSet& set) const;
    void DropOnCells(EvaBoxSet& set, const SHomeCell& home, const SCellPasses& passes);
    bool LeadApplies(const EvaBoxSet& set, const SHomeCell& home) const;
    // The set's reach tops hold this cutter's reach about the home cell,
    // and every cell in it lies on the grid.
    bool ReachTopsHold(const EvaBoxSet& set, const SHomeCell& home) const;
    void ReadLead(const EvaBoxSet& set);
    void NoteWalkContact(std::uint8_t kind, std::uint32_t entry, double before);
    void KeepLead(EvaBoxSet& set) const;
    void DropOnHomeOffsetFacets(EvaBoxSet& set, const SHomeCell& home);
    // The drops along a stretch read the set's region (EvaBoxSet::SDropRegion)
    // where the walk would read the window of a one-row cutter's corner:
    // the home cell's offset facets, then the region's list in place of the
    // rings. False, the drop's state spent, where the region does not hold
    // the axis or cannot name the walk's contact: nothing rose above its
    // floor, or another contact tied at the tip.
    bool RegionApplies(const EvaBoxSet& set, const SHomeCell& home) const;
    bool DropOnRegion(EvaBoxSet& set, const SHomeCell& home);
    // The region ahead of the axis along its step from the last drop,
    // gathered from the cells, with a floor from the last drop's contact;
    // none live when that drop rose on nothing, or its contact stands too
    // far for a floor.
    void GatherRegion(EvaBoxSet& set) const;
    // The axis and contact of a finished drop, for the next region.
    void NoteRegionDrop(EvaBoxSet& set, double startZ) const;
    void DropOnStockModels(EvaBoxSet& set);
    bool NeedsWholeAreas(const EvaBoxSet& set, bool gridAnswered) const;
    void DropOnAttachedToolBoxSet(EvaBoxSet& set, bool gridIncomplete);

    // Raises the tip to z when z is higher, with the contact.
    bool Raise(double z, const Cxyz<double>& point, const Cxyz<double>& normal,
               std::int32_t segment, bool byNormal, bool bulge);
    using SPieceScale = SCellPieceScale;
    // The facet pass of a cell over the set's copies of its raw facets'
    // corners (EvaBoxSet::KeepRawFacetCopies), in the order of the raw
    // lists: one facet's corners are read together, and a facet out of
    // reach, or too low at its nearest, is passed over by its box.
    bool VisitCellFacetCopies(EvaBoxSet& set, std::int32_t cell, double h);
    // The flag word of an entry's record when it does not carry the stamp
    // yet; null when it does, or when the record has none (the whole areas
    // are then searched).
    std::uint32_t* UnstampedRecordWord(const SCellEntry& entry);
    // One raw-facet entry through its edge record, with its stamp.
    void VisitRawFacetRecord(const SCellEntry& entry);

    // Of a drop of one analytic row on the set's grid; zero steps on a grid
    // of no even cell.
    static SPieceScale PieceScaleOf(const EvaBoxSet& set, double reach);
    SPieceScale m_piece;
    std::int32_t m_stamp = 0;
    // The set's raw-facet and edge marks of this drop's copies, 0 until
    // taken.
    std::uint32_t m_facetMark = 0;
    std::uint32_t m_edgeMark = 0;
    bool m_skipBottom = false;
    bool m_skipValleys = false;
    // DropOnStockModels walked the rings of every stock model the set keeps
    // apart.
    bool m_stockRingsWalked = false;
    // A height the walk's contacts are known to reach (PassZ), from the
    // set's lead; and whether the lead applies to this drop.
    double m_known = -std::numeric_limits<double>::infinity();
    double m_tieMargin = 0;
    bool m_readsLead = true;
    bool m_leads = false;
    // The last height a contact reached without rising above the tip
    // (Raise).
    double m_tieZ = -std::numeric_limits<double>::infinity();
    // The walk's last contact that raised the tip: its kind (of
    // EvaBoxSet::SDropLead), entry and height.
    std::uint8_t m_walkKind = 0;
    std::uint32_t m_walkEntry = 0;
    double m_walkZ = 0;
};

// Whether the edge is a valley seen from above: a facet on either side of
// it in plan, each rising above the other's plane. No point inside such an
// edge is where a cutter whose profile rises smoothly with distance rests
// highest: across the edge the part rises faster on one side than it falls
// on the other, so a point of one of the facets beside it stands higher
// against the same profile. A drop that meets every facet's own contact
// leaves these edges out.
bool IsValleyEdge(const TessEdge& edge);

// The same kind, radii and profile table.
bool SameCutterProfile(const CCutter& a, const CCutter& b);

// The cutter's side is a straight cylinder: one profile row, or two of one
// radius.
bool IsPlainCylinder(const CCutter& cutter);

// The holder walk's drop (ICutterDrop of Cutter.h): the cutter at the XY
// origin from height 0, raised by the vertices and edges it is given.
std::unique_ptr<ICutterDrop> MakeCutterDrop(const CCutter& cutter);
