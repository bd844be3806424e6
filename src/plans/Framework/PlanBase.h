#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Database/EntityBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "Macro/MacroType.h"
#include "Platform/CString.h"

class CMacroEnvironment;
class CMacroRuntimeContext;
class EntityArchive;
class EvaPlan;

// Parameters every plan declares.
inline constexpr std::int32_t kParamStrategy = 7015;
inline constexpr std::int32_t kParamDefaultEntityLabel = 7131;
inline constexpr std::int32_t kParamPlanInstance = 7300;
inline constexpr std::int32_t kParamCaption = 7452;
// An output that older post-processor and toolsheet plans still carry; it
// has no registered name.
inline constexpr std::int32_t kParamRetiredOutput = 6781;

// Input kinds: a plan waits for the entities of its dependent inputs.
inline constexpr std::int32_t kInputDependent = 0;
inline constexpr std::int32_t kInputIndependent = 1;
inline constexpr std::int32_t kOutputKind = 1;

// One binding of an entity parameter of a plan to the key of an entity it
// reads (an input) or writes (an output).
struct CPlanIORecord
{
    static void Write(EntityArchive& archive, const CPlanIORecord& record);
    static void Read(EntityArchive& archive, CPlanIORecord& record);

    std::uint32_t parameterId = 0;
    std::int32_t kind = kInputDependent;  // outputs are always kOutputKind
    CEntityKey key = kNoEntity;
    bool flag = false;  // given at declaration and stored; read by no plan operation
};

// The database entity behind every plan kind: parameters declared by id, each
// a macro expression with its validation and enabled expressions, and the
// input and output records that bind entity parameters to keys. Kinds declare
// their parameters in their constructors, where the first declaration of an
// id wins. After construction a plan is reached only through the database's
// references; nothing here takes a lock of its own.
class CPlanBase : public CEntityBase
{
public:
    explicit CPlanBase(std::int32_t planKind);
    ~CPlanBase() override;

    // Declarations answer true also when they change nothing: an id without a
    // registered name, or one already declared, is left as it was.
    bool DeclareParameter(std::int32_t id, const CMacroType& type, std::int32_t unitKind,
                          const CString& defaultText, const CString& validationTemplate,
                          const CString& enabledText, const CString& helpText, std::int32_t flag);
    bool DeclareIntegerParameter(std::int32_t id, std::int32_t value,
                                 const CString& validationTemplate, const CString& enabledText,
                                 const CString& helpText, std::int32_t flag);
    bool DeclareRealParameter(std::int32_t id, double value, const CString& validationTemplate,
                              const CString& enabledText, const CString& helpText);
    bool DeclareDistanceParameter(std::int32_t id, double millimetres,
                                  const CString& validationTemplate, const CString& enabledText,
                                  const CString& helpText);
    bool DeclareAngleParameter(std::int32_t id, double degrees, const CString& validationTemplate,
                               const CString& enabledText, const CString& helpText);
    bool DeclareStringParameter(std::int32_t id, const CString& text, const CString& helpText);
    bool DeclareInput(std::int32_t id, std::int32_t kind, CEntityKey key, bool flag,
                      const CString& helpText);
    // Appends a record even when the id is bound already.
    bool BindOutput(std::int32_t id, CEntityKey key, bool flag, const CString& helpText);
    // Creates the output entity, uncommitted, named after the output, and binds
    // it; false, binding nothing, when the database cannot create the type.
    bool CreateOutput(std::int32_t id, std::int32_t typeNumber, bool flag, const CString& helpText);
    // False for an undeclared id, an input or output, or an entity parameter.
    bool AddAdvancedParameter(std::int32_t id);

    // The definition of an id, or null when the plan does not declare it.
    CParameterDefinition* FindParameter(std::int32_t id);
    const CParameterDefinition* FindParameter(std::int32_t id) const;
    // The lowest declared id of that name.
    std::optional<std::int32_t> FindParameterIdByName(const CString& name) const;
    bool IsInputOrOutput(std::int32_t id) const;
    CEntityKey FindOutputKey(std::int32_t id) const;   // the first record's; null when none
    CEntityKey GetOutputKey(std::size_t index) const;  // null past the end
    // Adds to the collection bound to the output; raises when there is none.
    void AddToOutputCollection(std::int32_t id, CEntityKey key);
    void AddKeysToOutputCollection(std::int32_t id, const MSet<CEntityKey>& keys);

