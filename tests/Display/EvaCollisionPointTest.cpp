/*
 * Checks the angles that turn a marker towards a direction, and a collision point's way through
 * saving, loading, drawing and visiting. The point is saved to an archive, loaded into a database
 * and drawn by its evaluator onto a recording target.
 */
#include "Display/EvaCollisionPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Display/OrientedMarker.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Support/LoadedEntities.h"
#include "Support/OffscreenContext.h"
#include "Support/RecordingDrawTarget.h"
#include "Tessellation/CollisionPoint.h"

TEST(OrientedMarkerAngles, PitchAndHeadingOfADirection)
{
    struct Case
    {
        Cxyz<float> direction;
        double pitchDegrees, headingDegrees;
    };
    const Case cases[] = {
        {{0, 1, 0}, -90, 0},
        {{0, 0, 1}, 0, 0},
        {{1, 0, 0}, 0, 90},
        {{0, -1, 0}, 90, 0},
        {{0, 2, 0}, -90, 0},  // not unit length: clamped before the arcsine
        {{0.0005f, 1, -0.0005f}, -90, 0},
    };
    // The pitch is minus the arcsine of y and the heading turns from +Z towards +X. In the last
    // case x and z are too small to give a useful heading, so 0 is expected and not the 135
    // degrees that their ratio suggests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction.x * 100 + c.direction.y * 10 + c.direction.z);
        const SMarkerOrientation turn = OrientedMarkerAngles(c.direction);
        EXPECT_NEAR(turn.pitch * 180 / M_PI, c.pitchDegrees, 1e-9);
        EXPECT_NEAR(turn.heading * 180 / M_PI, c.headingDegrees, 1e-9);
    }
}

TEST(EvaCollisionPoint, KeepsItsPointsToTheBitAndDrawsAMarker)
{
    CCollisionPoint written;
    // Values without a short decimal form, one of them a single float step above 0.6, so any
    // rounding on the way would change the bits.
    const Cxyz<float> position{0.1f, -1e-7f, 3.3333333f};
    const Cxyz<float> direction{std::nextafter(0.6f, 1.0f), 0, -0.8f};
    written.Set(position, direction);
    CMemoryArchive archive;
    written.Save(archive);
    CEntityDatabase database;
    CEntityKey key = LoadInto<CCollisionPoint>(database, kTypeCollisionPoint, archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    {
        CEntityHolderR<CCollisionPoint> read(&database, key);
        EXPECT_EQ(std::memcmp(&read->position, &position, sizeof position), 0);
        EXPECT_EQ(std::memcmp(&read->direction, &direction, sizeof direction), 0);
    }

    COffscreenContext gl;
    const auto evaluator = CreateEvaluatorWithOptions(database, key, 1, 1);
    auto& point = dynamic_cast<EvaTessBase&>(*evaluator);
    CRecordingDrawTarget target(&database);
    point.Draw(target, 1.0f);
    // The text shows 0.6 for the direction because it is rounded; only the memory comparison above
    // can see the extra step.
    EXPECT_EQ(target.calls, (std::vector<std::string>{
                                "oriented marker (0.1, -1e-07, 3.33333) (0.6, 0, -0.8)", "end"}));
    struct SRecorder : CPointVisitor
    {
        void AddPoint(const Cxyz<float>& p, std::int32_t) override { points.push_back(p); }
        std::vector<Cxyz<float>> points;
    } visited;
    point.VisitPoints(visited);
    EXPECT_EQ(visited.points, (std::vector<Cxyz<float>>{position}));
}
