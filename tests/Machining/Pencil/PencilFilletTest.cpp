/*
 * Checks the fillet surfaces that a pencil net lays along its valleys, from cutter geometry up to
 * stored entities. SBuiltNet weaves and builds a net over a small mesh, CollectFilletPieces turns
 * its chains into pieces of sections, ranges and end caps, and strip and patch builders write
 * these to a database as surfaces. ReadSurface copies a stored surface back so that its points and
 * grid codes can be measured. Several tests build pieces by hand or alter a built net's chains to
 * reach one rule alone, so each test makes its own net.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityAttributes.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFillet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"

namespace {
// Tip height of a ball of radius 5 resting in the groove. Its centre is 5 * sqrt(2) = 7.07 above
// the valley line, which puts it 5 from each 45 degree wall; the tip is 5 lower, at about 2.07.
const double kGrooveTip = 5 * (std::sqrt(2.0) - 1);
const Quaternion kIdentity{0, 0, 0, 1};
// The code of a grid point that also opens a cell. In a strip the last column and the last row
// have no cell beyond them and carry the point flag alone.
constexpr std::uint32_t kInsideCell = kFilletPointFlag | kFilletCellFlag;

// A built net over a mesh, with a boundary far off the part that no
// surface point is chopped against.
struct SBuiltNet
{
    // The radius is passed on as the corner radius too, so these nets are built for a ball.
    SBuiltNet(const PencilMesh& mesh, float x0, float y0, float x1, float y1, double radius,
              float spacing, double cell)
        : boundary(x0, y0, x1, y1), away(1000, 1000, 1010, 1010),
          owner(mesh, boundary, radius, radius, 0, -10)
    {
        // The cell size has to be in limits before limits is handed to the two tests below, and
        // the weave has to exist before Build works along it.
        limits.cell = cell;
        net.BuildWeave(spacing, 0, owner, 0, -1);
        LiveWorkUnit unit;
        net.Build(owner.BiTangentTest(limits), owner.StepTest(limits), unit);
    }
    // Runs the whole path from chains to stored surfaces with no thickness. The facet count is the
    // number of steps across a strip, so an outline has facets + 1 points.
    EntityList Fillets(CEntityDatabase& database, std::int32_t facets)
    {
        EntityList keys;
        net.CreateFilletEntities(keys, database, *boundary.set, facets, -1, nullptr, 0.01,
                                 kIdentity, 0, 0, *away.set, kNoEntity);
        return keys;
    }
    // Members are constructed in the order declared here, not in the order of the initialiser
    // list. The boundary has to stay above the owner, which is constructed from it.
    SPencilBoundary boundary;
    SPencilBoundary away;
    CMeshPencilOwner owner;
    SPencilLimits limits;
    FullPencilNet net;
};

// A stored surface copied out by value, so a test can still compare it after the holders that read
// it are gone, or against a surface from another database.
struct SSurface
{
    std::int32_t type = 0;
    CString name;
    std::vector<Cxyz<float>> vertices;
    std::vector<TriangleGridGroup> grids;
};

SSurface ReadSurface(CEntityDatabase& database, CEntityKey key)
{
    SSurface s;
    s.type = database.GetEntityStore().GetEntityType(key);
    CEntityHolderR<CTessUntrimmedSurface> surface(&database, key);
    s.vertices = surface->vertices;
    s.grids = surface->gridGroups;
    // The name is not held by the surface itself but by an attributes entity with a key of its
    // own, hence the second holder.
    CEntityHolderR<CEntityAttributes> attributes(&database,
                                                 database.GetEntityStore().GetAttributesKey(key));
    s.name = attributes->name;
    return s;
}

// Grid entries run row by row, so with 10 columns the point at column 0, row 20 is entry 200. The
// entry also carries flag bits, which must be masked off before it can serve as a vertex index.
Cxyz<float> GridPoint(const SSurface& s, std::int32_t column, std::int32_t row)
{
    const TriangleGridGroup& g = s.grids.front();
    return s
        .vertices[g.indices[static_cast<std::size_t>(column + row * g.columns)] & kGridVertexMask];
}

// Three planes meeting at right angles, turned so that their common
// diagonal stands upright, with the corner at (x, y, 0): three valleys
// meeting at one point.
PencilMesh BoxCornerFacets(float x, float y, float length)
{
    // Cosine and sine of the angle between (1, 1, 1) and +Z; their squares, 1/3 and 2/3, add up to
    // 1.
    const double c = 1 / std::sqrt(3.0), s = std::sqrt(2.0 / 3.0);
    // Rotation about (1, -1, 0)/sqrt(2) taking (1, 1, 1)/sqrt(3) to +Z.
    const double k[3] = {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0};
    // Rotates by Rodrigues' formula, then scales by length and shifts in plan. The axis (1, 0, 0)
    // gets a height of sqrt(1/2) * sqrt(2/3) = 0.577, so with a length of 40 each valley climbs to
    // about 23.1.
    const auto turn = [&](const double v[3]) {
        const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
        const double cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                                 k[0] * v[1] - k[1] * v[0]};
        Cxyz<float> out;
        double r[3];
        for (int i = 0; i < 3; ++i)
            r[i] = v[i] * c + cross[i] * s + k[i] * kv * (1 - c);
        out = {static_cast<float>(r[0] * length + x), static_cast<float>(r[1] * length + y),
               static_cast<float>(r[2] * length)};
        return out;
    };
    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Cxyz<float> o{x, y, 0};
    PencilMesh mesh(3);
    // Each face lies between one axis and the next, the last wrapping round to the first, and goes
    // into a mesh part of its own. The corners run o, a, a + b, b, so a cross b is the third axis,
    // which points upward once turned.
    for (int f = 0; f < 3; ++f) {
        const double* a = axes[f];
        const double* b = axes[(f + 1) % 3];
        const double ab[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
        AddQuad(mesh[static_cast<std::size_t>(f)], o, turn(a), turn(ab), turn(b));
    }
    return mesh;
}
}  // namespace

TEST(PencilFillet, LowerSurfaceOfTheCutter)
{
    struct SCase
    {
        const char* name;
        double radius, corner, x, y;
        std::array<double, 4> expected;
    };
    // The first expected number is the height measured from the corner's centre. For the bull-nose
    // at 4.5 the flat ends at 5 - 1 = 4, so the point is 0.5 into the corner and its height is
    // -sqrt(1 - 0.25). The ball at (3, 4) is at distance 5, its full radius, where the height has
    // risen to 0.
    const SCase cases[] = {
        {"ball on the axis is the flat bottom", 5, 5, 0, 0, {-5, 0, 0, 1}},
        {"bull-nose inside its flat", 5, 1, 2, 2, {-1, 0, 0, 1}},
        {"bull-nose in its corner", 5, 1, 4.5, 0, {-std::sqrt(0.75), -0.5, 0, -std::sqrt(0.75)}},
        {"ball at its equator", 5, 5, 3, 4, {0, -3, -4, 0}},
        {"flat bottom to the rim", 5, 0, 0, 5, {0, 0, 0, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<double, 4> got =
            CutterFromRadii(c.radius, c.corner).LowerSurfaceAt(c.x, c.y);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)],
                        1e-12);
    }
}

TEST(PencilFillet, FilletCutterIsTheDropCutterGrownWithItsBulgeOnlyWhenAsked)
{
    const CCutter drop = CutterFromRadii(5, 1);
    // The growth goes onto both radii, so the flat part keeps its radius: 5 - 1 before and 5.5 -
    // 1.5 after, 4 each time.
    const CCutter plain = FilletCutter(drop, 0.5, 0);
    EXPECT_DOUBLE_EQ(plain.radius, 5.5);
    EXPECT_DOUBLE_EQ(plain.cornerRadius, 1.5);
    EXPECT_FALSE(plain.HasFlatBulge());
    EXPECT_TRUE(FilletCutter(drop, 0.5, 0.2).HasFlatBulge());
}

TEST(PencilFillet, EndCapOnAFlatFloorIsTheStraightSegmentResampled)
{
    const CCutter flat = CutterFromRadii(5, 0);
    CSCutLB a{}, b{};
    PencilChainItem item{&a, &b, false, nullptr};
    PencilFilletSection section(item, 0, flat);
    // Both contacts face straight down and lie at height 0, so the cap between them has nothing to
    // bend round.
    section.normalA = section.normalB = {0, 0, -1};
    section.contactA = {1, -2, 0};
    section.contactB = {3, 2, 0};
    TArray<Cxy<double>> cap;
    // Four facets give five points. From (1, -2) to (3, 2) each step is (0.5, 1), so point 3 lies
    // at (2.5, 1).
    section.BuildEndCap(cap, flat, 4);
    ASSERT_EQ(cap.size(), 5u);
    for (std::size_t k = 0; k < cap.size(); ++k) {
        EXPECT_NEAR(cap[k].x, 1 + 0.5 * static_cast<double>(k), 1e-9);
        EXPECT_NEAR(cap[k].y, -2 + 1.0 * static_cast<double>(k), 1e-9);
    }
}

TEST(PencilFillet, WithoutInteriorMeasureEachPieceKeepsOneRangeAndLoopsHaveNoCaps)
{
    SBuiltNet groove(VGrooveFacets(-10, 60, 30), 5, -9, 45, 11, 5, 17.5f, 2.5);
    ASSERT_EQ(groove.net.chains.size(), 1u);
    // A closed chain beside the open one.
    PencilChain& closed = groove.net.chains.emplace_back(groove.net.chains.front());
    // Equal ids together with kind 2 at both ends are what the collector has to recognise as a
    // loop; the chain's items are still those of the open groove.
    closed.startId = closed.endId = 3;
    closed.startKind = closed.endKind = 2;
    TArray<PencilFilletPiece> pieces;
    TArray<FilletJunctionEnd> ends;
    const CCutter& cutter = groove.owner.PencilDropCutter();
    groove.net.CollectFilletPieces(pieces, ends, 5, *groove.boundary.set, -1, nullptr, cutter, 20);
    ASSERT_EQ(pieces.size(), 2u);
    // Neither chain has an end of kind 3, the kind that the junction tests below rely on.
    EXPECT_TRUE(ends.empty());
    for (const PencilFilletPiece& piece : pieces) {
        const auto last = static_cast<std::int32_t>(piece.sections.size()) - 1;
        ASSERT_EQ(piece.ranges.size(), 1u);
        // Both numbers of a range are section indices and the last is included, so a piece of n
        // sections kept whole has the range 0 to n - 1.
        EXPECT_EQ(piece.ranges.front(), std::make_pair(0, last));
    }
    EXPECT_FALSE(pieces[0].loop);
    EXPECT_TRUE(pieces[0].startCap && pieces[0].endCap);
    // Twenty facets need 21 outline points.
    EXPECT_EQ(pieces[0].startCapOutline.size(), 21u);
    EXPECT_TRUE(pieces[1].loop);
    EXPECT_FALSE(pieces[1].startCap || pieces[1].endCap);
}

// Neither a facet count below 1 nor an item without a node may reach the
// outlines: the one has nothing to resample into, the other no position.
TEST(PencilFillet, NoFacetsOrNodelessItemsGiveNoSections)
{
    SBuiltNet groove(VGrooveFacets(-10, 60, 30), 5, -9, 45, 11, 5, 17.5f, 2.5);
    ASSERT_EQ(groove.net.chains.size(), 1u);
    for (const std::int32_t facets : {0, -3}) {
        CEntityDatabase database;
        EXPECT_EQ(groove.Fillets(database, facets).Size(), 0u) << facets;
    }
    PencilChain& chain = groove.net.chains.front();
    // Counted before the empty item goes in, so the check below shows that this item adds no
    // section while those around it keep theirs.
    const std::size_t items = chain.size();
    chain.insert(std::next(chain.begin()), PencilChainItem{});
    TArray<PencilFilletPiece> pieces;
    TArray<FilletJunctionEnd> ends;
    groove.net.CollectFilletPieces(pieces, ends, 5, *groove.boundary.set, -1, nullptr,
                                   groove.owner.PencilDropCutter(), 8);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces.front().sections.size(), items);
    CEntityDatabase database;
    EXPECT_EQ(groove.Fillets(database, 20).Size(), 1u);
}

TEST(PencilFillet, VGrooveGivesOneStripOnTheBallBetweenTheContactLines)
{
    SBuiltNet groove(VGrooveFacets(-10, 60, 30), 5, -9, 45, 11, 5, 17.5f, 2.5);
    CEntityDatabase database;
    const EntityList keys = groove.Fillets(database, 20);
    ASSERT_EQ(keys.Size(), 1u);
    const SSurface s = ReadSurface(database, keys.Elements().front());
    EXPECT_EQ(s.type, 5043);
    EXPECT_EQ(s.name, "Fillet surface");
    ASSERT_EQ(s.grids.size(), 1u);
    const TriangleGridGroup& grid = s.grids.front();
    EXPECT_EQ(grid.rows, 21);
    ASSERT_GE(grid.columns, 2);
    // The ball's axis runs above the valley line, y = 0, at this height. It touches the walls at 5
    // / sqrt(2) = 3.54 to either side, and the strip may not reach past those contacts.
    const double centreZ = kGrooveTip + 5;
    const double contactY = 5 / std::sqrt(2.0);
    const double tolerance = 0.02;
    for (const Cxyz<float>& p : s.vertices) {
        EXPECT_NEAR(std::hypot(double(p.y), p.z - centreZ), 5, tolerance);
        EXPECT_LE(std::abs(p.y), contactY + tolerance);
    }
    for (std::int32_t column = 0; column < grid.columns; ++column)
        for (std::int32_t row = 0; row < grid.rows; ++row) {
            // The whole code is compared, not just the vertex index: the bits above the mask have
            // to tell apart points that open a cell from those on the last column or row.
            const std::uint32_t code =
                grid.indices[static_cast<std::size_t>(column + row * grid.columns)];
            const bool inside = column + 1 < grid.columns && row + 1 < grid.rows;
            EXPECT_EQ(code & ~kGridVertexMask, inside ? kInsideCell : kFilletPointFlag)
                << column << ", " << row;
        }
    // The outline runs across the valley from one contact line to the other.
    EXPECT_NEAR(std::abs(GridPoint(s, 0, 0).y), contactY, tolerance);
    EXPECT_NEAR(std::abs(GridPoint(s, 0, 20).y), contactY, tolerance);
    // A negative product means that the two ends of the outline lie on opposite sides of the
    // valley.
    EXPECT_LT(GridPoint(s, 0, 0).y * GridPoint(s, 0, 20).y, 0);

    // Saved and loaded again, the surface is the same.
    CScratchFolder folder;
    const std::string path = folder / "fillet.hba";
    SaveEntityArchive(database, path.c_str(), {keys.Elements().front()});
    // Loading into a second, empty database makes sure that what is compared came from the file.
    // The indices are compared with their flag bits included.
    CEntityDatabase reloaded;
    const std::vector<CEntityKey> loaded = LoadEntityArchive(reloaded, path.c_str());
    ASSERT_EQ(loaded.size(), 1u);
    const SSurface again = ReadSurface(reloaded, loaded.front());
    EXPECT_EQ(again.type, 5043);
    EXPECT_EQ(again.name, "Fillet surface");
    EXPECT_EQ(again.vertices, s.vertices);
    ASSERT_EQ(again.grids.size(), 1u);
    EXPECT_EQ(again.grids.front().indices, grid.indices);
    EXPECT_EQ(again.grids.front().columns, grid.columns);
}

// The pocket's chain comes back to its first position, so the first section
// folds against the last one and goes; the surface still closes on the first
// section kept.
TEST(PencilFillet, LoopStripEndsWithItsFirstSection)
{
    SBuiltNet pocket(PocketFacets(0, 0, 40, 30, 10, 20), 2, 2, 38, 28, 3, 4, 2);
    ASSERT_EQ(pocket.net.chains.size(), 1u);
    const PencilChain& chain = pocket.net.chains.front();
    // These checks pin down what makes the chain a loop, without which the comparison of first and
    // last columns would mean nothing.
    ASSERT_EQ(chain.startId, chain.endId);
    ASSERT_EQ(chain.startKind, 2);
    ASSERT_EQ(chain.endKind, 2);
    CEntityDatabase database;
    const EntityList keys = pocket.Fillets(database, 8);
    ASSERT_EQ(keys.Size(), 1u);
    const SSurface s = ReadSurface(database, keys.Elements().front());
    const std::int32_t columns = s.grids.front().columns;
    ASSERT_GE(columns, 4);
    // Eight facets give nine rows. The points are compared exactly, since a closed strip must end
    // on the very points it began with; a small difference would leave a crack.
    for (std::int32_t row = 0; row < 9; ++row)
        EXPECT_EQ(GridPoint(s, columns - 1, row), GridPoint(s, 0, row));
}

TEST(PencilFillet, RangeFoldingToOneSectionMakesNothing)
{
    SCapturedLogDatabase log;
    // Has to be in force before the strips are built, because the count at the end reads the
    // captured log.
    CScopedThreadDatabase scope(&log.database);
    SBuiltNet groove(VGrooveFacets(-10, 60, 30), 5, -9, 45, 11, 5, 17.5f, 2.5);
    ASSERT_EQ(groove.net.chains.size(), 1u);
    const CCutter& cutter = groove.owner.PencilDropCutter();
    TArray<PencilFilletPiece> pieces;
    TArray<FilletJunctionEnd> ends;
    groove.net.CollectFilletPieces(pieces, ends, 5, *groove.boundary.set, -1, nullptr, cutter, 8);
    const PencilFilletPiece& built = pieces.front();
    // With four sections or more, the second and the second last are different ones; with three
    // they would be the same section and nothing could run backwards.
    ASSERT_GE(built.sections.size(), 4u);
    // Two sections of the chain in its own order, and the same two backwards.
    PencilFilletPiece ahead;
    // The chain gives the direction that the sections are judged against. Both pieces keep the
    // same chain and range, so the order of their two sections is the only difference.
    ahead.chain = built.chain;
    ahead.sections.push_back(built.sections[1]);
    ahead.sections.push_back(built.sections[built.sections.size() - 2]);
    ahead.ranges.emplace_back(0, 1);
    PencilFilletPiece backwards = ahead;
    std::swap(backwards.sections[0], backwards.sections[1]);
    TArray<PencilFilletPiece> made;
    made.push_back(ahead);
    made.push_back(backwards);
    CEntityDatabase database;
    EntityList keys;
    BuildFilletStripSurfaces(keys, 0, database, made, cutter, 8, kIdentity, *groove.away.set,
                             kNoEntity);
    ASSERT_EQ(keys.Size(), 1u) << "the backwards range folds away";
    EXPECT_EQ(ReadSurface(database, keys.Elements()[0]).grids.front().columns, 2);
    std::size_t cleared = 0;
    // Each comparison adds 0 or 1, so this counts the lines that report a cleared strip: one for
    // the backwards piece and none for the other.
    for (const std::string& line : log.window.Texts())
        cleared += line.find("Clearing folded fillet surface") != std::string::npos;
    EXPECT_EQ(cleared, 1u);
}

TEST(PencilFillet, SurfaceThatCannotBeCreatedRaises5707)
{
    CEntityDatabase database;
    EntityList keys;
    IntGrid grid;
    grid.Resize(2, 2);
    const std::vector<Cxyz<float>> points(4, Cxyz<float>{0, 0, 0});
    const std::string text =
        FailureText([&] { MakeFilletSurface(keys, database, 4, points, grid, kNoEntity); });
    // A search from the end limited to position 0 finds the text only at the very start, so this
    // tests a prefix and lets further detail follow. The key list must stay empty, as no entity
    // came into being.
    EXPECT_EQ(text.rfind("Failed to create new entity.", 0), 0u) << text;
    EXPECT_EQ(keys.Size(), 0u);
}

TEST(PencilFillet, BoxCornerGivesOnePatchWhereItsThreeChainsMeet)
{
    SBuiltNet corner(BoxCornerFacets(20, 20, 40), 8, 8, 32, 32, 5, 6, 1.5);
    std::int32_t junctionEnds = 0;
    // Kind 3 marks a chain end at a junction. Each of the three valleys should bring exactly one
    // such end to the corner, whichever way its chain runs.
    for (const PencilChain& chain : corner.net.chains)
        junctionEnds += (chain.startKind == 3) + (chain.endKind == 3);
    ASSERT_EQ(junctionEnds, 3) << corner.net.chains.size() << " chains";
    CEntityDatabase database;
    const EntityList keys = corner.Fillets(database, 20);
    std::vector<SSurface> patches;
    std::size_t strips = 0;
    for (const CEntityKey key : keys.Elements()) {
        SSurface s = ReadSurface(database, key);
        if (s.type == 5044)
            patches.push_back(s);
        else
            strips += s.type == 5043;
    }
    EXPECT_EQ(strips, 3u);
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(database.GetEntityStore().GetEntityType(keys.Elements().back()), 5044)
        << "the strips' keys come first";
    const SSurface& patch = patches.front();
    // The patch is square, with facets + 1 = 21 points each way. Unlike in a strip, every entry of
    // its grid carries the cell flag.
    EXPECT_EQ(patch.vertices.size(), 21u * 21u);
    EXPECT_EQ(patch.name, "Fillet surface");
    for (const std::uint32_t code : patch.grids.front().indices)
        EXPECT_EQ(code & ~kGridVertexMask, kInsideCell);
    // The patch closes the gap below the ball resting in the corner.
    for (const Cxyz<float>& p : patch.vertices)
        EXPECT_LT(std::hypot(p.x - 20.0, p.y - 20.0), 5.5);

    // Without one of the ends, or without a cap at one, there is no patch.
    const CCutter& cutter = corner.owner.PencilDropCutter();
    TArray<PencilFilletPiece> pieces;
    TArray<FilletJunctionEnd> ends;
    corner.net.CollectFilletPieces(pieces, ends, 5, *corner.boundary.set, -1, nullptr, cutter, 20);
    ASSERT_EQ(ends.size(), 3u);
    // The list is cut to two ends while all three pieces stay, so the missing end alone has to
    // rule out the patch.
    TArray<FilletJunctionEnd> two(ends.begin(), ends.begin() + 2);
    EntityList none;
    corner.net.BuildJunctionPatches(none, database, pieces, two, cutter, 20, kIdentity,
                                    *corner.away.set, kNoEntity);
    EXPECT_EQ(none.Size(), 0u);
    // An end names its piece by index, and atEnd tells which of the piece's two caps meets the
    // junction; only that cap is switched off. All three ends are passed this time.
    PencilFilletPiece& uncapped = pieces[static_cast<std::size_t>(ends[1].piece)];
    (ends[1].atEnd ? uncapped.endCap : uncapped.startCap) = false;
    corner.net.BuildJunctionPatches(none, database, pieces, ends, cutter, 20, kIdentity,
                                    *corner.away.set, kNoEntity);
    EXPECT_EQ(none.Size(), 0u);
}

// With a thickness the fillet cutter's corner is larger than the over-thick
// cutter's; the junction point sits on the latter whichever chain end leads.
TEST(PencilFillet, JunctionHeightDoesNotDependOnWhichEndLeads)
{
    SBuiltNet corner(BoxCornerFacets(20, 20, 40), 8, 8, 32, 32, 5, 6, 1.5);
    const auto lowestPatchPoint = [&](FullPencilNet& net) {
        CEntityDatabase database;
        EntityList keys;
        net.CreateFilletEntities(keys, database, *corner.boundary.set, 20, -1, nullptr, 0.01,
                                 kIdentity, 1, 0, *corner.away.set, kNoEntity);
        // Starts far above the part, so a result still at 1e9 means that no patch was made. The
        // check after the first call catches this before two such results could agree.
        double lowest = 1e9;
        for (const CEntityKey key : keys.Elements()) {
            const SSurface s = ReadSurface(database, key);
            if (s.type == 5044)
                for (const Cxyz<float>& p : s.vertices)
                    lowest = std::min(lowest, double(p.z));
        }
        return lowest;
    };
    const double leading = lowestPatchPoint(corner.net);
    ASSERT_LT(leading, 1e9);
    // Reversing swaps the start and end of each chain in the same net, so the junction is met by
    // the opposite ends on the second call.
    for (PencilChain& chain : corner.net.chains)
        chain.Reverse();
    EXPECT_NEAR(lowestPatchPoint(corner.net), leading, 0.05);
}

// Three capped chain starts at one junction quad, lowest first; the patch's
// first point is the last point of the cap the arrangement puts first.
TEST(PencilFillet, JunctionKeepsTheCapOrderWithTheSmallerLargestGap)
{
    SBuiltNet groove(VGrooveFacets(-10, 60, 30), 5, -9, 45, 11, 5, 17.5f, 2.5);
    const CCutter& cutter = groove.owner.PencilDropCutter();
    struct SCase
    {
        const char* name;
        double from[3], to[3];  // cap arcs on the unit circle, degrees
        double firstPoint;      // degrees
    };
    // In the first case the caps follow one another with gaps of 60 degrees, against 180 in the
    // other order, so cap 0 leads and its last point is at 60. In the second the given order has
    // the gaps of 180; with the first two caps exchanged they drop to 60, and cap 1, which also
    // ends at 60, leads. In the third each cap is a single point and the gaps are 120 either way.
    const SCase cases[] = {
        {"the given order has the smaller largest gap", {0, 120, 240}, {60, 180, 300}, 60},
        {"the other order has it", {120, 0, 240}, {180, 60, 300}, 60},
        {"equal largest gaps keep the given order", {10, 130, 250}, {10, 130, 250}, 10},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain and the pieces point to this node and to the chain, so both have to live until
        // the patch is built. Declaring them inside the loop gives each case fresh ones.
        CSCutLB corner{};
        PencilChain chain;
        chain.startCorner = &corner;
        chain.startKind = 3;
        const PencilChainItem item{&corner, &corner, false, nullptr};
        TArray<PencilFilletPiece> pieces;
        TArray<FilletJunctionEnd> ends;
        for (int k = 0; k < 3; ++k) {
            PencilFilletPiece& piece = pieces.emplace_back();
            piece.chain = &chain;
            PencilFilletSection& section = piece.sections.emplace_back(item, 0, cutter);
            // Heights 0, 1 and 2 put the ends in order from the lowest up, so cap 0 is the one the
            // given order starts with.
            section.centreA = {0, 0, double(k)};
            section.aLower = true;
            piece.startCap = true;
            // Three points per cap, at its start, middle and end, to match the two facets asked
            // for below.
            for (int m = 0; m <= 2; ++m) {
                const double a =
                    (c.from[k] + (c.to[k] - c.from[k]) * m / 2) * std::acos(-1.0) / 180;
                piece.startCapOutline.push_back({std::cos(a), std::sin(a)});
            }
            // The ends share their first number, which ties them to one junction; then come the
            // index of the piece and false for a chain that meets it with its start.
            ends.push_back({1, k, false});
        }
        CEntityDatabase database;
        EntityList keys;
        groove.net.BuildJunctionPatches(keys, database, pieces, ends, cutter, 2, kIdentity,
                                        *groove.away.set, kNoEntity);
        ASSERT_EQ(keys.Size(), 1u);
        const SSurface patch = ReadSurface(database, keys.Elements().front());
        // Two facets give a patch of 3 by 3 points.
        ASSERT_EQ(patch.vertices.size(), 9u);
        const double a = c.firstPoint * std::acos(-1.0) / 180;
        EXPECT_NEAR(patch.vertices.front().x, std::cos(a), 1e-6);
        EXPECT_NEAR(patch.vertices.front().y, std::sin(a), 1e-6);
    }
}
