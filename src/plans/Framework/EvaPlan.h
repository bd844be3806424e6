#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Evaluator/evaBase.h"
#include "Macro/CallingFrame.h"
#include "plans/Framework/EntityHolders.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CExceptionSourceLocation;
class CMacroEnvironment;
class CMacroRuntimeContext;
class CParameterDefinition;
class LiveWorkUnit;
struct SParameterProgram;

// The evaluator of one plan: it holds the plan for reading while it lives,
// has the plan's parameter program in an environment of its own (compiled,
// or one that the database's cache kept from an earlier evaluator of a plan
// of the same declarations) and reads parameters by id, typed and cached,
// falling back on the plans its plan works on (source plans) for ids its
// plan does not declare. Plan kinds derive from it and compute their outputs
// in Evaluate. One thread at a time uses an evaluator; it has no lock.
class EvaPlan : public EvaBase
{
public:
    struct SInteractive
    {
    };

    // The form the evaluator factory makes for a run. An entity that is not
    // a plan raises 5726, as a typed read reference does.
    EvaPlan(CEntityDatabase& database, CEntityKey planKey);
    // The form dialogs, built-ins and the queue make to read parameters.
    EvaPlan(CEntityDatabase& database, CEntityKey planKey, SInteractive);
    static std::unique_ptr<EvaPlan> EvaPlanInteractive(CEntityDatabase& database,
                                                       CEntityKey planKey);
    ~EvaPlan() override;
    EvaPlan(const EvaPlan&) = delete;
    EvaPlan& operator=(const EvaPlan&) = delete;

    // Computes the plan's outputs; the base computes nothing and answers false.
    virtual bool Evaluate(LiveWorkUnit* workUnit);
    // Evaluate, then commits the output entities whatever it answered (except
    // for the kinds that commit their own).
    bool EvaluateAndCommit(LiveWorkUnit* workUnit);
    // Once a run that Evaluate completed, before its outputs are committed:
    // what a kind found over the whole run and tells once, then where it
    // says why its outputs came out empty.
    virtual void TellRunFindings() {}
    virtual void ExplainEmptyOutputs() {}
    // A log line of something a kind met in building its evaluator from the
    // parameters, told when the run starts: the parameters' checks run after
    // the evaluator is built, and a value they refuse is told by them alone,
    // not first by a warning of what it would have done.
    void TellOnceChecked(std::int32_t level, CString text);
    // Before the parameters are checked: why the plan's inputs cannot give
    // what it reads, where its parameters' checks would blame a value
    // computed from them instead; empty when they can.
    virtual CString InputsProblem() { return {}; }
    // Once the parameters are checked: a warning that the inputs hold
    // nothing for the plan to make (boundaries left open hold no inside),
    // told in place of a run, which would make from them what they do not
    // hold; empty when they hold something.
    virtual CString InputsHoldNothing() { return {}; }
    // Each declared parameter's validation function in id order; logs message
    // 6883 for the first that fails and evaluates no further; when its
    // function calls other parameters of the plan, 4348 lists their values.
    bool ValidateParameters();

    // The one road from an id to its value: the plan's function of the
    // parameter, else the source plans depth-first. The list's class chooses
    // the conversion. False for an id nobody declares or a function that is
    // missing or stopped; a macro error passes through.
    bool EvaluateParameter(std::uint32_t id, MList& result);
    // A bool function of the program by name; false, value untouched, when it
    // is missing or yields nothing.
    bool EvaluateBoolFunction(const CString& name, bool& value);
    // Empties the cache, then recompiles the parameter's value function from
    // the text in this evaluator only; the plan keeps its own text.
    bool SetParameterExpression(std::int32_t id, const CString& text);
    // Makes the global of an entity parameter hold exactly the key.
    bool SetInputEntities(std::int32_t id, CEntityKey key);
    void ClearParameterCache();

    bool IsParameterDeclared(std::int32_t id) const;
    const CParameterDefinition& FindDefinition(std::int32_t id) const;  // a declared id only
    CPlanBase& GetPlan() const { return *m_plan; }
    // Hides the evaluator base's reference form: plan code passes pointers.
    CEntityDatabase* GetDatabase() const { return m_database; }
    CEntityKey GetPlanKey() const { return m_planKey; }
    CEntityDatabase& Database() const { return *m_database; }
    CEntityKey PlanKey() const { return m_planKey; }
    CMacroEnvironment& Environment() const;
    CMacroRuntimeContext& RunContext() const;

