/*
 * Checks what a toolpath collection draws around its toolpaths: the start marker, the selection
 * names, the tool-axis ticks and the partial display. Toolpaths() commits a collection with a
 * fixed tool over given frags, and Evaluator() makes the evaluator that the tests drive through
 * DrawMembers() or VisitMembers(). Results are read from the target's call log, from GL selection
 * records or from a measured range along X. The database is declared before the evaluator in each
 * test, so it is destroyed after it.
 */
#include "Display/EvaToolpathCollection.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Evaluator/EvaluatorFactory.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/MeasureVectorRange.h"

namespace {
// A collection of the type over the frags whose tool is a flat end mill of
// diameter 10 with flute length 20 and a body ending at 30.
CEntityKey Toolpaths(CEntityDatabase& database, const std::vector<CEntityKey>& frags,
                     std::int32_t type, std::int32_t toolMode = 2)
{
    CEntityKey key = kNoEntity;
    {
        // The same class is opened for both collection types; only the type code passed with it
        // tells them apart.
        CEntityHolderW<CMachiningPassesCollection> collection(&database, type, key);
        EntityList members(false);
        for (const CEntityKey frag : frags)
            members.Add(frag);
        collection->AddKeys(members);
        RealList body;
        for (const double v : {10.0, 30.0})
            body.Add(v);
        collection->toolGeometry.Init(0, 10, 0, 5, 20, body, RealList(), 0, 0, 0);
        collection->toolMode = toolMode;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

std::unique_ptr<EvaToolpathCollection> Evaluator(CEntityDatabase& database, CEntityKey key,
                                                 std::int32_t mode = 4)
{
    auto evaluator = CreateEvaluatorWithOptions(database, key, mode, mode);
    // Release gives up the factory's pointer so that the returned, more specific one becomes the
    // sole owner.
    return std::unique_ptr<EvaToolpathCollection>(
        dynamic_cast<EvaToolpathCollection*>(evaluator.release()));
}

// A line from (1, 2, 3) to (1.5, 2, 3) with the tool axes given (one per
// point, or fewer).
CEntityKey Line(CEntityDatabase& database, std::vector<Cxyz<float>> axes = {})
{
    return CreateTestFrag(database, {{{1, 2, 3}, {1.5f, 2, 3}}, {0, 1}, axes, {}}, 5076);
}

// The names of the hits of a selection drawing: one list a hit.
std::vector<std::vector<GLuint>> Hits(EvaToolpathCollection& collection,
                                      CRecordingDrawTarget& target)
{
    std::vector<GLuint> buffer(256, 0);
    // GL needs the buffer before it enters selection mode, and glInitNames has an effect only once
    // inside that mode.
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Geometry outside this volume makes no hit, so it has to contain the test line near (1, 2, 3)
    // and the marker around it.
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    collection.DrawMembers(target, 1.0f, false, 0, 2);
    // Leaving selection mode returns the number of hit records, or -1 if the buffer overflowed, in
    // which case the loop does not run. A record is a name count, two depths and then the names,
    // so one with a single name takes 4 words and the next starts at 4.
    const GLint count = glRenderMode(GL_RENDER);
    std::vector<std::vector<GLuint>> hits;
    std::size_t at = 0;
    for (GLint h = 0; h < count; ++h) {
        const GLuint names = buffer[at];
        hits.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(at + 3),
                          buffer.begin() + static_cast<std::ptrdiff_t>(at + 3 + names));
        at += 3 + names;
    }
    return hits;
}
}  // namespace

TEST(EvaToolpathCollection, StartMarkerStandsSquareToTheToolAxis)
{
    COffscreenContext gl;
    struct SCase
    {
        std::int32_t type;
        std::vector<Cxyz<float>> axes;
        std::vector<std::string> marker;
    };
    const std::string z = " (0, 0, 1) (0, 0, 1)", x = " (1, 0, 0) (1, 0, 0)";
    // The marker is a square with sides of 4 and both diagonals, centred on the path's first point
    // (1, 2, 3). Without axes it lies in the plane z = 3, from (-1, 0) to (3, 4). With the axis
    // along X it stands in the plane x = 1, with y from 0 to 4 and z from 1 to 5. The passes
    // collection draws none.
    const std::vector<SCase> cases = {
        {kTypeTessToolpathCollection,
         {},
         {"line (-1, 0, 3) (3, 0, 3) e2", "line (3, 0, 3) (3, 4, 3) continuing e2",
          "line (3, 4, 3) (-1, 4, 3) continuing e2", "line (-1, 4, 3) (-1, 0, 3) continuing e2",
          "line (-1, 0, 3) (3, 4, 3) e2", "line (3, 0, 3) (-1, 4, 3) e2"}},
        {kTypeTessToolpathCollection,
         {{1, 0, 0}, {1, 0, 0}},
         {"line (1, 0, 5) (1, 0, 1) e2" + x, "line (1, 0, 1) (1, 4, 1) continuing e2" + x,
          "line (1, 4, 1) (1, 4, 5) continuing e2" + x,
          "line (1, 4, 5) (1, 0, 5) continuing e2" + x, "line (1, 0, 5) (1, 4, 1) e2" + x,
          "line (1, 0, 1) (1, 4, 5) e2" + x}},
        {kTypeMachiningPassesCollection, {}, {}},
    };
    for (const SCase& c : cases) {
        CEntityDatabase database;
        const auto collection =
            Evaluator(database, Toolpaths(database, {Line(database, c.axes)}, c.type));
        CRecordingDrawTarget target(&database);
        collection->DrawMembers(target, 1.0f, true, 0, 2);
        std::vector<std::string> marker;
        for (const std::string& call : target.CallsStartingWith("line"))
            if (call.find(" e2") != std::string::npos)
                marker.push_back(call);
        EXPECT_EQ(marker, c.marker) << c.type;
        EXPECT_EQ(target.m_tickLength, 0.0f);
    }
}

TEST(EvaToolpathCollection, SelectionNamesTheFragAndTheMarkerItsCollection)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey frag = Line(database);
    struct SCase
    {
        std::int32_t type;
        std::vector<CEntityKey> frags;
        std::size_t collectionHits;
    };
    for (const SCase& c : {SCase{kTypeTessToolpathCollection, {frag}, 1},
                           SCase{kTypeMachiningPassesCollection, {frag}, 0},
                           SCase{kTypeTessToolpathCollection, {}, 0}}) {
        const CEntityKey key = Toolpaths(database, c.frags, c.type);
        const auto collection = Evaluator(database, key);
        collection->UpdateMembers(true);
        CRecordingDrawTarget target(&database);
        const auto hits = Hits(*collection, target);
        std::size_t own = 0, frags = 0;
        // GL writes a record when the name stack changes or the mode is left, not for each
        // primitive, so the marker's six lines under one name make a single hit. An empty
        // collection has no start point and gives no hits.
        for (const std::vector<GLuint>& names : hits) {
            ASSERT_EQ(names.size(), 1u);
            own += names[0] == static_cast<GLuint>(key);
            frags += names[0] == static_cast<GLuint>(frag);
        }
        EXPECT_EQ(own, c.collectionHits) << c.type;
        EXPECT_EQ(frags, c.frags.size()) << c.type;
    }
}

