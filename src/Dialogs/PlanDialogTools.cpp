/*
 * Lets cutter, holder and tool definitions write their parameter texts into a plan dialog. Each
 * WriteToDialog overload wraps the dialog in a short-lived sink and passes it to the definition,
 * which calls back through the sink; the mode picks which dialog setter receives the texts.
 */
#include "Dialogs/PlanDialogTools.h"

#include "Dialogs/PlanBaseDlg.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"

bool CPlanDialogToolSink::SetParameterText(std::int32_t id, const CString& text)
{
    // Both setters keep a text that fails to compile, but the watched one then does not start
    // watching the id.
    return m_mode == EToolWrite::Watched ? m_dialog.SetWatchedParameterValue(id, text)
                                         : m_dialog.SetParameterValue(id, text);
}

void CPlanDialogToolSink::ResetParameter(std::int32_t id)
{
    const CParameterDefinition* definition = m_dialog.GetPlan().FindParameter(id);
    if (!definition)
        return;
    // A copy: the dialog may replace the text it would refer to.
    const CString text = definition->defaultText;
    // Replaces the initial text as well as the typed one, whatever the sink's mode, and does not
    // make the id watched.
    m_dialog.InitParameterValue(id, text);
}

CString CPlanDialogToolSink::ParameterCall(std::int32_t id) const
{
    return MakeParameterCall(id);
}

std::int32_t CPlanDialogToolSink::PlanKind() const
{
    return m_dialog.GetPlanKind();
}

void WriteToDialog(const CCutterDefinition& cutter, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode)
{
    CPlanDialogToolSink sink(dialog, mode);
    cutter.WriteToDialog(sink, resetNames);
}

void WriteToDialog(const CHolderDefinition& holder, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode)
{
    CPlanDialogToolSink sink(dialog, mode);
    holder.WriteToDialog(sink, resetNames);
}

void WriteToDialog(const CToolDefinition& tool, CPlanBaseDlg& dialog, bool resetNames,
                   EToolWrite mode)
{
    CPlanDialogToolSink sink(dialog, mode);
    tool.WriteToDialog(sink, resetNames);
}
