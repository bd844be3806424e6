/*
 * Runs the evaluators of a full triangulated surface, its untrimmed view and its parameter curves
 * against recording targets and visitors, then compares the recorded text or points with exact
 * expectations. MakeFullSurface builds and commits the shared sample, and MakeView commits a view
 * entity that refers to it by key. An evaluator is then made over one of those keys, with two
 * display modes and a nesting depth. Model coordinates and parameters differ on purpose, so each
 * recorded value shows which of the two spaces was used.
 */
#include "Display/EvaFullTriangulatedSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Display/ParameterSpaceDrawing.h"
#include "Support/FailureText.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Templates/EntityHolder.h"

namespace {
// The recording target with shorter triangle and arc lines, which notes the
// arrow mode whenever a line is drawn in a new one.
class CRecordingFacetTarget : public CRecordingDrawTarget
{
public:
    using CRecordingDrawTarget::DrawLine;
    // Only the first corner's x and the element are kept, which is enough to tell the sample's
    // triangles apart: a run starting at vertex 1 reads "triangle from 11.000000" in parameter
    // space and 1.000000 in model space.
    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>&, const Cxyz<float>&, std::uint32_t,
                      std::int32_t element) override
    {
        calls.push_back("triangle from " + std::to_string(a.x) + " e" + std::to_string(element));
    }
    // Recorded as "helix" and without coordinates, so that a call here cannot be mistaken for
    // DrawVerticalArc, which is recorded as "arc".
    void DrawArc(bool clockwise, const Cxyz<float>&, const Cxyz<float>&, const Cxyz<float>&,
                 bool continuing, std::int32_t, const Cxyz<float>&, const Cxyz<float>&) override
    {
        calls.push_back(std::string("helix") + (clockwise ? " clockwise" : "") +
                        (continuing ? " continuing" : ""));
    }
    void DrawVerticalArc(bool sense, const Cxyz<double>&, const Cxyz<double>&, const Cxyz<double>&,
                         bool continuing, std::int32_t, const Cxyz<double>&,
                         const Cxyz<double>&) override
    {
        calls.push_back(std::string("arc") + (sense ? " upper" : "") +
                        (continuing ? " continuing" : ""));
    }
    void DrawLine(const Cxyz<float>& a, const Cxyz<float>& b, bool continuing, std::int32_t element,
                  const Cxyz<float>& da, const Cxyz<float>& db) override
    {
        // The mode is noted when a line is drawn, not when it is set. A mode that is set and put
        // back with no line in between leaves no trace in calls.
        if (m_arrowMode != m_notedArrowMode) {
            calls.push_back("arrow mode " + std::to_string(m_arrowMode));
            m_notedArrowMode = m_arrowMode;
        }
        CRecordingDrawTarget::DrawLine(a, b, continuing, element, da, db);
    }

private:
    // Starts at 0, so lines drawn in mode 0 from the outset add no note, and call lists that use
    // no arrows hold lines only.
    std::int32_t m_notedArrowMode = 0;
};

// Keeps the visited points in visiting order and drops the second argument, so tests can check
// both the number of points and their coordinates.
struct SRecordingVisitor : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};

// Builds a grid that lists its positions one by one. With run off, count has to match the number
// of values, so both are taken from codes.
GridC PlainGrid(const std::vector<std::uint64_t>& codes)
{
    GridC grid;
    grid.run = false;
    grid.count = codes.size();
    // A code may carry flag bits above the point index, as in 0x40000000 | 1, and is handed to
    // FromCode whole.
    for (const std::uint64_t code : codes)
        grid.values.push_back(CGridVal::FromCode(code));
    return grid;
}

// The range starts out empty; the surface's UpdateBounds call has to follow once vertices and
// groups are in place.
FacetGroup Group(std::vector<std::uint32_t> words)
{
    return {std::move(words), EmptyFloatRange()};
}

