/*
 * Turns the valid vectors of an inspection vectors plan into a text table for a measuring control
 * and writes it to disk. Evaluate hands the work to WriteInspectionProbingProgram, which checks
 * the target path, reads and classifies the vectors and builds the whole text in memory. Only then
 * is the file touched, so a failure in an earlier step leaves an existing program as it was.
 * Refused paths and file errors leave as CInspectionFileException.
 */
#include "plans/DataExchange/InspectionCNCFilePlan.h"

#include <fstream>
#include <iterator>

#include "Core/DecimalSettings.h"
#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/SafeFileReplace.h"
#include "Database/EntityDatabase.h"
#include "Platform/FileException.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/DataExchange/DatabaseArchiverPlan.h"
#include "plans/DataExchange/InspectionProbeTable.h"
#include "plans/DataExchange/InspectionVectorsPlan.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"

namespace {
using namespace InspectionCNCParam;

const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

constexpr const char* kLineEnd = "\r\n";
// These are least widths, not limits, as PaddedRight never cuts. Number, blank and name take 7 + 1
// + 6 = 14 columns and six coordinates with a blank before each take 66, so with the 77 measured
// columns the task text starts after 157 characters, unless a wider field shifts it.
constexpr std::size_t kRowNumberWidth = 7;
constexpr std::size_t kPointNameWidth = 6;
constexpr std::size_t kCoordinateWidth = 10;
// The columns in which the control writes the measured values.
constexpr std::size_t kMeasuredColumns = 77;

// One row per parameter the constructor declares, in table order. Defaults and validations are
// expression texts: the one for FileName joins folder, prefix and extension, so "C:/Probe/", "Job"
// and "chk" give "C:/Probe/Job.chk".
struct SParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    const char* defaultText;
    const char* validation;
    const char* help;  // null: undocumented
};

// The factor is no length (see the vectors plan). The folder joins with the
// native separator; macro paths accept both.
const SParameter kParameters[] = {
    {VectorsList, &kString, kUnitPlain, "\"\"", "true", nullptr},
    {ProbeDiameter, &kReal, kUnitDistance, "EvaluateR(InspectionVectorData(), 7476)",
     "DDV_MinDistance(%1, 0)", nullptr},
    {ProbeDistance, &kReal, kUnitPlain, "EvaluateR(InspectionVectorData(), 7478)",
     "DDV_MinMaxDistance(%1, 0.25, 2.0)", nullptr},
    {ValidPoints, &kInt, kUnitPlain, "0", "true", nullptr},
    {InvalidPoints, &kInt, kUnitPlain, "0", "true", nullptr},
    {FileName, &kString, kUnitFileText,
     "StripTrailingSlash(EvaluateS(InspectionVectorData(), 7479)) + \"/\" + GetProjectPrefix() + "
     "\".\" + EvaluateS(InspectionVectorData(), 7482)",
     "true", "The file name of the inspection file."},
    {FileType, &kString, kUnitFileText, "EvaluateS(InspectionVectorData(), 7481)", "true", nullptr},
    {FileExtension, &kString, kUnitFileText, "EvaluateS(InspectionVectorData(), 7482)", "true",
     "File extension for the inspection vectors file (will depend on tool being used)."},
};

CString PaddedRight(CString text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

CString Coordinate(float millimetres)
{
    return PaddedRight(FormatFloatLength(millimetres, ReducedDecimalPlaces, DecimalPoint, true),
                       kCoordinateWidth);
}

// The ".." is looked for anywhere in the part, so "a..b" is refused as well as "../a", while the
// single dot of "a.b" passes.
bool HoldsSeparatorOrParent(const CString& part)
{
    return part.find_first_of("/\\") != CString::npos || part.find("..") != CString::npos;
}

// The lines of a text file without their line ends; none when it cannot be
// read.
std::vector<CString> TemplateLines(const CString& path)
{
    std::vector<CString> lines;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return lines;
    CString line;
    // A last line without a line end still counts and blank lines are kept. The binary stream
    // leaves the CR in place; it is dropped here because BuildProbingProgram ends each line with
    // CR LF again.
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void CheckProbingProgramPath(CEntityDatabase& database, const CString& path, const CString& prefix,
                             const CString& extension)
{
    // Prefix and extension are tested apart from the path because the joined path no longer shows
    // whether a separator came from them or from the folder.
    if (HoldsSeparatorOrParent(prefix) || HoldsSeparatorOrParent(extension))
        throw CInspectionFileException("The probing program \"" + path +
                                       "\" is refused: the project prefix and the file extension "
                                       "may hold no separator and no \"..\".");
    try {
        CheckOutputFilePath(database, path, "probing program", "output may be written to",
                            kMsgUnableToCreateFile);
    } catch (const CPlanAbortException&) {
        throw CInspectionFileException(MessageText(kMsgUnableToCreateFile, path.c_str()));
    }
}
}  // namespace

bool CInspectionFileException::GetErrorMessage(char* buffer, std::size_t capacity, unsigned*) const
{
    CopyTextToBuffer(m_text, buffer, capacity);
    return true;
}

CInspectionCNCFilePlan::CInspectionCNCFilePlan() : CSimplePlan(kTypeInspectionCNCFilePlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(VectorData, kInputDependent, kNoEntity, true, words.undocumentedParameter);
    for (const SParameter& p : kParameters)
        DeclareParameter(p.id, *p.type, p.unit, p.defaultText, p.validation, words.alwaysTrue,
                         p.help ? CString(p.help) : words.undocumentedParameter, 0);
}

EProbingVectorState ClassifyProbingVector(const CInspectionVector& vector)
{
    const Cxyz<float>& surface = vector.end;
    const Cxyz<float>& direction = vector.start;
    // The order decides: a vector that is excluded and also has no approach counts as NoApproach.
    // A surface z of 5 over a direction z of 3 gives NoApproach, while equal z with another x or y
    // is a level approach and can be valid.
    if (surface.z > direction.z || surface == direction)
        return EProbingVectorState::NoApproach;
    if (vector.excluded)
        return EProbingVectorState::Excluded;
    return EProbingVectorState::Valid;
}

std::vector<SProbingVector> ReadProbingVectors(CEntityDatabase& database, CEntityKey vectorsPlan)
{
    EvaInspectionVectorsPlan plan(database, vectorsPlan, EvaPlan::SInteractive{});
    plan.ComputeApproachLength();
    const double approach = plan.GetApproachLength();
    CEntityHolderR<CInspectionVectorCollection> collection(
        &database, plan.GetPlan().FindOutputKey(InspectionVectorsParam::InspectionVectors));
    const std::vector<CEntityKey>& members = collection->GetMembers().Elements();
    std::vector<SProbingVector> vectors;
    vectors.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        CEntityHolderR<CInspectionVector> vector(&database, members[i]);
        // Vectors of every state are kept with their index in the collection, because the point
        // names count from it even when some vectors get no row.
        vectors.push_back({i, vector->PointAtDistance(approach), vector->end, vector->name,
                           ClassifyProbingVector(*vector)});
    }
    return vectors;
}

