#pragma once
#include <cstdint>
#include <memory>

#include "PostProcessing/PostProcessor.h"

class CMacroEnvironment;
class CMacroRuntimeContext;

// A post-processor whose post program is a macro file. Open compiles the
// kind's preamble and the program into an environment of its own and makes
// the run context in which the program's globals live; both belong to this
// object and go with it, the run context first (which closes the output
// files the program left open). User parameters are globals the program
// lists through "ppGetUserParameters"; their values are kept in the settings
// as macro expressions, evaluated in the program's own environment. One
// thread, the one that made it.
class CPostProcessorExecuteBase : public CPostProcessor
{
public:
    CPostProcessorExecuteBase(std::int32_t type, bool visible, CString description,
                              CString fileName, CString name);
    ~CPostProcessorExecuteBase() override;

    bool IsOpen() const override;
    // False when the program file is not found, or the preamble or the
    // program does not compile; a failed Open leaves the post-processor
    // closed, and one that finds no file leaves it as it was.
    bool Open(CEntityDatabase* database) override;
    bool Reopen(CEntityDatabase* database) override;
    bool GetDocTypes(StringList& docTypes) override;
    // False without the program's "ppGetUserParameters" or when its two
    // lists differ in length.
    bool GetUserParameters(StringList& labels, StringList& names) override;
    MList* LookupVariable(const CString& name) const override;
    MList* FindVariable(const CString& name) const override;
    // The stored text, else the global's own value as an expression.
    CString GetParameterValue(const CString& name, bool useUserHive) override;
    // Also runs the program's global initialisers, after the two globals are set.
    bool SetOutput(std::int32_t units, const CString& fileName) override;
    // Evaluates each listed parameter's stored text (or its value as it
    // stands) into its global. A text that does not compile leaves the global
    // as it was; a run-time error in it raises.
    bool ApplyUserParameters() override;
    CString GetStoredParameterValue(const CString& name, bool useUserHive) const override;
    // Copies the values of the listed parameters of the other post-processor
    // into the globals of the same names and element type here.
    bool CopySettingsFrom(CPostProcessor& other) override;
    // Writes the texts to the user's settings, name by name; false when a
    // value could not be written (the others are still written).
    bool StoreParameterValues(const StringList& names, const StringList& texts) override;

    // Declares what the kind's programs may use before they are compiled.
    virtual bool DefinePreamble(CMacroEnvironment& environment) = 0;

    // The entry's key followed by "\User Parameters".
    CString GetUserParametersKey() const;
    // The first value of a bool, int, real, string or point global as macro
    // source; empty for a missing or empty global or one of another kind.
    CString FormatVariableValue(const CString& name) const;
    // Compiles the stored text (user settings before machine settings, else
    // defaultText) as an expression of the type word and evaluates it into
    // result; false when it does not compile or its run is ended.
    bool EvaluateUserParameter(const CString& name, const CString& defaultText,
                               const CString& typeWord, MList& result);

protected:
    CMacroRuntimeContext* Context() const { return m_context.get(); }
    // Calls the program's function of (toolpath keys, file name, units) with
    // a bool result, then closes what the run left open (discards it when
    // the run raised or did not answer true) and lets a cancelled plan stop;
    // false when there is no such function or its run was ended.
    // The post-processor must be open.
    bool CallRunFunction(const CString& name, LiveWorkUnit& unit, const EntityList& toolpaths,
                         std::int32_t units, const CString& fileName, BoolList& result);

private:
    void Close();

    std::unique_ptr<CMacroEnvironment> m_environment;
    std::unique_ptr<CMacroRuntimeContext> m_context;  // over m_environment: goes first
};
