/*
 * Drives CParasolidLoader against a fake kernel and checks the entities it makes. A test first
 * scripts faces, bodies, assemblies and failures into the fake, then writes a small file into a
 * scratch folder and loads it. The file's name selects the scripted content, so the text inside
 * matters just to the header test. Results are read back from three places: the database entities
 * behind the returned keys, the log lines, and the fake's own record of receives, moves, retries,
 * stops and aborts. Log and fake records pile up within a test, so tests that load repeatedly
 * clear them or compare counts taken before and after.
 */
#include "ParasolidGeometry/ParasolidLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <stdexcept>

#include "Core/Exceptions.h"
#include "Core/FaultTranslator.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "Database/SourceEntity.h"
#include "FakeParasolidKernel.h"
#include "Support/EvaluatorFixture.h"
#include "Support/LogCapture.h"
#include "Support/ProgressProbe.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
// These texts are searched for inside log lines, so a fragment is enough. kNotPlaced is
// deliberately partial: it matches whatever names the thing that was refused, for instance an
// assembly instance or a stream file.
const char kNotStarted[] = "The Parasolid kernel cannot be started";
const char kFaceLost[] = "One or more faces can not be loaded into Kavrel";
const char kNotValid[] = "One or more Parasolid geometries are not valid";
const char kNotPlaced[] = "could not be placed and";
const char kNoBody[] = "One or more SolidWorks geometry types do not include any body";

// The matrix is stored row by row with the move in the last column, so x, y and z sit at indices
// 3, 7 and 11. The assembly test reads index 3 back as the x offset.
PKMatrix Translation(double x, double y, double z)
{
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

// A matrix whose move the fake refuses.
const PKMatrix kRefused{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Fills MC and APPL in the first part and SCH in the second, and leaves the third part empty.
// Fields it does not name, such as OS, must therefore come out empty in the properties.
std::string TransmitHeader()
{
    return std::string(kTransmitBanner1) + "\n" + kTransmitBanner2 +
           "\n**Part1;\nMC=x86;\nAPPL=modeller;\n**Part2;\nSCH=SCH_1400_14000;\n**Part3;\n" +
           kTransmitEndOfHeader + "\nbody\n";
}

// What one load left behind, copied out because the loader and its key list end with the helper
// that ran them.
struct SLoad
{
    bool loaded = false;
    std::vector<CEntityKey> keys;
    // Owned here: the loader has handed the properties over, so they can be examined after it is
    // gone.
    std::unique_ptr<CInputFileProperties> properties;
    CEntityKey defaultColor = kNoEntity;
    CEntityKey sourceKey = kNoEntity;
};

// Joins the gtest fixture with the evaluator's database and the fake kernel. Bases are built
// before members, so Database() is usable in the constructor. Members end in reverse order:
// m_thread goes first, while folder, fake and the database still exist.
class ParasolidLoaderTest : public ::testing::Test, public CEvaluatorFixture
{
protected:
    ParasolidLoaderTest() : m_thread(&Database()) {}

    // Goes through the scope's own pointer and not through the installed kernel, so the fake can
    // still be scripted and read while a test has installed nullptr.
    CFakeParasolidKernel& K() { return *fake.kernel; }

    // Returns the full path. The temporary stream is closed at the end of its statement, so the
    // text is on disk before the path is handed out. Binary mode keeps the line ends as given, and
    // an existing file of that name is replaced.
    std::string WriteFile(const std::string& name, const std::string& text = "plain body\n")
    {
        const std::string path = folder.Path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Each inner list is one trimming set and each number is the curve count of one loop. {{2, 1},
    // {3}} thus means two sets, three loops and six curves; the default is one set with one loop
    // of four curves. Without a colour the face is expected to take the load's default.
    PKTag Face(const std::vector<std::vector<int>>& sets = {{4}},
               std::optional<std::vector<double>> colour = std::nullopt)
    {
        return K().AddFace(sets, std::move(colour));
    }
    PKTag Body(std::vector<PKTag> faces) { return K().AddBody(std::move(faces)); }

    // A text part file holding the bodies.
    std::string PartFile(const std::string& name, std::vector<PKTag> parts,
                         const std::string& text = "plain body\n")
    {
        // The script is filed under the bare name, while the loader receives the full path. Using
        // a name again replaces both the scripted parts and the text, which the table-driven tests
        // rely on.
        K().files[name].parts = std::move(parts);
        return WriteFile(name, text);
    }

    // Runs a whole load with a fresh loader, key list and work unit, so nothing carries over
    // between calls except the database, the log and the fake. An exception from the loader passes
    // straight through to the test, and then no SLoad is returned.
    SLoad Load(const std::string& path)
    {
        CParasolidLoader loader(std::make_unique<CParasolidFileProperties>(path));
        EntityList keys(false);
        LiveWorkUnit unit;
        SLoad load;
        load.loaded = loader.LoadFile(Database(), path, keys, unit);
        load.keys = keys.Elements();
        load.defaultColor = loader.DefaultColor();
        load.sourceKey = loader.SourceKey();
        // Moves ownership out of the loader before it is destroyed at the end of this function.
        load.properties = loader.TakeProperties();
        return load;
    }

    // Keeps the order of the given keys. Tests depend on that when they match the first trimmed
    // surface with the first face or set.
    std::vector<CEntityKey> OfType(const std::vector<CEntityKey>& keys, std::int32_t type)
    {
        std::vector<CEntityKey> found;
        for (const CEntityKey key : keys)
            if (Database().GetEntityStore().GetEntityType(key) == type)
                found.push_back(key);
        return found;
    }

    // Counts lines, not occurrences: a line holding the text twice adds 1. The count covers the
    // log so far, so a test with several loads subtracts an earlier count.
    int LogCount(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : LogTexts())
            count += line.find(text) != std::string::npos;
        return count;
    }

    CString NameOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        return attributes->name;
    }

    // Gives the first colour key of the entity. The entity must have at least one, since front()
    // on an empty list is undefined.
    CEntityKey ColourOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        return attributes->colours.Elements().front();
    }

    CFakeParasolidKernelScope fake;
    CScratchFolder folder;

private:
    CScopedThreadDatabase m_thread;
};

}  // namespace

