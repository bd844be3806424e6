/*
 * Tests how measured inspection results become draw calls, labels and circle measures. The drawing
 * tests write entities into a new database, have the evaluator factory make the evaluator for one
 * key, draw into a recording target and compare the recorded text, colours and cones, so no pixels
 * are read. Collections are mostly built together with a results plan bound to them, because the
 * display settings come from that plan's parameters. The last tests draw nothing: they ask the
 * plan for its circle tasks and settings, and check the circle averaging on plain points.
 */
#include "Display/EvaInspectionResultsCollection.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Display/EvaInspectionResult.h"
#include "DisplayFixtures.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "plans/DataExchange/InspectionResultsPlan.h"
#include "plans/Framework/EntityHolders.h"

namespace {
// One measured point in short form. The defaults let a test give just a position and a deviation.
// Such a result has an empty task, so it is drawn on its own even when there are three of them,
// and an empty label, so Result writes no attributes for it.
struct SResult
{
    Cxyz<float> q;
    float deviation;  // along +Z, the probing direction
    const char* task = "";
    const char* label = "";
    std::int32_t number = 0;
};

// Magnification stored in each result. In a collection the plan's own zoom factor is the one that
// counts; it is 1000 by default as well.
constexpr double kZoom = 1000;

CEntityKey Result(CEntityDatabase& database, const SResult& r)
{
    // Starts as no entity; the holder creates the record and fills the key in, so it can be used
    // once the holder is gone.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CInspectionResult> result(&database, kTypeInspectionResult, key);
        result->Set(r.q + Cxyz<float>{0, 0, 10}, r.q, r.q + Cxyz<float>{0, 0, r.deviation}, r.task,
                    kZoom, 0.02, -0.02, {0, 0, 0}, 0);
    }
    // Attributes are written for a named result alone, so a number given without a label is
    // dropped.
    if (*r.label) {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(r.label);
        attributes->number = r.number;
    }
    // Comes after both holders have left their scopes, so the writes to the result and its
    // attributes are finished before the commit.
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// The collection of the results, as the output of a results plan whose
// parameters take the texts given.
CEntityKey Map(CEntityDatabase& database, const std::vector<SResult>& results,
               const std::map<std::int32_t, const char*>& parameters = {})
{
    std::vector<CEntityKey> members;
    for (const SResult& r : results)
        members.push_back(Result(database, r));
    const CEntityKey collection = MakeCollection<CInspectionResultsCollection>(
        database, members, kTypeInspectionResultsCollection);
    CEntityKey planKey = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(kTypeInspectionResultsPlan, planKey));
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, planKey);
        // This binding lets the display and findProducer get from the collection back to its plan.
        // A collection with members but without it cannot be drawn, as the orphan further down
        // shows.
        plan->BindOutput(kParamInspectionResults, collection, true, "");
        // Parameters not named here keep the plan's own defaults, such as display type 0.
        for (const auto& [id, text] : parameters)
            plan->FindParameter(id)->defaultText = text;
    }
    database.GetEntityStore().CommitEntity(planKey);
    return collection;
}

// Copies of what the target recorded, since the target itself lives no longer than the call of
// Draw.
struct SDrawn
{
    std::vector<std::string> calls;
    std::vector<std::array<float, 4>> colours;
    std::vector<CRecordingDrawTarget::SCone> cones;
};

// Draws a collection once. The cast to a reference throws if the factory makes another type of
// evaluator. For a collection with members the first recorded call is "element keys 1", so tests
// look for the first shape at calls[1].
SDrawn Draw(CEntityDatabase& database, CEntityKey key, float scale = 1.0f)
{
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
    auto& map = dynamic_cast<EvaInspectionResultsCollection&>(*evaluator);
    CRecordingDrawTarget target(&database);
    EXPECT_EQ(map.DrawMembers(target, scale, true, 0, 2), 0);
    return {target.calls, target.colours, target.cones};
}

// The tolerance is needed because the drawn channels are float and the expected ones double. The
// index printed on failure tells which channel is off.
void ExpectColour(const std::array<float, 4>& actual, const std::array<double, 4>& expected)
{
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
}

// Brings byte colour levels into the range 0 to 1: 175 * kByte is about 0.686.
constexpr double kByte = 1.0 / 255;
}  // namespace

