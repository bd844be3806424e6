// The built-ins that make entities other than plans: entity and plan
// collections, boundary collections with a projection rotation, a boundary
// from points and codes, a frame-window record and a transformation matrix.
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Macro/CallingFrame.h"
#include "Builtins/PlanBuiltinMessages.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/BuiltinFailure.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"

namespace {
// The matrix values a transformation takes: three columns, then the translation.
constexpr std::size_t kMatrixValues = 12;
// Bits of a grid value as macros give it: the point index, the kind (a
// marker kind is dropped) and the vertex signal.
constexpr std::uint32_t kGridIndexBits = 0xFFFFF;
constexpr std::uint32_t kGridKindBits = 0x0F000000;
constexpr std::uint32_t kGridMarkerKind = 0x01000000;
constexpr std::uint32_t kGridSignalBits = 0xF0000000;

// An entity made for a call that fails before it is committed is erased, so
// that a refused call leaves nothing behind in the database.
class CUncommittedEntity
{
public:
    explicit CUncommittedEntity(CEntityDatabase& database) : m_database(database) {}
    CUncommittedEntity(const CUncommittedEntity&) = delete;
    CUncommittedEntity& operator=(const CUncommittedEntity&) = delete;
    ~CUncommittedEntity()
    {
        if (m_key != kNoEntity)
            m_database.GetEntityStore().EraseEntities({&m_key, 1});
    }

    CEntityKey& Key() { return m_key; }
    // Commits the filled entity, which stays from then on.
    CEntityKey Commit()
    {
        const CEntityKey key = m_key;
        m_database.GetEntityStore().CommitEntity(key);
        m_key = kNoEntity;
        return key;
    }

private:
    CEntityDatabase& m_database;
    CEntityKey m_key = kNoEntity;
};

// The common pattern: create, hold for writing as T, fill, release, commit.
template <class T, class TFill>
CEntityKey CreateFilled(CEntityDatabase& database, std::int32_t typeNumber, TFill fill)
{
    CUncommittedEntity made(database);
    {
        CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(typeNumber), made.Key());
        fill(*entity.Get());
    }
    return made.Commit();
}

CEntityKey CreateCollectionOfType(CEntityDatabase& database, std::int32_t typeNumber,
                                  const EntityList& members)
{
    return CreateFilled<CEntityCollection>(database, typeNumber,
                                           [&](CEntityCollection& c) { c.AddKeys(members); });
}

void CreateCollection(CMacroRuntimeContext& context, MList* result)
{
    const auto& members = ListArgument<EntityList>(context, 0);
    CEntityDatabase& database = DatabaseOf(context);
    // Only the first member decides: a list led by a plan is a plan list.
    std::int32_t type = kTypeEntityCollection;
    if (!members.IsEmpty()) {
        const std::int32_t first =
            database.GetEntityStore().GetEntityType(members.Elements().front());
        if (IsPlanCategory(GetEntityCategory(first)))
            type = kTypePlanCollection;
    }
    SetSingleValue<EntityList>(result, CreateCollectionOfType(database, type, members));
}

void CreateCollectionEx(CMacroRuntimeContext& context, MList* result)
{
    const auto& members = ListArgument<EntityList>(context, 0);
    const std::int32_t type = context.GetIntArgument(1);
    SetSingleValue<EntityList>(result, CreateCollectionOfType(DatabaseOf(context), type, members));
}

CEntityKey CreateBoundaryCollection(CEntityDatabase& database, const EntityList& members,
                                    const SAngleTriple& radians)
{
    return CreateFilled<CTessBoundaryCollection>(database, kTypeTessBoundaryCollection,
                                                 [&](CTessBoundaryCollection& c) {
                                                     c.AddKeys(members);
                                                     c.SetRotation(radians.a, radians.b, radians.c);
                                                 });
}

void Create2DBoundaryCollection(CMacroRuntimeContext& context, MList* result)
{
    const double a = context.GetRealArgument(0) * RadiansPerDegree();
    const double b = context.GetRealArgument(1) * RadiansPerDegree();
    const auto& members = ListArgument<EntityList>(context, 2);
    const SAngleTriple triple = CompleteAngleTriple(a, b);
    SetSingleValue<EntityList>(result,
                               CreateBoundaryCollection(DatabaseOf(context), members, triple));
}

void Create2DBoundaryCollectionEx(CMacroRuntimeContext& context, MList* result)
{
    const SAngleTriple triple = {context.GetRealArgument(0) * RadiansPerDegree(),
                                 context.GetRealArgument(1) * RadiansPerDegree(),
                                 context.GetRealArgument(2) * RadiansPerDegree()};
    const auto& members = ListArgument<EntityList>(context, 3);
    SetSingleValue<EntityList>(result,
                               CreateBoundaryCollection(DatabaseOf(context), members, triple));
}

