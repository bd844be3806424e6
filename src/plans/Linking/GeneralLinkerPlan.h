#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"
#include "Machining/Linker/LinkerSettings.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"

class CEntityDatabase;
class EntityArchive;

// The output every linking plan fills with its linked toolpaths.
inline constexpr std::int32_t kParamLinkedToolpath = 6960;

// Records, while it lives, the ids that the linking groups of the calling
// thread newly declare, in declaration order; the plan's own table keeps
// them by id only. Nests: the innermost trace records.
class CLinkingDeclarationTrace
{
public:
    CLinkingDeclarationTrace();
    ~CLinkingDeclarationTrace();
    CLinkingDeclarationTrace(const CLinkingDeclarationTrace&) = delete;
    CLinkingDeclarationTrace& operator=(const CLinkingDeclarationTrace&) = delete;

    const std::vector<std::int32_t>& Ids() const { return m_ids; }
    void Record(std::int32_t id) { m_ids.push_back(id); }
    // Records the id in the innermost trace of the thread, if any.
    static void RecordDeclared(std::int32_t id);

private:
    std::vector<std::int32_t> m_ids;
    CLinkingDeclarationTrace* m_outer;
};

// A row of a linking group: validation and enabled "true" and the
// undocumented help unless given.
SParameterRow LinkingRow(std::int32_t id, const CMacroType& type, std::int32_t unit,
                         const CString& value, const CString& validation = "true",
                         const CString& enabled = "true", const CString& help = CString());

// The help of EnableZProfileRamp, the same in every kind.
const char* ZProfileRampHelp();

// Declares the rows in order; an id the plan declares already keeps its
// first declaration.
void DeclareLinkingRows(CPlanBase& plan, std::span<const SParameterRow> rows);

// The rows with those of the same ids replaced; a change that names no help
// keeps the row's, and a change of an id the rows lack goes first.
std::vector<SParameterRow> WithChangedRows(std::vector<SParameterRow> rows,
                                           std::initializer_list<SParameterRow> changed);

// The base of every linking plan: the plan whose passes are linked, the
// settings the general linker reads, each group of them a virtual operation
// that a kind may replace, and the "Toolpath" output. It computes nothing;
// one evaluator links every kind. Declarations are complete when the kind's
// constructor returns; after that the plan is reached through the
// database's references only.
class CGeneralLinkerPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    // The constructor group, the machining parameters of the kind and the
    // start and home group. The kind's constructor calls the groups below.
    explicit CGeneralLinkerPlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;

    virtual void DeclareShortPassFilter();
    virtual void DeclareSpikeFilter();
    virtual void DeclareDownMillingParameters();
    virtual void DeclareLeadTrimmingParameters();
    virtual void DeclareRampParameters() = 0;
    virtual void DeclareLinkParameters();
    virtual void DeclareWanderParameters();
    // Called by the kinds whose passes may hold small closed profiles.
    void DeclareMinProfileDiameter();
    // The direction group of the kinds whose passes are profiles by level.
    void DeclareZLevelDirectionParameters();
    // The entry ramps of the pocketing kinds: helix or profile ramps, which
    // they must allow.
    void DeclareProfileRampParameters();
    // One way, in the order and the direction given.
    void DeclareSimpleDirectionParameters();
    // Profile and surface ramps in one group, with entry ramps refused.
    void DeclareCombinedRampParameters();

    // The rows of this class's lead trimming, link and profile ramp groups
    // for the plan's kind, with the rows of the same ids replaced.
    std::vector<SParameterRow> LeadTrimmingRows(std::initializer_list<SParameterRow> changed) const;
    std::vector<SParameterRow> LinkRows(std::initializer_list<SParameterRow> changed) const;
    static std::vector<SParameterRow> ProfileRampRows(std::initializer_list<SParameterRow> changed);

    // Reads one 32-bit class version word; anything but 1 raises 5712.
    static void ReadClassVersion(EntityArchive& archive);

protected:
    // A class's own version word in front of this class's record.
    void SaveOverBase(EntityArchive& archive);
    void LoadOverBase(EntityArchive& archive);
    void DeclareStartAndHomeParameters();
    // The four groups every kind but the defaults kind starts with.
    void DeclareFilterAndMillingGroups();
    // The groups of a kind that is not a pattern kind, in the order they all
    // keep: filters and milling, the kind's direction and ordering groups,
    // lead trimming, ramps, links, wandering, the kind's last ramp group and,
    // when asked, the smallest profile kept.
    void DeclareKindGroups(const std::function<void()>& direction,
                           const std::function<void()>& ordering,
                           const std::function<void()>& lastRamps, bool minProfileDiameter);
    // The wandering group with the given default of LinkAllowWandering.
    void DeclareWanderGroup(const char* allowWandering);
};

// The passes kind of the plan behind the key: 5718 when the key names no
// plan of the database.
int GetPassesKind(CEntityDatabase* database, CEntityKey planKey);
