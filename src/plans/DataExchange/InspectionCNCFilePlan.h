#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Platform/Exception.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

class CInspectionVector;

namespace InspectionCNCParam {
inline constexpr std::int32_t VectorData = 7485;
inline constexpr std::int32_t VectorsList = 7489;
inline constexpr std::int32_t ProbeDiameter = 7490;
inline constexpr std::int32_t ProbeDistance = 7491;
inline constexpr std::int32_t ValidPoints = 7492;
inline constexpr std::int32_t InvalidPoints = 7493;
inline constexpr std::int32_t FileName = 7494;
inline constexpr std::int32_t FileType = 7495;
inline constexpr std::int32_t FileExtension = 7496;
}  // namespace InspectionCNCParam

// The template copied into every probing program, from the inspection
// folder beside the program (installation data, never a plan's parameter).
inline constexpr const char* kProbingTemplateName = "InspectionTool.chk";

// A failure of an inspection plan with a file of its own: the text names the
// file.
class CInspectionFileException : public CException
{
public:
    explicit CInspectionFileException(CString text) : m_text(std::move(text)) {}
    bool GetErrorMessage(char* buffer, std::size_t capacity,
                         unsigned* helpContext = nullptr) const override;

private:
    CString m_text;
};

// The plan that writes the vectors of an inspection vectors plan as a
// probing table for the machine's control. It has no output entities: its
// result is the file. Locked like any entity.
class CInspectionCNCFilePlan : public CSimplePlan
{
public:
    CInspectionCNCFilePlan();
};

// Why a vector gets no row: its surface point lies above its direction
// point, or the two coincide (shown "****"), or it is excluded ("XXXX").
enum class EProbingVectorState
{
    Valid,
    NoApproach,
    Excluded
};

// One vector as the program and the dialog list show it.
struct SProbingVector
{
    std::size_t position = 0;  // in the collection, from 0
    Cxyz<float> start{0, 0, 0};
    Cxyz<float> surface{0, 0, 0};
    CString task;
    EProbingVectorState state = EProbingVectorState::Valid;
};

EProbingVectorState ClassifyProbingVector(const CInspectionVector& vector);

// The vectors of an inspection vectors plan's collection, in its order,
// each with its start point at the plan's approach length. Raises 5718 or
// 5726 for a key that names no vectors plan, collection or vector.
std::vector<SProbingVector> ReadProbingVectors(CEntityDatabase& database, CEntityKey vectorsPlan);

// The task text as the control's table can hold it in one field: every
// character outside the printable ASCII letters, digits and marks (control
// characters, blanks, bytes of other characters) becomes "_". A blank would
// split the field when the results are read back.
CString ProbingTaskText(const CString& task);

// One row of the table without its line end: the row number, the point name
// "MP" with position + 1, start and surface point in the current length
// unit, 77 blank columns for the measured values, and the task text.
CString FormatProbingRow(std::int32_t row, const SProbingVector& vector);

// The whole program, every line ended by CR LF: the BEGIN line with the
// file's name, the template's lines (none when it cannot be read), the DIR
// line, a row per valid vector, and "[END]".
CString BuildProbingProgram(const CString& fileName, const std::vector<SProbingVector>& vectors,
                            const CString& templatePath);

// Evaluates an inspection CNC file plan. The file name can come from a
// loaded archive: a project prefix or vectors-plan extension holding a
// separator or "..", or a path outside the folders output may go to, fails
// the plan naming it. The file is replaced only once the whole program is
// written; a file that cannot be made fails the plan with message 978. One
// thread at a time.
class EvaInspectionCNCFilePlan : public EvaPlan
{
public:
    // A plan of another kind raises 5726.
    EvaInspectionCNCFilePlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
    void WriteInspectionProbingProgram();
};
