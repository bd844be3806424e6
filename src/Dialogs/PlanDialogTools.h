#pragma once
#include <cstdint>

#include "Machining/Tools/ToolParameters.h"

class CCutterDefinition;
class CHolderDefinition;
class CPlanBaseDlg;
class CToolDefinition;

// How a tool definition's texts enter a dialog: typed, or watched, so that a
// later new value of one unties the catalogue link that wrote it.
enum class EToolWrite
{
    Typed,
    Watched
};

// A plan dialog as the place tool definitions write their parameter texts
// to. Lives no longer than the dialog; the dialog's thread.
class CPlanDialogToolSink final : public IToolParameterSink
{
public:
    explicit CPlanDialogToolSink(CPlanBaseDlg& dialog, EToolWrite mode = EToolWrite::Typed)
        : m_dialog(dialog), m_mode(mode)
    {
    }

    bool SetParameterText(std::int32_t id, const CString& text) override;
    // Nothing for a parameter the dialog's plan does not declare.
    void ResetParameter(std::int32_t id) override;
    CString ParameterCall(std::int32_t id) const override;
    std::int32_t PlanKind() const override;

private:
    CPlanBaseDlg& m_dialog;
    EToolWrite m_mode;
};

void WriteToDialog(const CCutterDefinition& cutter, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode = EToolWrite::Typed);
void WriteToDialog(const CHolderDefinition& holder, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode = EToolWrite::Typed);
void WriteToDialog(const CToolDefinition& tool, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode = EToolWrite::Typed);