TEST(EvaInspectionResult, LabelAndPoints)
{
    CEntityDatabase database;
    CEntityKey key = Result(database, {{0, 0, 0}, 0.05f, "", "P1", 3});
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
    auto& result = dynamic_cast<EvaInspectionResult&>(*evaluator);
    // The number follows the name in brackets, and a positive deviation gets a plus sign. The two
    // labels after this one show that no brackets appear without a number and that zero has no
    // sign.
    EXPECT_EQ(result.GetLabel(), "P1 (3)= +0.05");
    EXPECT_EQ(InspectionDeviationLabel("P2", -0.01), "P2= -0.01");
    EXPECT_EQ(InspectionDeviationLabel("P3", 0), "P3= 0");
    struct SRecorder : CPointVisitor
    {
        void AddPoint(const Cxyz<float>& p, std::int32_t) override { points.push_back(p); }
        std::vector<Cxyz<float>> points;
    } visited;
    // Offers the nominal point, then the measured one with its deviation magnified: 0.05 * 1000 =
    // 50. The second check has a tolerance because 0.05f is not exact.
    result.VisitPoints(visited);
    ASSERT_EQ(visited.points.size(), 2u);
    EXPECT_EQ(visited.points[0], (Cxyz<float>{0, 0, 0}));
    EXPECT_NEAR(visited.points[1].z, 50, 1e-4);
}

TEST(EvaInspectionVector, DrawsItsPolylineMarkersAndCircle)
{
    // Declared first and so destroyed last, after the database and the evaluators that draw with
    // it.
    COffscreenContext gl;
    CEntityDatabase database;
    // Stores a vector, draws it and gives back the shapes. The end point is left unset and is
    // drawn as (0, 0, 0). onCircle is true in both uses, yet a radius of 0 without markers leaves
    // just the line.
    const auto drawn = [&](bool markers, double circleRadius) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CInspectionVector> vector(&database, kTypeInspectionVector, key);
            vector->start = {0, 0, 10};
            vector->hasMarkers = markers;
            vector->firstMarker = {0, 0, 1};
            vector->secondMarker = {0, 0, 2};
            vector->markerRadius = 0.5;
            vector->onCircle = true;
            vector->circleAxis = {0, 0, 1};
            vector->circleRadius = circleRadius;
        }
        database.GetEntityStore().CommitEntity(key);
        const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
        CRecordingDrawTarget target(&database);
        dynamic_cast<EvaTessBase&>(*evaluator).Draw(target, 1.0f);
        std::vector<std::string> shapes;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the selection calls out.
        for (const std::string& call : target.calls)
            if (call.rfind("select", 0) != 0)
                shapes.push_back(call);
        return shapes;
    };
    EXPECT_EQ(drawn(false, 0), (std::vector<std::string>{"line (0, 0, 10) (0, 0, 0) e0", "end"}));
    EXPECT_EQ(drawn(true, 3), (std::vector<std::string>{
                                  "line (0, 0, 10) (0, 0, 0) e0",
                                  "end",
                                  "marker (0, 0, 1) 0.500000 e2",
                                  "marker (0, 0, 2) 0.500000 e2",
                                  "end",
                                  "circle (0, 0, 0) (0, 0, 1) 3.000000 e1",
                              }));
}

TEST(EvaDatumPoint, DrawsItsThreeAxes)
{
    COffscreenContext gl;
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDatumPoint> datum(&database, kTypeDatumPoint, key);
        datum->xAxis = {1, 0, 0};
        datum->yAxis = {0, 1, 0};
        datum->zAxis = {0, 0, 1};
        datum->scale = 0.1;
    }
    database.GetEntityStore().CommitEntity(key);
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
    CRecordingDrawTarget target(&database);
    dynamic_cast<EvaTessBase&>(*evaluator).Draw(target, 1.0f);
    // With unit axes and a scale of 0.1 each axis is drawn 2 long from the origin, in the order X,
    // Y, Z.
    EXPECT_EQ(
        target.CallsStartingWith("line"),
        (std::vector<std::string>{"line (0, 0, 0) (2, 0, 0) e1", "line (0, 0, 0) (0, 2, 0) e1",
                                  "line (0, 0, 0) (0, 0, 2) e1"}));
    EXPECT_EQ(target.calls.back(), "end");
}

