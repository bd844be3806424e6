/*
 * Checks how tessellated surfaces, untrimmed and trimmed, are filled, shaded, outlined, visited
 * and rotated. MakeSurface() turns an SSurface description into a committed entity, Drawn() draws
 * it through a factory-made evaluator and returns the logged calls, and Strips() reduces those to
 * triangle counts. Fields are small and have whole-number coordinates, so expected calls can be
 * worked out by hand. Space points lie at height 5 and parameter-space points at height 0, which
 * shows in the logged text which of the two was drawn. The shading test also depends on a registry
 * setting, written before each drawing.
 */
#include "Display/EvaTessUntrimmedSurface.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/SurfaceTessellation.h"

namespace {
// Both codes leave the low 24 bits clear for the vertex number that is ORed in, so a vertex number
// must stay below 0x01000000 or it would run into the code.
constexpr std::uint32_t kInside = 0x41000000u;
constexpr std::uint32_t kBoundary = 0x61000000u;

// A surface over a columns x rows field of vertices (i, j, 5) whose (u, v)
// points are (i, j), every cell inside unless listed with its own code;
// with loops a trimmed surface.
struct SSurface
{
    std::int32_t columns = 2, rows = 2;
    bool normals = false;
    bool trimmed = false;
    // Keyed by the number of the cell's lower-left vertex, j * columns + i. In a 3 x 2 field, key
    // 1 is therefore the right-hand cell.
    std::map<std::uint32_t, std::uint32_t> cellCodes;
    // Each loop's first word comes from FacetRunStart, which takes the run's kind and first
    // vertex; the words after it are plain vertex numbers.
    std::vector<std::vector<std::uint32_t>> loops;
    // Extra vertices (u, v, 5) past the field, which loops may use.
    std::vector<std::pair<double, double>> extra;
};

SSurface Field(std::int32_t columns, std::int32_t rows, bool normals = false, bool trimmed = false)
{
    SSurface spec;
    spec.columns = columns;
    spec.rows = rows;
    spec.normals = normals;
    spec.trimmed = trimmed;
    return spec;
}

CEntityKey MakeSurface(CEntityDatabase& database, const SSurface& spec)
{
    std::vector<Cxyz<float>> vertices;
    std::vector<std::pair<double, double>> parameters;
    TriangleGridGroup grid;
    grid.columns = spec.columns;
    grid.rows = spec.rows;
    grid.extents = EmptyFloatRange();
    for (std::int32_t j = 0; j < spec.rows; ++j)
        for (std::int32_t i = 0; i < spec.columns; ++i) {
            const auto vertex = static_cast<std::uint32_t>(vertices.size());
            const auto code = spec.cellCodes.find(vertex);
            // One word goes in for each vertex, also for those of the last column and row, which
            // are the lower-left corner of no cell: a 3 x 2 field has 6 words for 2 cells.
            grid.indices.push_back((code == spec.cellCodes.end() ? kInside : code->second) |
                                   vertex);
            vertices.push_back({static_cast<float>(i), static_cast<float>(j), 5});
            grid.extents.Extend(vertices.back());
            parameters.push_back({i, j});
        }
    // Extra vertices are numbered on from columns * rows, so the first one after a 2 x 2 field is
    // 4. They stay out of the grid's words and extents, so only loops can bring them into the
    // drawing.
    for (const auto& uv : spec.extra) {
        vertices.push_back({static_cast<float>(uv.first), static_cast<float>(uv.second), 5});
        parameters.push_back(uv);
    }
    // Takes the untrimmed type by reference so that both kinds of surface get the same grid. Loops
    // are added in the trimmed branch alone; an untrimmed surface made from the same description
    // ignores them.
    const auto fill = [&](CTessUntrimmedSurface& surface) {
        surface.SetData(vertices, parameters, {grid}, EmptyParameterRange(), EmptyParameterRange(),
                        kNoEntity, kNoEntity);
        surface.hasNormals = spec.normals;
        if (spec.normals)
            surface.normals.assign(vertices.size(), {0, 0, 1});
    };
    CEntityKey key = kNoEntity;
    if (!spec.trimmed) {
        CEntityHolderW<CTessUntrimmedSurface> surface(&database, kTypeTessUntrimmedSurface, key);
        fill(*surface);
    } else {
        CEntityHolderW<CTessTrimmedSurface> surface(&database, kTypeTessTrimmedSurface, key);
        fill(*surface);
        for (const std::vector<std::uint32_t>& words : spec.loops) {
            FacetGroup group{words, EmptyFloatRange()};
            ComputeFacetGroupBox(group, vertices.data(), vertices.size());
            surface->trimGroups.push_back(group);
            // The loops may reach past the grid, so their boxes have to be merged into the
            // surface's own.
            surface->box.Merge(group.box);
        }
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// What the surface draws in the mode at scale 1, without colour selections;
// shadeModel is the target's shade model.
std::vector<std::string> Drawn(CEntityDatabase& database, CEntityKey key, std::int32_t mode,
                               std::int32_t shadeModel = kGLFlat)
{
    const auto evaluator = CreateEvaluatorWithOptions(database, key, mode, mode);
    CRecordingDrawTarget target(&database);
    target.m_shadeModel = shadeModel;
    dynamic_cast<EvaTessBase&>(*evaluator).Draw(target, 1.0f);
    std::vector<std::string> calls;
    // With position 0, rfind can match only at the start of the text, so this drops calls that
    // begin with "select" and no others.
    for (const std::string& call : target.calls)
        if (call.rfind("select", 0) != 0)
            calls.push_back(call);
    return calls;
}

// The runs of triangles between ends, as their triangle counts.
std::vector<std::size_t> Strips(const std::vector<std::string>& calls)
{
    // Searching for "triangle" anywhere also counts "shaded triangle" calls. An "end" with no
    // triangles before it, as after an outline, adds no zero entry, and a run still open at the
    // last call is counted. For example triangle, triangle, end, line, end gives {2}.
    std::vector<std::size_t> strips;
    std::size_t run = 0;
    for (const std::string& call : calls) {
        if (call.find("triangle") != std::string::npos) {
            ++run;
        } else if (call == "end" && run > 0) {
            strips.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        strips.push_back(run);
    return strips;
}

// Keeps repeated points, so the size of the list shows whether a vertex was visited twice.
struct SPointRecorder : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};

void SetShowNormals(std::int32_t value)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(CRegistrySettings::Instance().WriteInt(RegistryKeys().graphicsOptions,
                                                       "DrawSurfaceNormals", value));
}
}  // namespace

TEST(EvaTessSurface, GridStripsRunAlongTheLongerDirection)
{
    COffscreenContext gl;
    struct SCase
    {
        std::int32_t columns, rows, mode;
        std::vector<std::size_t> strips;
        std::string firstTriangle;
    };
    // A 5 x 3 field has 4 x 2 cells: two strips of 4 cells with 2 triangles each, hence {8, 8}.
    // The 3 x 5 field gives the same counts with its strips turned. A field with a single row or
    // column has no cells, so there are no strips and the first triangle stays empty.
    const std::vector<SCase> cases = {
        // Along the rows: (LL, UL, LR) first.
        {5, 3, 11, {8, 8}, "triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) m5 e0"},
        // Along the columns: (LR, LL, UR) first.
        {3, 5, 11, {8, 8}, "triangle (1, 0, 5) (0, 0, 5) (1, 1, 5) m5 e0"},
        {5, 1, 11, {}, ""},
        {1, 4, 11, {}, ""},
        // Filled in parameter space at height 0 in element 1.
        {5, 3, 16, {8, 8}, "triangle (0, 0, 0) (0, 1, 0) (1, 0, 0) m5 e1"},
    };
    for (const SCase& c : cases) {
        CEntityDatabase database;
        const CEntityKey key = MakeSurface(database, Field(c.columns, c.rows));
        const std::vector<std::string> calls = Drawn(database, key, c.mode);
        EXPECT_EQ(Strips(calls), c.strips) << c.columns << " x " << c.rows << " mode " << c.mode;
        std::string first;
        for (const std::string& call : calls)
            if (call.rfind("triangle", 0) == 0) {
                first = call;
                break;
            }
        EXPECT_EQ(first, c.firstTriangle) << c.columns << " x " << c.rows;
    }
}

TEST(EvaTessSurface, ShadingFollowsNormalsShadeModelAndSetting)
{
    COffscreenContext gl;
    CSettingsSandbox settings;
    struct SCase
    {
        bool normals;
        std::int32_t mode, shadeModel, showNormals;
        std::string first;
    };
    // With vertex normals, either the setting or mode 13 with smooth shading is enough to turn
    // plain triangles into shaded ones. The setting adds "shown" and the smooth case adds
    // "normals", so the fourth case carries both.
    const std::vector<SCase> cases = {
        {true, 11, kGLFlat, 0, "triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) m5 e0"},
        {true, 11, kGLFlat, 1, "shaded triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) shown"},
        {true, 13, kGLSmooth, 0, "shaded triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) normals"},
        {true, 13, kGLSmooth, 1, "shaded triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) normals shown"},
        // Without vertex normals neither the setting nor smooth shading
        // shades.
        {false, 13, kGLSmooth, 1, "triangle (0, 0, 5) (0, 1, 5) (1, 0, 5) m5 e0"},
    };
    for (const SCase& c : cases) {
        SetShowNormals(c.showNormals);
        for (const bool trimmed : {false, true}) {
            CEntityDatabase database;
            const CEntityKey key = MakeSurface(database, Field(3, 2, c.normals, trimmed));
            const std::vector<std::string> calls = Drawn(database, key, c.mode, c.shadeModel);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), c.first) << "mode " << c.mode << " trimmed " << trimmed;
            EXPECT_EQ(Strips(calls).size(), 1u);
        }
    }
    CEntityDatabase database;
    CEntityKey key = MakeSurface(database, Field(2, 2));
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 13, 13);
    // Mode 13 was asked for, but this surface has no vertex normals, so the evaluator reports mode
    // 11.
    EXPECT_EQ(dynamic_cast<EvaTessBase&>(*evaluator).GetDisplayMode(1.0f), 11);
}

