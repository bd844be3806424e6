#pragma once
#include <map>
#include <string>

// What docs/PLANS.md says of a parameter that its plan leaves undescribed,
// by the parameter's name.
const std::map<std::string, std::string>& PlanParameterNotes();
