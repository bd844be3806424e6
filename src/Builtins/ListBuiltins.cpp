// The generic list built-ins. Their declarations name intList and int, but
// each carries an argument check of its own that accepts lists of any element
// type and derives the call's type from the arguments; every parameter is a
// reference, so the handlers see the caller's lists of whatever class.
#include "Builtins/BuiltinFamilies.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "Macro/CallingFrame.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Macro/SyntaxTree.h"

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874015748;

constexpr CMacroType kVoid{0, MACRO_TYPE_VOID};

// ---- argument checks ------------------------------------------------------

bool IsSingle(const CMacroNode& node)
{
    return node.Type().Has(MACRO_FLAG_SINGLET);
}

// A list a call may change: neither an r-value nor a single value.
bool IsAssignableList(const CMacroNode& node)
{
    return !node.Type().Has(MACRO_FLAG_CONST) && !IsSingle(node);
}

// The node converted to another element type, keeping its own flags.
bool ConvertCode(CMacroEnvironment& environment, CMacroNodePtr& node, std::uint32_t code)
{
    if (node->Type().code == code)
        return true;
    return node->ConvertOperand(environment, node, {node->Type().flags, code});
}

CMacroType WithoutReference(CMacroType type)
{
    type.flags &= ~MACRO_FLAG_REFERENCE;
    return type;
}

bool CheckAnyOne(CNodeList& arguments)
{
    return arguments.Size() == 1;
}

bool CheckPrint(CMacroEnvironment&, CNodeList& arguments, CMacroType& result)
{
    result = kVoid;
    return CheckAnyOne(arguments);
}