TEST(EvaToolpathCollection, AxisTicksFollowTheToolInModes19And20)
{
    COffscreenContext gl;
    struct SCase
    {
        std::int32_t mode;
        std::vector<Cxyz<float>> axes;
        float tick;
    };
    // Ticks need mode 19 or 20 and an axis for each point: the third case has one axis for two
    // points and gets length 0, as does mode 4.
    const std::vector<SCase> cases = {
        {19, {{0, 0, 1}, {0, 0, 1}}, 5},
        {20, {{0, 0, 1}, {0, 0, 1}}, 5},
        {19, {{0, 0, 1}}, 0},
        {4, {{0, 0, 1}, {0, 0, 1}}, 0},
    };
    for (const SCase& c : cases) {
        CEntityDatabase database;
        const auto collection = Evaluator(
            database, Toolpaths(database, {Line(database, c.axes)}, kTypeTessToolpathCollection),
            c.mode);
        CRecordingDrawTarget target(&database);
        collection->DrawMembers(target, 1.0f, true, 0, 2);
        EXPECT_FLOAT_EQ(collection->GetTickLength(), c.tick) << c.mode << " " << c.axes.size();
        // The tick length belongs to the collection's own drawing and must not stay set on the
        // target.
        EXPECT_EQ(target.m_tickLength, 0.0f);
    }
}

TEST(EvaToolpathCollection, PartialDisplayVisitsTheToolAtTheStartOnly)
{
    CEntityDatabase database;
    const CEntityKey frag =
        CreateTestFrag(database, {{{0, 0, 0}, {10, 0, 0}, {10, 8, 0}}, {0, 1, 2}, {}, {}}, 5076);
    const auto collection =
        Evaluator(database, Toolpaths(database, {frag}, kTypeTessToolpathCollection));
    EXPECT_TRUE(collection->GetToolShape().IsValid());
    collection->UpdateMembers(true);
    EXPECT_TRUE(collection->SetPartialDisplay(true));
    // Moves the end away from the start, so that a reset would show. Asking for the state already
    // in force returns false and keeps index 2; switching off and on again returns true and puts
    // the end back at the start.
    collection->ReplayEnd().position.index = 2;
    EXPECT_FALSE(collection->SetPartialDisplay(true));
    EXPECT_EQ(collection->ReplayEnd().position.index, 2u) << "no second reset";
    EXPECT_TRUE(collection->SetPartialDisplay(false));
    EXPECT_TRUE(collection->SetPartialDisplay(true));
    EXPECT_EQ(collection->ReplayEnd().position, collection->ReplayStart().position);

    CMeasureVectorRange alongX({1, 0, 0});
    collection->VisitMembers(alongX);
    // The tool (drawn in style 1, its position) at the start; the toolpath
    // beyond it adds nothing.
    EXPECT_EQ(alongX.count, 3);
    EXPECT_EQ(alongX.min, 0.0f);
    // The path runs on to x = 10, so a single visited point beyond the start would raise this
    // maximum, as the whole display below does.
    EXPECT_EQ(alongX.max, 0.0f);

    collection->SetPartialDisplay(false);
    CMeasureVectorRange whole({1, 0, 0});
    collection->VisitMembers(whole);
    EXPECT_NEAR(whole.max, 10, 1e-4);
}