// Where the closed loop through the points of the codes, in turn, crosses
// itself: a crossing of two sides, each from a point to the next, the
// first found; touching at a corner or along a side is no crossing. Loops
// of arcs or of other kinds than corners are not judged.
constexpr std::uint64_t kMostCrossingComparisons = 50'000'000;
struct SLoopCrossing
{
    std::uint64_t side[2][2];  // the points from and to of the two sides
    double x, y;
};
std::optional<SLoopCrossing> FindLoopCrossing(const std::vector<double>& xy,
                                              const std::vector<int>& codes)
{
    if (codes.size() < 5 || ((codes.front() ^ codes.back()) & kGridIndexBits) != 0)
        return std::nullopt;
    std::vector<std::uint32_t> at;
    for (const int code : codes) {
        const auto bits = static_cast<std::uint32_t>(code);
        const std::uint32_t kind = bits & kGridKindBits;
        if (kind != 0 && kind != kGridMarkerKind)
            return std::nullopt;
        at.push_back(bits & kGridIndexBits);
    }
    const std::size_t sides = at.size() - 1;
    const auto x = [&](std::size_t k) { return double(static_cast<float>(xy[2 * at[k]])); };
    const auto y = [&](std::size_t k) { return double(static_cast<float>(xy[2 * at[k] + 1])); };
    const auto turn = [&](std::size_t a, std::size_t b, std::size_t c) {
        const double t = (x(b) - x(a)) * (y(c) - y(a)) - (y(b) - y(a)) * (x(c) - x(a));
        return (t > 0) - (t < 0);
    };
    // Swept along x: only sides whose x ranges meet are compared.
    std::vector<std::size_t> order(sides);
    for (std::size_t k = 0; k < sides; ++k)
        order[k] = k;
    const auto low = [&](std::size_t k) { return std::min(x(k), x(k + 1)); };
    // Sides of one low end keep their order, so the crossing told is the
    // same from run to run.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return low(a) < low(b) || (low(a) == low(b) && a < b);
    });
    // Long sides side by side, as the teeth of a comb, meet many others'
    // ranges: past this many comparisons the loop is left unjudged rather
    // than the call kept waiting.
    std::uint64_t compared = 0;
    for (std::size_t i = 0; i < sides; ++i) {
        const std::size_t p = order[i];
        const double high = std::max(x(p), x(p + 1));
        for (std::size_t j = i + 1; j < sides && low(order[j]) <= high; ++j) {
            if (++compared > kMostCrossingComparisons)
                return std::nullopt;
            const std::size_t q = order[j];
            const int a = turn(p, p + 1, q), b = turn(p, p + 1, q + 1);
            const int c = turn(q, q + 1, p), d = turn(q, q + 1, p + 1);
            if (a * b >= 0 || c * d >= 0)
                continue;
            const double dx = x(p + 1) - x(p), dy = y(p + 1) - y(p);
            const double ex = x(q + 1) - x(q), ey = y(q + 1) - y(q);
            const double along = ((x(q) - x(p)) * ey - (y(q) - y(p)) * ex) / (dx * ey - dy * ex);
            const std::size_t first = std::min(p, q), second = std::max(p, q);
            return SLoopCrossing{{{at[first], at[first + 1]}, {at[second], at[second + 1]}},
                                 x(p) + along * dx,
                                 y(p) + along * dy};
        }
    }
    return std::nullopt;
}

CGridVal GridValueOfMacro(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint32_t kind = bits & kGridKindBits;
    if (kind == kGridMarkerKind)
        kind = 0;
    return CGridVal(bits & kGridIndexBits, static_cast<std::int32_t>(kind),
                    static_cast<std::int32_t>(bits & kGridSignalBits), 1.0);
}

