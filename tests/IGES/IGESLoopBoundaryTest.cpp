/*
 * Checks how loops, boundaries and bounded surfaces are read, and which composite curves the
 * reader makes to join their edge and parameter-space curves. TopologyFile puts the entity under
 * test behind a fixed set of eleven entries, so its text can point to them by directory number;
 * KeysOfType and CompositeOf then fetch the results for comparison with tables of indices and
 * direction factors. The order of those eleven entries is therefore shared by the helpers, the
 * pointers in the texts and the expected values. Other tests work without a file: one rebuilds old
 * archive records byte by byte, and one runs the trimmed-surface evaluator on entities made in
 * memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGESEntityTestSupport.h"
#include "IGESTestFiles.h"
#include "Support/TestEntities.h"

namespace {

// Asks the entity store and not the list of loaded entities, so a caller that needs to know
// whether an entity was kept by the load must check load.loaded too.
std::vector<CEntityKey> KeysOfType(SIGESLoadFixture& load, std::int32_t type)
{
    const EntityList ofType = load.log.database.GetEntityStore().GetKeysOfType(type);
    return ofType.Elements();
}

// Curves and factors belong together by index. The defaulted comparison lets one EXPECT_EQ check
// both, including their order.
struct SComposite
{
    std::vector<CEntityKey> curves;
    std::vector<double> factors;
    bool operator==(const SComposite&) const = default;
};

SComposite CompositeOf(SIGESLoadFixture& load, CEntityKey key)
{
    // No curve reads as an empty composite, so a table row with empty lists also matches an entity
    // that has no such curve.
    if (key == kNoEntity)
        return {};
    CEntityHolderR<IGESCompositeCurve> composite(&load.log.database, key);
    return {composite->curveKeys, composite->directionFactors};
}

// Three edge curves (entries 1, 3, 5), their edge list (7), a vertex list
// (9), six parameter-space lines (11 to 21), then the loop or boundary
// (23) of the text given.
std::string TopologyFile(const std::string& last)
{
    // Entry i, counted from 0, gets directory number 2i + 1, so the last one, i = 11, is number
    // 23. Adding or moving an entry shifts the pointers written in the texts.
    std::vector<SIGESTestEntry> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back({110, "110,0.,0.,0.," + std::to_string(i + 1) + ".,0.,0.;"});
    // After the count of 3, each edge has five numbers: its curve, then list and index of the
    // start vertex and of the end vertex. The edges use curves 1, 3 and 5 and share vertex 1 of
    // list 9.
    entries.push_back({504, "504,3,1,9,1,9,1,3,9,1,9,1,5,9,1,9,1;", "00010001", 0, 0, 1});
    entries.push_back({502, "502,1,0.,0.,0.;", "00010000", 0, 0, 1});
    for (int i = 0; i < 6; ++i)
        entries.push_back({110, "110,0.,0.,0.," + std::to_string(i + 1) + ".,1.,0.;", "00010500"});
    // The type is taken from the first three characters, so the text must begin with a three-digit
    // type number.
    const std::int32_t type = std::stoi(last.substr(0, 3));
    // The comparison at the end supplies the form number: 1 for a loop, 0 for the other types.
    entries.push_back({type, last, type == 508 ? "00010000" : "00000500", 0, 0, type == 508});
    return BuildIGES(entries);
}

// An edge entry of edge ndx, orientation of, over the given parameter-space
// lines (0 to 5); a vertex entry without them.
std::string Edge(int ndx, int of, std::vector<int> pcurves = {})
{
    // The leading comma lets entries be joined straight after the count. Edge(2, 1, {0, 1}) gives
    // ",0,7,2,1,2,0,11,0,13": type 0 for an edge, list 7, edge 2, orientation 1, two curves, then
    // a flag and a pointer for each.
    std::string text = ",0,7," + std::to_string(ndx) + "," + std::to_string(of) + "," +
                       std::to_string(pcurves.size());
    for (const int p : pcurves)
        text += ",0," + std::to_string(11 + 2 * p);
    return text;
}
// Type 1 marks a vertex: list 9, vertex 1, orientation 1 and no parameter-space curves.
const std::string kVertex = ",1,9,1,1,0";

TEST(IGESLoop, BuildsItsCurvesOnASurface)
{
    const struct
    {
        const char* name;
        std::string entries;  // N and the edge uses
        // By index: 0-2 the edge curves, 3-8 the parameter-space lines, -1
        // the first composite made.
        std::vector<int> model;
        std::vector<double> modelFactors;
        std::vector<int> parameter;  // empty: no parameter-space curve
        std::vector<double> parameterFactors;
        // Expected to be 0 when the loop has both curves, and 2 when an edge without
        // parameter-space curves leaves only the model-space one.
        std::int32_t preference;
        // One composite for model space, one for parameter space if there is such a curve, and one
        // more for an edge over several curves. The edge over two curves therefore makes 3, the
        // edge without curves 1.
        std::size_t made;
    } cases[] = {
        {"three edges with one curve each",
         "3" + Edge(1, 1, {0}) + Edge(2, 0, {1}) + Edge(3, 1, {2}),
         {0, 1, 2},
         {1, -1, 1},
         {3, 4, 5},
         {1, -1, 1},
         0,
         2},
        {"an edge over two curves", "1" + Edge(2, 1, {0, 1}), {1}, {1}, {-1}, {1}, 0, 3},
        {"an edge without curves",
         "2" + Edge(1, 1, {0}) + Edge(2, 1),
         {0, 1},
         {1, 1},
         {},
         {},
         2,
         1},
        {"a vertex without curves",
         "3" + Edge(1, 1, {0}) + kVertex + Edge(3, 0, {2}),
         {0, 2},
         {1, -1},
         {3, 5},
         {1, -1},
         0,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(TopologyFile("508," + c.entries + ";")), kIGESLoaded);
        const std::vector<CEntityKey> lines = KeysOfType(load, 110);
        const std::vector<CEntityKey> composites = KeysOfType(load, 102);
        ASSERT_EQ(lines.size(), 9u);
        ASSERT_EQ(composites.size(), c.made);
        // Turns the table's indices into keys. This relies on the store giving the lines in file
        // order, and on the composite that joins the curves of one edge being made before those of
        // the whole loop.
        const auto keys = [&](const std::vector<int>& indices) {
            std::vector<CEntityKey> found;
            for (const int i : indices)
                found.push_back(i < 0 ? composites.front() : lines[static_cast<std::size_t>(i)]);
            return found;
        };
        const std::vector<CEntityKey> loops = KeysOfType(load, kTypeIGESLoop);
        ASSERT_EQ(loops.size(), 1u);
        CEntityHolderR<IGESLoop> loop(&load.log.database, loops.front());
        EXPECT_EQ(CompositeOf(load, loop->modelCurveKey),
                  (SComposite{keys(c.model), c.modelFactors}));
        // In the case without parameter-space curves both sides are empty, which also shows that
        // the loop does not keep a partial curve for the edges that had one.
        EXPECT_EQ(CompositeOf(load, loop->parameterCurveKey),
                  (SComposite{keys(c.parameter), c.parameterFactors}));
        EXPECT_EQ(loop->preference, c.preference);
        EXPECT_EQ(loop->creation, 0);
        for (const CEntityKey made : composites)
            EXPECT_TRUE(load.loaded.Contains(made));
    }
}

TEST(IGESLoop, FaultyEdgeUsesFailTheLoopAlone)
{
    const struct
    {
        const char* name;
        std::string entries;
        const char* line;
    } cases[] = {
        {"no edge uses", "0", nullptr},
        {"an index past the edge list", "2" + Edge(1, 1, {0}) + Edge(4, 1, {1}),
         "Parameter record 23: loop uses edge 4 of an edge list of 3 edges."},
        {"an index of 0", "1" + Edge(0, 1), "Parameter record 23: loop uses edge 0"},
        {"a negative count", "-1", "Parameter record 23: count -1 is not valid."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(TopologyFile("508," + c.entries + ";")), kIGESLoaded);
        // A failed loop may be gone from the store or merely absent from the loaded list. The test
        // for empty comes first because front() needs an element.
        EXPECT_TRUE(KeysOfType(load, kTypeIGESLoop).empty() ||
                    !load.loaded.Contains(KeysOfType(load, kTypeIGESLoop).front()));
        EXPECT_EQ(load.LinesWith("Failed to input parameter record 23.").size(), 1u);
        // The loop without edge uses has no text of its own in the table; for it only the general
        // failure line above is checked.
        if (c.line) {
            EXPECT_EQ(load.LinesWith(c.line).size(), 1u);
        }
        EXPECT_TRUE(KeysOfType(load, 102).empty()) << "a failed loop makes no curve";
        // The file has twelve entries, and the loop is the only one missing.
        EXPECT_EQ(load.loaded.Size(), 11u) << "the rest loads";
    }
}

// Software 9.0.0 numbered the layout with the curve-on-surface part 1.
TEST(IGESLoop, Version1RecordsDependOnTheirSoftware)
{
    class CVersionArchive : public CMemoryArchive
    {
    public:
        explicit CVersionArchive(int build) : m_build(build) {}
        // Both archives below hold records marked version 1, so the build number given here is the
        // only thing by which Load can tell the two layouts apart.
        bool GetVersion(int& major, int& minor, int& build) override
        {
            major = 9, minor = 0, build = m_build;
            return true;
        }

    private:
        int m_build;
    };
    IGESLoop saved;
    saved.surfaceKey = 3, saved.parameterCurveKey = 4, saved.modelCurveKey = 5;
    saved.preference = 2;
    // The lists run parallel, one element for each edge use, and the inner lists hold as many
    // items as PCurveCounts says.
    saved.EdgeUseCount = 1;
    saved.EdgeUseTypes = {0}, saved.EdgeListKeys = {6}, saved.EdgeIndices = {2};
    saved.EdgeOrientations = {true}, saved.PCurveCounts = {1};
    saved.IsoparametricFlags = {{true}}, saved.PCurveKeys = {{7}};
    CMemoryArchive archive;
    saved.Save(archive);
    std::vector<std::uint8_t> bytes = archive.Bytes();
    // The record begins with its version number in four bytes. Only these are replaced, so the
    // current layout is presented as version 1.
    const std::int32_t one = 1;
    std::memcpy(bytes.data(), &one, sizeof one);

    CVersionArchive of900(0);
    of900.Write(bytes.data(), bytes.size());
    IGESLoop loaded;
    loaded.Load(of900);
    // No bytes left over shows that Load took the layout with the curve part; a wrong choice could
    // still fill some fields with plausible values.
    EXPECT_EQ(of900.BytesLeft(), 0u);
    EXPECT_EQ(loaded.modelCurveKey, 5u);
    EXPECT_EQ(loaded.PCurveKeys, saved.PCurveKeys);

    // From other software, version 1 has the base part in place of the
    // curve on a surface: 36 bytes fewer, and no curves.
    IGESBase& base = saved;
    CMemoryArchive plain;
    plain.WriteValue(one);
    base.WriteIGESBase(plain);
    std::vector<std::uint8_t> older = plain.Bytes();
    // The size of plain already includes the version number, so the offset starts right behind the
    // base part. It passes over 4 + 4 + 24 + 4 = 36 bytes and appends the rest, which holds the
    // edge uses.
    older.insert(older.end(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(plain.Bytes().size()) + 4 + 4 + 24 + 4,
                 bytes.end());
    CVersionArchive of901(1);
    of901.Write(older.data(), older.size());
    IGESLoop withoutCurves;
    // Set to a value first, so that the check below proves Load clears the key and does not just
    // leave a new object's default.
    withoutCurves.modelCurveKey = 9;
    withoutCurves.Load(of901);
    EXPECT_EQ(of901.BytesLeft(), 0u);
    EXPECT_EQ(withoutCurves.modelCurveKey, kNoEntity);
    EXPECT_EQ(withoutCurves.surfaceKey, kNoEntity);
    EXPECT_EQ(withoutCurves.EdgeListKeys, saved.EdgeListKeys);
}

TEST(IGESBoundary, JoinsItsCurvesWithTheirSenses)
{
    const struct
    {
        const char* name;
        std::string text;
        std::size_t made;
        bool parameterCurve;
        // The number in the text is the third one, and 1 and 2 change places on reading: 2 in the
        // first case is expected as 1, 1 in the second as 2, while 3 stays 3.
        std::int32_t preference;
    } cases[] = {
        {"model space only", "141,0,2,0,3,1,1,0,3,2,0,5,1,0;", 1, false, 1},
        {"two parameter-space curves each", "141,1,1,0,3,1,1,2,11,13,3,2,2,15,17,5,1,2,19,21;", 5,
         true, 2},
        {"no parameter-space pointer resolved", "141,1,3,0,3,1,1,1,0,3,2,1,0,5,1,1,0;", 4, false,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(TopologyFile(c.text)), kIGESLoaded);
        EXPECT_TRUE(load.LinesWith("Failed to input").empty());
        const std::vector<CEntityKey> lines = KeysOfType(load, 110);
        const std::vector<CEntityKey> composites = KeysOfType(load, 102);
        // In the second case the five are one join for each of the three edge curves, one for the
        // whole parameter-space curve and one for model space.
        ASSERT_EQ(composites.size(), c.made);
        CEntityHolderR<IGESBoundary> boundary(&load.log.database,
                                              KeysOfType(load, kTypeIGESBoundary).front());
        // A sense of 1 in the text becomes factor 1 and a sense of 2 becomes -1; the second curve
        // has sense 2 in each case.
        EXPECT_EQ(CompositeOf(load, boundary->modelCurveKey),
                  (SComposite{{lines[0], lines[1], lines[2]}, {1, -1, 1}}));
        EXPECT_EQ(boundary->parameterCurveKey != kNoEntity, c.parameterCurve);
        EXPECT_EQ(boundary->preference, c.preference);
        if (c.parameterCurve) {
            EXPECT_EQ(CompositeOf(load, boundary->parameterCurveKey),
                      (SComposite{boundary->CurvePCurveComposites, {1, -1, 1}}));
            // The second edge curve names entries 15 and 17, which are lines[5] and lines[6]. Its
            // reversed sense shows up only in the outer composite, so the factors in here stay 1.
            EXPECT_EQ(CompositeOf(load, boundary->CurvePCurveComposites[1]),
                      (SComposite{{lines[5], lines[6]}, {1, 1}}));
        }
        // What it refers to reads the same after a trip through an archive.
        MSet<CEntityKey> read(kEntityType, false);
        MSet<CEntityKey> reloaded(kEntityType, false);
        // The holder gives read access only, while GetReferencedKeys and Save are not const, hence
        // the casts.
        const_cast<IGESBoundary&>(*boundary).GetReferencedKeys(read);
        CMemoryArchive archive;
        const_cast<IGESBoundary&>(*boundary).Save(archive);
        IGESBoundary copy;
        copy.Load(archive);
        copy.GetReferencedKeys(reloaded);
        EXPECT_EQ(read.Elements(), reloaded.Elements());
    }
}

TEST(IGESBoundedSurface, MarksItsOrientationAndWarnsWithoutBoundaries)
{
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(TopologyFile("143,0,0,0;")), kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 23: bounded surface has no boundary.").size(), 1u);
    CEntityHolderR<IGESBoundedSurface> read(&load.log.database,
                                            KeysOfType(load, kTypeIGESBoundedSurface).front());
    // Reading from a file sets the mark, whereas an object that was only constructed has 0, so the
    // two can be told apart.
    EXPECT_EQ(read->OrientationMark, -10000);
    EXPECT_EQ(IGESBoundedSurface().OrientationMark, 0);
}

TEST(IGESBoundedSurface, BoundariesThatCannotBeBuiltAreLeftOut)
{
    SIGESEntityFixture f;
    const CEntityKey square = MakeUnitSquare(f);
    // A second square made by the same call, so that only its key sets it apart from the surface
    // to be trimmed.
    const CEntityKey other = MakeUnitSquare(f);
    const auto boundary = [&](CEntityKey surface) {
        return f.Make<IGESBoundary>(kTypeIGESBoundary, [&](IGESBoundary& b) {
            b.surfaceKey = b.BoundarySurfaceKey = surface;
            b.modelCurveKey = MakeIGESLine(f, {0, 0, 0}, {1, 0, 0});
        });
    };
    // Two boundaries lie on the trimmed surface, one on the other square, and one key is empty.
    // The count set below is 4, so it includes the empty key.
    const std::vector<CEntityKey> boundaries = {boundary(square), boundary(other), kNoEntity,
                                                boundary(square)};
    const CEntityKey bounded =
        f.Make<IGESBoundedSurface>(kTypeIGESBoundedSurface, [&](IGESBoundedSurface& s) {
            s.SurfaceKey = square;
            s.BoundaryCount = static_cast<std::int32_t>(boundaries.size());
            s.BoundaryKeys = boundaries;
        });
    CEntityKey noWorkPlane = kNoEntity, noPlacement = kNoEntity, key = bounded;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<EvaTrimmedSurface> trimmed;
    trimmed.Assign(
        CreateGeometryEvaluator(f.database, key, noWorkPlane, 0, false, noSurface, 0, noPlacement));
    // The two boundaries on the right surface are kept even though one that fails stands between
    // them. The loss of the others shows only in boundaryFailed, and neither of the kept ones
    // counts as an outer boundary.
    EXPECT_EQ(trimmed->outerCount, 0);
    EXPECT_EQ(trimmed->otherCount, 2);
    EXPECT_TRUE(trimmed->boundaryFailed);
}

}  // namespace