    // Gives the parameter program back to the database's cache while this
    // evaluator reads only values it has cached, so that the evaluators it
    // makes meanwhile for plans of the same declarations (the siblings a
    // plan compares itself with) take it over instead of compiling one of
    // their own. The next read that needs a program takes one again, with
    // the user variables this evaluator started with. A program that is
    // this evaluator's own (an expression set in it, inputs bound anew, one
    // not fit for reuse) is kept.
    void LendParameterProgram();

    void RecordSourcePlan();
    void AddSourcePlan(CEntityKey key);

    // Find: the cached value; false when absent; std::bad_cast when the id
    // holds another type. Evaluate: through EvaluateParameter; a scalar needs
    // at least one element. Cache: keeps the first value stored for an id.
    bool FindCachedIntParameter(std::int32_t id, int& value) const;
    bool EvaluateIntParameter(std::int32_t id, int& value);
    bool CacheIntParameter(std::int32_t id, int value);
    bool TryGetIntParameter(std::int32_t id, int& value);
    int GetIntParameter(std::int32_t id);

    bool FindCachedRealParameter(std::int32_t id, double& value) const;
    bool EvaluateRealParameter(std::int32_t id, double& value);
    bool CacheRealParameter(std::int32_t id, double value);
    bool TryGetRealParameter(std::int32_t id, double& value);
    double GetRealParameter(std::int32_t id);
    double GetAngleParameter(std::int32_t id);  // the degrees read, in radians

    bool FindCachedBoolParameter(std::int32_t id, bool& value) const;
    bool EvaluateBoolParameter(std::int32_t id, bool& value);
    bool CacheBoolParameter(std::int32_t id, bool value);
    bool TryGetBoolParameter(std::int32_t id, bool& value);
    bool GetBoolParameter(std::int32_t id);

    bool FindCachedStringParameter(std::int32_t id, CString& value) const;
    bool EvaluateStringParameter(std::int32_t id, CString& value);
    bool CacheStringParameter(std::int32_t id, const CString& value);
    bool TryGetStringParameter(std::int32_t id, CString& value);
    CString GetStringParameter(std::int32_t id);

    bool FindCachedEntityKey(std::int32_t id, CEntityKey& value) const;
    bool EvaluateEntityKey(std::int32_t id, CEntityKey& value);
    bool CacheEntityKey(std::int32_t id, CEntityKey value);
    bool TryGetEntityKeyParameter(std::int32_t id, CEntityKey& value);

    bool FindCachedRealListParameter(std::int32_t id, RealList& list) const;
    bool CacheRealListParameter(std::int32_t id, const RealList& list);
    bool GetRealListParameter(std::int32_t id, RealList& list);
    bool FindCachedIntListParameter(std::int32_t id, IntList& list) const;
    bool CacheIntListParameter(std::int32_t id, const IntList& list);
    bool GetIntListParameter(std::int32_t id, IntList& list);
    bool FindCachedStringListParameter(std::int32_t id, StringList& list) const;
    bool SetStringListParameter(std::int32_t id, const StringList& list);
    bool GetStringListParameter(std::int32_t id, StringList& list);
    bool FindCachedBoolListParameter(std::int32_t id, BoolList& list) const;
    bool CacheBoolListParameter(std::int32_t id, const BoolList& list);
    bool GetBoolListParameter(std::int32_t id, BoolList& list);
    bool FindCachedPointListParameter(std::int32_t id, PointList& list) const;
    bool CachePointListParameter(std::int32_t id, const PointList& list);
    bool GetPointListParameter(std::int32_t id, PointList& list);

