#pragma once
#include <string>

// The text of docs/PLANS.md: every plan kind a macro may create, read from
// the template plan the database keeps of each kind (what CreatePlan starts
// from): its inputs, outputs and parameters with their types, units and
// default expressions. Parameters that most kinds share are listed once.
// Builds a database of its own; any thread may call it.
std::string PlansReferenceText();
