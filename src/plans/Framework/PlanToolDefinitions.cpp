#include "plans/Framework/PlanToolDefinitions.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Database/ProjectSettings.h"
#include "Machining/Tools/ToolDatabaseArchive.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/ParameterCall.h"

namespace {
// "°x" between a drill's tip angle and its body length.
constexpr const char* kAngleTimes = "\xC2\xB0x";

// A millimetre value in the run's unit, as the names show lengths.
CString DistanceText(const CString& value)
{
    return "DistanceToString(" + value +
           ", GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)";
}

// The contents of the catalogue of that name: a registered one, else the
// project's tool database file when it is that catalogue; none when neither.
// A project file that is there but cannot be read as a catalogue sets why:
// the tool could not be checked, and the plan would cut with the sizes of
// its parameters as though none had been asked of the catalogue.
// The catalogue of the name, registered or the project's own file; where
// the project's file holds a catalogue of another name, otherName is it;
// where no file has the project's path, missing is set.
std::optional<SToolCatalogueFile> KnownCatalogue(CEntityDatabase& database, const CString& name,
                                                 CString& unreadable, CString& otherName,
                                                 bool& missing)
{
    if (name.empty())
        return std::nullopt;
    if (CToolDatabaseInterface* registered = CToolDatabaseManager::Instance().FindCatalogue(name))
        if (!registered->LoadFailed()) {
            SToolCatalogueFile contents = registered->Contents();
            contents.path = registered->GetPath();
            return contents;
        }
    const CString project = database.GetProjectSettings().toolDatabase;
    if (project.empty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(project, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        unreadable = std::filesystem::is_directory(status) ? "it is a folder, not a file."
                                                           : "it is not a file.";
        return std::nullopt;
    }
    // A path that names nothing is no damaged file: the user corrects the
    // path, not the catalogue.
    if (!std::filesystem::exists(status)) {
        missing = true;
        return std::nullopt;
    }
    SToolCatalogueFile file;
    bool read = false;
    try {
        read = ReadToolCatalogueFileEitherCounts(project, file);
    } catch (const CException&) {
        // The archive reader's own words blame a newer version first; a
        // catalogue that throws here was cut short or changed since it was
        // written, and its owner needs to hear that.
        unreadable = std::filesystem::file_size(project, error) == 0
                         ? "it is empty."
                         : "it is cut short or damaged: not all of its tools can be read.";
        return std::nullopt;
    }
    if (!read && std::filesystem::exists(status)) {
        unreadable = "it is not a tool catalogue, or one of another version.";
        return std::nullopt;
    }
    if (read && file.name != name)
        otherName = file.name;
    if (!read || file.name != name)
        return std::nullopt;
    file.path = project;
    return file;
}

CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

CString TypeNameCall()
{
    return "GetCutterTypeName(" + Call(ToolParam::ToolToolType) + ")";
}

// The body's top above the cutting part, whose length the base parameter holds.
CString BodyLengthText(std::int32_t baseId)
{
    return DistanceText("GetBodyLengthFromDefinition(" + Call(ToolParam::ToolBodyDefinition) +
                        ", " + Call(baseId) + ")");
}

// The list getters evaluate into the output; a failed evaluation must not
// leave a part of a value behind.
template <class TList, class TGet> bool ReadWhole(TList& list, TGet get)
{
    TList value(list.IsSorted());
    if (!get(value))
        return false;
    list = value;
    return true;
}
}  // namespace

bool CPlanToolParameters::ReadString(std::int32_t id, CString& value)
{
    return m_evaluator.TryGetStringParameter(id, value);
}

bool CPlanToolParameters::ReadInt(std::int32_t id, std::int32_t& value)
{
    return m_evaluator.TryGetIntParameter(id, value);
}

bool CPlanToolParameters::ReadReal(std::int32_t id, double& value)
{
    return m_evaluator.TryGetRealParameter(id, value);
}

bool CPlanToolParameters::ReadBool(std::int32_t id, bool& value)
{
    return m_evaluator.TryGetBoolParameter(id, value);
}

bool CPlanToolParameters::ReadRealList(std::int32_t id, RealList& list)
{
    return ReadWhole(list, [&](RealList& v) { return m_evaluator.GetRealListParameter(id, v); });
}

bool CPlanToolParameters::ReadStringList(std::int32_t id, StringList& list)
{
    return ReadWhole(list,
                     [&](StringList& v) { return m_evaluator.GetStringListParameter(id, v); });
}

bool CPlanToolParameters::ReadIntList(std::int32_t id, IntList& list)
{
    return ReadWhole(list, [&](IntList& v) { return m_evaluator.GetIntListParameter(id, v); });
}

CString CPlanToolParameters::ProjectMaterial()
{
    return m_evaluator.Database().GetProjectSettings().material;
}

CCutterDefinition ReadCutterDefinition(EvaPlan& evaluator)
{
    CPlanToolParameters parameters(evaluator);
    return ReadCutterDefinition(static_cast<IToolParameterSource&>(parameters));
}

CHolderDefinition ReadHolderDefinition(EvaPlan& evaluator)
{
    CPlanToolParameters parameters(evaluator);
    return ReadHolderDefinition(static_cast<IToolParameterSource&>(parameters));
}

CToolDefinition ReadToolDefinition(EvaPlan& evaluator)
{
    CPlanToolParameters parameters(evaluator);
    return ReadToolDefinition(static_cast<IToolParameterSource&>(parameters));
}

CToolDefinition ReadToolDefinition(CEntityDatabase& database, CEntityKey planKey)
{
    EvaPlan evaluator(database, planKey, EvaPlan::SInteractive{});
    return ReadToolDefinition(evaluator);
}

CString MakeToolNameExpression()
{
    using namespace ToolParam;
    return Call(CutterName) + " + ((StringLength(" + Call(ToolHolderName) +
           ") == 0) ? \"\" : \" + \") + " + Call(ToolHolderName);
}

CString MakeCutterNameExpression()
{
    using namespace ToolParam;
    const CString typeName = TypeNameCall();
    const CString bodyLength = BodyLengthText(ToolFluteLength);
    const CString zThickness = "((" + Call(ToolThicknessZ) + " == " + Call(ToolThicknessXY) +
                               ") ? \"\" : \",\" + (" + DistanceText(Call(ToolThicknessZ)) + "))";
    return typeName + " + \"[\" + " + DistanceText(Call(ToolCutterDiameter)) + " + \"x\" + " +
           DistanceText(Call(ToolCornerRadius)) + " + \" \" + " + bodyLength + " + \", \" + " +
           DistanceText(Call(ToolThicknessXY)) + " + " + zThickness + " + \"]\"";
}

CString MakeDrillNameExpression()
{
    using namespace ToolParam;
    const CString typeName = TypeNameCall();
    const CString bodyLength = BodyLengthText(DrillingToolTipLength);
    return typeName + " + \"[\" + " + DistanceText(Call(FluteDiameter)) + " + \", \" + " +
           DistanceText(Call(DrillingToolTipAngle)) + " + \"" + kAngleTimes + "\" + " + bodyLength +
           " + \"]\"";
}

CString CatalogueToolLinkProblem(EvaPlan& evaluator)
{
    using namespace ToolParam;
    if (!evaluator.IsParameterDeclared(DatabaseIDForTool))
        return {};
    int id = -1;
    if (!evaluator.TryGetIntParameter(DatabaseIDForTool, id) || id < 0)
        return {};
    const CString name = evaluator.GetStringParameter(DatabaseForTool);
    CString unreadable;
    CString otherName;
    bool missing = false;
    const std::optional<SToolCatalogueFile> catalogue =
        KnownCatalogue(evaluator.Database(), name, unreadable, otherName, missing);
    const CString& project = evaluator.Database().GetProjectSettings().toolDatabase;
    if (missing) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        return MessageText(kMsgCatalogueFileMissing, id, name.c_str(), project.c_str(),
                           folder.string().c_str());
    }
    if (!unreadable.empty())
        return MessageText(kMsgCatalogueUnreadable, id, name.c_str(), project.c_str(),
                           unreadable.c_str());
    // A project that names its catalogue file and a tool of a catalogue
    // none has the name of: a misspelt name would leave the plan cutting
    // with its own sizes and no holder, and the user none the wiser.
    if (!catalogue && !otherName.empty() && !name.empty())
        return MessageText(kMsgCatalogueNameUnknown, id, name.c_str(), project.c_str(),
                           otherName.c_str());
    if (!catalogue)
        return {};
    if (const auto tool = catalogue->tools.find(id); tool != catalogue->tools.end()) {
        // The plan cuts with its own sizes: a tool of the catalogue that is
        // larger would cut into what the toolpath was made to leave.
        const CCutterDefinition& cutter = tool->second.Cutter;
        double diameter = 0;
        double corner = 0;
        constexpr double kSameSize = 1e-6;
        if (!evaluator.TryGetRealParameter(ToolCutterDiameter, diameter) ||
            !evaluator.TryGetRealParameter(ToolCornerRadius, corner) ||
            (std::abs(diameter - cutter.ToolCutterDiameter) <= kSameSize &&
             std::abs(corner - cutter.ToolCornerRadius) <= kSameSize))
            return {};
        const auto text = [](double value) {
            return FormatReal(value, 4, false, ".", true, false);
        };
        return MessageText(kMsgCatalogueToolSizesDiffer, id, name.c_str(), catalogue->path.c_str(),
                           text(cutter.ToolCutterDiameter).c_str(),
                           text(cutter.ToolCornerRadius).c_str(), text(diameter).c_str(),
                           text(corner).c_str());
    }
    CString held;
    for (const auto& entry : catalogue->tools)
        held += (held.empty() ? "" : ", ") + std::to_string(entry.first);
    if (held.empty())
        held = "none";
    return MessageText(kMsgCatalogueToolMissing, id, name.c_str(), catalogue->path.c_str(),
                       held.c_str(), id);
}