TEST(EvaTessSurface, BoundaryCellsAreGapsAndTrimmedOutlinesShowThem)
{
    COffscreenContext gl;
    // Two cells side by side; the right one (lower-left vertex 1) a boundary
    // cell.
    SSurface spec = Field(3, 2);
    spec.cellCodes = {{1, kBoundary}};
    CEntityDatabase database;
    const CEntityKey untrimmed = MakeSurface(database, spec);
    spec.trimmed = true;
    const CEntityKey trimmed = MakeSurface(database, spec);

    EXPECT_EQ(Strips(Drawn(database, untrimmed, 11)), (std::vector<std::size_t>{2}));
    const std::vector<std::string> inside = {
        "line (0, 0, 0) (0, 1, 0) e0", "line (0, 1, 0) (1, 1, 0) continuing e0",
        "line (1, 1, 0) (1, 0, 0) continuing e0", "line (1, 0, 0) (0, 0, 0) continuing e0"};
    std::vector<std::string> expected = inside;
    expected.push_back("end");
    EXPECT_EQ(Drawn(database, untrimmed, 8), expected);

    expected = inside;
    // The boundary cell follows in element 5 with an outline of its own. Its edge at x = 1 is
    // drawn here although the inside cell already drew it in element 0.
    expected.insert(expected.end(), {"end", "end", "line (1, 0, 0) (1, 1, 0) e5",
                                     "line (1, 1, 0) (2, 1, 0) continuing e5",
                                     "line (2, 1, 0) (2, 0, 0) continuing e5",
                                     "line (2, 0, 0) (1, 0, 0) continuing e5", "end"});
    EXPECT_EQ(Drawn(database, trimmed, 8), expected);
}

