#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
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

// Each parameter of each kind's template plan, with its kind and the
// template's other parameters.
template <class F> void ForEachTemplateParameter(F visit)
{
    SPlanFixture probe;
    for (std::int32_t kind = kTypeRasterPassesPlan; kind <= kTypeConvertToStockModelPlan; ++kind) {
        if (!IsPlanCategory(GetEntityCategory(kind)))
            continue;
        const CEntityKey key = probe.database.GetDefaultPlan(kind);
        if (key == kNoEntity)
            continue;
        CEntityHolderR<CPlanBase> plan(&probe.database, key);
        for (const auto& [id, definition] : plan->Definitions())
            visit(kind, id, definition, plan->Definitions());
    }
}

std::vector<SFewValued> FewValuedParametersOfEveryKind()
{
    std::vector<SFewValued> found;
    ForEachTemplateParameter([&](std::int32_t kind, std::int32_t id,
                                 const CParameterDefinition& definition, const auto&) {
        const std::string name = definition.GetName();
        const std::string& check = definition.validationText;
        if (check.find(name + "()") == std::string::npos || check.find("DDV_") != std::string::npos)
            return;
        std::vector<std::string> values;
        if (definition.TypeText() == "bool")
            values = {"false", "true"};
        else if (const SParameterChoices* choices = FindParameterChoices(id);
                 choices && definition.TypeText() == "int")
            for (std::size_t value = 0; value < choices->meanings.size(); ++value)
                values.push_back(std::to_string(value));
        if (!values.empty())
            found.push_back({kind, id, name, values});
    });
    return found;
}

// A parameter whose check is one bound of the DDV_ built-ins read from other
// parameters of its plan alone, as a bottom at most the top, and a value
// far on the wrong side of it, with the parameters the bound reads.
struct SBoundByOthers
{
    std::int32_t kind;
    std::int32_t id;
    std::string name;
    std::string value;
    std::vector<std::string> others;
};

std::vector<SBoundByOthers> BoundsByOtherParametersOfEveryKind()
{
    static const std::regex bound(R"(^DDV_(Min|Max)(Int|Real|Distance)(Ex)?\((\w+)\(\), *(.*)\)$)");
    std::vector<SBoundByOthers> found;
    ForEachTemplateParameter([&](std::int32_t kind, std::int32_t id,
                                 const CParameterDefinition& definition, const auto& definitions) {
        const std::string name = definition.GetName();
        std::smatch match;
        const std::string& check = definition.validationText;
        if (!std::regex_match(check, match, bound) || match[4] != name)
            return;
        const std::string bounds = match[5];
        // One bound alone: a second, of a number, may be the one that fails.
        if (bounds.find("DDV_") != std::string::npos)
            return;
        std::vector<std::string> others;
        for (const std::string_view called : NamesCalledIn(bounds))
            for (const auto& [otherId, other] : definitions)
                // A constant the plan keeps for itself is no parameter to
                // change, and the failure names none.
                if (otherId != id && other.GetName() == called &&
                    (!other.helpText.starts_with("DO NOT ADJUST") ||
                     !NamesCalledIn(other.defaultText).empty()))
                    others.emplace_back(called);
        if (others.empty())
            return;
        const bool integer = match[2] == "Int";
        const bool minimum = match[1] == "Min";
        found.push_back(
            {kind, id, name,
             integer ? (minimum ? "-1000000" : "1000000") : (minimum ? "-1000000.0" : "1000000.0"),
             others});
    });
    return found;
}

// The line told after the one that names the parameter as failed, where the
// kind's template plan with that one parameter set to value is validated:
// nothing where validation stops on an empty input some other check reads
// (not this check's words) or the parameter did not fail; empty where no
// line follows.
std::optional<std::string> ToldOfFailure(int kind, std::int32_t id, const std::string& name,
                                         const std::string& value)
{
    SPlanFixture fixture;
    CEntityKey key = kNoEntity;
    EXPECT_TRUE(fixture.database.CreateEntity(static_cast<std::uint32_t>(kind), key));
    const CEntityKey kindTemplate = fixture.database.GetDefaultPlan(kind);
    fixture.Edit(key, [&](CPlanBase& plan) {
        plan.CopyParametersFrom(*CEntityHolderR<CPlanBase>(&fixture.database, kindTemplate));
        plan.FindParameter(id)->defaultText = value;
    });
    EvaPlan evaluator(fixture.database, key);
    try {
        evaluator.ValidateParameters();
    } catch (const CException&) {
        return std::nullopt;
    }
    const std::vector<std::string> lines = fixture.ErrorLines();
    const std::string failed =
        "error: Validation of parameter " + name + " (" + std::to_string(id) + ") failed.";
    const auto line = std::ranges::find_if(
        lines, [&](const std::string& text) { return text.starts_with(failed); });
    if (line == lines.end())
        return std::nullopt;
    return line + 1 == lines.end() ? std::string() : *(line + 1);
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
            const std::optional<std::string> said =
                ToldOfFailure(parameter.kind, parameter.id, parameter.name, value);
            if (!said)
                continue;
            const std::string& told = *said;
            ASSERT_FALSE(told.empty()) << "nothing said what to change";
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

// Each kind's parameters whose check is a bound read from other parameters,
// as a raster's bottom at most its top, set far past it in the kind's
// template plan: the failure names the value and each parameter the bound
// reads with its value, so the user knows which of them to change. It once
// gave the bound's number alone and sent the user to change the value.
TEST(PlanKindChecks, BoundReadFromAnotherParameterNamesItWithItsValue)
{
    const std::vector<SBoundByOthers> parameters = BoundsByOtherParametersOfEveryKind();
    const auto raster = std::ranges::find_if(parameters, [](const SBoundByOthers& p) {
        return p.kind == kTypeRasterPassesPlan && p.name == "PosZLo";
    });
    ASSERT_NE(raster, parameters.end()) << "a raster's bottom is among them";
    bool rasterTold = false;
    for (const SBoundByOthers& parameter : parameters) {
        SCOPED_TRACE(std::to_string(parameter.kind) + " " + parameter.name);
        const std::optional<std::string> said =
            ToldOfFailure(parameter.kind, parameter.id, parameter.name, parameter.value);
        // Another parameter failed first: its own words.
        if (!said || said->empty())
            continue;
        const std::string& told = *said;
        if (told.find(": the input is empty") != std::string::npos)
            continue;
        if (parameter.kind == raster->kind && parameter.name == raster->name)
            rasterTold = true;
        EXPECT_NE(told.find(" fails its check "), std::string::npos) << told;
        EXPECT_NE(told.find("which reads " + parameter.name + " = "), std::string::npos) << told;
        for (const std::string& other : parameter.others)
            EXPECT_NE(told.find(other + " = "), std::string::npos) << other << ": " << told;
    }
    EXPECT_TRUE(rasterTold) << "a raster's bottom above its top fails naming the top";
}
