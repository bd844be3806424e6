#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Support/LogCapture.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

// A machining plan kind only these tests know. Its constructor runs the
// declarations of the current recipe, so each test gives its plans the groups
// it checks; fresh plans made while the recipe stands (the archive's
// comparison plan among them) get the same ones.
inline constexpr std::int32_t kTypeRecipePlan = 9985;

using PlanRecipe = std::function<void(CPlanBase&)>;

inline PlanRecipe& CurrentRecipe()
{
    static PlanRecipe recipe;
    return recipe;
}

// The kind that PlanTypeNumber answers for plans made now; 0 keeps the
// recipe plan's own.
inline std::int32_t& CurrentPlanKind()
{
    static std::int32_t kind = 0;
    return kind;
}

class CRecipePlan : public CMachiningBasePlan
{
public:
    CRecipePlan() : CMachiningBasePlan(kTypeRecipePlan)
    {
        FindParameter(kParamStrategy)->defaultText = "\"Recipe\"";
        FindParameter(kParamDefaultEntityLabel)->defaultText = "Strategy()";
        if (CurrentRecipe())
            CurrentRecipe()(*this);
    }

    std::int32_t GetPlanType() override
    {
        return m_shownKind ? m_shownKind : CMachiningBasePlan::GetPlanType();
    }

private:
    std::int32_t m_shownKind = CurrentPlanKind();
};

inline void RegisterRecipePlan()
{
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeRecipePlan,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CRecipePlan>(); }, 0, 0,
         9});
    (void)registered;
}

// Plans of recipes in one database, evaluated afresh on every question.
struct SRecipeDatabase
{
    SRecipeDatabase() { RegisterRecipePlan(); }
    ~SRecipeDatabase()
    {
        CurrentRecipe() = nullptr;
        CurrentPlanKind() = 0;
    }

    CEntityKey Make(const PlanRecipe& recipe, std::int32_t shownKind = 0)
    {
        CurrentRecipe() = recipe;
        CurrentPlanKind() = shownKind;
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeRecipePlan), key))
            throw std::runtime_error("the recipe plan could not be made");
        return key;
    }

    // Changes a plan in place; the write reference ends with the call.
    template <class F> void Edit(CEntityKey key, F change)
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        change(*plan);
    }

    void SetText(CEntityKey key, std::int32_t id, const CString& text)
    {
        Edit(key, [&](CPlanBase& plan) {
            CParameterDefinition* definition = plan.FindParameter(id);
            if (!definition)
                throw std::runtime_error("the plan does not declare " + std::to_string(id));
            definition->defaultText = text;
        });
    }

    void BindInput(CEntityKey key, std::int32_t id, CEntityKey input)
    {
        Edit(key, [&](CPlanBase& plan) {
            for (CPlanIORecord& record : plan.Inputs())
                if (record.parameterId == static_cast<std::uint32_t>(id))
                    record.key = input;
        });
    }

    // A fresh evaluator's value of the parameter; raises when it has none.
    template <class T>
    T Value(CEntityKey key, std::int32_t id, bool (EvaPlan::*get)(std::int32_t, T&))
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        T value{};
        if (!(evaluator.*get)(id, value))
            throw std::runtime_error("no value for " + std::to_string(id));
        return value;
    }

    double Real(CEntityKey key, std::int32_t id)
    {
        return Value(key, id, &EvaPlan::EvaluateRealParameter);
    }
    int Int(CEntityKey key, std::int32_t id)
    {
        return Value(key, id, &EvaPlan::EvaluateIntParameter);
    }
    bool Bool(CEntityKey key, std::int32_t id)
    {
        return Value(key, id, &EvaPlan::EvaluateBoolParameter);
    }
    CString String(CEntityKey key, std::int32_t id)
    {
        return Value(key, id, &EvaPlan::EvaluateStringParameter);
    }
    std::vector<double> Reals(CEntityKey key, std::int32_t id)
    {
        const RealList list = Value(key, id, &EvaPlan::GetRealListParameter);
        return {list.Elements().begin(), list.Elements().end()};
    }

    // The parameter's own validation, as a run checks it.
    bool Valid(CEntityKey key, std::int32_t id)
    {
        EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
        bool valid = false;
        return evaluator.EvaluateBoolFunction(evaluator.FindDefinition(id).GetValidateName(),
                                              valid) &&
               valid;
    }

    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
};
