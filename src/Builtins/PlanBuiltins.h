#pragma once
#include <functional>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/EntityKey.h"

class CEntityDatabase;
class CMacroRuntimeContext;
class EvaPlan;

// The evaluator of a plan for the running macro, made on first use and kept
// for the rest of the run; a run without a database is the run-time error.
EvaPlan& GetPlanEvaluator(CMacroRuntimeContext& context, CEntityKey plan);

// Runs a read of the evaluator's value cache. A value cached under another
// type than the one asked for is the macro run-time error, not a bad cast
// that would leave the error family.
template <class TRead> void ReadCachedParameter(TRead read)
{
    try {
        read();
    } catch (const std::bad_cast&) {
        ThrowMacroRuntimeException(nullptr, 0);
    }
}

// The next plan of a source chain: a meta plan's "SourcePlan" input, else the
// plan's "MachiningPassesIn" as its evaluator reads it, when it declares it;
// null ends the chain. evaluatorOf gives the evaluator to read a plan with.
CEntityKey NextInSourceChain(CEntityDatabase& database, CEntityKey plan,
                             const std::function<EvaPlan&(CEntityKey)>& evaluatorOf);
