// The tape-file and CL data file built-ins of post programs, and the arc
// linearisation that hands chord ends back to the post program. Files are
// resource entities of the run: every file opened is listed with the run
// context, which closes what is still open when the run ends.
#include "Builtins/BuiltinFamilies.h"

#include <cmath>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/EntityDatabase.h"
#include "Geometry/ArcSpan3D.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/BuiltinFailure.h"
#include "Builtins/PostBuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "PostProcessing/FileEntities.h"
#include "PostProcessing/ToolpathOutput.h"
#include "Templates/EntityHolder.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
// Without a tolerance of its own the post program gets chords this close.
constexpr double kDefaultArcTolerance = 0.01;  // mm
constexpr const char* kArcToleranceGlobal = "settings_rArcLinearisationTolerance";

CEntityDatabase& RunDatabase(const CMacroRuntimeContext& context)
{
    if (!context.Database())
        ThrowMacroRuntimeException(nullptr, 0);
    return *context.Database();
}

// f of the key's entity, held for writing for the call only.
template <class TEntity, class F>
auto WithEntity(const CMacroRuntimeContext& context, CEntityKey key, F f)
{
    CTypedDtbObjectPtrW<TEntity> entity;
    entity.Attach(&RunDatabase(context), key);
    return f(*entity);
}

// Creates the file entity, opens its file through open, into the folders
// post programs of the database may write, and lists it with the run. An open that raises takes its
// new entity away again, so a failed open leaves nothing behind in the database.
template <class TEntity, class TOpen>
bool OpenResource(CMacroRuntimeContext& context, std::int32_t typeNumber, const CString& name,
                  MList* keyList, TOpen open)
{
    CEntityDatabase& database = RunDatabase(context);
    const CString path = ResolveMacroFilePath(name);
    LogFileAccess(context, "Opening output file: ", path);
    CEntityKey key = kNoEntity;
    if (!database.CreateEntity(static_cast<std::uint32_t>(typeNumber), key))
        ThrowSourceLocationException(kMsgFailedToCreateEntity);
    bool opened = false;
    {
        CTypedDtbObjectPtrW<TEntity> entity;
        try {
            entity.Attach(&database, key);
            opened = open(*entity, path, AllowedOutputFolders(&database), database);
        } catch (...) {
            entity.Reset();
            database.GetEntityStore().EraseEntities({&key, 1});
            throw;
        }
    }
    if (opened) {
        context.AddResource(key);
        SetSingleValue<EntityList>(keyList, key);
    }
    return opened;
}

template <class TEntity> void CloseResource(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    const bool closed = WithEntity<TEntity>(context, key, [](TEntity& e) { return e.Close(); });
    if (closed)
        context.RemoveResource(key);
    SetSingleValue<BoolList>(result, closed);
}

void ppOpenTapeFile(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const bool unicode = context.GetBoolArgument(2);
    const bool opened = OpenResource<CTapeFileEntity>(
        context, kTypeTapeFileEntity, name, context.GetArgument(1),
        [unicode](CTapeFileEntity& entity, const CString& path,
                  const std::vector<std::filesystem::path>& allowed, CEntityDatabase& log) {
            return entity.File().Open(path, unicode, allowed, &log);
        });
    SetSingleValue<BoolList>(result, opened);
}

void ppWriteTapeBlock(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    // Read in place: a block is written once, never kept.
    const CString& block = SingleReference<StringList>(context.GetArgument(1));
    const bool written = WithEntity<CTapeFileEntity>(
        context, key, [&](CTapeFileEntity& e) { return e.File().WriteLine(block); });
    SetSingleValue<BoolList>(result, written);
}

void ppOpenCLDFile(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    const bool opened =
        OpenResource<CCLDFileEntity>(context, kTypeCLDFileEntity, name, context.GetArgument(1),
                                     [](CCLDFileEntity& entity, const CString& path,
                                        const std::vector<std::filesystem::path>& allowed,
                                        CEntityDatabase&) { return entity.Open(path, allowed); });
    SetSingleValue<BoolList>(result, opened);
}

void ppWriteCLDBlock(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    const std::int32_t type = context.GetIntArgument(1);
    const std::int32_t subtype = context.GetIntArgument(2);
    const CString block = context.GetStringArgument(3);
    const CString text = FormatInt(type) + " " + FormatInt(subtype) + " " + block;
    WithEntity<CCLDFileEntity>(context, key,
                               [&](CCLDFileEntity& e) { return e.WriteTextRecord(text); });
    SetSingleValue<BoolList>(result, true);
}

const std::vector<Cxyz<double>>& PointArgument(CMacroRuntimeContext& context, std::int64_t k)
{
    const PointList* points = AsPointList(context.GetArgument(k));
    if (!points)
        ThrowMacroRuntimeException(nullptr, 0);
    return points->Elements();
}

