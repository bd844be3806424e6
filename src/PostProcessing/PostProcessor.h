#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/ValueList.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CPostProcessor;
class LiveWorkUnit;
class MList;

// A shared holder of one post-processor. The holder and its copies belong to
// one thread, like the post-processor itself.
using CPostProcessorHandle = std::shared_ptr<CPostProcessor>;

// Registry types of post-processors, the value "Type" of an entry.
inline constexpr std::int32_t kPostTypeWriteToolpath = 0;
inline constexpr std::int32_t kPostTypeProxy = 2;
inline constexpr std::int32_t kPostTypePush = 3;
inline constexpr std::int32_t kPostTypeToolsheet = 4;
inline constexpr std::int32_t kPostTypePull = 5;
// What GetPostProcessorType answers for a missing entry or a type it does
// not report.
inline constexpr std::int32_t kPostTypeUnknown = 6;

// One post-processor registered under "PostProcessors\<name>" below the
// kernel key: its registration, and the operations through which a plan
// evaluator opens it for a database, hands it the output file and units,
// applies its stored user parameters and runs it. Made from the registry for
// one task and dropped with its last handle; it and its handles belong to
// the thread that made it.
class CPostProcessor
{
public:
    CPostProcessor(std::int32_t type, bool visible, CString description, CString fileName,
                   CString name);
    virtual ~CPostProcessor();
    CPostProcessor(const CPostProcessor&) = delete;
    CPostProcessor& operator=(const CPostProcessor&) = delete;

    // The post-processor registered under the name (FindPostProcessor).
    static CPostProcessorHandle CreateByName(const CString& name);

    virtual bool IsOpen() const = 0;
    // Prepares the post-processor for runs against the database.
    virtual bool Open(CEntityDatabase* database) = 0;
    virtual bool Reopen(CEntityDatabase* database) = 0;
    // One text per output document: "\n", description, "\n", filter.
    virtual bool GetDocTypes(StringList& docTypes) = 0;
    virtual bool GetUserParameters(StringList& labels, StringList& names) = 0;
    // A global of the post program, owned by the post-processor; null when
    // there is none.
    virtual MList* LookupVariable(const CString& name) const = 0;
    virtual MList* FindVariable(const CString& name) const = 0;
    virtual CString GetParameterValue(const CString& name, bool useUserHive) = 0;
    // Puts units (0 millimetres, 1 inches) into an int global "__ppUnits" and
    // the name into a string global "__ppFileName", where the program has
    // them; true also when it has neither.
    virtual bool SetOutput(std::int32_t units, const CString& fileName);
    virtual bool ApplyUserParameters();
    virtual CString GetStoredParameterValue(const CString& name, bool useUserHive) const;
    virtual bool CopySettingsFrom(CPostProcessor& other);
    virtual bool StoreParameterValues(const StringList& names, const StringList& texts);
    // Writes the output of the toolpaths into the file.
    virtual bool Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                     const CString& fileName) = 0;

    // The names the macro built-ins use for Open and SetOutput.
    bool PrepareForDatabase(CEntityDatabase* database) { return Open(database); }
    bool SetOutputNameAndUnits(const CString& fileName, std::int32_t units)
    {
        return SetOutput(units, fileName);
    }

    // "PostProcessors\<name>", relative to the kernel key.
    CString GetRegistryKey() const;
    // Stores "Visible" in the user's settings; the field changes also when
    // the setting cannot be written.
    void SetVisible(bool visible);

    // Why the last operation that answered false did so; empty when it gave
    // no reason.
    const CString& GetFailureReason() const { return m_failureReason; }

    std::int32_t GetType() const { return m_type; }
    bool IsVisible() const { return m_visible; }
    const CString& GetDescription() const { return m_description; }
    const CString& GetFileName() const { return m_fileName; }
    const CString& GetName() const { return m_name; }

protected:
    // Keeps the reason for the plan's log and answers false.
    bool Fail(CString reason)
    {
        m_failureReason = std::move(reason);
        return false;
    }

private:
    std::int32_t m_type;
    bool m_visible;
    CString m_description;
    CString m_fileName;  // the post program; may be empty for a proxy
    CString m_name;      // also the name of its registry key
    CString m_failureReason;
};

// Reads the entry of the name, user settings before machine settings, and
// makes its post-processor; empty when there is none.
CPostProcessorHandle FindPostProcessor(const CString& name);
// Why the entry of the name makes no post-processor, as words to follow
// "but"; empty when there is no entry of the name, or one that makes it.
CString PostProcessorEntryFault(const CString& name);
// Empty when the description or the name is empty, when a kind other than
// the proxy has no file, or for a type no kind is made for.
CPostProcessorHandle CreatePostProcessor(std::int32_t type, bool visible,
                                         const CString& description, const CString& fileName,
                                         const CString& name);
// Adds the descriptions of the entries of both hives, sorted case-sensitively
// and each once; the list is left sorted.
void ListPostProcessors(StringList& list);
// The names of the entries of both hives, which a plan's PostProcessorName
// gives, sorted and each once.
std::vector<CString> PostProcessorEntryNames();
// The entry's type when it is 0 to 4, else kPostTypeUnknown.
std::int32_t GetPostProcessorType(const CString& name);
// Whether the entry, followed through proxies to their targets, is a
// toolsheet post-processor; false for a chain of proxies that loops.
bool IsToolsheetPostProcessor(const CString& name);
bool IsPostProcessorVisible(const CString& name);
// "Default Post Processor", else the first listed visible post-processor
// that is not a toolsheet one; empty when there is none.
CString GetDefaultPostProcessor();