// The extension picks parts or a partition and text or binary; a numeric
// version suffix does not hide the kind (the suffix itself names none).
TEST_F(ParasolidLoaderTest, EachExtensionIsReceivedAsItsKind)
{
    // The upper case X_T shows that the case of the extension does not matter, and part.x_t.2 must
    // be received exactly like part.x_t.
    const struct
    {
        const char* name;
        const char* kind;
        std::int32_t format;
    } cases[] = {
        {"part.X_T", "parts", kPKFormatText},     {"part.x_b", "parts", kPKFormatBinary},
        {"part.p_t", "partition", kPKFormatText}, {"part.p_b", "partition", kPKFormatBinary},
        {"part.x_t.2", "parts", kPKFormatText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the size check and index 0 below speak of this load alone.
        K().receives.clear();
        const PKTag body = Body({Face()});
        // The body is offered both as a part and as a partition body, so either kind of receive
        // finds one face. The recorded kind then tells which one the loader asked for.
        SFakePKFile& file = K().files[c.name];
        file.parts = {body};
        file.bodies = {body};
        const std::string path = WriteFile(c.name);
        const SLoad load = Load(path);
        EXPECT_TRUE(load.loaded);
        ASSERT_EQ(K().receives.size(), 1u);
        EXPECT_EQ(K().receives[0].kind, c.kind);
        EXPECT_EQ(K().receives[0].format, c.format);
        EXPECT_EQ(K().receives[0].key, path);
        EXPECT_EQ(OfType(load.keys, kTypePKTrimmedSurface).size(), 1u);
    }
    EXPECT_TRUE(K().frustrumSeen);
}

// Every instance of a flattened assembly is a body at its own transform: the
// earlier ones copies, the last the received part. A refused move leaves
// that instance out with a warning instead of loading it unplaced.
TEST_F(ParasolidLoaderTest, AssemblyInstancesArePlacedBodies)
{
    const PKTag part = Body({Face()});
    const PKTag other = Body({Face()});
    const PKTag assembly = K().NewTag();
    // Four instances of two parts. The ones at 10 and 20 need copies of part, the one at 30 uses
    // part itself, and the refused one must leave no move, which makes three bodies in all.
    K().assemblies[assembly] = {{part, Translation(10, 0, 0)},
                                {part, Translation(20, 0, 0)},
                                {other, kRefused},
                                {part, Translation(30, 0, 0)}};
    const SLoad load = Load(PartFile("asm.x_t", {assembly}));
    EXPECT_TRUE(load.loaded);
    std::vector<PKTag> moved;
    // A second move on the same body would mean that two instances share it, so one move per body
    // is required.
    for (const auto& [body, moves] : K().moves) {
        ASSERT_EQ(moves.size(), 1u);
        moved.push_back(body);
    }
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(K().copiedFrom.size(), 2u);
    for (const auto& [copy, original] : K().copiedFrom)
        EXPECT_EQ(original, part);
    EXPECT_EQ(K().moves.at(part)[0], Translation(30, 0, 0));
    std::vector<double> xs;
    for (const auto& [body, moves] : K().moves)
        xs.push_back(moves[0][3]);
    // The moves are visited in the container's order by body, not in instance order, so the
    // offsets are sorted before they are compared.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(K().moves.contains(other));
    EXPECT_EQ(OfType(load.keys, kTypePKTrimmedSurface).size(), 3u);
    EXPECT_EQ(LogCount("An assembly instance could not be placed and is skipped"), 1);
}

// Stream files load at their records' transforms; missing files are passed
// over, a refused move skips its file with a warning, and the answer is
// true only when an entity was made.
TEST_F(ParasolidLoaderTest, StreamFilesLoadAtTheirTransformsAndAnswerWhatWasMade)
{
    const PKTag placed = Body({Face()});
    const PKTag refused = Body({Face()});
    const PKTag empty = Body({});
    const std::string placedPath = PartFile("placed.x_b", {placed});
    const std::string refusedPath = PartFile("refused.x_b", {refused});
    const std::string emptyPath = PartFile("empty.x_b", {empty});
    // Builds a stream record. With no matrix, hasTransform is false and the transform keeps its
    // default value.
    const auto record = [](const std::string& path, std::optional<PKMatrix> transform) {
        SParasolidStreamRecord r;
        r.path = path;
        r.hasTransform = transform.has_value();
        if (transform)
            r.transform = *transform;
        return r;
    };
    // In the first case one body is placed, the missing file is silent, the refused move gives one
    // warning, and the empty file listed twice still gives a single no-body warning. One trimmed
    // surface is enough for the answer true.
    const struct
    {
        const char* name;
        std::vector<SParasolidStreamRecord> records;
        bool loaded;
        std::size_t trimmed;
        int noBodyWarnings, notPlacedWarnings;
    } cases[] = {
        {"placed, missing, refused, empty twice",
         {record(placedPath, Translation(0, 0, 5)), record(folder.Path() + "/gone.x_b", {}),
          record(refusedPath, kRefused), record(emptyPath, {}), record(emptyPath, {})},
         true,
         1,
         1,
         1},
        {"only files that make nothing",
         {record(refusedPath, kRefused), record(emptyPath, {})},
         false,
         0,
         1,
         1},
        {"no file there", {record(folder.Path() + "/gone.x_b", {})}, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembers the length of the log so that the lines of earlier cases can be cut off before
        // counting.
        const std::size_t logBefore = LogTexts().size();
        K().moves.clear();
        CParasolidLoader loader(std::make_unique<CParasolidFileProperties>("doc.SLDPRT"));
        // Set before loading, since the check below expects the entities made to carry this source
        // key.
        loader.SetSourceKey(77);
        EntityList keys(false);
        SProgressProbe probe;
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&probe, &timing);
        EXPECT_EQ(loader.LoadStreamFiles(Database(), c.records, keys, unit), c.loaded);
        // Progress must end at 100 even when no file is there or nothing is made. The assertion
        // comes first because back() needs an element.
        ASSERT_FALSE(probe.published.empty());
        EXPECT_EQ(probe.published.back(), 100);
        const std::vector<CEntityKey> trimmed = OfType(keys.Elements(), kTypePKTrimmedSurface);
        EXPECT_EQ(trimmed.size(), c.trimmed);
        for (const CEntityKey key : keys.Elements()) {
            CEntityHolderR<CGeometryBase> entity(&Database(), key);
            EXPECT_EQ(entity->GetSourceKey(), 77u);
        }
        std::vector<std::string> lines = LogTexts();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(logBefore));
        const auto count = [&](const char* text) {
            return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(text) != std::string::npos;
            });
        };
        EXPECT_EQ(count(kNoBody), c.noBodyWarnings);
        EXPECT_EQ(count(kNotPlaced), c.notPlacedWarnings);
        // Just the first case places this body. In the others the moves were cleared and at()
        // would throw, so the check is skipped.
        if (c.loaded) {
            EXPECT_EQ(K().moves.at(placed), (std::vector<PKMatrix>{Translation(0, 0, 5)}));
        }
    }
}

