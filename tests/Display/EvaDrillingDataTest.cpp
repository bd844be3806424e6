/*
 * Checks how drilling data is drawn and which points it reports, for several hole shapes, render
 * styles and display modes. Hole commits a drilling entity that refers to a shape made of section
 * lengths with top and bottom diameters. Drawn makes an evaluator for it, draws onto a recording
 * target and returns the calls as text for comparison. The render style is a registry setting, so
 * it has to be set before the drawing it should affect.
 */
#include "Display/EvaDrillingData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/FailureText.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"

namespace {
struct SPointRecorder : CPointVisitor
{
    void AddPoint(const Cxyz<float>& point, std::int32_t) override { points.push_back(point); }
    std::vector<Cxyz<float>> points;
};

// Drilling data at the origin along +Z over a shape of the sections.
CEntityKey Hole(CEntityDatabase& database, const std::vector<double>& lengths,
                const std::vector<double>& tops, const std::vector<double>& bottoms,
                bool through = false)
{
    // The three lists run in parallel, one entry per section. Empty lists give a hole without a
    // shape.
    const CEntityKey shape =
        lengths.empty() ? kNoEntity
                        : database.FindCompositeHoleShape(HoleShapeKey(lengths, tops, bottoms));
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDrillingData> hole(&database, kTypeDrillingData, key);
        hole->shapeKey = shape;
        hole->axis = {0, 0, 1};
        hole->throughHole = through;
    }
    // Comes after the block, once the write holder is gone.
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Returns the recorded calls in order, without the selection calls. The scale is passed to Draw,
// while scaleFactor is set on the target; the two have different effects on the result.
std::vector<std::string> Drawn(CEntityDatabase& database, CEntityKey key, std::int32_t mode,
                               float scale = 1.0f, float scaleFactor = 1.0f)
{
    const auto evaluator = CreateEvaluatorWithOptions(database, key, mode, mode);
    CRecordingDrawTarget target(&database);
    target.m_scale = scaleFactor;
    dynamic_cast<EvaTessBase&>(*evaluator).Draw(target, scale);
    std::vector<std::string> shapes;
    for (const std::string& call : target.calls)
        if (call.rfind("select", 0) != 0)
            shapes.push_back(call);
    return shapes;
}

// A failed assertion here leaves only this helper, not the test that called it.
void SetStyle(std::int32_t style)
{
    ASSERT_TRUE(CRegistrySettings::Instance().WriteInt(RegistryKeys().graphicsOptions,
                                                       "DrillingDataRenderStyle", style));
}
}  // namespace

TEST(EvaDrillingData, SectionPointsRunDownTheAxis)
{
    CEntityDatabase database;
    CEntityKey key = Hole(database, {2, 3}, {6, 6}, {6, 0});
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
    auto& drilling = dynamic_cast<EvaDrillingData&>(*evaluator);
    // The axis points out of the hole, so depth counts down from the origin: 0, then -2, then -2 -
    // 3 = -5.
    EXPECT_EQ(drilling.GetSectionPoints(),
              (std::vector<Cxyz<double>>{{0, 0, 0}, {0, 0, -2}, {0, 0, -5}}));
    SPointRecorder visited;
    drilling.VisitPoints(visited);
    // Visitors get only the two ends of the hole, not the step between the sections.
    EXPECT_EQ(visited.points, (std::vector<Cxyz<float>>{{0, 0, 0}, {0, 0, -5}}));

    SPointRecorder bare;
    CEntityKey shapeless = Hole(database, {}, {}, {});
    // The evaluator is a temporary that lives to the end of this statement, so the visit has to be
    // part of it.
    dynamic_cast<EvaTessBase&>(*CreateEvaluatorWithOptions(database, shapeless, 1, 1))
        .VisitPoints(bare);
    // Without sections both ends fall on the origin, and both are still reported.
    EXPECT_EQ(bare.points, (std::vector<Cxyz<float>>{{0, 0, 0}, {0, 0, 0}}));

    // A shape is only a profile: it has nothing to draw or visit.
    CEntityHolderR<CDrillingData> hole(&database, key);
    CEntityKey shapeKey = hole->shapeKey;
    const auto shape = CreateEvaluatorWithOptions(database, shapeKey, 1, 1);
    COffscreenContext gl;
    CRecordingDrawTarget target(&database);
    SPointRecorder none;
    dynamic_cast<EvaTessBase&>(*shape).Draw(target, 1.0f);
    dynamic_cast<EvaTessBase&>(*shape).VisitPoints(none);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(none.points.empty());

    // The shape is part of what the hole refers to.
    CDrillingData copy;
    // Only the shape key is set on this copy, so it must be the only key in the list.
    copy.shapeKey = hole->shapeKey;
    EntityList referenced(false);
    copy.GetReferencedKeys(referenced);
    EXPECT_EQ(referenced.Elements(), (std::vector<CEntityKey>{hole->shapeKey}));
}