bool CheckEmpty(CMacroEnvironment&, CNodeList& arguments, CMacroType& result)
{
    result = {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
    return CheckAnyOne(arguments);
}

bool CheckSize(CMacroEnvironment&, CNodeList& arguments, CMacroType& result)
{
    result = {MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
    return CheckAnyOne(arguments);
}

bool CheckClear(CMacroEnvironment&, CNodeList& arguments, CMacroType& result)
{
    result = kVoid;
    return arguments.Size() == 1 && IsAssignableList(*arguments[0]);
}

// union, intersection, minus: the first argument's type; the second takes
// its element type.
bool CheckSetOperation(CMacroEnvironment& environment, CNodeList& arguments, CMacroType& result)
{
    if (arguments.Size() != 2)
        return false;
    result = WithoutReference(arguments[0]->Type());
    return ConvertCode(environment, arguments[1], result.code);
}

bool CheckMinMax(CMacroEnvironment& environment, CNodeList& arguments, CMacroType& result)
{
    if (arguments.Size() != 2 || !IsSingle(*arguments[0]) || !IsSingle(*arguments[1]))
        return false;
    const std::uint32_t code = arguments[0]->Type().code;
    if (code != MACRO_TYPE_INT && code != MACRO_TYPE_REAL)
        return false;
    result = WithoutReference(arguments[0]->Type());
    return ConvertCode(environment, arguments[1], code);
}

bool CheckInch(CMacroEnvironment& environment, CNodeList& arguments, CMacroType& result)
{
    if (arguments.Size() != 1 || !ConvertCode(environment, arguments[0], MACRO_TYPE_REAL))
        return false;
    result = WithoutReference(arguments[0]->Type());
    return true;
}

bool CheckIndex(CMacroEnvironment& environment, CMacroNodePtr& index)
{
    return IsSingle(*index) && ConvertCode(environment, index, MACRO_TYPE_INT);
}

bool CheckGetSinglet(CMacroEnvironment& environment, CNodeList& arguments, CMacroType& result)
{
    if (arguments.Size() != 2 || IsSingle(*arguments[0]) || !CheckIndex(environment, arguments[1]))
        return false;
    result = {MACRO_FLAG_SINGLET, arguments[0]->Type().code};
    return true;
}

bool CheckSetSinglet(CMacroEnvironment& environment, CNodeList& arguments, CMacroType& result)
{
    result = kVoid;
    return arguments.Size() == 3 && IsAssignableList(*arguments[0]) &&
           CheckIndex(environment, arguments[1]) && IsSingle(*arguments[2]) &&
           ConvertCode(environment, arguments[2], arguments[0]->Type().code);
}

// ---- handlers ---------------------------------------------------------------

// Calls f with the list as its own class; a list of no class is the run-time
// error. The kind names the one class the list can be, so a single check of
// its class answers.
template <class F> void WithListClass(MList* list, F f)
{
    const auto with = [&](auto* typed) {
        if (!typed)
            ThrowMacroRuntimeException(nullptr, 0);
        f(*typed);
    };
    switch (list->Kind()) {
    case kBoolType:
        return with(ExactList<BoolList>(list));
    case kIntType:
        return with(ExactList<IntList>(list));
    case kRealType:
        return with(ExactList<RealList>(list));
    case kEntityType:
        return with(ExactList<EntityList>(list));
    case kStringType:
        return with(ExactList<StringList>(list));
    case kPointType:
        return with(ExactList<PointList>(list));
    default:
        ThrowMacroRuntimeException(nullptr, 0);
    }
}

MList* Result(MList* result)
{
    if (!result)
        ThrowMacroRuntimeException(nullptr, 0);
    return result;
}

void Union(CMacroRuntimeContext& context, MList* result)
{
    Result(result)->Unite(*context.GetArgument(0));
    result->Unite(*context.GetArgument(1));
}

void Intersection(CMacroRuntimeContext& context, MList* result)
{
    Result(result)->Unite(*context.GetArgument(0));
    result->Intersect(*context.GetArgument(1));
}

void Minus(CMacroRuntimeContext& context, MList* result)
{
    Result(result)->Unite(*context.GetArgument(0));
    result->Subtract(*context.GetArgument(1));
}

void Empty(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<BoolList>(result, context.GetArgument(0)->IsEmpty());
}

void Clear(CMacroRuntimeContext& context, MList*)
{
    context.GetArgument(0)->Clear();
}

void Size(CMacroRuntimeContext& context, MList* result)
{
    const std::uint64_t size = context.GetArgument(0)->Size();
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    SetSingleValue<IntList>(result, static_cast<std::int32_t>(size < kLargest ? size : kLargest));
}

// Ties give the first argument; for reals, a comparison with a value that is
// not a number gives the second.
template <bool Minimum> void Extreme(CMacroRuntimeContext& context, MList* result)
{
    if (AsIntList(result)) {
        const std::int32_t a = context.GetIntArgument(0);
        const std::int32_t b = context.GetIntArgument(1);
        SetSingleValue<IntList>(result, (Minimum ? b < a : a < b) ? b : a);
    } else if (AsRealList(result)) {
        const double a = context.GetRealArgument(0);
        const double b = context.GetRealArgument(1);
        // Quiet comparisons: a NaN must not raise the invalid-operation trap.
        const bool keepFirst = Minimum ? std::isgreaterequal(b, a) : std::isgreaterequal(a, b);
        SetSingleValue<RealList>(result, keepFirst ? a : b);
    } else {
        ThrowMacroRuntimeException(nullptr, 0);
    }
}

template <const double* Factor> void Scale(CMacroRuntimeContext& context, MList* result)
{
    const auto* values = AsRealList(context.GetArgument(0));
    auto* scaled = AsRealList(result);
    if (!values || !scaled)
        ThrowMacroRuntimeException(nullptr, 0);
    const std::vector<double> elements = values->Elements();
    scaled->Clear();
    for (const double value : elements)
        scaled->Add(value * *Factor);
}

// The index as a position of a list of size elements; a negative index or one
// not below the size is the run-time error.
std::size_t Position(CMacroRuntimeContext& context, std::uint64_t size)
{
    const auto index = static_cast<std::uint32_t>(context.GetIntArgument(1));
    if (index >= size)
        ThrowMacroRuntimeException(nullptr, 0);
    return index;
}

void GetSinglet(CMacroRuntimeContext& context, MList* result)
{
    const MList* list = context.GetArgument(0);
    const std::size_t position = Position(context, list->Size());
    if (!result || result->Kind() != list->Kind())
        ThrowMacroRuntimeException(nullptr, 0);
    WithListClass(result, [&](auto& target) {
        using TList = std::remove_reference_t<decltype(target)>;
        const TList* source = ExactList<TList>(list);
        if (!source)
            ThrowMacroRuntimeException(nullptr, 0);
        // A copy: the result may be the very list the element is read from.
        const auto value = source->Elements()[position];
        target.SetSingle(value);
    });
}

// Overwrites one element of the caller's list. A sorted list is rebuilt so
// that it stays ordered and without repeats.
void SetSinglet(CMacroRuntimeContext& context, MList*)
{
    MList* list = context.GetArgument(0);
    const MList* value = context.GetArgument(2);
    if (list->Kind() != value->Kind())
        ThrowMacroRuntimeException(nullptr, 0);
    const std::size_t position = Position(context, list->Size());
    WithListClass(list, [&](auto& target) {
        using TList = std::remove_reference_t<decltype(target)>;
        const auto replacement = SingleValue<TList>(value);
        auto elements = target.Elements();
        elements[position] = replacement;
        target.Clear();
        for (const auto& element : elements)
            target.Add(element);
    });
}

constexpr double kInchFactor = kMillimetresPerInch;
constexpr double kToInchFactor = kInchesPerMillimetre;

const SSystemFunctionBinding kListBuiltins[] = {
    {"print", NoOperation, CheckPrint},
    {"union", Union, CheckSetOperation},
    {"intersection", Intersection, CheckSetOperation},
    {"minus", Minus, CheckSetOperation},
    {"empty", Empty, CheckEmpty},
    {"clear", Clear, CheckClear},
    {"size", Size, CheckSize},
    {"min", Extreme<true>, CheckMinMax},
    {"max", Extreme<false>, CheckMinMax},
    {"inch", Scale<&kInchFactor>, CheckInch},
    {"toinch", Scale<&kToInchFactor>, CheckInch},
    {"GetSinglet", GetSinglet, CheckGetSinglet},
    {"SetSinglet", SetSinglet, CheckSetSinglet},
};
}  // namespace

std::span<const SSystemFunctionBinding> ListBuiltinBindings()
{
    return kListBuiltins;
}
