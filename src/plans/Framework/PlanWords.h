#pragma once
#include "Platform/CString.h"

// Fixed texts of the plan framework and the plan parameters, built at load
// and read-only afterwards.
struct SPlanWords
{
    SPlanWords();

    CString undocumentedPlan;  // description of a plan kind that has none
    CString alwaysTrue;        // the validation and enabled expression "true"
    CString alwaysFalse;
    CString quotedYes;  // "Yes" in double quotes
    CString unknown;
    CString yes;
    CString undocumentedParameter;  // help text of a parameter that has none
    // (GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(MachiningPasses(), 0)),
    // ToolpathNumber()),
    CString cuttingParameterCallTail;
    CString cuttingParameterRealListPrefix;
    CString cuttingParameterRealPrefix;
    CString cuttingParameterIntPrefix;
};

// At load: builds the words and pushes their release.
void BuildPlanWords();
const SPlanWords& PlanWords();
