#include "Evaluator/EvaluatorFactory.h"

#include <gtest/gtest.h>

#include <thread>

#include "Evaluator/EvaTransformationMatrix.h"
#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"

namespace {

// Type numbers of this file's own creators.
constexpr std::int32_t kTypeDepthProbe = kTypeTestLine;
constexpr std::int32_t kTypeReplaced = 9921;

// An evaluator that records the depth it was built at.
class EvaDepthProbe : public EvaGeometryBase
{
public:
    EvaDepthProbe(CEntityDatabase& database, const CEntityKey& key, std::int32_t depth,
                  std::int32_t option)
        : EvaGeometryBase(database, key, kNoEntity, depth, kNoEntity), option(option)
    {
    }

    std::int32_t option;
};

std::unique_ptr<EvaBase> MakeProbeGeneral(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                          std::int32_t depth)
{
    return std::make_unique<EvaDepthProbe>(database, key, depth, -1);
}

std::unique_ptr<EvaBase> MakeProbeOptions(CEntityDatabase& database, CEntityKey& key,
                                          std::int32_t first, std::int32_t, std::int32_t depth)
{
    return std::make_unique<EvaDepthProbe>(database, key, depth, first);
}

std::unique_ptr<EvaBase> MakeProbeOptionsTwo(CEntityDatabase& database, CEntityKey& key,
                                             std::int32_t, std::int32_t second, std::int32_t depth)
{
    return std::make_unique<EvaDepthProbe>(database, key, depth, second);
}

void RegisterProbes()
{
    static const bool registered = [] {
        CEvaluatorFactory::Instance()->Register(kTypeDepthProbe, &MakeProbeGeneral);
        CEvaluatorFactory::Instance()->Register(kTypeDepthProbe, &MakeProbeOptions);
        return true;
    }();
    (void)registered;
}

TEST(CEvaluatorFactory, TypeWithoutCreatorGivesNullAndAnErrorLine)
{
    SEvaluatorDatabase db;
    CEntityKey line = kNoEntity;
    ASSERT_TRUE(db.database.CreateEntity(110, line));
    Quaternion orientation = IdentityOrientation();
    EXPECT_EQ(CreateEvaluator(db.database, line, orientation, 0), nullptr);
    CEntityKey missing = 987654;
    EXPECT_EQ(CreatePlanEvaluator(db.database, missing), nullptr);
    EXPECT_EQ(db.window.Texts(),
              (std::vector<std::string>{
                  "error: Cannot create an evaluator for unknown entity type 110.\n",
                  "error: Cannot create an evaluator for unknown entity type 1.\n"}));
}

TEST(CEvaluatorFactory, EntryPointsAddOneLevel)
{
    SEvaluatorDatabase db;
    RegisterProbes();
    CEntityKey line = MakeLine(db.database, {}, {1, 0, 0});
    Quaternion orientation = IdentityOrientation();
    const auto probe = [](const std::unique_ptr<EvaBase>& e) {
        return dynamic_cast<EvaDepthProbe*>(e.get());
    };
    const std::unique_ptr<EvaBase> at100 = CreateEvaluator(db.database, line, orientation, 99);
    ASSERT_NE(probe(at100), nullptr);
    EXPECT_EQ(probe(at100)->GetDepth(), 100);
    EXPECT_EQ(FailureText([&] { CreateEvaluator(db.database, line, orientation, 100); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
    // The options entry counts from the caller's depth too, so a drawing
    // evaluator that builds itself again cannot recurse without end.
    const std::unique_ptr<EvaBase> drawn = CreateEvaluatorWithOptions(db.database, line, 7, 8);
    ASSERT_NE(probe(drawn), nullptr);
    EXPECT_EQ(probe(drawn)->GetDepth(), 1);
    EXPECT_EQ(probe(drawn)->option, 7);
    EXPECT_EQ(probe(CreateEvaluatorWithOptions(db.database, line, 7, 8, 50))->GetDepth(), 51);
    EXPECT_EQ(FailureText([&] { CreateEvaluatorWithOptions(db.database, line, 7, 8, 100); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
    // The general and options creators give two evaluators of one entity.
    EXPECT_EQ(probe(CreateEvaluator(db.database, line, orientation, 0))->option, -1);
}

TEST(CEvaluatorFactory, SecondRegistrationOfAKindReplacesOnlyThatKind)
{
    CEvaluatorFactory& factory = *CEvaluatorFactory::Instance();
    factory.Register(kTypeReplaced, &MakeProbeOptions);
    factory.Register(kTypeReplaced, &MakeProbeGeneral);
    factory.Register(kTypeReplaced, &MakeProbeOptionsTwo);
    const CEvaluatorCreators* creators = factory.Find(kTypeReplaced);
    ASSERT_NE(creators, nullptr);
    EXPECT_EQ(creators->options, &MakeProbeOptionsTwo);
    EXPECT_EQ(creators->general, &MakeProbeGeneral);
    EXPECT_EQ(creators->plan, nullptr);
    EXPECT_EQ(creators->geometry, nullptr);
}

TEST(CEvaluatorFactory, TransformationMatrixHasAGeometryCreator)
{
    SEvaluatorDatabase db;
    const CEntityKey matrix = MakeMatrix(db.database, kIdentityRows, {1, 2, 3});
    EXPECT_NE(GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, matrix), nullptr);
}

// Runs in a fresh process, so that the two threads really are the first
// callers; the exit code tells whether they saw one factory.
void RaceForTheFirstFactory()
{
    CEvaluatorFactory* seen[2] = {};
    std::thread first([&] { seen[0] = CEvaluatorFactory::Instance(); });
    std::thread second([&] { seen[1] = CEvaluatorFactory::Instance(); });
    first.join();
    second.join();
    std::exit(seen[0] != nullptr && seen[0] == seen[1] ? 0 : 1);
}

TEST(CEvaluatorFactoryDeathTest, ThreadsRacingOnTheFirstCallGetOneFactory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RaceForTheFirstFactory(), testing::ExitedWithCode(0), "");
}

}  // namespace
