#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterChoices.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// A flag or a choice of the kind whose check reads it among other values,
// and the texts of its values.
struct SFewValued
{
    std::int32_t kind;
    std::int32_t id;
    std::string name;
    std::vector<std::string> values;
};

std::vector<SFewValued> FewValuedParametersOfEveryKind()
{
    SPlanFixture probe;
    std::vector<SFewValued> found;
    for (std::int32_t kind = kTypeRasterPassesPlan; kind <= kTypeConvertToStockModelPlan; ++kind) {
        if (!IsPlanCategory(GetEntityCategory(kind)))
            continue;
        const CEntityKey key = probe.database.GetDefaultPlan(kind);
        if (key == kNoEntity)
            continue;
        CEntityHolderR<CPlanBase> plan(&probe.database, key);
        for (const auto& [id, definition] : plan->Definitions()) {
            const std::string name = definition.GetName();
            const std::string& check = definition.validationText;
            if (check.find(name + "()") == std::string::npos ||
                check.find("DDV_") != std::string::npos)
                continue;
            std::vector<std::string> values;
            if (definition.TypeText() == "bool")
                values = {"false", "true"};
            else if (const SParameterChoices* choices = FindParameterChoices(id);
                     choices && definition.TypeText() == "int")
                for (std::size_t value = 0; value < choices->meanings.size(); ++value)
                    values.push_back(std::to_string(value));
            if (!values.empty())
                found.push_back({kind, id, name, values});
        }
    }
    return found;
}
}  // namespace

// Each kind's flags and choices whose checks read them, as a linking's
// direction under the passes it links, set to each of their values in the
// kind's template plan: where one is refused, what the user is told to
// change is that parameter, with the values it takes, and not only the
// other values the check reads. An input the template leaves empty is told
// as that instead.
TEST(PlanKindChecks, RefusedFlagOrChoiceIsNamedAsWhatToChange)
{
    const std::vector<SFewValued> parameters = FewValuedParametersOfEveryKind();
    const auto rest = std::ranges::find_if(parameters, [](const SFewValued& p) {
        return p.kind == kTypeRestFinishingPassesLinkingPlan && p.name == "LinkDirectionStyle";
    });
    ASSERT_NE(rest, parameters.end()) << "the rest finishing linking's direction is among them";
    for (const SFewValued& parameter : parameters) {
        for (const std::string& value : parameter.values) {
            SCOPED_TRACE(std::to_string(parameter.kind) + " " + parameter.name + " " + value);
            SPlanFixture fixture;
            CEntityKey key = kNoEntity;
            ASSERT_TRUE(
                fixture.database.CreateEntity(static_cast<std::uint32_t>(parameter.kind), key));
            const CEntityKey kindTemplate = fixture.database.GetDefaultPlan(parameter.kind);
            fixture.Edit(key, [&](CPlanBase& plan) {
                plan.CopyParametersFrom(
                    *CEntityHolderR<CPlanBase>(&fixture.database, kindTemplate));
                plan.FindParameter(parameter.id)->defaultText = value;
            });
            EvaPlan evaluator(fixture.database, key);
            try {
                evaluator.ValidateParameters();
            } catch (const CException&) {
                // An empty input some other check reads: not this check's words.
                continue;
            }
            const std::vector<std::string> lines = fixture.ErrorLines();
            const std::string failed = "error: Validation of parameter " + parameter.name + " (" +
                                       std::to_string(parameter.id) + ") failed.";
            const auto line = std::ranges::find_if(
                lines, [&](const std::string& text) { return text.starts_with(failed); });
            if (line == lines.end())
                continue;
            ASSERT_NE(line + 1, lines.end()) << "nothing said what to change";
            const std::string& told = *(line + 1);
            // A check that reads an input left empty names the input to
            // give, never the "<null>" it reads.
            EXPECT_EQ(told.find("<null>"), std::string::npos) << told;
            if (told.find(": the input is empty") != std::string::npos)
                continue;
            EXPECT_TRUE(told.find("Give " + parameter.name + " ") != std::string::npos ||
                        told.find("Leave " + parameter.name + " out") != std::string::npos)
                << told;
        }
    }
}
