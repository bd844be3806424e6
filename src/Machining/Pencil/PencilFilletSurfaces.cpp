/*
 * Turns fillet pieces into surface entities in the database. CreateFilletEntities collects the
 * pieces, then has junction patches built from triples of cap outlines and strips built along the
 * kept ranges, and returns both as one list. For a strip, each section's outline is first chopped
 * into surface records, then ThinKeptList picks the sections needed for the tolerance, and
 * UnfoldKeptList drops those that fold; both read the records, so this order is fixed. Patches
 * need only the caps and corners. All work is done in the unrotated frame, and points are rotated
 * last.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "Core/LogFile.h"
#include "Core/Quaternion.h"
#include "Core/ThreadDatabase.h"
#include "Core/ValueList.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Geometry/Segment3D.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFillet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolChopPos.h"
#include "Machining/Tools/Cutter.h"
#include "Templates/EntityHolder.h"

namespace {
const char kFilletSurfaceName[] = "Fillet surface";

// Rotates in double and narrows only the result to float.
Cxyz<float> RotatedPoint(const Quaternion& rotation, const Cxyz<double>& p)
{
    const Cxyz<double> q = QuaternionRotate(rotation, p);
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)};
}

// The section an entry of a kept list stands for: a loop's closing entry
// lies one round on, past the last section, and stands for the first kept
// section again.
std::size_t SectionOf(std::int32_t entry, const PencilFilletPiece& piece)
{
    // With 10 sections in a loop, entry 10 stands for section 0 and entry 13 for section 3. In an
    // open piece the entry is the section index itself.
    const auto n = static_cast<std::int32_t>(piece.sections.size());
    return static_cast<std::size_t>(piece.loop && entry >= n ? entry - n : entry);
}

// Fills all sections from first to last, not just those kept later, because thinning measures the
// ones it leaves out.
void FillSurfaceRecords(PencilFilletPiece& piece, std::int32_t first, std::int32_t last,
                        const CCutter& cutter, std::int32_t facets, ToolBoxSet& chopSet)
{
    TArray<Cxy<double>> outline;
    const auto lastSection = static_cast<std::int32_t>(piece.sections.size()) - 1;
    for (std::int32_t k = first; k <= last; ++k) {
        PencilFilletSection& section = piece.sections[static_cast<std::size_t>(k)];
        const TArray<Cxy<double>>* used = &outline;
        // End sections use the stored caps, the same outlines that ShiftEndCap passes to the
        // junction patches, so strip and patch start from the same offsets.
        if (piece.startCap && k == 0)
            used = &piece.startCapOutline;
        else if (piece.endCap && k == lastSection)
            used = &piece.endCapOutline;
        else
            section.BuildEndCap(outline, cutter, facets);
        section.records.resize(used->size());
        for (std::size_t m = 0; m < used->size(); ++m)
            section.records[m] =
                FilletSurfacePoint(section.LowerCentre(), (*used)[m], cutter, chopSet);
    }
}

// The result is a squared distance, to be compared with a squared tolerance. Records are matched
// by index, so the outlines must run in the same direction with the same spacing.
double SectionDeviation(const PencilFilletSection& k, const PencilFilletSection& from,
                        const PencilFilletSection& to)
{
    const std::size_t n = std::min({k.records.size(), from.records.size(), to.records.size()});
    double worst = 0;
    for (std::size_t m = 0; m < n; ++m)
        worst =
            std::max(worst, SegmentDistanceSquared(k.records[m].position, from.records[m].position,
                                                   to.records[m].position));
    return worst;
}

// Inserts the worst section of every span until each lies within the
// tolerance of the straight blend between its ends.
void ThinKeptList(std::vector<std::int32_t>& kept, const PencilFilletPiece& piece, double tolerance)
{
    const double limit = tolerance * tolerance;
    std::size_t w = 0;
    while (w + 1 < kept.size()) {
        const std::int32_t from = kept[w];
        const std::int32_t to = kept[w + 1];
        const PencilFilletSection& start = piece.sections[SectionOf(from, piece)];
        const PencilFilletSection& end = piece.sections[SectionOf(to, piece)];
        std::int32_t worst = -1;
        double deviation = 0;
        for (std::int32_t k = from + 1; k < to; ++k) {
            const double d =
                SectionDeviation(piece.sections[static_cast<std::size_t>(k)], start, end);
            if (worst == -1 || d > deviation) {
                worst = k;
                deviation = d;
            }
        }
        // After an insertion w stays put, so the shortened span is judged again: {0, 10} with
        // worst 4 becomes {0, 4, 10}, and 0 to 4 comes next. A tolerance of 0 keeps every section,
        // since no deviation is below it.
        if (worst != -1 && deviation >= limit)
            kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(w) + 1, worst);
        else
            ++w;
    }
}

// Removes the sections whose outline folds over a neighbour's, judging the
// previous one again after each removal.
void UnfoldKeptList(std::vector<std::int32_t>& kept, const PencilFilletPiece& piece)
{
    const auto at = [&](std::size_t i) -> const PencilFilletSection& {
        return piece.sections[SectionOf(kept[i], piece)];
    };
    std::size_t k = 0;
    while (k < (piece.loop ? kept.size() - 1 : kept.size()) && !kept.empty()) {
        const std::size_t n = kept.size();
        const bool hasPrevious = k > 0 || (piece.loop && n >= 2);
        // In a loop the entry before the first is n - 2, as n - 1 is the closing copy. For a lone
        // entry n - 2 wraps round, but hasPrevious is then false and the value goes unused.
        const std::size_t previous = k > 0 ? k - 1 : n - 2;
        const bool hasNext = k + 1 < n;
        const std::size_t next = piece.loop && k + 2 == n ? 0 : k + 1;
        // The last section of an open strip has no neighbour beyond it, so the one before it is
        // tested towards it instead. A lone section has no neighbour at all, does not stay, and
        // leaves the list empty.
        bool stays = false;
        if (hasPrevious && hasNext)
            stays = at(k).LiesBetweenTwo(at(previous), at(next));
        else if (hasPrevious)
            stays = at(previous).LiesBetween(at(k));
        else if (hasNext)
            stays = at(k).LiesBetween(at(next));
        if (stays) {
            ++k;
            continue;
        }
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
        if (kept.empty() || (piece.loop && kept.size() < 2))
            break;
        // A loop closes on its first kept section: without this its seam
        // would stay open from the removed section to the new first one.
        if (piece.loop && k == 0)
            kept.back() = kept.front() + static_cast<std::int32_t>(piece.sections.size());
        // The previous section now has a new neighbour, so its earlier result no longer holds and
        // it is judged again.
        k = k > 0 ? k - 1 : 0;
    }
}
}  // namespace

CCutter FilletCutter(const CCutter& drop, double thickness, double flatBulgeFactor)
{
    CCutter fillet;
    fillet.InitOffset(drop, 0, thickness, 0);
    if (flatBulgeFactor != 0)
        fillet.SetSlopeConstants(flatBulgeFactor);
    return fillet;
}

// centre is a corner centre, not a tip: the height from LowerSurfaceAt is added to it directly.
// Element 0 is that height, and the other three are the normal.
PencilSurfaceRecord FilletSurfacePoint(const Cxyz<double>& centre, const Cxy<double>& p,
                                       const CCutter& cutter, ToolBoxSet& chopSet)
{
    const std::array<double, 4> lower = cutter.LowerSurfaceAt(p.x, p.y);
    PencilSurfaceRecord record{{centre.x + p.x, centre.y + p.y, centre.z + lower[0]},
                               {lower[1], lower[2], lower[3]}};
    // The point may stand no higher than the cutter can reach under the
    // set's segments.
    CToolChopPos chop(record.position.x, record.position.y, record.position.z, cutter,
                      chopSet.chordTolerance);
    chop.ChopToolBoxSet(chopSet, Quaternion{0, 0, 0, 1});
    // The chop may only lower the point. If it does but gives a vector without length, the
    // cutter's own normal stays, which avoids a division by 0.
    if (chop.height < record.position.z) {
        record.position.z = chop.height;
        const double l = Length(chop.vector);
        if (l > 0)
            record.normal = chop.vector / l;
    }
    return record;
}

void MakeFilletSurface(EntityList& out, CEntityDatabase& database, std::int32_t type,
                       const std::vector<Cxyz<float>>& points, const IntGrid& grid,
                       CEntityKey reference)
{
    // The inner braces matter: the attributes holder is gone before SetData runs, and the surface
    // holder is gone before its key is committed and added to out.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessUntrimmedSurface> surface(&database, static_cast<std::uint32_t>(type),
                                                      key);
        {
            CEntityAttributesHolderW attributes(*surface);
            attributes->SetName(kFilletSurfaceName);
        }
        surface->SetData(points, {}, {static_cast<const TriangleGridGroup&>(grid)},
                         EmptyParameterRange(), EmptyParameterRange(), kNoEntity, reference);
    }
    database.GetEntityStore().CommitEntity(key);
    out.Add(key);
}

// Makes one surface for each kept range that survives unfolding; a range that does not is logged
// and skipped, and the others still go through. The pieces are changed, as their records are
// filled here.
EntityList& BuildFilletStripSurfaces(EntityList& out, double tolerance, CEntityDatabase& database,
                                     TArray<PencilFilletPiece>& pieces, const CCutter& cutter,
                                     std::int32_t facets, const Quaternion& rotation,
                                     ToolBoxSet& chopSet, CEntityKey reference)
{
    if (facets < 1)
        return out;
    const auto height = facets + 1;
    for (PencilFilletPiece& piece : pieces) {
        for (const auto& [first, last] : piece.ranges) {
            FillSurfaceRecords(piece, first, last, cutter, facets, chopSet);
            // A loop starts with its closing entry one past the last section, so the strip runs on
            // round to its first section.
            std::vector<std::int32_t> kept{first, piece.loop ? last + 1 : last};
            ThinKeptList(kept, piece, tolerance);
            UnfoldKeptList(kept, piece);
            // A strip needs two different sections. In a loop the closing copy does not count as
            // one, hence three entries.
            if (kept.size() < (piece.loop ? 3u : 2u)) {
                kept.clear();
                CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext())
                    .AppendText("Clearing folded fillet surface");
                continue;
            }
            const auto width = static_cast<std::int32_t>(kept.size());
            std::vector<Cxyz<float>> points;
            points.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            IntGrid grid;
            grid.Resize(width, height);
            for (std::int32_t l = 0; l < width; ++l) {
                const PencilFilletSection& section =
                    piece.sections[SectionOf(kept[static_cast<std::size_t>(l)], piece)];
                for (std::int32_t m = 0; m < height; ++m) {
                    // Points are stored section by section, but grid slots run row by row. With
                    // width 3 and height 5, section 2 and outline point 1 give point index 11 in
                    // slot 2 + 1 * 3 = 5.
                    const auto index = static_cast<std::uint32_t>(points.size());
                    // Repeats the last record if an outline is shorter than the grid is high; the
                    // section must have at least one record.
                    const std::size_t record =
                        std::min(static_cast<std::size_t>(m), section.records.size() - 1);
                    points.push_back(RotatedPoint(rotation, section.records[record].position));
                    // The index shares its word with the flags, so a surface must have fewer than
                    // 0x1000000 points, or the index would run into the point flag.
                    std::uint32_t code = index | kFilletPointFlag;
                    // Each cell is marked at its lowest corner, so the last column and the last
                    // row carry no cell flag.
                    if (l + 1 < width && m + 1 < height)
                        code |= kFilletCellFlag;
                    grid.indices[static_cast<std::size_t>(l + m * width)] = code;
                }
            }
            MakeFilletSurface(out, database, kTypeFilletStrip, points, grid, reference);
        }
    }
    return out;
}

// Fills the hole where three strips meet with one four-sided patch. Three sides are the strips'
// caps, and the fourth is a straight line across the gap between the first two. A triple is
// skipped when its corner, one of its caps or the expected cap size is lacking.
EntityList& FullPencilNet::BuildJunctionPatches(EntityList& out, CEntityDatabase& database,
                                                TArray<PencilFilletPiece>& pieces,
                                                TArray<FilletJunctionEnd>& ends,
                                                const CCutter& cutter, std::int32_t facets,
                                                const Quaternion& rotation, ToolBoxSet& chopSet,
                                                CEntityKey reference)
{
    if (facets < 1)
        return out;
    // Brings the ends of one junction next to each other. Piece and atEnd break ties, so the order
    // within a triple does not depend on the order of collection.
    std::sort(ends.begin(), ends.end(), [](const FilletJunctionEnd& a, const FilletJunctionEnd& b) {
        return std::tie(a.id, a.piece, a.atEnd) < std::tie(b.id, b.piece, b.atEnd);
    });
    // The corner centres of both kinds of end sit on the over-thick cutter,
    // as the sections' lower centres do.
    const float cornerRadius = static_cast<float>(m_owner->PencilDropCutter().cornerRadius);
    const std::size_t side = static_cast<std::size_t>(facets) + 1;
    const double inverse = 1.0 / facets;
    TArray<Cxy<double>> caps[3];
    std::vector<Cxyz<float>> points;
    for (std::size_t i = 0; i + 3 <= ends.size();) {
        // Moves on one entry at a time until three ids agree: for 4, 4, 7, 7, 7 the triples at 0
        // and 1 fail and the one at 2 is used.
        if (ends[i].id != ends[i + 1].id || ends[i].id != ends[i + 2].id) {
            ++i;
            continue;
        }
        const FilletJunctionEnd* junction[3] = {&ends[i], &ends[i + 1], &ends[i + 2]};
        i += 3;
        const PencilFilletPiece& lead = pieces[static_cast<std::size_t>(junction[0]->piece)];
        const CSCutLB* corner =
            junction[0]->atEnd ? lead.chain->endCorner : lead.chain->startCorner;
        if (corner == nullptr)
            continue;
        const Cxyz<double> J{corner->tip.x, corner->tip.y, double(corner->tip.z + cornerRadius)};
        bool capped = true;
        double heights[3];
        for (int k = 0; k < 3; ++k) {
            const PencilFilletPiece& piece = pieces[static_cast<std::size_t>(junction[k]->piece)];
            // heights is filled only while all ends so far have caps; it is read after the check
            // below, when all three are set.
            capped = capped && (junction[k]->atEnd ? piece.endCap : piece.startCap) &&
                     !piece.sections.empty();
            if (capped)
                heights[k] = (junction[k]->atEnd ? piece.sections.back() : piece.sections.front())
                                 .LowerCentre()
                                 .z;
        }
        if (!capped)
            continue;
        // Moves the end with the highest centre to slot 2, the side opposite the straight one:
        // heights 3, 1, 2 become 2, 1, 3. On a tie for the highest nothing moves.
        if (heights[0] > heights[1] && heights[0] > heights[2]) {
            std::swap(junction[0], junction[2]);
            std::swap(heights[0], heights[2]);
        }
        if (heights[1] > heights[0] && heights[1] > heights[2]) {
            std::swap(junction[1], junction[2]);
            std::swap(heights[1], heights[2]);
        }
        bool sized = true;
        for (int k = 0; k < 3; ++k) {
            // The caps become offsets from the corner J, the centre from which the patch points
            // are computed below.
            pieces[static_cast<std::size_t>(junction[k]->piece)].ShiftEndCap(
                caps[k], junction[k]->atEnd, {J.x, J.y});
            sized = sized && caps[k].size() == side;
        }
        if (!sized)
            continue;
        // Tries both ways round the junction, joining the back of one cap to the front of the
        // next, and takes the one whose widest gap is smaller. Exchanging slots 0 and 1 reverses
        // the round and leaves the highest cap in slot 2.
        const auto gap = [&](int a, int b) { return Length(caps[a].back() - caps[b].front()); };
        const double g1 = std::max({gap(0, 1), gap(1, 2), gap(2, 0)});
        const double g2 = std::max({gap(1, 0), gap(0, 2), gap(2, 1)});
        if (g2 < g1)
            std::swap(caps[0], caps[1]);
        const TArray<Cxy<double>>& c1 = caps[0];
        const TArray<Cxy<double>>& c2 = caps[1];
        const TArray<Cxy<double>>& c3 = caps[2];
        const auto meet = [](const Cxy<double>& a, const Cxy<double>& b) {
            return a.x == b.x && a.y == b.y ? a : (a + b) * 0.5;
        };
        // The first two caps keep their separate ends p00 and p01, and the straight side bridges
        // them. At the other two corners the neighbouring cap ends are averaged into one point.
        const Cxy<double> p00 = c1.back();
        const Cxy<double> p01 = c2.front();
        const Cxy<double> p11 = meet(c2.back(), c3.front());
        const Cxy<double> p10 = meet(c3.back(), c1.front());
        // When the two ends coincide the side shrinks to a point, and using p00 as it is avoids
        // rounding noise from the blend.
        const bool pointLeft = p00.x == p01.x && p00.y == p01.y;
        IntGrid grid;
        grid.Resize(static_cast<std::int32_t>(side), static_cast<std::int32_t>(side));
        points.clear();
        for (std::size_t s = 0; s < side; ++s) {
            const double S = static_cast<double>(s) * inverse;
            for (std::size_t w = 0; w < side; ++w) {
                const double W = static_cast<double>(w) * inverse;
                const Cxy<double> e = pointLeft ? p00 : p00 * (1 - W) + p01 * W;
                // Adds the blend of two opposite sides to that of the other two and takes off the
                // corners, which both contain. With 2 facets the middle point is half the sum of
                // the four side midpoints less a quarter of the sum of the four corners. At S = W
                // = 0 it comes out as p00.
                const Cxy<double> q = c3[facets - w] * S + e * (1 - S) + c2[s] * W +
                                      c1[facets - s] * (1 - W) -
                                      (p11 * (W * S) + p10 * ((1 - W) * S) + p01 * (W * (1 - S)) +
                                       p00 * ((1 - W) * (1 - S)));
                // s is the column and w the row, while points are pushed with w running fastest,
                // so slot and point index differ here too.
                grid.indices[s + w * side] =
                    static_cast<std::uint32_t>(points.size()) | kFilletPointFlag | kFilletCellFlag;
                const PencilSurfaceRecord record =
                    FilletSurfacePoint({J.x, J.y, J.z}, q, cutter, chopSet);
                points.push_back(RotatedPoint(rotation, record.position));
            }
        }
        MakeFilletSurface(out, database, kTypeFilletJunction, points, grid, reference);
        for (TArray<Cxy<double>>& cap : caps)
            cap.clear();
    }
    return out;
}

// The previous contents of out are replaced, not added to. The chains must stay unchanged during
// the call, as the pieces point into them.
EntityList& FullPencilNet::CreateFilletEntities(EntityList& out, CEntityDatabase& database,
                                                ToolBoxSet& set, std::int32_t facets,
                                                double epsilonInterior,
                                                const SampleSpacingTest* test, double thinTolerance,
                                                const Quaternion& rotation, double thickness,
                                                double flatBulgeFactor, ToolBoxSet& chopSet,
                                                CEntityKey reference)
{
    // An outline of fewer than one facet has no surface to span.
    if (facets < 1)
        return out;
    const CCutter& drop = m_owner->PencilDropCutter();
    const CCutter fillet = FilletCutter(drop, thickness, flatBulgeFactor);
    TArray<PencilFilletPiece> pieces;
    TArray<FilletJunctionEnd> ends;
    // Section centres use the drop cutter's corner radius, while contacts and outlines use the
    // grown fillet cutter.
    CollectFilletPieces(pieces, ends, drop.cornerRadius, set, epsilonInterior, test, fillet,
                        facets);
    EntityList patches(false);
    // The ends refer to pieces by index, so pieces must not be reordered or removed between
    // collecting and this call.
    BuildJunctionPatches(patches, database, pieces, ends, fillet, facets, rotation, chopSet,
                         reference);
    EntityList strips(false);
    BuildFilletStripSurfaces(strips, thinTolerance, database, pieces, fillet, facets, rotation,
                             chopSet, reference);
    strips.Unite(patches);
    out = strips;
    return out;
}