TEST(EvaInspectionResultsCollection, GroupsDrawOneSphereAtTheirCentre)
{
    COffscreenContext gl;
    CEntityDatabase database;
    // The three B1 points lie on a circle of radius 10 about the origin, so they are drawn as one
    // sphere at its centre. B2 has two results, too few for a circle, so each of them is drawn by
    // itself.
    const CEntityKey key = Map(database, {
                                             {{10, 0, 0}, 0.01f, "B1"},
                                             {{0, 10, 0}, 0.01f, "B1"},
                                             {{-10, 0, 0}, 0.01f, "B1"},
                                             {{5, 5, 0}, 0.01f, "B2", "MP4"},
                                             {{6, 6, 0}, 0.01f, "B2", "MP5"},
                                         });
    const SDrawn drawn = Draw(database, key);
    // The B1 points all move 0.01 along Z, so the centre moves by 0.01 and the radius by 0, which
    // gives "C: 0.01 R: 0". The label of a single result stands at its magnified deviation, 0.01 *
    // 1000 = 10 above the point, while the group's label stands at the centre itself.
    EXPECT_EQ(drawn.calls, (std::vector<std::string>{
                               "element keys 1",
                               "sphere (0, 0, 0) 1.000000",
                               "label (0, 0, 0) B1= C: 0.01 R: 0",
                               "sphere (5, 5, 0) 1.000000",
                               "label (5, 5, 10) MP4= +0.01",
                               "end",
                               "sphere (6, 6, 0) 1.000000",
                               "label (6, 6, 10) MP5= +0.01",
                               "end",
                           }));
    // Group and single spheres share the in-tolerance green and differ in alpha alone.
    ExpectColour(drawn.colours[0], {25 * kByte, 175 * kByte, 25 * kByte, 0.75});
    ExpectColour(drawn.colours[1], {25 * kByte, 175 * kByte, 25 * kByte, 0.25});

    // At another scale no label is drawn at all.
    for (const std::string& call : Draw(database, key, 0.5f).calls)
        EXPECT_NE(call.rfind("label", 0), 0u) << call;
}

TEST(EvaInspectionResultsCollection, DisksFadeOutOfToleranceColoursTowardsGrey)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey key =
        Map(database, {{{0, 0, 0}, 0.1f}, {{1, 0, 0}, 0.05f}, {{2, 0, 0}, -0.01f}},
            {{kParamInspectionDisplayType, "1"}});
    const SDrawn drawn = Draw(database, key);
    // A disk lies at the measured point without magnification, so z is 0.1 and not 100.
    EXPECT_EQ(drawn.calls[1], "disk (0, 0, 0.1) 1.000000");
    ASSERT_EQ(drawn.colours.size(), 3u);
    ExpectColour(drawn.colours[0], {1, 0, 0, 1});
    // 0.05 is half of the largest deviation, 0.1, so the colour is halfway between red and a grey
    // of 0.95: (1 + 0.95) / 2 = 0.975 and (0 + 0.95) / 2 = 0.475.
    ExpectColour(drawn.colours[1], {0.975, 0.475, 0.475, 1});
    ExpectColour(drawn.colours[2], {0, 0, 0, 1});  // under-size in tolerance

    // Every result negative: the deepest takes the full colour.
    const CEntityKey under = Map(database, {{{0, 0, 0}, -0.1f}, {{1, 0, 0}, -0.05f}},
                                 {{kParamInspectionDisplayType, "1"}});
    const SDrawn negative = Draw(database, under);
    ExpectColour(negative.colours[0], {0, 0, 1, 1});
    // Again half of the largest size, so the same blend applies, here starting from blue.
    ExpectColour(negative.colours[1], {0.475, 0.475, 0.975, 1});
}

TEST(EvaInspectionResultsCollection, ConesOpenTowardsTheProbe)
{
    COffscreenContext gl;
    CEntityDatabase database;
    const CEntityKey key =
        Map(database, {{{0, 0, 0}, 0.05f, "", "P1"}, {{1, 0, 0}, -0.05f}, {{2, 0, 0}, 0}});
    const SDrawn drawn = Draw(database, key);
    // A cone stands on the nominal point and is 50 long. For the negative result the length and
    // the label height stay positive, so its sign shows in the end radius, the colour and the
    // text. A deviation of 0 gives no length and becomes a sphere. An unnamed result has a label
    // that begins at the equals sign.
    EXPECT_EQ(drawn.calls, (std::vector<std::string>{
                               "element keys 1",
                               "cone (0, 0, 0) 50.000000",
                               "label (0, 0, 50) P1= +0.05",
                               "end",
                               "cone (1, 0, 0) 50.000000",
                               "label (1, 0, 50) = -0.05",
                               "end",
                               "sphere (2, 0, 0) 1.000000",
                               "label (2, 0, 0) = 0",
                               "end",
                           }));
    ASSERT_EQ(drawn.cones.size(), 2u);
    EXPECT_EQ(drawn.cones[0].axis, (Cxyz<double>{0, 0, 1}));
    EXPECT_NEAR(drawn.cones[0].endRadius, 1.5, 1e-5);
    EXPECT_EQ(drawn.cones[1].axis, (Cxyz<double>{0, 0, 1}));
    EXPECT_NEAR(drawn.cones[1].endRadius, 0.5, 1e-5);
    ExpectColour(drawn.colours[0], {1, 0, 0, 0.2});
    ExpectColour(drawn.colours[1], {0, 0, 1, 0.2});
    // Zero counts as in tolerance on the over-size side: it takes the green, not the black of an
    // under-size result in tolerance.
    ExpectColour(drawn.colours[2], {25 * kByte, 175 * kByte, 25 * kByte, 0.25});

    // Without a magnification a cone has no size: the result is a point.
    const CEntityKey unzoomed =
        Map(database, {{{0, 0, 0}, 0.05f}}, {{kParamInspectionZoomFactor, "0"}});
    EXPECT_EQ(Draw(database, unzoomed).calls[1], "sphere (0, 0, 0) 1.000000");
}

