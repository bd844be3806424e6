/*
 * Loads small files with subfigure definitions (308) and instances (408) and checks how the
 * instances expand into clones of the definition's members. A test builds the file text, loads it,
 * finds an instance by its directory number and compares its clones, through their matrices or
 * evaluators, with places worked out by hand. Entry k of a list, counted from 0, has directory
 * number 2k + 1, so the pointers in the texts and the numbers asked for depend on the order of the
 * entries. Instances are returned by reference, and the vector of holders passed along keeps them
 * open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSubfigures.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGESBRepBox.h"
#include "IGESEntityTestSupport.h"
#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"
#include "Support/TestEntities.h"

namespace {

// A unit line from the origin along X, so scale and move can be read straight off a clone's end
// points.
const std::string kLine = "110,0.,0.,0.,1.,0.,0.;";

// Where the entity's chain of matrices puts p.
Cxyz<double> Placed(CEntityDatabase& database, CEntityKey key, Cxyz<double> p)
{
    CEntityKey matrixKey = kNoEntity;
    {
        CEntityHolderR<IGESBase> entity(&database, key);
        matrixKey = entity->GetTransformKey();
    }
    // The entity's own matrix comes first, then the matrix that one points to, and so on outwards;
    // with a scale or turn in the chain another order gives another point. The loop relies on the
    // chain ending in kNoEntity.
    while (matrixKey != kNoEntity) {
        CEntityHolderR<IGESTransformationMatrix> matrix(&database, matrixKey);
        p = matrix->ApplyMatrix(p);
        matrixKey = matrix->GetTransformKey();
    }
    return p;
}

// The loaded instance of a directory number (its key is the number's).
const IGESSingularSubfigureInstance&
Instance(SIGESLoadFixture& load, std::int32_t number,
         std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>>& held)
{
    const EntityList instances =
        load.log.database.GetEntityStore().GetKeysOfType(kTypeIGESSingularSubfigureInstance);
    for (const CEntityKey key : instances.Elements()) {
        // The returned reference points into what this holder has open, so the caller's vector
        // must outlive every use of it. Holders of instances passed over on the way stay in the
        // vector too.
        held.push_back(std::make_unique<CEntityHolderR<IGESBase>>(&load.log.database, key));
        const auto& instance =
            dynamic_cast<const IGESSingularSubfigureInstance&>(*held.back()->Get());
        if (instance.sequenceNumber == number)
            return instance;
    }
    // A reference cannot say "not found", so a wrong number ends the test with an exception.
    throw std::runtime_error("no instance " + std::to_string(number));
}

// The end points of the instance's clones, placed.
std::vector<std::pair<Cxyz<double>, Cxyz<double>>> CloneEnds(SIGESLoadFixture& load,
                                                             const IGESSingularSubfigureInstance& i)
{
    std::vector<std::pair<Cxyz<double>, Cxyz<double>>> ends;
    for (const CEntityKey clone : i.CloneList.Elements()) {
        Cxyz<double> a, b;
        {
            // The clone is read as a line, so this helper suits only definitions made of lines.
            // Its coordinates are still unplaced here.
            CEntityHolderR<IGESLine> line(&load.log.database, clone);
            a = {line->X1, line->Y1, line->Z1};
            b = {line->X2, line->Y2, line->Z2};
        }
        ends.push_back({Placed(load.log.database, clone, a), Placed(load.log.database, clone, b)});
        // Clones must count among the loaded entities, not just exist in the database.
        EXPECT_TRUE(load.loaded.Contains(clone));
    }
    return ends;
}

void ExpectEnds(const std::vector<std::pair<Cxyz<double>, Cxyz<double>>>& ends, Cxyz<double> a,
                Cxyz<double> b)
{
    // Guards ends[0] below. A failure returns from this helper only, and the calling test goes on.
    ASSERT_EQ(ends.size(), 1u);
    ExpectNearPoint(ends[0].first, a);
    ExpectNearPoint(ends[0].second, b);
}

TEST(IGESSingularSubfigureInstance, PlacesScaledAndMovedClones)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES({{110, kLine},
                                   {308, "308,0,3HDEF,1,1;", "00000200"},
                                   {408, "408,3,10.,0.,0.,2.;"},
                                   {408, "408,3,10.,0.,0.,2.;"},
                                   {408, "408,3,1.,0.,0.,;"}})),
              kIGESLoaded);
    EXPECT_TRUE(load.LinesWith("error").empty());
    std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>> held;
    const auto& first = Instance(load, 5, held);
    const auto& second = Instance(load, 7, held);
    // Scale comes before the move: the end at x = 1 goes to 2 and then to 12. Moving first would
    // give 20 and 22.
    ExpectEnds(CloneEnds(load, first), {10, 0, 0}, {12, 0, 0});
    EXPECT_NE(first.InstanceTransformationKey, kNoEntity);
    EXPECT_EQ(first.InstanceTransformationKey, second.InstanceTransformationKey)
        << "equal placements share their matrix";
    // Sharing stops at the matrix: each of the two instances needs clones of its own.
    EXPECT_NE(first.CloneList.Elements(), second.CloneList.Elements());
    // An empty S is the standard's 1.
    const auto& unscaled = Instance(load, 9, held);
    EXPECT_EQ(unscaled.S, 1.0);
    ExpectEnds(CloneEnds(load, unscaled), {1, 0, 0}, {2, 0, 0});
}

TEST(IGESSingularSubfigureInstance, ExpandsNestedInstancesInPlace)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES({{110, kLine},
                                   {308, "308,1,5HINNER,1,1;", "00000200"},
                                   {408, "408,3,0.,0.,0.,2.;", "00000200"},
                                   {308, "308,0,5HOUTER,1,5;", "00000200"},
                                   {408, "408,7,5.,0.,0.,1.;"}})),
              kIGESLoaded);
    std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>> held;
    // The inner instance's scale acts before the outer move, so x = 1 becomes 2 and then 7.
    // Instance 5 must keep its own clones at 0 to 2, unmoved by the expansion of the outer one.
    ExpectEnds(CloneEnds(load, Instance(load, 9, held)), {5, 0, 0}, {7, 0, 0});
    ExpectEnds(CloneEnds(load, Instance(load, 5, held)), {0, 0, 0}, {2, 0, 0});
}

TEST(IGESSingularSubfigureInstance, UncopiedTypesAndCyclesAreSkippedWithAnErrorLine)
{
    // Each case gives the expected log text, how many lines carry it, and how many entities load,
    // clones included.
    const struct
    {
        const char* name;
        std::vector<SIGESTestEntry> entries;
        const char* line;
        std::size_t lines;
        // For the definition that holds its own instance this is 4: three entries and the clone of
        // the line, the one member that can still be expanded. With two definitions in a ring
        // nothing is cloned, and the two instances report the cycle once each, hence two lines.
        std::size_t loaded;
    } cases[] = {
        {"a direction",
         {{123, "123,1.,0.,0.;"}, {308, "308,0,1HD,1,1;", "00000200"}, {408, "408,3,0.,0.,0.,1.;"}},
         "Parameter record 1: unsupported singular subfigure instance. Please report to your "
         "supplier. : IGES Direction",
         1,
         3},
        {"an instance of its own definition",
         {{308, "308,0,1HD,2,3,5;", "00000200"}, {408, "408,1,0.,0.,0.,1.;"}, {110, kLine}},
         "Parameter record 3: subfigure definition contains itself.",
         1,
         4},
        {"through another definition",
         {{308, "308,0,1HA,1,3;", "00000200"},
          {408, "408,5,0.,0.,0.,1.;"},
          {308, "308,0,1HB,1,7;", "00000200"},
          {408, "408,1,0.,0.,0.,1.;"}},
         "subfigure definition contains itself.",
         2,
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(c.entries)), kIGESLoaded);
        EXPECT_EQ(load.LinesWith(c.line).size(), c.lines);
        EXPECT_EQ(load.loaded.Size(), c.loaded) << "the rest expands and loads";
    }
}

TEST(IGESSingularSubfigureInstance, NestingStopsAtItsLimit)
{
    // Three levels past the limit, so that exactly three instances are refused and three lines are
    // logged.
    constexpr int kLevels = IGESSingularSubfigureInstance::kMaxNesting + 3;
    std::vector<SIGESTestEntry> entries = {{110, kLine}};
    for (int level = 0; level < kLevels; ++level) {
        // The definition holds the entry before it: the line, or the
        // previous instance.
        const int held = 2 * static_cast<int>(entries.size()) - 1;
        // The new definition gets number held + 2, which the instance after it points at. On the
        // first pass held is 1, the definition is 3 and the instance is 5; the next definition
        // then holds 5.
        entries.push_back({308, "308,0,1HD,1," + std::to_string(held) + ";", "00000200"});
        entries.push_back({408, "408," + std::to_string(held + 2) + ",0.,0.,0.,1.;"});
    }
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(entries)), kIGESLoaded);
    EXPECT_EQ(load.LinesWith("subfigures nest deeper than 100 levels").size(), 3u);
    std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>> held;
    // The last entry is the instance of level 103, number 413; being past the limit it gets no
    // clones.
    const auto& deepest = Instance(load, 2 * static_cast<int>(entries.size()) - 1, held);
    EXPECT_TRUE(deepest.CloneList.IsEmpty());
    // The instance of level n has number 4n + 1, so 401 is level 100, the last one allowed. It
    // still reaches the line at the bottom and clones it.
    const auto& allowed = Instance(load, 2 * (2 * 100) + 1, held);
    EXPECT_EQ(allowed.CloneList.Size(), 1u);
}

TEST(IGESSingularSubfigureInstance, AVersion1RecordMakesItsMatrixAgain)
{
    SIGESEntityFixture f;
    // The matrix is made from X and S, so both are set before the call. The single key in the
    // clone list fixes the length of the saved tail that is cut off further down.
    const CEntityKey key = f.Make<IGESSingularSubfigureInstance>(
        kTypeIGESSingularSubfigureInstance, [](IGESSingularSubfigureInstance& i) {
            i.DefinitionKey = 3;
            i.X = 1, i.S = 2;
            i.MakeInstanceTransform();
            i.CloneList.Add(8);
        });
    CMemoryArchive archive;
    CEntityKey matrix = kNoEntity;
    {
        // The scope closes the saved instance before the second one is made and loaded.
        CEntityHolderW<IGESSingularSubfigureInstance> saved;
        saved.Attach(&f.database, key);
        matrix = saved->InstanceTransformationKey;
        saved->Save(archive);
    }
    ASSERT_NE(matrix, kNoEntity);
    std::vector<std::uint8_t> bytes = archive.Bytes();
    // The byte count holds for a list of one clone only; adding another key above means changing
    // it here.
    bytes.resize(bytes.size() - (8 + 4 + 8 + 8));  // the matrix key and the clone list
    const std::int32_t one = 1;
    // The record begins with its version as a 32-bit integer. Overwriting it with 1 makes the
    // shortened bytes a record of the older layout.
    std::memcpy(bytes.data(), &one, sizeof one);
    CMemoryArchive older;
    older.Write(bytes.data(), bytes.size());
    const CEntityKey reloaded =
        f.Make<IGESSingularSubfigureInstance>(kTypeIGESSingularSubfigureInstance);
    CEntityHolderW<IGESSingularSubfigureInstance> loaded;
    loaded.Attach(&f.database, reloaded);
    loaded->Load(older);
    // Load must use up the shorter record exactly, without reading on for the matrix key and the
    // clones.
    EXPECT_EQ(older.BytesLeft(), 0u);
    // The matrix is made again from the stored placement and has to be the same entity as before,
    // because equal placements share one. The clones cannot be derived that way, so their list
    // stays empty.
    EXPECT_EQ(loaded->InstanceTransformationKey, matrix);
    EXPECT_TRUE(loaded->CloneList.IsEmpty());
    EXPECT_EQ(loaded->S, 2.0);
}

}  // namespace

namespace {

// Four panels, each an instance turned half a turn about Z, lifted 12 and
// moved along X by a matrix, of a definition that holds the B-rep box and,
// through a nested definition, the box once more 40 higher.
void PlaceSolids(bool modelSpaceOnly)
{
    SIGESBRepBox box;
    // Without their parameter curves the loops trim in model space only.
    if (modelSpaceOnly)
        for (SIGESBRepBox::SItem& item : box.items)
            if (item.type == 508)
                item.parameters =
                    std::regex_replace(item.parameters, std::regex(",1,0,@pcurve[0-9_]+"), ",0");
    // Items refer to each other by name after an @. The box appears twice in the panel: directly,
    // and through "nested", which lifts it by 40.
    box.Add("inner", 308, "00000200", "308,0,5HINNER,1,@solid;");
    box.Add("nested", 408, "00000200", "408,@inner,0.,0.,40.,1.;");
    box.Add("panel", 308, "00000200", "308,1,5HPANEL,2,@solid,@nested;");
    const double moves[4] = {100, 200, 300, 400};
    for (int i = 0; i < 4; ++i) {
        const std::string id = std::to_string(i);
        // The rows are (-1, 0, 0, move), (0, -1, 0, 0) and (0, 0, 1, 12). A box from (0, 0, 0) to
        // (10, 20, 30) therefore lands at x from move - 10 to move, y from -20 to 0 and z from 12
        // to 42.
        box.Add("matrix" + id, 124, "00000000",
                "124,-1.,0.,0.," + std::to_string(moves[i]) + ",0.,-1.,0.,0.,0.,0.,1.,12.;");
        box.Add("instance" + id, 408, "00000000", "408,@panel,0.,0.,0.,1.;", "matrix" + id);
    }
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(box.File({}, MillimetreGlobal())), kIGESLoaded);
    EXPECT_TRUE(load.LinesWith("error").empty());
    const std::vector<CEntityKey> top = TopLevelSurfaces(load);
    // Four panels with two boxes of six faces make 48. The count is exact, so the unplaced faces
    // of the definition must not appear as top-level surfaces.
    ASSERT_EQ(top.size(), 4u * 2 * 6);
    // Each placed box: x in [move - 10, move], y in [-20, 0], z from 12 or 52.
    std::map<std::pair<int, int>, double> areas;
    for (const CEntityKey key : top) {
        const STriangulatedFace face =
            TriangulateFace(load.log.database, TrimmedEvaluator(load.log.database, key));
        ASSERT_FALSE(face.failed);
        // Rounding copes with the side face at the low end of x: in the first panel its high x is
        // 90, and 0.9 still rounds to 1, which is panel 0.
        const int panel = static_cast<int>(std::lround(face.high.x / 100)) - 1;
        // The lower box ends at z = 42 and the upper one starts at 52, so 50 parts them even for
        // flat top and bottom faces.
        const int level = face.low.z > 50 ? 1 : 0;
        // Must come before moves[panel] is used as an index below.
        ASSERT_TRUE(panel >= 0 && panel < 4) << face.high.x;
        EXPECT_GE(face.low.x, moves[panel] - 10 - 1e-6);
        EXPECT_LE(face.high.x, moves[panel] + 1e-6);
        EXPECT_GE(face.low.y, -20 - 1e-6);
        EXPECT_LE(face.high.y, 1e-6);
        EXPECT_GE(face.low.z, 12 + 40 * level - 1e-6);
        EXPECT_LE(face.high.z, 42 + 40 * level + 1e-6);
        // Summing per box shows a missing or doubled face that the limits above would let through:
        // each box must come to 2 * (200 + 300 + 600) = 2200.
        areas[{panel, level}] += face.area;
    }
    ASSERT_EQ(areas.size(), 8u);
    for (const auto& [placed, area] : areas)
        EXPECT_NEAR(area, 2 * (10 * 20 + 10 * 30 + 20 * 30), 1e-6)
            << placed.first << " " << placed.second;
}

TEST(IGESSingularSubfigureInstance, PlacedSolidsComeOutWhereTheirMatricesPutThem)
{
    // The ASSERTs inside PlaceSolids leave only that function, so the second variant runs even
    // when the first one fails.
    for (const bool modelSpaceOnly : {false, true}) {
        SCOPED_TRACE(modelSpaceOnly ? "loops of edges only" : "loops with parameter curves");
        PlaceSolids(modelSpaceOnly);
    }
}

}  // namespace

namespace {

// A composite maps its constituents through its own matrix: a placed copy
// moves them once, a copy of a copy (the nested instance) once more.
TEST(IGESSingularSubfigureInstance, APlacedCompositeCurveMovesOnce)
{
    SIGESLoadFixture load;
    // The composite is number 5 and runs (0, 0, 0), (1, 0, 0), (1, 1, 0). Instance 9 moves it 10
    // along X, and instance 13 moves that copy 5 along Y.
    ASSERT_EQ(load.Load(BuildIGES({{110, kLine, "00010000"},
                                   {110, "110,1.,0.,0.,1.,1.,0.;", "00010000"},
                                   {102, "102,2,1,3;"},
                                   {308, "308,0,1HD,1,5;", "00000200"},
                                   {408, "408,7,10.,0.,0.,1.;", "00000200"},
                                   {308, "308,1,1HE,1,9;", "00000200"},
                                   {408, "408,11,0.,5.,0.,1.;"}})),
              kIGESLoaded);
    EXPECT_TRUE(load.LinesWith("error").empty());
    std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>> held;
    const struct
    {
        int instance;
        Cxyz<double> start, end;
    } placed[] = {{9, {10, 0, 0}, {11, 1, 0}}, {13, {10, 5, 0}, {11, 6, 0}}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.instance);
        CEntityKey composite = kNoEntity;
        // The composite is picked by type, as the clone list may hold its constituent lines as
        // well.
        for (const CEntityKey clone : Instance(load, p.instance, held).CloneList.Elements())
            if (load.log.database.GetEntityStore().GetEntityType(clone) == kTypeIGESCompositeCurve)
                composite = clone;
        ASSERT_NE(composite, kNoEntity);
        EvaluatorHolder<EvaCurve> curve =
            CreateCurveEvaluatorHolder(load.log.database, composite, 0);
        // If both the constituents and the composite applied the move, the curve of instance 9
        // would start at x = 20 instead of 10.
        ExpectNearPoint(curve->Position(curve->GetStart()), p.start);
        ExpectNearPoint(curve->Position(curve->GetEnd()), p.end);
    }
}

// A 100 x 100 plane patch trimmed to the square (20..80, 20..80) by a curve
// on it with both curves, the lines of each in a composite, the parameter
// preference given; a definition of the face, an instance of it moved 10
// along x, and that instance again inside a second definition whose
// instance is turned a quarter turn about z.
std::vector<SIGESTestEntry> PlacedTrimmedFaceEntries(int preference)
{
    const auto n = [](double v) { return std::to_string(v); };
    // Corners as fractions of the patch, whose parameters run from 0 to 1. The first is repeated
    // at the end so that four lines close the loop.
    const double corners[5][2] = {{.2, .2}, {.8, .2}, {.8, .8}, {.2, .8}, {.2, .2}};
    std::vector<SIGESTestEntry> entries = {{128, PatchParameters(0, 0, 100)}};
    std::string parameterComposite = "102,4";
    std::string modelComposite = "102,4";
    for (int k = 0; k < 4; ++k) {
        entries.push_back({110,
                           "110," + n(corners[k][0]) + "," + n(corners[k][1]) + ",0.," +
                               n(corners[k + 1][0]) + "," + n(corners[k + 1][1]) + ",0.;",
                           "00010500"});
        // The number of the line just added: 3 for the first one, since the patch is entry 1.
        parameterComposite += "," + std::to_string(2 * static_cast<int>(entries.size()) - 1);
    }
    entries.push_back({102, parameterComposite + ";", "00010500"});  // 11
    for (int k = 0; k < 4; ++k) {
        // The same loop in model space: the patch is 100 wide from the origin, so 0.2 becomes 20.
        entries.push_back({110,
                           "110," + n(100 * corners[k][0]) + "," + n(100 * corners[k][1]) + ",0.," +
                               n(100 * corners[k + 1][0]) + "," + n(100 * corners[k + 1][1]) +
                               ",0.;",
                           "00010000"});
        modelComposite += "," + std::to_string(2 * static_cast<int>(entries.size()) - 1);
    }
    entries.push_back({102, modelComposite + ";", "00010000"});  // 21
    // Refers to patch 1, the parameter-space composite 11 and the model-space composite 21. Adding
    // or moving an entry above shifts these numbers and the ones written into the records below.
    entries.push_back({142, "142,0,1,11,21," + std::to_string(preference) + ";", "00010500"});
    entries.push_back({144, "144,1,1,0,23;"});                              // 25
    entries.push_back({308, "308,0,4HFACE,1,25;", "00000200"});             // 27
    entries.push_back({408, "408,27,10.,0.,0.,1.;"});                       // 29
    entries.push_back({308, "308,1,6HPLACED,1,29;", "00000200"});           // 31
    entries.push_back({124, "124,0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.;"});  // 33
    SIGESTestEntry turned{408, "408,31,0.,0.,0.,1.;"};                      // 35
    // The quarter turn is set on the instance itself, so it acts after the move of 10 made by the
    // instance nested in it.
    turned.transform = 33;
    entries.push_back(turned);
    return entries;
}

// The one trimmed surface among an instance's clones.
CEntityKey ClonedFace(SIGESLoadFixture& load, const IGESSingularSubfigureInstance& instance)
{
    // Stays kNoEntity when the instance has no trimmed surface, which callers have to check. With
    // two of them the check below fails and the last is returned.
    CEntityKey face = kNoEntity;
    for (const CEntityKey clone : instance.CloneList.Elements())
        if (load.log.database.GetEntityStore().GetEntityType(clone) ==
            kTypeIGESTrimmedParametricSurface) {
            EXPECT_EQ(face, kNoEntity) << "one face per instance";
            face = clone;
        }
    return face;
}

TEST(IGESSingularSubfigureInstance, APlacedTrimmedFaceMovesItsTrimsOnce)
{
    struct Case
    {
        const char* name;
        int preference;
    };
    // The file gives both boundary curves each time; the preference decides which one is named as
    // preferred, so both routes have to survive the placement.
    const Case cases[] = {{"parameter-space boundary", 1}, {"model-space boundary", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(BuildIGES(PlacedTrimmedFaceEntries(c.preference), "\r\n",
                                      MillimetreGlobal())),
                  kIGESLoaded);
        EXPECT_TRUE(load.LinesWith("error").empty());
        EXPECT_TRUE(load.LinesWith("warning").empty());
        std::vector<std::unique_ptr<CEntityHolderR<IGESBase>>> held;
        CEntityKey defined = kNoEntity;
        const EntityList faces =
            load.log.database.GetEntityStore().GetKeysOfType(kTypeIGESTrimmedParametricSurface);
        for (const CEntityKey key : faces.Elements()) {
            CEntityHolderR<IGESBase> face(&load.log.database, key);
            // The transform test keeps placed copies out, should they carry number 25 as well.
            if (face->sequenceNumber == 25 && face->GetTransformKey() == kNoEntity)
                defined = key;
        }
        ASSERT_NE(defined, kNoEntity);
        const STriangulatedFace definition =
            TriangulateFace(load.log.database, TrimmedEvaluator(load.log.database, defined));
        ASSERT_FALSE(definition.failed);
        ExpectNearPoint(definition.low, {20, 20, 0}, 1e-6);
        ExpectNearPoint(definition.high, {80, 80, 0}, 1e-6);
        EXPECT_NEAR(definition.area, 60 * 60, 0.1);
        // Instance 29 moves x from 20..80 to 30..90. For 35 the turn takes (x, y) to (-y, x), so y
        // from 20 to 80 becomes x from -80 to -20, and x from 30 to 90 becomes y. Trims moved
        // twice would start at x = 40 for instance 29.
        const struct
        {
            int instance;
            Cxyz<double> low, high;
        } placed[] = {{29, {30, 20, 0}, {90, 80, 0}}, {35, {-80, 30, 0}, {-20, 90, 0}}};
        for (const auto& p : placed) {
            SCOPED_TRACE(p.instance);
            const CEntityKey face = ClonedFace(load, Instance(load, p.instance, held));
            ASSERT_NE(face, kNoEntity);
            const STriangulatedFace mesh =
                TriangulateFace(load.log.database, TrimmedEvaluator(load.log.database, face));
            ASSERT_FALSE(mesh.failed);
            ExpectNearPoint(mesh.low, p.low, 1e-6);
            ExpectNearPoint(mesh.high, p.high, 1e-6);
            // A move and a turn keep the area, so the copy is compared with the definition's own
            // mesh, far more tightly than that mesh is with the ideal 3600.
            EXPECT_NEAR(mesh.area, definition.area, 1e-6);
        }
    }
}

}  // namespace