TEST(EvaTessSurface, SharedCellEdgesAreOutlinedOnce)
{
    COffscreenContext gl;
    CEntityDatabase database;
    // Four cells have 16 sides, and the 4 inner edges belong to two cells each, which leaves 16 -
    // 4 = 12 lines.
    const CEntityKey key = MakeSurface(database, Field(3, 3));
    const std::vector<std::string> lines = Drawn(database, key, 8);
    // 4 cells: 12 distinct unit edges.
    std::size_t count = 0;
    for (const std::string& call : lines)
        count += call.rfind("line", 0) == 0;
    EXPECT_EQ(count, 12u);
}

TEST(EvaTessSurface, TrimmedLoopsOutlineAndFillByKind)
{
    COffscreenContext gl;
    // A strip of four and a fan of four over extra vertices 4 to 7 (strip)
    // and 8 to 11 (fan), beside a one-cell grid.
    SSurface spec = Field(2, 2, false, true);
    spec.extra = {{3, 0}, {3, 1}, {4, 0}, {4, 1}, {6, 0}, {7, 0}, {7, 1}, {6, 1}};
    // The strip's triangles are 4, 5, 6 and 5, 6, 7, which share the edge from (3, 1) to (4, 0).
    // The fan's are 8, 9, 10 and 8, 10, 11, which share the edge from (6, 0) to (7, 1). Mode 8
    // leaves these inner edges out and mode 10 adds them.
    spec.loops = {{FacetRunStart(kRunTriangleStrip, 4), 5, 6, 7},
                  {FacetRunStart(kRunTriangleFan, 8), 9, 10, 11}};
    CEntityDatabase database;
    const CEntityKey key = MakeSurface(database, spec);

    // The grid's x values are only 0 and 1, so an x of 3, 4, 6 or 7 marks a call as coming from
    // the loops. The "end" calls drop out too.
    const auto loopLines = [&](std::int32_t mode) {
        std::vector<std::string> lines;
        for (const std::string& call : Drawn(database, key, mode))
            if (call.find("(3,") != std::string::npos || call.find("(6,") != std::string::npos ||
                call.find("(4,") != std::string::npos || call.find("(7,") != std::string::npos)
                lines.push_back(call);
        return lines;
    };
    const std::vector<std::string> outline = {"line (3, 1, 0) (3, 0, 0) e0",
                                              "line (3, 0, 0) (4, 0, 0) continuing e0",
                                              "line (4, 0, 0) (4, 1, 0) continuing e0",
                                              "line (4, 1, 0) (3, 1, 0) continuing e0",
                                              "line (6, 0, 0) (7, 0, 0) e0",
                                              "line (7, 0, 0) (7, 1, 0) continuing e0",
                                              "line (7, 1, 0) (6, 1, 0) continuing e0",
                                              "line (6, 1, 0) (6, 0, 0) continuing e0"};
    EXPECT_EQ(loopLines(8), outline);
    std::vector<std::string> withInner = outline;
    // The strip's outline takes the first four entries, so its inner edge goes in at 4, ahead of
    // the fan's outline.
    withInner.insert(withInner.begin() + 4, "line (3, 1, 0) (4, 0, 0) e0");
    withInner.push_back("line (6, 0, 0) (7, 1, 0) e0");
    EXPECT_EQ(loopLines(10), withInner);

    // Sets a known polygon mode, so the check at the end can tell that drawing, which outlines the
    // loops as triangles too, has put it back.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const std::vector<std::string> filled = Drawn(database, key, 16);
    std::vector<std::string> elements;
    for (const std::string& call : filled)
        if (call.rfind("triangle", 0) == 0)
            elements.push_back(call.substr(call.rfind(' ') + 1));
    // Strip in 2, fan in 3, the grid in 4, then the loops outlined in 6.
    EXPECT_EQ(elements, (std::vector<std::string>{"e2", "e2", "e3", "e3", "e4", "e4", "e6", "e6",
                                                  "e6", "e6"}));
    // GL returns two values for this query, one for front faces and one for back faces.
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
}