    // Takes over the other plan's definitions except those of its inputs and outputs.
    void CopyParametersFrom(const CPlanBase& other);
    // Each input's key from the evaluator's value of its parameter.
    void BindInputsFromEvaluator(EvaPlan& evaluator);
    void RemoveRetiredOutput();

    // Compiles the plan's parameters into the environment as macro functions
    // and globals and answers a new run context over them with the globals
    // bound to the input and output keys. A text that does not compile leaves
    // its functions out and is logged; the context is made in every case.
    std::unique_ptr<CMacroRuntimeContext> BuildParameterProgram(CMacroEnvironment& environment,
                                                                CEntityDatabase* database) const;
    // Its two halves. The first answers whether every part compiled; the
    // second needs an environment that the first compiled for a plan of the
    // same declarations, this one or another.
    bool CompileParameterProgram(CMacroEnvironment& environment, CEntityDatabase* database) const;
    std::unique_ptr<CMacroRuntimeContext> StartParameterProgram(CMacroEnvironment& environment,
                                                                CEntityDatabase* database) const;

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    std::int32_t GetCount() override { return 0; }
    // Names the plan's entity after its DefaultEntityLabel.
    virtual void ApplyLabel(EvaPlan& evaluator);
    // Trim, convert and work-plane plans answer the type of their source plan.
    virtual std::int32_t GetPlanType();
    // The keys of the dependent inputs: what the plan waits for.
    virtual void CollectInputKeys(MSet<CEntityKey>& keys);
    // Kinds that write outputs create them here; the base creates none.
    virtual bool CreateOutputs(EvaPlan& evaluator);
    virtual void AddOwnKey(MSet<CEntityKey>& keys);
    // The inputs that name an entity, in declaration order.
    bool GetDependencyKeys(EntityList& keys) const override;
    std::optional<std::int32_t> GetInstanceOrder() const override;

    const std::map<std::int32_t, CParameterDefinition>& Definitions() const
    {
        return m_definitions;
    }
    std::map<std::int32_t, CParameterDefinition>& Definitions() { return m_definitions; }
    const std::vector<CPlanIORecord>& Inputs() const { return m_inputs; }
    std::vector<CPlanIORecord>& Inputs() { return m_inputs; }
    const std::vector<CPlanIORecord>& Outputs() const { return m_outputs; }
    std::vector<CPlanIORecord>& Outputs() { return m_outputs; }
    const CString& Description() const { return m_description; }
    const std::set<std::int32_t>& AdvancedParameters() const { return m_advancedParameters; }

private:
    void DeclareEntityParameter(std::int32_t id, const CString& helpText);

    std::map<std::int32_t, CParameterDefinition> m_definitions;
    std::vector<CPlanIORecord> m_inputs;   // in declaration order
    std::vector<CPlanIORecord> m_outputs;  // in binding order
    CString m_description;
    std::set<std::int32_t> m_advancedParameters;
};

// The four validations of a distance against a bound, by index 0 to 3.
inline constexpr int kMinDistanceEx = 0;
inline constexpr int kMaxDistanceEx = 1;
inline constexpr int kMinDistance = 2;
inline constexpr int kMaxDistance = 3;

// Validation templates: "%1" stands for the parameter's own call.
CString MakeDistanceValidation(int index, const CString& bound);
CString MakeDistanceValidationParameter(int index, std::int32_t otherId);
CString MakeDistanceValidationValue(int index, double millimetres);
// A template with each "%1" replaced by the parameter's call, "%%" by "%".
CString FormatValidationTemplate(const CString& validationTemplate, std::int32_t id);
// A real as plan parameter texts hold it: 15 decimals, trailing zeros and
// point dropped, "." whatever the locale, minus zero as "0".
CString FormatParameterReal(double value);

// Texts of input and output parameters for the user.
CString GetOutputDisplayName(std::int32_t id);
CString GetInputDisplayName(std::int32_t id);