// Five vertices at x 0 to 4 with parameters (x + 10, 0); one facet group with
// a run of each kind, a class-2 and a class-0 group, one trim curve.
CEntityKey MakeFullSurface(CEntityDatabase& database)
{
    CEntityKey key = kNoEntity;
    {
        // The holder creates the entity and fills in key. The inner scope ends it before the
        // commit below.
        CEntityHolderW<CFullTriangulatedSurface> s(&database, kTypeFullTriangulatedSurface, key);
        for (int i = 0; i < 5; ++i) {
            // Model y and z are 1 and 2 while the second parameter is 0.5, so a point such as (11,
            // 0.5, 0) can only have come from the parameters of vertex 1.
            s->vertices.push_back({static_cast<float>(i), 1, 2});
            s->vertexParameters.push_back({i + 10.0, 0.5});
        }
        // A run's first word carries both its kind and its first vertex, so three words make one
        // triangle. The runs start at vertices 0, 1, 2 and 3, which gives each triangle its own
        // first x.
        s->facetGroups = {
            Group({FacetRunStart(kRunTriangleList, 0), 1, 2, FacetRunStart(kRunTriangleStrip, 1), 2,
                   3, FacetRunStart(kRunTriangleFan, 2), 3, 4,
                   FacetRunStart(kRunTriangleListSecond, 3), 4, 0})};
        s->class2FacetGroups = {Group({FacetRunStart(kRunTriangleList, 4), 0, 1})};
        s->class0FacetGroups = {Group({FacetRunStart(kRunTriangleStrip, 0), 2, 4})};
        s->untrimmedFacetGroups = {Group({FacetRunStart(kRunTriangleList, 0), 1, 2})};
        // One curve with one grid over vertices 0, 1 and 2. Curve index 0 is therefore the only
        // valid one, and drawing it takes two lines.
        s->trimCurveGrids = {{PlainGrid({0, 1, 2})}};
        s->uRange = {0.5, 3};
        s->vRange = {0, 2};
        s->UpdateBounds();
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Commits a view that refers to fullSurface by key. The key is not checked here, which lets the
// refusal tests build views over a missing or unsuitable surface.
template <class View>
CEntityKey MakeView(CEntityDatabase& database, std::int32_t type, CEntityKey fullSurface,
                    std::int32_t index = 0)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<View> view(&database, static_cast<std::uint32_t>(type), key);
        view->fullSurfaceKey = fullSurface;
        // Only the curve view has a curveIndex member, so the test must be made at compile time;
        // for the untrimmed view, index is ignored.
        if constexpr (std::is_same_v<View, CTriangulatedSurfacePCurve>)
            view->curveIndex = index;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Picks out the triangle calls by their prefix and keeps their order, so line, arrow and "end"
// entries do not disturb the comparison.
std::vector<std::string> Triangles(const std::vector<std::string>& calls)
{
    std::vector<std::string> triangles;
    for (const std::string& call : calls)
        if (call.rfind("triangle", 0) == 0)
            triangles.push_back(call);
    return triangles;
}
}  // namespace

// Checks the dynamic type behind each entity type. The full surface goes through both creators,
// and each view through one of them.
TEST(EvaFullTriangulatedSurface, FactoryMakesTheThreeEvaluators)
{
    CEntityDatabase database;
    CEntityKey full = MakeFullSurface(database);
    CEntityKey untrimmed =
        MakeView<CUntrimmedTriangulatedSurface>(database, kTypeUntrimmedTriangulatedSurface, full);
    CEntityKey curve =
        MakeView<CTriangulatedSurfacePCurve>(database, kTypeTriangulatedSurfacePCurve, full);
    Quaternion identity = IdentityOrientation();
    EXPECT_NE(dynamic_cast<EvaFullTriangulatedSurface*>(
                  CreateEvaluatorWithOptions(database, full, 8, 8).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<EvaFullTriangulatedSurface*>(
                  CreateEvaluator(database, full, identity, 0).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<EvaUntrimmedTriangulatedSurface*>(
                  CreateEvaluatorWithOptions(database, untrimmed, 8, 8).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<EvaTriangulatedSurfacePCurve*>(
                  CreateEvaluator(database, curve, identity, 0).get()),
              nullptr);
}

TEST(EvaFullTriangulatedSurface, ParameterModesVisitAndDrawInParameterSpace)
{
    CEntityDatabase database;
    const CEntityKey key = MakeFullSurface(database);

    // Equal modes make the choice independent of the scale passed to Draw. Mode 1 gives model
    // points, recognised by z = 2.
    EvaFullTriangulatedSurface modelView(database, key, 1, 1, 0);
    SRecordingVisitor model;
    modelView.VisitPoints(model);
    ASSERT_FALSE(model.points.empty());
    EXPECT_EQ(model.points[0].z, 2.0f);

    EvaFullTriangulatedSurface parameterView(database, key, 8, 8, 0);
    SRecordingVisitor parameters;
    parameterView.VisitPoints(parameters);
    // Both modes must visit the same number of points; only the space they are taken from changes.
    ASSERT_EQ(parameters.points.size(), model.points.size());
    for (const Cxyz<float>& p : parameters.points) {
        EXPECT_GE(p.x, 10.0f);
        EXPECT_EQ(p.y, 0.5f);
        EXPECT_EQ(p.z, 0.0f);
    }

    // Runs in colours 1, 2, 3 and 5, then class 2 in 7 and class 0 in 5.
    EvaFullTriangulatedSurface inspection(database, key, 16, 16, 0);
    CRecordingFacetTarget target;
    inspection.Draw(target, 1.0f);
    // The last number is the colour. The kinds list, strip, fan and second list give 1, 2, 3 and
    // 5, whereas the class-2 list gives 7 and the class-0 strip 5, so there the class overrides
    // the run's kind.
    EXPECT_EQ(
        Triangles(target.calls),
        (std::vector<std::string>{"triangle from 10.000000 e1", "triangle from 11.000000 e2",
                                  "triangle from 12.000000 e3", "triangle from 13.000000 e5",
                                  "triangle from 14.000000 e7", "triangle from 10.000000 e5"}));

    // Mode 8 on the same surface draws something, but no filled triangles.
    CRecordingFacetTarget edges;
    parameterView.Draw(edges, 1.0f);
    EXPECT_TRUE(Triangles(edges.calls).empty());
    EXPECT_FALSE(edges.calls.empty());
}

TEST(EvaFullTriangulatedSurface, UntrimmedViewDrawsTheParameterGrid)
{
    struct Case
    {
        ParameterRange u;
        std::vector<double> lines;
    };
    // The values are both ends of the range plus the whole numbers strictly between them. From 0.5
    // to 3 that adds 1 and 2; from 0 to 2 it adds just 1, so whole ends are not doubled. A range
    // of zero width still yields both ends, hence 1.5 twice, and an empty range yields nothing.
    const Case cases[] = {
        {{0.5, 3}, {0.5, 1, 2, 3}},
        {{0, 2}, {0, 1, 2}},
        {{1.5, 1.5}, {1.5, 1.5}},
        {{EmptyParameterRange()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u.first);
        EXPECT_EQ(ParameterGridValues(c.u), c.lines);
    }

    CEntityDatabase database;
    const CEntityKey full = MakeFullSurface(database);
    const CEntityKey key =
        MakeView<CUntrimmedTriangulatedSurface>(database, kTypeUntrimmedTriangulatedSurface, full);
    EvaUntrimmedTriangulatedSurface view(database, key, 16, 16, 0);
    CRecordingFacetTarget target;
    view.Draw(target, 1.0f);
    // Grid lines are recognised by colour 4, which the single triangle, drawn in colour 1, does
    // not share.
    std::vector<std::string> gridLines;
    for (const std::string& call : target.calls)
        if (call.find(" e4") != std::string::npos)
            gridLines.push_back(call);
    // u lines at 0.5, 1, 2 and 3, then v lines at 0, 1 and 2.
    ASSERT_EQ(gridLines.size(), 7u);
    // A u line keeps u fixed and spans the whole v range 0 to 2; a v line spans u from 0.5 to 3.
    // The order matters, because the first and last entries are checked by index.
    EXPECT_EQ(gridLines[0], "line (0.5, 0, 0) (0.5, 2, 0) e4");
    EXPECT_EQ(gridLines[6], "line (0.5, 2, 0) (3, 2, 0) e4");
    EXPECT_EQ(target.calls.back(), "end");
    // The one triangle comes from untrimmedFacetGroups; drawing the trimmed groups as well would
    // add triangles from 11, 12 and 13.
    EXPECT_EQ(Triangles(target.calls), std::vector<std::string>{"triangle from 10.000000 e1"});
}

// Covers DrawGridPolyline and VisitGridPolyline directly, with positions indexing four points at x
// 0 to 3, so x in the output equals the point index.
TEST(EvaFullTriangulatedSurface, GridPolylineBreaksAtPositionsOffThePath)
{
    const std::vector<Cxyz<float>> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    struct Case
    {
        const char* name;
        std::vector<std::uint64_t> codes;
        std::vector<std::string> calls;
    };
    // With position 1 flagged 0x40000000 the stretch from 0 to 1 is left out and the next line
    // starts afresh, without "continuing". A curve takes three positions, start, flagged middle
    // and end: the helix uses 0, 1, 2, and the arc continues from 2 through 3 back to 0. A curve
    // lacking its end, or a lone position, draws nothing, yet "end" is still sent.
    const Case cases[] = {
        {"straight",
         {0, 1, 2},
         {"line (0, 0, 0) (1, 0, 0) e0", "line (1, 0, 0) (2, 0, 0) continuing e0", "end"}},
        {"second position off the path",
         {0, 0x40000000 | 1, 2, 3},
         {"line (1, 0, 0) (2, 0, 0) e0", "line (2, 0, 0) (3, 0, 0) continuing e0", "end"}},
        {"helix then arc",
         {0, 0x04000000 | 1, 2, 0x06000000 | 3, 0},
         {"helix clockwise", "arc upper continuing", "end"}},
        {"a curve without its end", {0, 0x05000000 | 1}, {"end"}},
        {"one position", {0}, {"end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingFacetTarget target;
        DrawGridPolyline(target, CGridPointSource(points), PlainGrid(c.codes));
        EXPECT_EQ(target.calls, c.calls);
    }
    CRecordingFacetTarget target;
    // Index 7 lies beyond the four points and must throw. MaskedLine replaces the varying place in
    // the text with N, so edits to the throwing source do not upset the comparison.
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             DrawGridPolyline(target, CGridPointSource(points), PlainGrid({0, 7}));
                         }),
                         "Display\\ParameterSpaceDrawing"),
              "Bad input data. [exception thrown from Display\\ParameterSpaceDrawing, line N.]");

    SRecordingVisitor visitor;
    // Visiting follows the same break as drawing: point 0 belongs to no drawn stretch, so three
    // points remain, at x 1, 2 and 3.
    VisitGridPolyline(visitor, CGridPointSource(points), PlainGrid({0, 0x40000000 | 1, 2, 3}));
    ASSERT_EQ(visitor.points.size(), 3u);
    EXPECT_EQ(visitor.points[0].x, 1.0f);
    EXPECT_EQ(visitor.points[2].x, 3.0f);
}

TEST(EvaFullTriangulatedSurface, PCurveDrawsItsGridsAndArrowsInModeNine)
{
    CEntityDatabase database;
    const CEntityKey full = MakeFullSurface(database);
    const CEntityKey key =
        MakeView<CTriangulatedSurfacePCurve>(database, kTypeTriangulatedSurfacePCurve, full);
    // The two modes differ so that one evaluator covers both: Draw at scale 1.0 takes mode 9, and
    // at 0.5 it takes mode 4.
    EvaTriangulatedSurfacePCurve curve(database, key, 9, 4, 0);
    CRecordingFacetTarget parameters;
    curve.Draw(parameters, 1.0f);
    // Four calls: the arrow mode note, two lines for three positions, and "end". The note comes
    // first because the mode is already set when the first line is drawn.
    ASSERT_EQ(parameters.calls.size(), 4u);
    EXPECT_EQ(parameters.calls.front(), "arrow mode 2");
    EXPECT_EQ(parameters.calls[1], "line (10, 0.5, 0) (11, 0.5, 0) e0");
    // The arrow mode must be back at 0 after drawing, or later lines on the same target would get
    // arrows too.
    EXPECT_EQ(parameters.m_arrowMode, 0);
    CRecordingFacetTarget model;
    curve.Draw(model, 0.5f);
    // Mode 4 draws the same curve through the model vertices and leaves the arrow mode alone, so a
    // line is the very first call.
    EXPECT_EQ(model.calls.front(), "line (0, 1, 2) (1, 1, 2) e0");
    SRecordingVisitor visitor;
    curve.VisitPoints(visitor);
    EXPECT_EQ(visitor.points.size(), 3u);
}

// All the checks fire in the constructors, before anything is drawn or visited.
TEST(EvaFullTriangulatedSurface, ViewsRefuseMissingSurfacesAndCurves)
{
    CEntityDatabase database;
    const CEntityKey full = MakeFullSurface(database);
    const CEntityKey plain = MakeTwoTriangleSurface(database);
    const CEntityKey none = MakeView<CUntrimmedTriangulatedSurface>(
        database, kTypeUntrimmedTriangulatedSurface, kNoEntity);
    const CEntityKey other =
        MakeView<CTriangulatedSurfacePCurve>(database, kTypeTriangulatedSurfacePCurve, plain);
    // The sample has one trim curve, so index 1 is the first index past the end.
    const CEntityKey pastEnd =
        MakeView<CTriangulatedSurfacePCurve>(database, kTypeTriangulatedSurfacePCurve, full, 1);
    // A missing surface gives a text without "the" before "expected type", unlike the wrong-type
    // cases below, so the two strings are not interchangeable.
    EXPECT_NE(FailureText([&] {
                  EvaUntrimmedTriangulatedSurface(database, none, 1, 1, 0);
              }).find("Record is not of expected type."),
              std::string::npos);
    EXPECT_NE(FailureText([&] {
                  EvaTriangulatedSurfacePCurve(database, other, 1, 1, 0);
              }).find("Record is not of the expected type."),
              std::string::npos);
    EXPECT_EQ(
        MaskedLine(FailureText([&] { EvaTriangulatedSurfacePCurve(database, pastEnd, 1, 1, 0); }),
                   "Display\\EvaFullTriangulatedSurface"),
        "Bad input data. [exception thrown from Display\\EvaFullTriangulatedSurface, line N.]");
    EXPECT_NE(FailureText([&] {
                  EvaFullTriangulatedSurface(database, plain, 1, 1, 0);
              }).find("Record is not of the expected type."),
              std::string::npos);
}

// Shows that the untrimmed view takes its edges from the full surface's facetGroups, not from its
// own untrimmed triangles.
TEST(EvaUntrimmedTriangulatedSurface, EdgeModesDrawTheFullSurfacesEdges)
{
    CEntityDatabase database;
    // A unit square of two triangles: its four sides are borders, its
    // diagonal is not; the untrimmed groups (one triangle) are not drawn.
    CEntityKey full = kNoEntity;
    {
        CEntityHolderW<CFullTriangulatedSurface> s(&database, kTypeFullTriangulatedSurface, full);
        s->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        s->vertexParameters.assign(4, {0.0, 0.0});
        // The triangles 0, 1, 2 and 0, 2, 3 share the side 0-2, the diagonal from (0, 0, 0) to (1,
        // 1, 0).
        s->facetGroups = {Group({FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3})};
        s->untrimmedFacetGroups = {Group({FacetRunStart(kRunTriangleList, 0), 1, 3})};
        s->UpdateBounds();
    }
    database.GetEntityStore().CommitEntity(full);
    const CEntityKey key =
        MakeView<CUntrimmedTriangulatedSurface>(database, kTypeUntrimmedTriangulatedSurface, full);
    for (const std::int32_t mode : {14, 15}) {
        SCOPED_TRACE(mode);
        EvaUntrimmedTriangulatedSurface view(database, key, mode, mode, 0);
        CRecordingFacetTarget target;
        view.Draw(target, 1.0f);
        std::size_t lines = 0;
        for (const std::string& call : target.calls)
            if (call.rfind("line", 0) == 0) {
                ++lines;
                EXPECT_EQ(call.find("(0, 0, 0) (1, 1, 0)"), std::string::npos) << call;
            }
        // Six triangle sides with one shared make five edges. The shared one is kept in GetEdges
        // but not drawn, which leaves four lines; the untrimmed triangle alone would have given
        // three edges.
        EXPECT_EQ(lines, 4u);
        EXPECT_EQ(view.GetEdges().size(), 5u);
    }
}