TEST(EvaTessSurface, VisitsTakeEachVertexOnce)
{
    SSurface spec = Field(3, 2);
    spec.extra = {{3, 0}, {3, 1}, {4, 0}};
    // Two triangles over the same three vertices, wound in opposite directions. The trimmed visit
    // must still give 6 + 3 = 9 points, not 6 + 6.
    spec.loops = {{FacetRunStart(kRunTriangleList, 6), 7, 8, 6, 8, 7}};
    CEntityDatabase database;
    const CEntityKey untrimmed = MakeSurface(database, spec);
    spec.trimmed = true;
    const CEntityKey trimmed = MakeSurface(database, spec);

    const auto visit = [&](CEntityKey key, std::int32_t mode) {
        const auto evaluator = CreateEvaluatorWithOptions(database, key, mode, mode);
        SPointRecorder recorder;
        dynamic_cast<EvaTessBase&>(*evaluator).VisitPoints(recorder);
        return recorder.points;
    };
    EXPECT_EQ(visit(untrimmed, 11).size(), 6u);
    const std::vector<Cxyz<float>> points = visit(trimmed, 11);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.back().z, 5.0f);
    // In parameter space: the cells' outline ends and the triangles' corners.
    const std::vector<Cxyz<float>> outline = visit(trimmed, 10);
    ASSERT_FALSE(outline.empty());
    for (const Cxyz<float>& p : outline)
        EXPECT_EQ(p.z, 0.0f);
    // One cell's closed outline of four lines gives 5 points. The other cell has three lines left
    // once the shared edge is taken out, giving 4. The loop's two triangles give the last 8.
    EXPECT_EQ(outline.size(), 5u + 4u + 8u);
}

TEST(EvaTessSurface, PreparingTwiceUnderARotationKeepsOneCopy)
{
    CEntityDatabase database;
    CEntityKey key = MakeSurface(database, Field(3, 2));
    // The z and w parts are the sine and cosine of half the angle; both being sqrt(0.5) makes the
    // half angle 45 degrees.
    Quaternion quarter{0, 0, std::sqrt(0.5), std::sqrt(0.5)};
    const auto evaluator = CreateEvaluator(database, key, quarter, 0);
    auto& surface = dynamic_cast<EvaTessUntrimmedSurface&>(*evaluator);
    surface.PrepareVertices();
    const FloatBox first = surface.GetAreaBox();
    surface.PrepareVertices();
    // Vertices appended by the second call would make 12. Turning the already turned ones again
    // would bring the box back to 2 x 1, which the extents below would show.
    EXPECT_EQ(surface.GetActiveVertexCount(), 6u);
    EXPECT_EQ(surface.GetAreaBox().xmin, first.xmin);
    EXPECT_EQ(surface.GetAreaBox().ymax, first.ymax);
    // Turned a quarter about Z: the grid's 2 x 1 extent becomes 1 x 2.
    const FloatBox& box = surface.GetGridBoxes()[0];
    EXPECT_NEAR(box.xmax - box.xmin, 1, 1e-6);
    EXPECT_NEAR(box.ymax - box.ymin, 2, 1e-6);
}
