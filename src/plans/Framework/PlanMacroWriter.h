#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "Core/ValueList.h"
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityCollection;
class CEntityDatabase;
class CPlanBase;

// Writes a selection of plans, and every entity they read, as one macro file
// (UTF-16 little-endian with a byte-order mark) whose function "main"
// re-creates them, each entity once and after what it reads, and returns the
// re-created selection. One writer serves one file: construct, write once,
// destroy. Calling thread only; entities are read through read references.
class CPlanMacroWriter
{
public:
    static constexpr std::int32_t kDialogsOff = 0;
    static constexpr std::int32_t kDialogsForLoaderOnly = 1;
    static constexpr std::int32_t kDialogsOn = 2;
    static constexpr std::int32_t kAppendArchiver = 1;
    static constexpr std::int32_t kAppendCloser = 2;

    // Creates or empties the file; a file that cannot be opened raises the
    // file exception.
    CPlanMacroWriter(CEntityDatabase& database, const CString& path, bool alwaysWriteLabel,
                     bool triangulatedSurfacesFromSelection, bool writeProjectSettings,
                     std::int32_t dialogMode, std::int32_t appendFlags);
    // Writes into a file the caller opened for binary writing and closes.
    CPlanMacroWriter(CEntityDatabase& database, std::FILE* file, bool alwaysWriteLabel,
                     bool triangulatedSurfacesFromSelection, bool writeProjectSettings,
                     std::int32_t dialogMode, std::int32_t appendFlags);
    ~CPlanMacroWriter();
    CPlanMacroWriter(const CPlanMacroWriter&) = delete;
    CPlanMacroWriter& operator=(const CPlanMacroWriter&) = delete;

    // True when every listed entity was written; the file is complete either
    // way. Plans that read each other in a cycle raise.
    bool WriteMacro(const EntityList& selection);
    bool WriteSinglePlan(CEntityKey plan);

    // Each answers true once the entity has its variable; false when it, or
    // something it reads, cannot be written as macro source.
    bool WriteEntity(CEntityKey key);
    bool WritePlan(CEntityKey key);
    bool WriteCollection(CEntityKey key);
    bool WriteBoundaryCollection(CEntityKey key);
    bool WriteBoundary(CEntityKey key);
    bool WriteTransformationMatrix(CEntityKey key);
    bool WriteHoleShapePlan(CEntityKey key);

    // For the writers of kinds registered from above the plan framework.
    CEntityDatabase& Database() const { return m_database; }
    // The text goes to the file as UTF-16 little-endian.
    void Write(std::string_view text);
    // Raises when key is already being written: its reads lead back to it.
    void BeginWriting(CEntityKey key);
    // Ends the writing of a key begun by BeginWriting: the members first,
    // then under the comment "entity N = function([e: members], ...)" with
    // lastArguments after the list. False, with nothing of its own written,
    // when a member cannot be written.
    bool WriteListEntity(CEntityKey key, const EntityList& members, const char* comment,
                         const char* nameFormat, const char* function,
                         const CString& lastArguments);
    // The plan line, then writeData with the plan's variable and the
    // collection of its data output.
    bool WriteDataPlan(
        CEntityKey key, std::int32_t dataOutput,
        const std::function<void(const CString& name, const CEntityCollection& data)>& writeData);

private:
    // The variable of a written key; an unknown key enters with an empty name.
    CString NameOf(CEntityKey key);
    // format with the number of names given out so far.
    CString NewName(const char* format) const;
    CString JoinNames(const EntityList& keys);
    std::shared_ptr<CPlanBase> DefaultPlan(std::int32_t kind);

    std::map<CEntityKey, CString> m_names;
    std::map<std::int32_t, std::shared_ptr<CPlanBase>> m_defaultPlans;
    std::set<CEntityKey> m_writing;  // entities whose reads are being written
    // The variable of each boundary pass already re-created, by boundary key
    // and pass index.
    std::map<std::pair<CEntityKey, std::uint64_t>, CString> m_boundaryPasses;
    CEntityDatabase& m_database;
    std::FILE* m_file;
    bool m_ownsFile;
    bool m_alwaysWriteLabel;
    bool m_triangulatedSurfacesFromSelection;
    bool m_writeProjectSettings;
    std::int32_t m_dialogMode;
    std::int32_t m_appendFlags;
};

// Re-creates one entity of a kind whose class lives above the plan framework
// (frame windows, drilling data plans); answers as the writer's own Write
// operations do.
using PlanMacroEntityWriter = bool (*)(CPlanMacroWriter& writer, CEntityKey key);

// The writer of such a kind, handed over at load by the composition root
// before any macro is written; a kind registered twice is an internal fault.
void RegisterPlanMacroEntityWriter(std::int32_t type, PlanMacroEntityWriter writer);

// Numbers in the macro's own notation, whatever the user's decimal symbol:
// up to 15 places, or as a float with up to 6.
CString MacroReal15(double value);
CString MacroReal6(double value);
// Appends the item to a list written as "a, b, c".
void AppendMacroItem(CString& list, const CString& item);

// The text as macro string literal pieces joined by " + ": escaped as
// QuoteMacroString does and cut into pieces of at most 1020 UTF-16 units,
// never inside an escape or a surrogate pair.
CString MacroStringLiteral(const CString& text);

// The problem report's plan macro: the plan and what it reads, dialogs off
// except for Database Loader plans, into an open file; answers whether all of
// it could be written.
bool WritePlanMacro(CEntityDatabase& database, CEntityKey planKey, std::FILE* file);
