#pragma once
#include <cstdint>

#include "Core/EntityKey.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Machining/Tools/ToolParameters.h"

class CEntityDatabase;
class EvaPlan;

// A plan's tool parameters as the tool definitions read them: through the
// evaluator's typed getters, the cached value or else the evaluated one,
// which is then cached. Lives no longer than the evaluator; its thread.
class CPlanToolParameters final : public IToolParameterSource
{
public:
    explicit CPlanToolParameters(EvaPlan& evaluator) : m_evaluator(evaluator) {}

    bool ReadString(std::int32_t id, CString& value) override;
    bool ReadInt(std::int32_t id, std::int32_t& value) override;
    bool ReadReal(std::int32_t id, double& value) override;
    bool ReadBool(std::int32_t id, bool& value) override;
    bool ReadRealList(std::int32_t id, RealList& list) override;
    bool ReadStringList(std::int32_t id, StringList& list) override;
    bool ReadIntList(std::int32_t id, IntList& list) override;
    CString ProjectMaterial() override;

private:
    EvaPlan& m_evaluator;
};

CCutterDefinition ReadCutterDefinition(EvaPlan& evaluator);
CHolderDefinition ReadHolderDefinition(EvaPlan& evaluator);
CToolDefinition ReadToolDefinition(EvaPlan& evaluator);
// The tool of the plan under the key, read through an evaluator of its own
// that is released again; a key without a plan raises as the evaluator does.
CToolDefinition ReadToolDefinition(CEntityDatabase& database, CEntityKey planKey);

// The declared default expressions of "ToolName", of the machining plans'
// "CutterName" and of the drilling cycle's "CutterName".
CString MakeToolNameExpression();
CString MakeCutterNameExpression();
CString MakeDrillNameExpression();

// Why the plan must not run, when it links its tool to a catalogue that is
// known here (registered, or the project's tool database file) and that
// holds no tool of the id given: it would cut with its Tool parameters, not
// with the tool the user named. Empty for a tool linked to no catalogue, to
// one this run cannot read, or to a tool the catalogue holds.
CString CatalogueToolLinkProblem(EvaPlan& evaluator);
