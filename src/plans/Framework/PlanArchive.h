#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "plans/Framework/PlanBase.h"

class EntityArchive;

// The plan record: a plan is stored as its differences from a fresh plan of
// its kind (default texts that differ, input keys, outputs) and rebuilt on
// load by applying them to a plan just constructed for the kind, so
// parameters a kind gained later keep their declared defaults.
void WritePlanToArchive(EntityArchive& archive, CPlanBase& plan);
void ReadPlanFromArchive(EntityArchive& archive, CPlanBase& plan);

void WritePlanIORecords(EntityArchive& archive, const std::vector<CPlanIORecord>& records);
// A later entry of an id replaces an earlier one.
void ReadParameterDefinitions(EntityArchive& archive,
                              std::map<std::int32_t, CParameterDefinition>& definitions);
void ReadPlanIORecords(EntityArchive& archive, std::vector<CPlanIORecord>& records);

// The archives that software 4.0 wrote carry no version word of some plan
// classes.
bool WrittenBySoftware40(EntityArchive& archive);