// Each trimming set is a trimmed surface over the face's one surface entity,
// its loops in order; a trimming curve that is no SP-curve stays a 0 key.
TEST_F(ParasolidLoaderTest, TrimmingSetsShareTheSurfaceAndKeepTheirLoops)
{
    const PKTag face = Face({{2, 1}, {3}});
    // Index 1 is the second curve of the first loop: the six curves are numbered through the loops
    // of 2, 1 and 3.
    K().faces[face].trimming.curves[1] = K().NewTag();  // neither SP-curve nor B-curve
    K().faces[face].orientation = false;
    const SLoad load = Load(PartFile("sets.x_t", {Body({face})}));
    ASSERT_TRUE(load.loaded);
    const std::vector<CEntityKey> surfaces = OfType(load.keys, kTypePKRationalBSplineSurface);
    const std::vector<CEntityKey> trimmed = OfType(load.keys, kTypePKTrimmedSurface);
    ASSERT_EQ(surfaces.size(), 1u);
    ASSERT_EQ(trimmed.size(), 2u);
    EXPECT_EQ(OfType(load.keys, kTypePKBoundaryLoop).size(), 3u);
    // Six curves less the one replaced above leaves five entities.
    EXPECT_EQ(OfType(load.keys, kTypePKSPCurve).size(), 5u);
    std::vector<std::size_t> curvesPerLoop;
    for (const CEntityKey key : trimmed) {
        const CEntityHolderR<CPKTrimmedSurface> t(&Database(), key);
        EXPECT_EQ(t->surfaceKey, surfaces[0]);
        EXPECT_FALSE(t->orientation);
        EXPECT_EQ(NameOf(key), std::to_string(face));
        EXPECT_EQ(ColourOf(key), load.defaultColor);
        for (const CEntityKey loopKey : t->loopKeys) {
            const CEntityHolderR<CPKBoundaryLoop> loop(&Database(), loopKey);
            EXPECT_EQ(loop->surfaceKey, surfaces[0]);
            curvesPerLoop.push_back(loop->curveKeys.size());
        }
    }
    // The loops of both sets in order: 2 and 1 from the first, 3 from the second. The first still
    // counts 2 because the replaced curve keeps its place as an empty key; dropping it would shift
    // the curves after it.
    EXPECT_EQ(curvesPerLoop, (std::vector<std::size_t>{2, 1, 3}));
    const CEntityHolderR<CPKTrimmedSurface> first(&Database(), trimmed[0]);
    const CEntityHolderR<CPKBoundaryLoop> loop(&Database(), first->loopKeys[0]);
    EXPECT_EQ(loop->curveKeys[1], kNoEntity);
    const CEntityHolderR<CPKSPCurve> curve(&Database(), loop->curveKeys[0]);
    EXPECT_EQ(curve->u, (std::vector<double>{0, 0.25}));
    // The curve itself names no surface; the link to the surface is held by its loop, as checked
    // above.
    EXPECT_EQ(curve->surfaceKey, kNoEntity);
    EXPECT_EQ(curve->GetSourceKey(), load.sourceKey);
    const CEntityHolderR<CPKRationalBSplineSurface> surface(&Database(), surfaces[0]);
    EXPECT_DOUBLE_EQ(surface->z[0][0], 8);
    EXPECT_EQ(surface->GetSourceKey(), load.sourceKey);
    const CEntityHolderR<CSourceEntity> source(&Database(), load.sourceKey);
    EXPECT_EQ(source->text1, folder.Path() + "/sets.x_t");
    // A face whose orientation cannot be asked counts as agreeing.
    const PKTag unasked = Face();
    K().faces[unasked].orientedSurfaceFails = true;
    const SLoad second = Load(PartFile("unasked.x_t", {Body({unasked})}));
    const CEntityHolderR<CPKTrimmedSurface> t(&Database(),
                                              OfType(second.keys, kTypePKTrimmedSurface).at(0));
    EXPECT_TRUE(t->orientation);
}

