#include "Machining/Drilling/EvaDrillingDataPlan.h"

#include <gtest/gtest.h>

#include <memory>

#include "Database/EntityStore.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Drilling/DrillingDataPlan.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"

namespace {
// The point of every IGES point entity here, which the program cannot read yet.
class EvaTestPoint : public EvaPoint
{
public:
    EvaTestPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlane)
        : EvaPoint(database, key, workPlane, 0, kNoEntity)
    {
        point = {static_cast<double>(key), 2, 3};
    }
};

std::unique_ptr<EvaBase> MakeTestPoint(CEntityDatabase& database, CEntityKey& key, CEntityKey& workPlane,
                                       std::int32_t, bool, CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    return std::make_unique<EvaTestPoint>(database, key, workPlane);
}

void BindInput(CEntityDatabase& database, CEntityKey plan, std::int32_t id, CEntityKey key)
{
    CEntityHolderW<CPlanBase> held;
    held.Attach(&database, plan);
    for (CPlanIORecord& input : held->Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(id))
            input.key = key;
}
}  // namespace

TEST(EvaDrillingDataPlan, PointEntitiesBehindTheGeometryPlanBecomeHoles)
{
    SCapturedLogDatabase captured;
    CEntityDatabase& database = captured.database;
    CEvaluatorFactory::Instance()->Register(116, &MakeTestPoint);
    auto committed = [&](std::int32_t type) {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(type), key));
        database.GetEntityStore().CommitEntity(key);
        return key;
    };
    const CEntityKey first = committed(116);
    const CEntityKey second = committed(116);
    const CEntityKey notAPoint = committed(kTypeDrillingData);
    const CEntityKey points = committed(kTypeEntityCollection);
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&database, points);
        EntityList keys(false);
        for (const CEntityKey key : {second, notAPoint, first, second})
            keys.Add(key);
        collection->AddKeys(keys);
    }
    // A detect top entities plan whose output lists them, read by the plan
    // that the drilling data plan names as its geometry.
    const CEntityKey topEntities = committed(5244);
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, topEntities);
        plan->BindOutput(7772, points, true, "Points");
    }
    const CEntityKey geometry = committed(kTypeDrillingDataTopFolderPlan);
    BindInput(database, geometry, kParamDrillingPlansIn, topEntities);

    const CEntityKey plan = committed(kTypeDrillingDataPlan);
    {
        const CEntityKey scratch = committed(kTypeDrillingDataTopFolderPlan);
        const std::unique_ptr<EvaPlan> other = EvaPlan::EvaPlanInteractive(database, scratch);
        CEntityHolderW<CPlanBase> held;
        held.Attach(&database, plan);
        held->CreateOutputs(*other);
        held->FindParameter(kParamDrillingLoadPointData)->defaultText = "true";
    }
    BindInput(database, plan, kParamSurfaces, geometry);
    {
        EvaDrillingDataPlan evaluator(database, plan);
        ASSERT_TRUE(evaluator.EvaluateAndCommit(nullptr));
    }
    CEntityHolderR<CPlanBase> held(&database, plan);
    CEntityHolderR<CDrillingDataCollection> output(&database, held->FindOutputKey(kParamDrillingData));
    ASSERT_EQ(output->GetMembers().Size(), 2u) << "in key order, each point once";
    const CEntityKey expected[] = {first, second};
    for (std::size_t i = 0; i < 2; ++i) {
        CEntityHolderR<CDrillingData> item(&database, output->GetMembers().Elements()[i]);
        EXPECT_EQ(item->position, (Cxyz<double>{static_cast<double>(expected[i]), 2, 3})) << i;
    }
}
