#pragma once
#include <map>
#include <set>
#include <string>

// What docs/PLANS.md says, after the label of its dialog control, of a
// parameter whose plan has no help text and whose label alone ("Safe Z",
// "Enable") does not tell a user what it changes: by the parameter's name.
const std::map<std::string, std::string>& PlanLabelDescriptions();

// The parameters whose control follows another control's text in the dialog:
// their description stands without that text.
const std::set<std::string>& PlanLabelsOfOtherControls();
