/*
 * Builds one shared set of fixed texts and expression fragments, which BuildPlanWords must create
 * before PlanWords hands out references to it.
 */
#include "plans/Framework/PlanWords.h"

#include "Core/ReleaseList.h"
#include "plans/Framework/ParameterCall.h"

namespace {
constexpr std::int32_t kMachiningPasses = 6832;
constexpr std::int32_t kToolpathNumber = 7445;

CLoadedGlobal<SPlanWords> g_words;
}  // namespace

// The tail must stay declared before the three prefixes, since members initialise in declaration
// order and each prefix copies it. It leaves its first parenthesis open after a trailing comma, so
// whoever uses a prefix appends the last argument and the closing parenthesis.
SPlanWords::SPlanWords()
    : undocumentedPlan("Kavrel undocumented plan"), alwaysTrue("true"), alwaysFalse("false"),
      quotedYes("\"Yes\""), unknown("Unknown"), yes("Yes"),
      undocumentedParameter("Kavrel undocumented parameter"),
      cuttingParameterCallTail("(GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(" +
                               MakeParameterCall(kMachiningPasses) + ", 0)), " +
                               MakeParameterCall(kToolpathNumber) + "), "),
      cuttingParameterRealListPrefix("GetCuttingParameterRealList" + cuttingParameterCallTail),
      cuttingParameterRealPrefix("GetCuttingParameterReal" + cuttingParameterCallTail),
      cuttingParameterIntPrefix("GetCuttingParameterInt" + cuttingParameterCallTail)
{
}

void BuildPlanWords()
{
    g_words.Build();
}

const SPlanWords& PlanWords()
{
    return g_words.Get();
}
