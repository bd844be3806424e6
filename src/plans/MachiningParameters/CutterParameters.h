#pragma once
#include <cstdint>
#include <vector>

#include "Platform/CString.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"

class CPlanBase;

// The largest measure of a cutter a plan accepts, in millimetres (ten
// metres): beyond it the single-precision geometry of the cutter's boxes and
// drops overflows.
inline constexpr double kLargestCutterMeasure = 10000;

// The cutter, body and holder parameters of a machining plan, in the three
// forms a plan may need: its own cutter with literal measures, the cutter of
// the plan whose output it works on, or the cutter recorded with a loaded
// toolpath. Run inside plan constructors; the first declaration of an id
// wins, so a constructor overrides a row by declaring it first.

// restrain: while set, a negative thickness may not go below minus the
// corner radius; while clear, down to minus the adjusted cutter diameter.
void DeclareDefaultCutterParameters(CPlanBase& plan, std::int32_t kind, bool restrain);
// source: the macro expression naming the source plan. Linking plans
// (category 7) also get the linker's corner radius, thickness and flute length.
void DeclareCutterParameters(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                             const CString& source, bool restrain);
void DeclareLoadedToolpathCutterParameters(CPlanBase& plan);
// The user's "RestrainNegativeThickness" setting (absent counts as on).
bool RestrainNegativeThickness();

// The rows that every cutter form derives alike from its measures, from the
// shaft radius on; the shaft radius's default is handed in.
std::vector<SParameterRow> MakeDerivedCutterRows(const CString& shaftRadiusDefault);
// The shaft radius computed from the adjusted diameter, corner and taper.
CString MakeShaftRadiusText();
// The help text of a cutter parameter, the same in every form.
const char* CutterParameterHelp(std::int32_t id);