TEST(EvaInspectionResultsCollection, EmptyOrPlanlessCollections)
{
    COffscreenContext gl;
    CEntityDatabase database;
    // Nothing to draw: no plan is looked for.
    const CEntityKey empty = MakeCollection<CInspectionResultsCollection>(
        database, {}, kTypeInspectionResultsCollection);
    EXPECT_TRUE(Draw(database, empty).calls.empty());

    // Has a member but no plan to read settings from, so drawing throws. Only the start of the
    // message is compared.
    const CEntityKey orphan = MakeCollection<CInspectionResultsCollection>(
        database, {Result(database, {{0, 0, 0}, 0.05f})}, kTypeInspectionResultsCollection);
    EXPECT_EQ(
        FailureText([&] { Draw(database, orphan); }).rfind("Record is not of expected type.", 0),
        0u);
}

TEST(EvaInspectionResultsPlan, CircleTasksNeedThreeResults)
{
    CEntityDatabase database;
    // The two tasks are interleaved, so results have to be gathered by task name and not by
    // neighbouring entries. The Bore1 points lie 4 from the origin.
    const CEntityKey collection = Map(database, {
                                                    {{4, 0, 0}, 0.0f, "Bore1"},
                                                    {{0, 4, 0}, 0.0f, "Bore1"},
                                                    {{9, 9, 9}, 0.0f, "Bore2"},
                                                    {{-4, 0, 0}, 0.0f, "Bore1"},
                                                    {{0, -4, 0}, 0.0f, "Bore1"},
                                                    {{8, 8, 8}, 0.0f, "Bore2"},
                                                });
    const CEntityKey planKey = InspectionResultsPlanAccess().findProducer(database, collection);
    ASSERT_NE(planKey, kNoEntity);
    EvaInspectionResultsPlan plan(database, planKey);
    const CircleTasks tasks = plan.GetCircleTasks();
    EXPECT_EQ(CountCircleTaskResults(tasks, "Bore1"), 4u);
    // The count is 0 and not 2: a task with too few results is not kept as a circle task.
    EXPECT_EQ(CountCircleTaskResults(tasks, "Bore2"), 0u);
    SCircleTaskMeasure measure;
    plan.EvaluateCircleTask("Bore1", measure);
    EXPECT_NEAR(measure.nominalRadius, 4, 1e-6);
    EXPECT_NEAR(Length(measure.nominalCentre), 0, 1e-6);
    EXPECT_NEAR(measure.centreDeviation, 0, 1e-6);
    // Too few results: the measure is left as it was.
    measure.nominalRadius = -1;
    plan.EvaluateCircleTask("Bore2", measure);
    EXPECT_EQ(measure.nominalRadius, -1);

    // Map was given no parameters here, so these are the plan's defaults.
    const SInspectionDisplaySettings settings = plan.ReadDisplaySettings();
    EXPECT_EQ(settings.displayType, 0);
    EXPECT_EQ(settings.zoomFactor, 1000);
    EXPECT_EQ(settings.conePlusSize, 30);
    EXPECT_EQ(settings.labelBorderSize, 0.5);
    EXPECT_NEAR(settings.colours[SInspectionDisplaySettings::kOverSizeIn][1], 175 * kByte, 1e-7);
    EXPECT_EQ(settings.colours[SInspectionDisplaySettings::kUnderSizeOut][2], 1.0f);
}

TEST(AverageThreePointCircles, TriplesSpreadOverThePoints)
{
    const std::vector<Cxyz<double>> square{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    // Any three of these four points define the unit circle, so the average is the same whichever
    // triples are taken.
    const SAveragedCircle circle = AverageThreePointCircles(square);
    EXPECT_NEAR(circle.radius, 1, 1e-12);
    EXPECT_NEAR(Length(circle.centre), 0, 1e-12);
    // Points on one line make no circle: centre and radius 0.
    const SAveragedCircle line =
        AverageThreePointCircles({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(line.radius, 0);
    EXPECT_EQ(line.centre, (Cxyz<double>{0, 0, 0}));
}
