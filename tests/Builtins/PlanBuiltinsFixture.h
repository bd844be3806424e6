#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Builtins/BuiltinTestSupport.h"
#include "plans/Framework/PlanTestSupport.h"

inline constexpr std::int32_t kTypeChainTestPlan = 9913;

// A plan that only reads passes: the link of a source chain.
class CChainTestPlan : public CBareTestPlan
{
public:
    CChainTestPlan() : CBareTestPlan(kTypeChainTestPlan)
    {
        DeclareInput(kMachiningPassesIn, kInputDependent, kNoEntity, true, "The passes.");
    }
};

inline void RegisterChainTestPlan()
{
    static const bool registered = [] {
        CDatabaseFactory::Instance().Register(
            kTypeChainTestPlan,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CChainTestPlan>(); }, 0,
             0, 9});
        return true;
    }();
    (void)registered;
}

// A database with test plans and macro code run over it; the macro's
// functions take one entity argument.
struct SPlanMacroFixture : SPlanFixture
{
    SPlanMacroFixture() { RegisterChainTestPlan(); }

    void Compile(const std::string& source)
    {
        context.reset();
        environment = std::make_unique<CMacroEnvironment>(&database, &sink);
        compiled = environment->CompileString(source, "t");
        context = std::make_unique<CMacroRuntimeContext>(*environment, &database);
    }

    // The value of the function for the key as a list literal, or the failure
    // text of what it raised.
    std::string Call(const std::string& function, const std::string& typeWord, CEntityKey key)
    {
        return CallWith(function, typeWord, {key});
    }

    // As Call, with the keys as one entity list argument.
    std::string CallWith(const std::string& function, const std::string& typeWord,
                         const std::vector<CEntityKey>& keys)
    {
        const std::unique_ptr<MList> result = MakeListFor(typeWord);
        EntityList argument;
        for (const CEntityKey key : keys)
            argument.Add(key);
        bool ran = false;
        const std::string failure =
            FailureText([&] { ran = context->CallFunction(function, result.get(), {&argument}); });
        if (failure != "<no exception>")
            return failure;
        return ran ? result->ToText() : "not run";
    }

    void BindInput(CEntityKey plan, CEntityKey input)
    {
        Edit(plan, [&](CPlanBase& p) { p.Inputs().front().key = input; });
    }

    CBuiltinMessageSink sink;
    std::unique_ptr<CMacroEnvironment> environment;
    std::unique_ptr<CMacroRuntimeContext> context;
    bool compiled = false;
};