void ppWriteCLD5000Block(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    const std::int32_t type = context.GetIntArgument(1);
    const std::int32_t subtype = context.GetIntArgument(2);
    const std::int32_t reserved1 = context.GetIntArgument(3);
    const std::int32_t reserved2 = context.GetIntArgument(4);
    const std::vector<Cxyz<double>>& points = PointArgument(context, 5);
    const std::vector<Cxyz<double>>& axes = PointArgument(context, 6);
    WithEntity<CCLDFileEntity>(context, key, [&](CCLDFileEntity& e) {
        return e.WriteMotionRecord(type, subtype, reserved1, reserved2, points, axes);
    });
    SetSingleValue<BoolList>(result, true);
}

void ppPackCLDString(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<StringList>(result, PackCLDString(context.GetStringArgument(0)));
}

// The post program's own tolerance when it keeps one real under the name.
double ArcTolerance(const CMacroRuntimeContext& context)
{
    const RealList* tolerance = AsRealList(context.FindGlobal(kArcToleranceGlobal));
    return tolerance && tolerance->Size() == 1 ? tolerance->Elements().front()
                                               : kDefaultArcTolerance;
}

// A tolerance of zero or less would give no chord at all and drop the arc
// from the NC program without a word: it is refused.
void LineariseArc(CMacroRuntimeContext& context, MList*)
{
    const CEntityKey tapeFile = context.GetEntityArgument(0);
    const Cxyz<double> start = context.GetPointArgument(1);
    const Cxyz<double> centre = context.GetPointArgument(2);
    const Cxyz<double> end = context.GetPointArgument(3);
    const double radius = context.GetRealArgument(4);
    const Cxyz<double> axis = context.GetPointArgument(5);
    const bool planar = context.GetBoolArgument(6);
    const std::int32_t feedrateIndex = context.GetIntArgument(7);
    const double feedrateFraction = context.GetRealArgument(8);
    const std::int32_t toolpathType = context.GetIntArgument(9);
    const double tolerance = ArcTolerance(context);
    if (!(tolerance > 0))
        ThrowBuiltinFailure(kMsgToleranceNotPositive,
                            FormatReal(tolerance, 15, false, ".", true, false).c_str());
    const ArcSpan3D span(start, centre, end, radius, axis, planar);
    const int chords = span.SegmentCount(tolerance);

    EntityList fileArgument;
    fileArgument.Add(tapeFile);
    IntList indexArgument;
    indexArgument.Add(feedrateIndex);
    RealList fractionArgument;
    fractionArgument.Add(feedrateFraction);
    IntList typeArgument;
    typeArgument.Add(toolpathType);
    PointList pointArgument;
    for (int i = 1; i <= chords; ++i) {
        pointArgument.Clear();
        pointArgument.Add(span.PointAtParameter(static_cast<double>(i) / chords));
        context.CallFunction(
            "OutputPoint", nullptr,
            {&fileArgument, &pointArgument, &indexArgument, &fractionArgument, &typeArgument});
    }
}

void ppOutputToolpath(CMacroRuntimeContext& context, MList*)
{
    const CEntityKey tapeFile = context.GetEntityArgument(0);
    const CEntityKey toolpath = context.GetEntityArgument(1);
    OutputToolpath(context, tapeFile, toolpath);
}

void ppGetFirstPointOfToolpath(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey toolpath = context.GetEntityArgument(0);
    SetSingleValue<PointList>(result, GetFirstToolpathPoint(RunDatabase(context), toolpath));
}

void IsToolpathMultiAxis(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey toolpath = context.GetEntityArgument(0);
    SetSingleValue<BoolList>(result, ToolpathHasAxisVectors(RunDatabase(context), toolpath));
}

// The frag's move class is the index of its feed rate in the post program's
// table; a null key is refused by the reference.
void ppGetFeedrateIndex(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    const CEntityHolderR<CToolpathFrag> frag(&RunDatabase(context), key);
    SetSingleValue<IntList>(result, frag->moveClass);
}

const SSystemFunctionBinding kTapeFileBuiltins[] = {
    {"ppOpenTapeFile", ppOpenTapeFile, nullptr},
    {"ppCloseTapeFile", CloseResource<CTapeFileEntity>, nullptr},
    {"ppWriteTapeBlock", ppWriteTapeBlock, nullptr},
    {"ppOpenCLDFile", ppOpenCLDFile, nullptr},
    {"ppCloseCLDFile", CloseResource<CCLDFileEntity>, nullptr},
    {"ppWriteCLDBlock", ppWriteCLDBlock, nullptr},
    {"ppWriteCLD5000Block", ppWriteCLD5000Block, nullptr},
    {"ppPackCLDString", ppPackCLDString, nullptr},
    {"LineariseArc", LineariseArc, nullptr},
    {"ppOutputToolpath", ppOutputToolpath, nullptr},
    {"ppGetFirstPointOfToolpath", ppGetFirstPointOfToolpath, nullptr},
    {"IsToolpathMultiAxis", IsToolpathMultiAxis, nullptr},
    {"ppGetFeedrateIndex", ppGetFeedrateIndex, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> TapeFileBuiltinBindings()
{
    return kTapeFileBuiltins;
}