TEST(EvaDrillingData, RenderStyles)
{
    CSettingsSandbox sandbox;
    COffscreenContext gl;
    CEntityDatabase database;
    // A cone of length 3 over a zero-length section and one that ends in a
    // point, as a drill's tip does.
    const CEntityKey hole = Hole(database, {3, 0, 1}, {6, 4, 0}, {4, 4, 0}, true);
    const std::string axisLine = "line (0, 0, 0) (0, 0, 2) e2";

    SetStyle(7);
    // The marker's size is divided by the target's scale: 0.5 / 2 = 0.25. The axis line keeps its
    // length of 2.
    EXPECT_EQ(Drawn(database, hole, 1, 1.0f, 2.0f),
              (std::vector<std::string>{"marker (0, 0, 0) 0.250000 e2", axisLine, "end"}))
        << "an unknown style draws as style 0";

    SetStyle(1);
    // The zero-length section has no side and shows as a flat circle of radius 2 at depth 3. The
    // tip starts with a diameter of 0 and adds nothing.
    EXPECT_EQ(Drawn(database, hole, 1), (std::vector<std::string>{
                                            "marker (0, 0, 0) 0.500000 e2",
                                            "section cone k1 (0, 0, 0) (0, 0, -1) 3 3 2 20x1 e2",
                                            "circle (0, 0, -3) (0, 0, 1) 2.000000 e2",
                                            axisLine,
                                            "end",
                                        }));

    SetStyle(2);
    // Style 2 adds solid discs at both ends of the cone. The second disc at depth 3 belongs to the
    // zero-length section, which lies exactly on the cone's lower end.
    EXPECT_EQ(Drawn(database, hole, 1), (std::vector<std::string>{
                                            "marker (0, 0, 0) 0.500000 e2",
                                            "section cone k2 (0, 0, 0) (0, 0, -1) 3 3 2 20x1 e2",
                                            "solid disc (0, 0, 0) (0, 0, 1) 3 e2",
                                            "solid disc (0, 0, -3) (0, 0, 1) 2 e2",
                                            "solid disc (0, 0, -3) (0, 0, 1) 2 e2",
                                            axisLine,
                                            "end",
                                        }));

    // The circles mode, or any reduced scale, shows every section's ends,
    // whatever the style; the point of the tip is drawn at 0.1.
    for (const auto& [mode, scale] : {std::pair{14, 1.0f}, std::pair{1, 0.5f}}) {
        SCOPED_TRACE(mode);
        const std::vector<std::string> circles = Drawn(database, hole, mode, scale);
        // One marker, two circles for each of the three sections, the axis line and the end call:
        // 1 + 6 + 1 + 1 = 9.
        ASSERT_EQ(circles.size(), 9u);
        EXPECT_EQ(circles[1], "circle (0, 0, 0) (0, 0, 1) 3.000000 e2");
        EXPECT_EQ(circles[4], "circle (0, 0, -3) (0, 0, 1) 2.000000 e2");
        EXPECT_EQ(circles[5], "circle (0, 0, -3) (0, 0, 1) 0.100000 e2");
        EXPECT_EQ(circles[6], "circle (0, 0, -4) (0, 0, 1) 0.100000 e2");
    }
}

TEST(EvaDrillingData, ThinSectionsAndMissingShapes)
{
    CSettingsSandbox sandbox;
    COffscreenContext gl;
    CEntityDatabase database;
    SetStyle(7);
    // The radii would be 0.05 and 0, and both are raised to the smallest drawn radius of 0.1.
    EXPECT_EQ(Drawn(database, Hole(database, {1}, {0.1}, {0}), 14),
              (std::vector<std::string>{"marker (0, 0, 0) 0.500000 e1",
                                        "circle (0, 0, 0) (0, 0, 1) 0.100000 e1",
                                        "circle (0, 0, -1) (0, 0, 1) 0.100000 e1",
                                        "line (0, 0, 0) (0, 0, 2) e1", "end"}));
    // A top diameter of 0 has nothing to outline in either style; a section
    // shorter than 2 still gets one stack.
    for (const std::int32_t style : {1, 2}) {
        SCOPED_TRACE(style);
        SetStyle(style);
        // The first section is not drawn but its length still counts, so the second one starts at
        // depth 1.5. Its diameter of 4 gives the radius 2 at both ends.
        const std::vector<std::string> drawn =
            Drawn(database, Hole(database, {1.5, 2}, {0, 4}, {8, 4}), 1);
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[1], "section cone k" + std::to_string(style) +
                                " (0, 0, -1.5) (0, 0, -1) 2 2 2 20x1 e1");
    }
    // Without a shape only the axis shows.
    EXPECT_EQ(Drawn(database, Hole(database, {}, {}, {}), 1),
              (std::vector<std::string>{"line (0, 0, 0) (0, 0, 2) e1", "end"}));

    // A shape key naming an entity of another class.
    const CEntityKey other = Hole(database, {}, {}, {});
    CEntityKey misnamed = kNoEntity;
    {
        CEntityHolderW<CDrillingData> hole(&database, kTypeDrillingData, misnamed);
        // The key is a valid one, but it leads to drilling data where a hole shape is expected.
        hole->shapeKey = other;
    }
    database.GetEntityStore().CommitEntity(misnamed);
    // A result of 0 from rfind means that the message starts with this text; what follows is left
    // open. The failure already comes when the evaluator is created, before anything is drawn.
    EXPECT_EQ(FailureText([&] {
                  CreateEvaluatorWithOptions(database, misnamed, 1, 1);
              }).rfind("Record is not of the expected type.", 0),
              0u);
}
