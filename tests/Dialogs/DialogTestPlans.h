/*
 * Supplies a small plan kind and helpers for dialog tests that need a plan with known parameters.
 * RegisterBuilderTestPlan has to run before an entity of that kind is requested, because the
 * database factory makes it through the function registered there. MakeCommittedEntity then gives
 * a plan of a chosen type, and DefinitionTexts flattens a plan's definitions so that two plans can
 * be compared as maps.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/PlanBase.h"

// A plan kind only these tests know, with a tolerance, a file name, an
// input, a parameter taken from the default plan and one kept from source.
inline constexpr std::int32_t kTypeBuilderTestPlan = 9951;
inline constexpr std::int32_t kParamTolerance = 6813;
inline constexpr std::int32_t kParamGeometryIn = 6806;
inline constexpr std::int32_t kParamStepdown = 6874;
inline constexpr std::int32_t kParamMachStepover = 6873;
inline constexpr std::int32_t kParamToolName = 7144;
inline constexpr std::int32_t kParamToolCornerRadius = 6845;
inline constexpr std::int32_t kParamToolHolderName = 7157;

class CBuilderTestPlan : public CPlanBase
{
public:
    // Everything is declared in the constructor, so an instance from the factory has its full set
    // of parameters and its unlinked geometry input from the start.
    CBuilderTestPlan() : CPlanBase(kTypeBuilderTestPlan)
    {
        DeclareDistanceParameter(kParamTolerance, 0.1, "true", "true", "Tolerance.");
        DeclareStringParameter(6807, "", "File name.");
        DeclareIntegerParameter(kParamStepdown, 5, "true", "true", "Taken from the defaults.", 1);
        DeclareDistanceParameter(kParamMachStepover, 2, "true", "true", "Stepover.");
        DeclareStringParameter(kParamToolName, "T", "Tool name.");
        DeclareDistanceParameter(kParamToolCornerRadius, 0, "true", "true", "Corner radius.");
        DeclareStringParameter(kParamToolHolderName, "H", "Holder name.");
        DeclareInput(kParamGeometryIn, kInputDependent, kNoEntity, false, "Geometry.");
    }
};

inline void RegisterBuilderTestPlan()
{
    // A static local is initialised once, however often tests call this, and since the function is
    // inline all test sources share the same one. The kind is therefore registered a single time
    // in each process.
    static const bool registered = [] {
        return CDatabaseFactory::Instance().Register(
            kTypeBuilderTestPlan,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CBuilderTestPlan>(); },
             0, 0, 9});
    }();
    (void)registered;
}

// A committed entity of the type.
inline CEntityKey MakeCommittedEntity(CEntityDatabase& database, std::int32_t type)
{
    CEntityKey key = kNoEntity;
    database.CreateEntity(static_cast<std::uint32_t>(type), key);
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// What a plan's definitions say, for comparing two plans.
inline std::map<std::int32_t, std::string> DefinitionTexts(CEntityDatabase& database,
                                                           CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    std::map<std::int32_t, std::string> texts;
    // Two maps are equal only if both plans define the same ids with the same default, validation
    // and enabled texts. A parameter missing from one plan shows up as a missing key.
    for (const auto& [id, definition] : plan->Definitions())
        texts[id] =
            definition.defaultText + "|" + definition.validationText + "|" + definition.enabledText;
    return texts;
}