    // The text of the parameter's current value (reading it fills the cache);
    // false when it has none, and for types without a text.
    bool GetParameterValueText(std::int32_t id, CString& text);
    // The text of the parameter's value, or "unknown." when it has none or
    // reading it fails.
    CString ValueTextOrUnknown(std::int32_t id);
    // Runs the declared parameter's check: true when it passes. Its number
    // prompts name the parameter and its value. A run-time error in the check
    // is thrown. emptyRange, when given, tells whether the check met a range
    // that no value passes.
    bool CheckParameter(std::int32_t id, bool* emptyRange = nullptr);
    // The parameters each one's value is computed from; of the values given
    // outright whose checks read only such values, the ones they read; and
    // those checked so far.
    struct SValidationOrder
    {
        std::map<std::int32_t, std::vector<std::int32_t>> computedFrom;
        std::map<std::int32_t, std::vector<std::int32_t>> checkReads;
        std::set<std::int32_t> checked;
    };
    // Checks a value given outright once, after the values of that kind its
    // check reads: false at the first that fails.
    bool ValidateGivenValue(std::int32_t id, SValidationOrder& order);
    // Logs that the value its check refuses is the user's to change, or,
    // where it has none, that its text gives none.
    void ReportRefusedValue(const CParameterDefinition& definition);
    // Logs what to give where the corner radius fails the ball nose test
    // that is its whole check; false for any other parameter or check.
    bool ExplainBallNoseNeeded(const CParameterDefinition& definition);
    // Logs the values a flag or a choice takes where its check reads it,
    // and with which values of what else the check reads; false for any
    // other parameter or check, and where no value or every one passes.
    bool ExplainOnlyValueAdmitted(const CParameterDefinition& definition);
    // Whether the check passes with the value's text as the parameter's;
    // the parameter keeps its own text.
    bool PassesWithValue(const CParameterDefinition& definition, const CString& value);
    // What the check reads besides the parameter, for the user to change.
    CString CheckReadsText(const CParameterDefinition& definition);
    // Checks the parameter, logging a failure and what to change.
    bool ValidateParameter(std::int32_t id);
    // The same through the function of the check, or of a part of it, given.
    bool ValidateParameter(std::int32_t id, const CString& check);
    // A parameter that picks one of a few ways of working takes one of its
    // values; another is no way at all, and the user hears which ones there
    // are. True for every other parameter.
    bool IsOneOfItsChoices(std::int32_t id);
    // A real the user gives is a finite number; one whose text computes no
    // number or one too large is refused naming the text. True for every
    // other parameter.
    bool IsFiniteIfANumber(std::int32_t id);
    // A record that computing id reads is not there (error is "Record is
    // not of expected type."; any other is left alone): names on error the
    // parameter whose own computation missed it, the deepest of those id
    // calls that fails while all it calls have values, and logs what that
    // one is computed from and that a value of its own needs no computing.
    void ExplainMissingRecord(std::int32_t id, CExceptionSourceLocation& error);
    // The inputs holding nothing that the check reads, itself or through
    // the parameters it calls, by name in declaration order.
    std::vector<CString> EmptyInputsTheCheckReads(const CParameterDefinition& definition);

private:
    // CheckParameter through the function of the check, or of a part of it.
    bool RunCheck(std::int32_t id, const CString& check, bool* emptyRange);
    std::int32_t ParameterMissingARecord(std::int32_t id, std::set<std::int32_t>& tried);
    // 4348 with the parameters the failed value is computed from; for a
    // range no value passes, 4357 with those its check's ends come from;
    // for a check that reads others, a bound of the DDV_ built-ins among
    // them, 4362 with each and its value.
    void ReportInputsOfFailedParameter(std::int32_t id, const CParameterDefinition& definition,
                                       bool emptyRange);
    // "Name = value" of each parameter of the plan that id's function calls,
    // or that the text calls.
    CString InputsText(std::int32_t id, std::set<std::int32_t>& named);
    CString InputsText(const CString& text, std::int32_t id, std::set<std::int32_t>& named);
    // Whether a bound of the DDV_ built-ins that refused the value comes
    // from another parameter the user may change, not from a number.
    bool BoundFromAnotherParameter(const CParameterDefinition& definition);
    struct SSourcePlan
    {
        CEntityKey key;
        std::shared_ptr<EvaPlan> evaluator;  // made on the first request it serves
    };

    EvaPlan(CEntityDatabase& database, CEntityKey planKey, bool interactive);
    // The search with the plans already asked, so that source plans that
    // name each other end the search instead of recursing without end.
    bool EvaluateParameterAvoiding(std::uint32_t id, MList& result, std::set<CEntityKey>& asked);
    template <class TValue> bool FindCached(std::int32_t id, TValue& value) const;
    template <class TValue> bool Cache(std::int32_t id, const TValue& value);
    template <class TList, class TValue> bool EvaluateScalar(std::int32_t id, TValue& value);
    template <class TList, class TValue> bool TryGetScalar(std::int32_t id, TValue& value);
    template <class TList> bool GetList(std::int32_t id, TList& list);
    // Takes a program again after lending it.
    void HoldProgram() const;

    CEntityDatabase* m_database;
    CEntityKey m_planKey;
    CPlanBase* m_plan;  // the held entity
    // Null while lent; taken again on first need, also by const readers.
    mutable std::unique_ptr<SParameterProgram> m_program;
    mutable std::unique_ptr<CMacroRuntimeContext> m_runContext;
    std::map<std::int64_t, CString> m_lentVariables;  // while lent
    bool m_inputsRebound = false;
    std::vector<SSourcePlan> m_sourcePlans;  // in the order added
    std::map<std::int32_t, std::any> m_valueCache;
    // The number checks that refused the value in the last check run.
    std::vector<SFailedBound> m_failedBounds;
    std::vector<std::pair<std::int32_t, CString>> m_toldOnceChecked;  // level, text
};
