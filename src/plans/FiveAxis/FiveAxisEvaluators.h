#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"
#include "plans/Framework/EvaPlan.h"

// The evaluator of every five-axis kind. The motion is computed by an engine
// outside this library, which this edition does not have: a run that passed
// validation commits the two outputs empty and fails with a message that
// says so, rather than failing silently.
class EvaFiveAxisBasePlan : public EvaPlan
{
public:
    using EvaPlan::EvaPlan;
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

class EvaFiveAxisParallelCutsPlan : public EvaFiveAxisBasePlan
{
public:
    using EvaFiveAxisBasePlan::EvaFiveAxisBasePlan;
};

class EvaFiveAxisMorphBetweenSurfacesPlan : public EvaFiveAxisBasePlan
{
public:
    using EvaFiveAxisBasePlan::EvaFiveAxisBasePlan;
};

class EvaFiveAxisConversionPlan : public EvaFiveAxisBasePlan
{
public:
    using EvaFiveAxisBasePlan::EvaFiveAxisBasePlan;
};

class EvaFiveAxisSwarfMachiningPlan : public EvaFiveAxisBasePlan
{
public:
    using EvaFiveAxisBasePlan::EvaFiveAxisBasePlan;
};

// The evaluator creators of the five-axis plans, handed to the evaluator
// factory at load.
std::span<const SEvaluatorCreatorRow> FiveAxisEvaluatorCreators();
