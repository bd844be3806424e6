#pragma once
#include <cstdint>

#include "PostProcessing/PostProcessor.h"

// The post-processor of registry type 2: another registered post-processor,
// its target, writes the output, then a second-stage program is started on
// the written file. It has no post program of its own; what concerns post
// programs goes to the target. Its settings are read from its own entry
// when it is opened and again when user parameters are applied. While it
// waits for the second stage it blocks the calling thread, checking every
// 2 s whether the plan was cancelled. One thread, the one that made it.
class CProxyPostProcessor : public CPostProcessor
{
public:
    CProxyPostProcessor(bool visible, CString description, CString fileName, CString name);

    bool IsOpen() const override;
    // Binds the target named in the settings now; false without one, or
    // when the target names this proxy again through a chain of proxies.
    bool Open(CEntityDatabase* database) override;
    bool Reopen(CEntityDatabase* database) override;
    bool GetDocTypes(StringList& docTypes) override;
    bool GetUserParameters(StringList& labels, StringList& names) override;
    MList* LookupVariable(const CString& name) const override;
    MList* FindVariable(const CString& name) const override;
    CString GetParameterValue(const CString& name, bool useUserHive) override;
    bool SetOutput(std::int32_t units, const CString& fileName) override;
    bool ApplyUserParameters() override;
    // From another proxy: its program, arguments and target name.
    bool CopySettingsFrom(CPostProcessor& other) override;
    // The target writes into the file (or a temporary file), then the second
    // stage starts with "%1" the written file and "%2" the file name. False
    // without a target, when the target fails (nothing is started), when the
    // program cannot be started, or when waited for and stopped at the time
    // limit; a cancelled plan stops it and leaves with the unit's exception.
    // A temporary file is removed after the wait and on every failure; without
    // the wait it is left for the second stage, which then owns it.
    bool Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
             const CString& fileName) override;

    bool ReadSettings();

    const CString& GetTargetName() const { return m_targetName; }
    // The absolute path the second stage is started from; empty when unset.
    const CString& GetProgram() const { return m_program; }
    const CString& GetArguments() const { return m_arguments; }
    bool UsesTemporaryFile() const { return m_useTemporaryFile; }
    bool WaitsForSecondStage() const { return m_waitForSecondStage; }

private:
    CString m_targetName;
    CPostProcessorHandle m_target;
    CEntityDatabase* m_database = nullptr;  // where a stopped second stage is logged
    CString m_program;
    CString m_arguments;  // template; see ExpandArgumentTemplate
    bool m_useTemporaryFile = false;
    bool m_waitForSecondStage = false;
};