CString ProbingTaskText(const CString& task)
{
    CString text = task;
    // Bytes above 127 meet one of the two tests whether char is signed (negative, so below the
    // blank) or unsigned (above "~"). "Bore 1" becomes "Bore_1" and a two-byte UTF-8 character
    // becomes "__".
    for (char& c : text)
        if (c <= ' ' || c > '~')
            c = '_';
    return text;
}

CString FormatProbingRow(std::int32_t row, const SProbingVector& vector)
{
    CString text = PaddedRight(FormatInt(row), kRowNumberWidth) + " " +
                   PaddedRight(MessageText(kMsgPointName, static_cast<int>(vector.position + 1)),
                               kPointNameWidth);
    for (const float value : {vector.start.x, vector.start.y, vector.start.z, vector.surface.x,
                              vector.surface.y, vector.surface.z})
        text += " " + Coordinate(value);
    text.append(kMeasuredColumns, ' ');
    return text + ProbingTaskText(vector.task);
}

CString BuildProbingProgram(const CString& fileName, const std::vector<SProbingVector>& vectors,
                            const CString& templatePath)
{
    CString program = "BEGIN " + fileName + kLineEnd;
    for (const CString& line : TemplateLines(templatePath))
        program += line + kLineEnd;
    program += CString("0       DIR    2") + kLineEnd;
    // Rows count only what is written, names count the collection: with the second of three
    // vectors excluded, the third gets row 2 and the name MP3.
    std::int32_t row = 0;
    for (const SProbingVector& vector : vectors)
        if (vector.state == EProbingVectorState::Valid)
            program += FormatProbingRow(++row, vector) + kLineEnd;
    return program + "[END]" + kLineEnd;
}

EvaInspectionCNCFilePlan::EvaInspectionCNCFilePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    if (!dynamic_cast<CInspectionCNCFilePlan*>(&GetPlan()))
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

bool EvaInspectionCNCFilePlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Failures leave as exceptions, so progress reaches 1 only after the file is written.
    WriteInspectionProbingProgram();
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

void EvaInspectionCNCFilePlan::WriteInspectionProbingProgram()
{
    CEntityDatabase& database = Database();
    CEntityKey input = kNoEntity;
    TryGetEntityKeyParameter(VectorData, input);
    const CString path = GetStringParameter(FileName);
    CString extension;
    {
        // The extension comes from the vectors plan, as in the default file name, not from this
        // plan's own FileExtension. The block ends this evaluator before ReadProbingVectors makes
        // another for the same plan.
        EvaInspectionVectorsPlan vectorsPlan(database, input, EvaPlan::SInteractive{});
        extension = vectorsPlan.GetStringParameter(InspectionVectorsParam::FileExtension);
    }
    CheckProbingProgramPath(database, path, database.GetProjectSettings().prefix, extension);
    const CString program =
        BuildProbingProgram(GetFileName(path), ReadProbingVectors(database, input),
                            GetInspectionFolder() + kProbingTemplateName);
    // Only file exceptions are turned into the plan's own message; the text is complete by now, so
    // nothing in this block reads the database.
    try {
        CSafeFileReplace file(path);
        file.Write(program);
        file.Commit();
        file.Finish();
    } catch (const CFileException&) {
        throw CInspectionFileException(MessageText(kMsgUnableToCreateFile, path.c_str()));
    }
}