void Create2DBoundary(CMacroRuntimeContext& context, MList* result)
{
    const bool perpendicular = context.GetBoolArgument(2);
    const auto& values = ListArgument<RealList>(context, 0);
    const auto& grid = ListArgument<IntList>(context, 1);
    if (values.IsEmpty() || values.Size() % 2 != 0)
        ThrowBuiltinFailure(kMsgBoundaryPointsNotPairs,
                            static_cast<unsigned long long>(values.Size()));
    if (grid.IsEmpty())
        ThrowBuiltinFailure(kMsgBoundaryNoCodes);
    // A point that is not a finite float has no place to be: the passes
    // clipped to it would be wherever its comparisons happen to fall.
    for (std::size_t k = 0; k < values.Size(); ++k) {
        const double value = values.Elements()[k];
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            ThrowBuiltinFailure(kMsgBoundaryValueNotFinite, static_cast<unsigned long long>(k));
    }
    // A code naming a point that is not there would read past the points.
    const std::uint64_t pointCount = values.Size() / 2;
    // A boundary's codes name its points in 20 bits: past them the points
    // cannot be told apart, and the user is told how many fit.
    if (pointCount > CGridVal::kMaxPointIndex + 1)
        ThrowBuiltinFailure(kMsgBoundaryTooManyPoints, static_cast<unsigned long long>(pointCount),
                            static_cast<unsigned long long>(CGridVal::kMaxPointIndex + 1));
    for (const int value : grid.Elements())
        if (const std::uint32_t index = static_cast<std::uint32_t>(value) & kGridIndexBits;
            index >= pointCount)
            ThrowBuiltinFailure(kMsgBoundaryCodeBeyondPoints, static_cast<long long>(value),
                                static_cast<unsigned long long>(index),
                                static_cast<unsigned long long>(pointCount));
    // A loop whose points all coincide, as a circle of radius 0, encloses
    // nothing: the plans it bounds would make nothing and not say why.
    const std::vector<double>& xy = values.Elements();
    bool coincide = true;
    for (std::uint64_t k = 1; k < pointCount && coincide; ++k)
        coincide = static_cast<float>(xy[2 * k]) == static_cast<float>(xy[0]) &&
                   static_cast<float>(xy[2 * k + 1]) == static_cast<float>(xy[1]);
    if (coincide) {
        const char* user = context.UserCallSiteName();
        context.Environment().WarningAt(MessageText(kMsgBoundaryPointsCoincide,
                                                    static_cast<unsigned long long>(pointCount),
                                                    xy[0], xy[1]),
                                        user ? user : context.CallSiteName(),
                                        user ? context.UserCallSiteLine() : context.CallSiteLine());
    }
    // A loop whose corners are given out of order crosses itself, as a
    // bow-tie: it holds two lobes, not the area its corners span, and the
    // plans it bounds machine them without a word.
    if (const auto crossing = FindLoopCrossing(xy, grid.Elements())) {
        const char* user = context.UserCallSiteName();
        const auto point = [](std::uint64_t k) { return static_cast<unsigned long long>(k); };
        context.Environment().WarningAt(
            MessageText(kMsgBoundaryCrossesItself, point(crossing->side[0][0]),
                        point(crossing->side[0][1]), point(crossing->side[1][0]),
                        point(crossing->side[1][1]), crossing->x, crossing->y),
            user ? user : context.CallSiteName(),
            user ? context.UserCallSiteLine() : context.CallSiteLine());
    }
    CEntityDatabase& database = DatabaseOf(context);

    TMsArray points;
    for (std::uint64_t k = 0; k < pointCount; ++k)
        points.AppendPoint({static_cast<float>(values.Elements()[2 * k]),
                            static_cast<float>(values.Elements()[2 * k + 1]), 0.0f});
    TArray<CGridVal> codes;
    for (const int value : grid.Elements())
        codes.push_back(GridValueOfMacro(value));
    const TGridC loop(codes.data(), codes.size());

    const CEntityKey boundaryKey =
        CreateFilled<CTessBoundary>(database, kTypeTessBoundary, [&](CTessBoundary& boundary) {
            boundary.AppendLoop(FMsArray(points), FGridC(loop));
            boundary.perpendicular = perpendicular;
        });

    const EntityList frags = CreateBoundaryFragList(database, boundaryKey);
    auto* list = AsEntityList(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    for (const CEntityKey frag : frags.Elements())
        list->Add(frag);
}

void CreateFrameWindow(CMacroRuntimeContext& context, MList* result)
{
    const auto& plans = ListArgument<EntityList>(context, 0);
    const CEntityKey key = CreateFilled<CFrameWindowEntity>(
        DatabaseOf(context), kTypeFrameWindowEntity, [&](CFrameWindowEntity& window) {
            window.kind = kFrameWindowKindSession;
            window.plans = plans;
            window.secondList = plans;
        });
    SetSingleValue<EntityList>(result, key);
}

void CreateTransformationMatrix(CMacroRuntimeContext& context, MList* result)
{
    const auto& values = ListArgument<RealList>(context, 0);
    if (values.IsEmpty()) {
        SetSingleValue<EntityList>(result, kNoEntity);
        return;
    }
    // Fewer values would leave matrix elements unread: refused before anything is made.
    if (values.Size() < kMatrixValues)
        ThrowMacroRuntimeException(nullptr, 0);
    const auto& v = values.Elements();
    const CEntityKey key = CreateFilled<IGESTransformationMatrix>(
        DatabaseOf(context), kTypeIGESTransformationMatrix, [&](IGESTransformationMatrix& m) {
            // Given column by column; kept row by row.
            m.R11 = v[0], m.R21 = v[1], m.R31 = v[2];
            m.R12 = v[3], m.R22 = v[4], m.R32 = v[5];
            m.R13 = v[6], m.R23 = v[7], m.R33 = v[8];
            m.T1 = v[9], m.T2 = v[10], m.T3 = v[11];
            m.Update();
        });
    SetSingleValue<EntityList>(result, key);
}

const SSystemFunctionBinding kCollectionBuiltins[] = {
    {"CreateCollection", CreateCollection, nullptr},
    {"CreateCollectionEx", CreateCollectionEx, nullptr},
    {"Create2DBoundaryCollection", Create2DBoundaryCollection, nullptr},
    {"Create2DBoundaryCollectionEx", Create2DBoundaryCollectionEx, nullptr},
    {"Create2DBoundary", Create2DBoundary, nullptr},
    {"CreateFrameWindow", CreateFrameWindow, nullptr},
    {"CreateTransformationMatrix", CreateTransformationMatrix, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> CollectionBuiltinBindings()
{
    return kCollectionBuiltins;
}
