#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Support/LogCapture.h"
#include "plans/Framework/PlanBase.h"

// Type numbers no plan kind of the program uses.
inline constexpr std::int32_t kTypeToolTestPlan = 9911;
inline constexpr std::int32_t kTypeBareTestPlan = 9912;

inline constexpr std::int32_t kToolCutterDiameter = 7275;
inline constexpr std::int32_t kBitmapFarplane = 7276;
inline constexpr std::int32_t kMachiningPassesIn = 7088;
inline constexpr std::int32_t kMachiningPasses = 6832;
inline constexpr std::int32_t kSourcePlan = 6841;
inline constexpr std::int32_t kToolThickness = 6851;
inline constexpr std::int32_t kMetaIndices = 7299;

// A plan kind with names of its own for the two parameters every kind takes
// from the string table, so that its whole program compiles.
class CBareTestPlan : public CPlanBase
{
public:
    explicit CBareTestPlan(std::int32_t kind = kTypeBareTestPlan) : CPlanBase(kind)
    {
        FindParameter(kParamStrategy)->defaultText = "\"Test\"";
        FindParameter(kParamDefaultEntityLabel)->defaultText = "Strategy() + \" 1\"";
    }
};

// A tool parameter, a later parameter that fails validation, and one input.
class CToolTestPlan : public CBareTestPlan
{
public:
    CToolTestPlan() : CBareTestPlan(kTypeToolTestPlan)
    {
        DeclareDistanceParameter(kToolCutterDiameter, 6,
                                 MakeDistanceValidationValue(kMinDistanceEx, 0), "true",
                                 "The diameter of the cutter.");
        DeclareRealParameter(kBitmapFarplane, 1, "DDV_MinRealEx(%1, 100)", "true", "Far plane.");
        DeclareInput(kMachiningPassesIn, kInputDependent, kNoEntity, true, "The passes.");
    }
};

inline void RegisterTestPlanKinds()
{
    static const bool registered = [] {
        CDatabaseFactory& factory = CDatabaseFactory::Instance();
        factory.Register(kTypeToolTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                 return std::make_unique<CToolTestPlan>();
                                             },
                                             0, 0, 9});
        factory.Register(kTypeBareTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                 return std::make_unique<CBareTestPlan>();
                                             },
                                             0, 0, 9});
        return true;
    }();
    (void)registered;
}

// Binds the source to the plan's input of the id, declaring the input only
// for a kind that does not declare it itself: a second record of the id would
// hide the first from the plan's parameters.
inline void BindOrDeclareInput(CPlanBase& plan, std::int32_t id, CEntityKey source,
                               bool main = true)
{
    for (CPlanIORecord& record : plan.Inputs())
        if (record.parameterId == static_cast<std::uint32_t>(id)) {
            record.key = source;
            return;
        }
    plan.DeclareInput(id, kInputDependent, source, main, "");
}

// A database whose log lines are kept, with helpers to make plans in it.
struct SPlanFixture
{
    SPlanFixture() { RegisterTestPlanKinds(); }

    CEntityKey Create(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        if (!log.database.CreateEntity(static_cast<std::uint32_t>(type), key))
            throw std::runtime_error("the test plan could not be made");
        return key;
    }

    // Changes a plan in place; the write reference ends with the call.
    template <class F> void Edit(CEntityKey key, F change)
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&log.database, key);
        change(*plan);
    }

    std::vector<std::string> ErrorLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : log.window.Lines())
            if ((line.level & 0xFF) == kLogError)
                lines.push_back(line.text);
        return lines;
    }

    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
};