// 1064 loosens the retry tolerance, 1083 tightens it; five calls in all, and
// a face given up costs one warning and makes nothing.
TEST_F(ParasolidLoaderTest, TrimmedOutputIsRetriedFiveTimesAtMost)
{
    // The fake answers each output call with the next code, and succeeds once the codes run out.
    // Starting at 2.1e-5, 1064 doubles the tolerance and 1083 halves it, so 1064 three times and
    // then 1083 gives 4.2e-5, 8.4e-5, 1.68e-4 and back to 8.4e-5. Any other code ends the face
    // after one call, so the 0 queued behind the 7 is not reached.
    const struct
    {
        const char* name;
        std::deque<int> codes;
        std::vector<double> tolerances;
        bool made;
    } cases[] = {
        {"1064 once", {1064}, {2.1e-5, 4.2e-5}, true},
        {"1083 once", {1083}, {2.1e-5, 1.05e-5}, true},
        {"fifth call succeeds",
         {1064, 1064, 1064, 1083},
         {2.1e-5, 4.2e-5, 8.4e-5, 1.68e-4, 8.4e-5},
         true},
        {"five failures",
         {1064, 1064, 1064, 1064, 1064},
         {2.1e-5, 4.2e-5, 8.4e-5, 1.68e-4, 3.36e-4},
         false},
        {"another code", {7, 0}, {2.1e-5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int warnings = LogCount(kFaceLost);
        const PKTag face = Face();
        K().faces[face].outputCodes = c.codes;
        K().retryTolerances.clear();
        const SLoad load = Load(PartFile("retry.x_t", {Body({face})}));
        // The number of tolerances is the number of calls made. It must match before the loop
        // below may index both lists.
        ASSERT_EQ(K().retryTolerances.size(), c.tolerances.size());
        for (std::size_t i = 0; i < c.tolerances.size(); ++i)
            EXPECT_DOUBLE_EQ(K().retryTolerances[i], c.tolerances[i]);
        EXPECT_EQ(load.loaded, c.made);
        EXPECT_EQ(OfType(load.keys, kTypePKTrimmedSurface).size(), c.made ? 1u : 0u);
        // A face that was given up must not leave its untrimmed surface behind either.
        EXPECT_EQ(OfType(load.keys, kTypePKRationalBSplineSurface).size(), c.made ? 1u : 0u);
        EXPECT_EQ(LogCount(kFaceLost) - warnings, c.made ? 0 : 1);
    }
}

// Equal colours share one entity, exactly equal only; faces without three
// values get the load's default colour.
TEST_F(ParasolidLoaderTest, FaceColoursShareEntitiesByExactValue)
{
    // The first two faces have equal colours, the third differs from them by 1e-7 in blue, the
    // fourth has no colour and the fifth has two values instead of three. The expected result is
    // two colour entities plus the default one.
    const std::vector<PKTag> faces = {Face({{4}}, std::vector<double>{1, 0, 0}),
                                      Face({{4}}, std::vector<double>{1, 0, 0}),
                                      Face({{4}}, std::vector<double>{1, 0, 1e-7}), Face(),
                                      Face({{4}}, std::vector<double>{1, 0})};
    const SLoad load = Load(PartFile("colours.x_t", {Body(faces)}));
    ASSERT_TRUE(load.loaded);
    const std::vector<CEntityKey> trimmed = OfType(load.keys, kTypePKTrimmedSurface);
    ASSERT_EQ(trimmed.size(), 5u);
    std::vector<CEntityKey> colours;
    for (const CEntityKey key : trimmed)
        colours.push_back(ColourOf(key));
    EXPECT_EQ(colours[0], colours[1]);
    EXPECT_NE(colours[2], colours[0]);
    EXPECT_EQ(colours[3], load.defaultColor);
    EXPECT_EQ(colours[4], load.defaultColor);
    EXPECT_NE(colours[0], load.defaultColor);
    EXPECT_NE(colours[2], load.defaultColor);
    const struct
    {
        CEntityKey key;
        const char* name;
        float red, green, blue;
    } expected[] = {{colours[0], "Parasolid color", 1, 0, 0},
                    {colours[2], "Parasolid color", 1, 0, 1e-7f},
                    {load.defaultColor, "Parasolid default color", 0.96f, 0.96f, 0.96f}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const CEntityHolderR<CColorDefinition> colour(&Database(), e.key);
        EXPECT_EQ(colour->red, e.red);
        EXPECT_EQ(colour->green, e.green);
        EXPECT_EQ(colour->blue, e.blue);
        EXPECT_EQ(colour->alpha, 1.0f);
        EXPECT_EQ(NameOf(e.key), e.name);
        // Colour entities are reached through the attributes of the surfaces and must not appear
        // among the keys the load returns.
        EXPECT_EQ(std::count(load.keys.begin(), load.keys.end(), e.key), 0);
    }
    // Without the kernel's colour definition every face takes the default.
    K().hasColourDefinition = false;
    // The face does carry a full colour here, so a default in the result comes from the absent
    // definition and not from absent values.
    const SLoad plain =
        Load(PartFile("plain.x_t", {Body({Face({{4}}, std::vector<double>{0, 1, 0})})}));
    EXPECT_EQ(ColourOf(OfType(plain.keys, kTypePKTrimmedSurface).at(0)), plain.defaultColor);
}

// What makes no entity answers false: a face without trimming curves (no set
// to read), trimming arrays out of step, faces that cannot be listed.
TEST_F(ParasolidLoaderTest, LoadsThatMakeNothingAnswerFalse)
{
    const PKTag noCurves = Face({});
    const PKTag unequal = Face();
    // Leaves the sets array one entry shorter than the arrays it runs parallel to. This counts as
    // a lost face, unlike the face with no curves, which is passed over without a warning.
    K().faces[unequal].trimming.sets.pop_back();
    const PKTag given = Face();
    K().faces[given].outputCodes = {3};
    const PKTag good = Face();
    const PKTag unlisted = K().NewTag();  // a body whose faces cannot be asked
    // The warnings are per load and not per face: the failing face together with the 0 tag costs
    // one. In the last case the invalid body is reported, yet the good one after it still loads.
    const struct
    {
        const char* name;
        std::vector<PKTag> bodies;
        bool loaded;
        int lost, invalid;
    } cases[] = {
        {"no curves", {Body({noCurves})}, false, 0, 0},
        {"arrays out of step", {Body({unequal})}, false, 1, 0},
        {"every face failed", {Body({given, 0})}, false, 1, 0},
        {"no faces", {Body({})}, false, 0, 0},
        {"a body not valid, one good", {unlisted, Body({good})}, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int lost = LogCount(kFaceLost);
        const int invalid = LogCount(kNotValid);
        const SLoad load = Load(PartFile("nothing.x_t", c.bodies));
        EXPECT_EQ(load.loaded, c.loaded);
        EXPECT_EQ(OfType(load.keys, kTypePKTrimmedSurface).size(), c.loaded ? 1u : 0u);
        EXPECT_EQ(LogCount(kFaceLost) - lost, c.lost);
        EXPECT_EQ(LogCount(kNotValid) - invalid, c.invalid);
    }
}

// The header the file layer read reaches the properties; a file without one
// leaves all seven fields empty.
TEST_F(ParasolidLoaderTest, HeaderFieldsReachThePropertiesFromTheFileLayer)
{
    const SLoad withHeader = Load(PartFile("header.x_t", {Body({Face()})}, TransmitHeader()));
    ASSERT_TRUE(withHeader.loaded);
    // SLoad holds the base class, so the cast also checks that the properties passed to the loader
    // come back with their own type.
    const auto* properties = dynamic_cast<CParasolidFileProperties*>(withHeader.properties.get());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->MC, "x86");
    EXPECT_EQ(properties->APPL, "modeller");
    EXPECT_EQ(properties->SCH, "SCH_1400_14000");
    EXPECT_EQ(properties->OS, "");
    // The table is cleared with the session.
    EXPECT_TRUE(FrustrumHeaderTable().empty());

    // Loaded after a file that had a header, so a value left over from that one would show up
    // here.
    const SLoad bare = Load(PartFile("bare.x_t", {Body({Face()})}));
    ASSERT_TRUE(bare.loaded);
    const HeaderRows rows = dynamic_cast<CParasolidFileProperties&>(*bare.properties).Rows();
    // Seven rows are header fields. The eighth has a value even for a file without a header, hence
    // 7 empty rows out of 8.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.second.empty(); }),
        7);
}

// The backend is asked before anything is made: a missing kernel, or one that
// fails any step of starting, leaves the database untouched; the session is
// still stopped and the locks let go, so the next load works.
TEST_F(ParasolidLoaderTest, AKernelThatDoesNotStartMakesNothing)
{
    const std::string path = PartFile("part.x_t", {Body({Face()})});
    // -2 stands for no kernel installed, -1 for a start in which nothing fails, and 0 to 4 for the
    // start step that fails. The pass at -1 follows a failed one and must load normally.
    for (int step = -2; step <= 4; ++step) {
        SCOPED_TRACE(step);
        if (step == -2)
            InstallParasolidKernel(nullptr);
        K().failingStartStep = step;
        const int stops = K().stops;
        const int messages = LogCount(kNotStarted);
        // Reset before each load, because the successful pass may set the flag and the check below
        // is about this load alone.
        Database().SetModified(false);
        const SLoad load = Load(path);
        // Put back before any check, so the next pass starts with a kernel whichever way this one
        // ends.
        InstallParasolidKernel(fake.kernel);
        EXPECT_EQ(load.loaded, step == -1);
        if (step == -1) {
            EXPECT_EQ(LogCount(kNotStarted), messages);
            continue;
        }
        EXPECT_EQ(LogCount(kNotStarted) - messages, 1);
        EXPECT_FALSE(Database().IsModified());
        EXPECT_TRUE(load.keys.empty());
        EXPECT_EQ(load.sourceKey, kNoEntity);
        // A kernel that failed partway through its start must still be stopped exactly once. With
        // none installed, the fake sees no stop.
        EXPECT_EQ(K().stops - stops, step == -2 ? 0 : 1);
    }
    // Another kind of file is declined without a word or a receive.
    K().receives.clear();
    // The loop leaves step 4 set to fail, so an attempt to start the kernel for the .igs file
    // would add a message. With no kernel installed the answer must be just as silent, which means
    // the kind of file is decided before the kernel is asked for.
    const int messages = LogCount(kNotStarted);
    EXPECT_FALSE(Load(WriteFile("part.igs")).loaded);
    InstallParasolidKernel(nullptr);
    EXPECT_FALSE(Load(WriteFile("other.igs")).loaded);
    EXPECT_EQ(LogCount(kNotStarted), messages);
    EXPECT_TRUE(K().receives.empty());
}

namespace {
int g_callerSignals = 0;
// Returns normally, so after a signal sent by std::raise the load carries on behind the raise and
// can still succeed.
void CallerHandler(int)
{
    ++g_callerSignals;
}
}  // namespace

// A floating-point signal inside the kernel aborts the kernel's operation;
// one outside it reaches the handler that was there before, which is put
// back before the signal is raised again. A load left by an exception still
// stops the session, restores the handler and lets the locks go.
TEST_F(ParasolidLoaderTest, FloatingPointSignalsAndExceptionsLeaveTheCallersHandler)
{
    // As on a plan's worker thread: inside a fault guard, so that the plan
    // threads' guards opening meanwhile leave the process's handlers alone.
    const CFaultGuard guard;
    // The test's handler plays the caller. The one found in place is kept in saved and put back at
    // the end, so that later tests in the process are not affected.
    struct sigaction caller = {};
    struct sigaction saved = {};
    caller.sa_handler = &CallerHandler;
    sigemptyset(&caller.sa_mask);
    ASSERT_EQ(sigaction(SIGFPE, &caller, &saved), 0);
    // Passing no new action makes sigaction report the current handler without changing it.
    const auto callersHandlerIsBack = [] {
        struct sigaction now = {};
        sigaction(SIGFPE, nullptr, &now);
        return now.sa_handler == &CallerHandler;
    };
    g_callerSignals = 0;

    // First case: the signal arrives while the fake counts as inside the kernel. It is answered by
    // one abort, the caller's handler stays untouched, and the load still succeeds.
    K().duringOutput = [] { std::raise(SIGFPE); };
    EXPECT_TRUE(Load(PartFile("a.x_t", {Body({Face()})})).loaded);
    EXPECT_EQ(K().aborts, (std::vector<int>{kPKAbortInKernel}));
    EXPECT_EQ(g_callerSignals, 0);
    EXPECT_TRUE(callersHandlerIsBack());

    // The hook still raises the signal, but now outside the kernel. The caller's handler runs once
    // and the list of aborts stays at one entry.
    K().inKernel = false;
    EXPECT_TRUE(Load(PartFile("b.x_t", {Body({Face()})})).loaded);
    EXPECT_EQ(g_callerSignals, 1);
    EXPECT_EQ(K().aborts.size(), 1u);
    EXPECT_TRUE(callersHandlerIsBack());

    // Third case: the hook leaves the load by an exception. Stopping the session, clearing the
    // header table and restoring the handler must all happen while the stack unwinds.
    K().duringOutput = [] { throw std::runtime_error("kernel fault"); };
    const int stops = K().stops;
    EXPECT_THROW(Load(PartFile("c.x_t", {Body({Face()})})), std::runtime_error);
    EXPECT_EQ(K().stops, stops + 1);
    EXPECT_TRUE(callersHandlerIsBack());
    EXPECT_TRUE(FrustrumHeaderTable().empty());
    // The hook stays set until it is removed. The load after it shows that the locks were
    // released, since it needs them again.
    K().duringOutput = nullptr;
    EXPECT_TRUE(Load(PartFile("d.x_t", {Body({Face()})})).loaded);

    sigaction(SIGFPE, &saved, nullptr);
}

// A cancel at a progress call ends the load as a cancel, keeps what was made
// and still ends the session, so the next load runs.
TEST_F(ParasolidLoaderTest, ACancelKeepsWhatWasMadeAndEndsTheSession)
{
    const std::string path = PartFile("many.x_t", {Body({Face(), Face(), Face(), Face()})});
    SProgressProbe probe;
    probe.stopAt = 2;
    LiveWorkUnitTiming timing(kTimingLive);
    // This test calls the loader directly and not through Load, because it needs its own probe and
    // must still hold the key list after the exception.
    LiveWorkUnit root(&probe, &timing);
    CParasolidLoader loader(std::make_unique<CParasolidFileProperties>(path));
    EntityList keys(false);
    const int stops = K().stops;
    EXPECT_THROW(loader.LoadFile(Database(), path, keys, root), CPlanTerminationException);
    EXPECT_EQ(K().stops, stops + 1);
    const std::size_t made = OfType(keys.Elements(), kTypePKTrimmedSurface).size();
    // The cancel falls somewhere among the four faces, so the bounds accept one to three finished
    // surfaces and do not fix the exact progress call.
    EXPECT_GE(made, 1u);
    EXPECT_LT(made, 4u);
    // Loads the same file again with a unit that has no probe, so nothing cancels it and it must
    // run to the end.
    EXPECT_TRUE(Load(path).loaded);
}
