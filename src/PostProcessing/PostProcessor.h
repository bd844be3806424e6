#pragma once
#include <cstdint>
#include <memory>

#include "Core/ValueList.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CMacroEnvironment;
class CMacroRuntimeContext;
class MList;

// One post-processor registered under "PostProcessors\<name>": it carries the
// registration and, once prepared for a database, its post program compiled
// into an environment and run context of its own. A post-processor and its
// handles belong to one thread.
// Placeholder: only the macro kinds (types 0, 3, 4 and 5) are made, the
// proxy kind (2) is not; the preamble of constants, the stored user
// parameters and the runs that write output are missing.
class CPostProcessor
{
public:
    CPostProcessor(std::int32_t type, bool visible, CString description, CString fileName,
                   CString name);
    virtual ~CPostProcessor();
    CPostProcessor(const CPostProcessor&) = delete;
    CPostProcessor& operator=(const CPostProcessor&) = delete;

    // The post-processor registered under the name; null when the name or
    // the description is empty, when a kind that runs a program has no file,
    // or when the type is not one made here.
    static std::shared_ptr<CPostProcessor> CreateByName(const CString& name);

    // Compiles the post program for runs against the database; false when the
    // file is not found or does not compile.
    virtual bool PrepareForDatabase(CEntityDatabase* database);
    // One text per document the program writes: "\n", the description, "\n"
    // and the filter; false when the program has no "ppGetDocTypes".
    virtual bool GetDocTypes(StringList& docTypes);
    // Runs the program's global initialisers, then sets its "__ppFileName" and
    // "__ppUnits" where it declares them with those types.
    virtual bool SetOutputNameAndUnits(const CString& outputName, std::int32_t units);
    virtual bool ApplyUserParameters();

    bool IsOpen() const { return m_environment != nullptr; }
    std::int32_t GetType() const { return m_type; }
    bool IsVisible() const { return m_visible; }
    const CString& GetDescription() const { return m_description; }
    const CString& GetFileName() const { return m_fileName; }
    const CString& GetName() const { return m_name; }

private:
    std::int32_t m_type;
    bool m_visible;
    CString m_description;
    CString m_fileName;
    CString m_name;
    std::unique_ptr<CMacroEnvironment> m_environment;
    std::unique_ptr<CMacroRuntimeContext> m_context;  // over m_environment: goes first
};
