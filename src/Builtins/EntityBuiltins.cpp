// The entity query and selection built-ins: keys, types and type families,
// labels, collection members, joint extents, levels and selections.
#include "Core/EntityTypeNumbers.h"
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Database/EntityStore.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Platform/Utf16.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/PlanGroups.h"

namespace {
constexpr std::int32_t kCategoryFiveAxisPlan = 11;

constexpr std::array<std::int32_t, 5> kZProfilePassesPlans = {
    kTypeAreaClearancePassesPlan, kTypeWaterlinePassesPlan, kTypeHorizontalAreaPassesPlan,
    kTypeCoreRoughingPassesPlan, kTypeZigZagRoughingPassesPlan};
// The linking plans proper: the common-parameters linker and the toolpath
// combiner share the linking category but link no passes of their own.

template <class TList> TList& ResultList(MList* result)
{
    // The cast gives null both for a null result and for a list of another type, so the two cases
    // end in the same exception and callers get a reference they need not check.
    auto* list = dynamic_cast<TList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    return *list;
}

template <std::size_t N> bool IsOneOf(const std::array<std::int32_t, N>& types, std::int32_t type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

void IsNullKey(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<BoolList>(result, context.GetEntityArgument(0) == kNoEntity);
}

void EntityTypeNumber(CMacroRuntimeContext& context, MList* result)
{
    // The store tells the type from the key alone, without a typed holder, so the key need not
    // name a plan as it must for PlanTypeNumber.
    const CEntityKey key = context.GetEntityArgument(0);
    SetSingleValue<IntList>(result, DatabaseOf(context).GetEntityStore().GetEntityType(key));
}

void PlanTypeNumber(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    std::int32_t type = 0;
    {
        // The inner block closes the plan before the result is written; only the copied number
        // outlives it.
        CEntityHolderR<CPlanBase> plan(&DatabaseOf(context), key);
        type = plan->GetPlanType();
    }
    SetSingleValue<IntList>(result, type);
}

void IsZProfilePassesPlan(CMacroRuntimeContext& context, MList* result)
{
    // The argument is a type number, such as PlanTypeNumber returns, and not an entity key, so no
    // entity is opened here.
    SetSingleValue<BoolList>(result, IsOneOf(kZProfilePassesPlans, context.GetIntArgument(0)));
}

void IsLinkerPlan(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<BoolList>(result, IsLinkerPlanKind(context.GetIntArgument(0)));
}

void IsFiveAxisPlan(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t type = context.GetIntArgument(0);
    // The category is derived from the type number, so every type in that category counts without
    // being listed, unlike the Z-profile plans, which are named one by one.
    SetSingleValue<BoolList>(result, GetEntityCategory(type) == kCategoryFiveAxisPlan);
}

std::int32_t PlanTypeOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    return plan->GetPlanType();
}

// A plan of plans counts when the first plan of its first output is a Load
// Toolpaths plan.
bool LeadsWithLoadToolpaths(CEntityDatabase& database, CEntityKey planOfPlans)
{
    // Each key is copied out of its block, so the plan is closed before its output collection is
    // opened, and the collection before the first member's type is read.
    CEntityKey output = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, planOfPlans);
        output = plan->GetOutputKey(0);
    }
    CEntityKey first = kNoEntity;
    {
        CEntityHolderR<CEntityCollection> collection(&database, output);
        if (collection->GetMembers().IsEmpty())
            return false;
        first = collection->GetMembers().Elements().front();
    }
    // A null first member answers false here, before PlanTypeOf would try to open it.
    return first != kNoEntity && PlanTypeOf(database, first) == kTypeLoadToolpathsPlan;
}

void IsFromLoadToolpathsPlan(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    bool answer = false;
    // A null key keeps the answer false and opens nothing. The type is read once, and the
    // collection is opened only for a plan of plans. The look inside goes one level deep: a plan
    // of plans whose first member is another plan of plans answers false.
    if (key != kNoEntity) {
        CEntityDatabase& database = DatabaseOf(context);
        const std::int32_t type = PlanTypeOf(database, key);
        answer = type == kTypeLoadToolpathsPlan ||
                 (type == kTypePlanOfPlans && LeadsWithLoadToolpaths(database, key));
    }
    SetSingleValue<BoolList>(result, answer);
}

void IsStockModel(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    // The null test comes first, so the group is resolved only for a real key.
    const bool answer =
        key != kNoEntity && DatabaseOf(context).ResolvePlanGroup(key) == kGroupStockModel;
    SetSingleValue<BoolList>(result, answer);
}

// What read gives of the key's attributes, held only for that read.
template <class TRead> auto ReadAttributes(CEntityDatabase& database, CEntityKey key, TRead read)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    // The plain auto return type drops references, so what read gives is copied out before the
    // holder closes. A read that returned a pointer or a view into the attributes would leave the
    // caller with something that may no longer be valid.
    return read(*attributes.Get());
}

CString NameOf(CEntityDatabase& database, CEntityKey key)
{
    return ReadAttributes(database, key, [](const CEntityAttributes& a) { return a.name; });
}

void EntityLabel(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    SetSingleValue<StringList>(result, NameOf(DatabaseOf(context), key));
}

// The list is returned by value because the collection is closed on return; callers can walk it
// without holding the entity open.
EntityList MembersOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CEntityCollection> collection(&database, key);
    return collection->GetMembers();
}

void IsCollectionEmpty(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    SetSingleValue<BoolList>(result, MembersOf(DatabaseOf(context), key).IsEmpty());
}

void GetCollectionMembers(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey key = context.GetEntityArgument(0);
    // The members are fetched before the result is cleared, so a key that cannot be opened leaves
    // the result list as it was.
    const EntityList members = MembersOf(DatabaseOf(context), key);
    EntityList& list = ResultList<EntityList>(result);
    list.Clear();
    for (const CEntityKey member : members.Elements())
        list.Add(member);
}

// Hands a point back through the caller's argument k, which must be a point list. Whatever it held
// is replaced, so it ends with exactly one point.
void SetPointArgument(CMacroRuntimeContext& context, std::int64_t k, const Cxyz<double>& point)
{
    PointList* list = AsPointList(context.GetArgument(k));
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    list->Add(point);
}

// The answer goes out through arguments 1 and 2, minimum corner first, and the result list is left
// alone. An empty key list, or collections that hold no geometry between them, raise an exception
// before either argument is touched.
void GetBoundingBox(CMacroRuntimeContext& context, MList*)
{
    const EntityList& keys = ListArgument<EntityList>(context, 0);
    if (keys.IsEmpty())
        ThrowMacroRuntimeException(nullptr, 0);
    CEntityDatabase& database = DatabaseOf(context);
    FloatBox joint;
    for (const CEntityKey key : keys.Elements()) {
        CEntityHolderR<CTessCollection> collection(&database, key);
        // The stored extent is merged as it stands, along the unrotated axes.
        joint.Merge(collection->extent);
    }
    if (joint.count == 0)
        ThrowMacroRuntimeException(nullptr, 0);
    SetPointArgument(context, 1, {joint.xmin, joint.ymin, joint.zmin});
    SetPointArgument(context, 2, {joint.xmax, joint.ymax, joint.zmax});
}

std::int32_t LevelOf(CEntityDatabase& database, CEntityKey key)
{
    return ReadAttributes(database, key, [](const CEntityAttributes& a) { return a.level; });
}

void GetLevels(CMacroRuntimeContext& context, MList* result)
{
    const EntityList& keys = ListArgument<EntityList>(context, 0);
    IntList& levels = ResultList<IntList>(result);
    // Levels are gathered apart from the result, so an exception while attributes are read leaves
    // the result list unchanged.
    std::vector<int> found;
    if (!keys.IsEmpty()) {
        CEntityDatabase& database = DatabaseOf(context);
        for (const CEntityKey key : keys.Elements())
            found.push_back(LevelOf(database, key));
    }
    levels.Clear();
    // Sorted order is switched on while the list is empty and before the first Add, so the order
    // comes from the list and not from the order of the keys.
    levels.SetSorted(true);
    for (const int level : found)
        levels.Add(level);
}

void SelectByLevel(CMacroRuntimeContext& context, MList* result)
{
    const EntityList& keys = ListArgument<EntityList>(context, 0);
    const IntList& levels = ListArgument<IntList>(context, 1);
    EntityList selected;
    if (!keys.IsEmpty()) {
        CEntityDatabase& database = DatabaseOf(context);
        for (const CEntityKey key : keys.Elements())
            if (levels.Contains(LevelOf(database, key)))
                selected.Add(key);
    }
    // The selection is built in a local list and handed over in one step at the end; an exception
    // midway leaves the result untouched. An empty key list still reaches this line and gives an
    // empty selection.
    ResultList<EntityList>(result).Take(selected);
}

void SelectByColor(CMacroRuntimeContext& context, MList* result)
{
    const EntityList& keys = ListArgument<EntityList>(context, 0);
    const std::int32_t colorIndex = context.GetIntArgument(1);
    const double red = context.GetRealArgument(2);
    const double green = context.GetRealArgument(3);
    const double blue = context.GetRealArgument(4);
    const double tolerance = context.GetRealArgument(5);
    EntityList selected;
    // As an unsigned number a negative index becomes very large, -1 turning into 4294967295, so
    // the single comparison with the list size below rejects both ends of the range.
    const auto slot = static_cast<std::uint32_t>(colorIndex);
    if (!keys.IsEmpty()) {
        CEntityDatabase& database = DatabaseOf(context);
        for (const CEntityKey key : keys.Elements()) {
            CEntityAttributesHolderR attributes;
            attributes.OpenByKey(&database, key, true);
            // An entity with too few colours is passed over and is not an error.
            if (slot >= attributes->colours.Size())
                continue;
            // The slot holds the key of a colour definition, not the colour itself, so a second
            // entity is opened to read the components.
            CEntityHolderR<CColorDefinition> colour(&database,
                                                    attributes->colours.Elements()[slot]);
            // Each component is compared on its own and the bound is inclusive: with red 0.5 and
            // tolerance 0.1, 0.55 passes and 0.7 fails. All three must pass, and a negative
            // tolerance selects nothing.
            if (std::abs(colour->red - red) <= tolerance &&
                std::abs(colour->green - green) <= tolerance &&
                std::abs(colour->blue - blue) <= tolerance)
                selected.Add(key);
        }
    }
    ResultList<EntityList>(result).Take(selected);
}

// Code points of a UTF-8 text, so that "?" stands for one character
// whatever its length in bytes.
std::u32string CodePoints(const CString& text)
{
    const std::u16string units = ToUtf16(text);
    std::u32string points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        // The length is tested before the next unit is read, so a high surrogate at the end of the
        // text is not paired; an unpaired surrogate is kept as a point of its own.
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
        if (pair) {
            // For the units 0xD83D and 0xDE00 this adds 0x10000, 0xF400 and 0x200 to give 0x1F600.
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

char32_t FoldAscii(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Shell-style wildcards over the whole label: "*" matches any run of
// characters (none included), "?" exactly one, every other character itself,
// ASCII letters in either case (labels are typed by users, who do not keep
// to one case; other letters compare exactly). There is no escape, so a
// label holding "*" or "?" is matched by those characters as wildcards.
// Greedy with one backtrack point: linear in practice, never exponential.
bool MatchesLabelPattern(const std::u32string& label, const std::u32string& pattern)
{
    // l and p are the next unmatched positions. starAt is the latest "*" seen, and resumeAt is the
    // label position from which the pattern after it was last tried.
    std::size_t l = 0, p = 0;
    std::size_t starAt = std::u32string::npos, resumeAt = 0;
    while (l < label.size()) {
        // The star is tested before the literal comparison; otherwise a "*" in the label would use
        // up the pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = l;
        } else if (p < pattern.size() &&
                   (pattern[p] == U'?' || FoldAscii(pattern[p]) == FoldAscii(label[l]))) {
            ++p;
            ++l;
        } else if (starAt != std::u32string::npos) {
            // On a mismatch the latest star takes one more character and the rest of the pattern
            // starts again. With "*b" and "abcb", the first "b" matches too early, the star grows
            // to "abc", and the last "b" completes the match.
            p = starAt + 1;
            l = ++resumeAt;
        } else {
            return false;
        }
    }
    // The label is used up, so only stars may remain in the pattern. An empty label thus matches
    // "" and "*" but not "?".
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

void SelectByName(CMacroRuntimeContext& context, MList* result)
{
    const EntityList& keys = ListArgument<EntityList>(context, 0);
    // The pattern is converted once, before the loop. As it must cover the whole label, an empty
    // pattern selects only entities with an empty label.
    const std::u32string pattern = CodePoints(context.GetStringArgument(1));
    EntityList selected;
    if (!keys.IsEmpty()) {
        CEntityDatabase& database = DatabaseOf(context);
        for (const CEntityKey key : keys.Elements()) {
            if (MatchesLabelPattern(CodePoints(NameOf(database, key)), pattern))
                selected.Add(key);
        }
    }
    ResultList<EntityList>(result).Take(selected);
}

// The functions are local to this namespace and are reached from outside through this table, so a
// new built-in needs a row here as well as its function.
const SSystemFunctionBinding kEntityBuiltins[] = {
    {"IsNullKey", IsNullKey, nullptr},
    {"EntityTypeNumber", EntityTypeNumber, nullptr},
    {"PlanTypeNumber", PlanTypeNumber, nullptr},
    {"IsZProfilePassesPlan", IsZProfilePassesPlan, nullptr},
    {"IsLinkerPlan", IsLinkerPlan, nullptr},
    {"IsFiveAxisPlan", IsFiveAxisPlan, nullptr},
    {"IsFromLoadToolpathsPlan", IsFromLoadToolpathsPlan, nullptr},
    {"IsStockModel", IsStockModel, nullptr},
    {"EntityLabel", EntityLabel, nullptr},
    {"IsCollectionEmpty", IsCollectionEmpty, nullptr},
    {"GetCollectionMembers", GetCollectionMembers, nullptr},
    {"GetBoundingBox", GetBoundingBox, nullptr},
    {"GetLevels", GetLevels, nullptr},
    {"SelectByLevel", SelectByLevel, nullptr},
    {"SelectByColor", SelectByColor, nullptr},
    {"SelectByName", SelectByName, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> EntityBuiltinBindings()
{
    // The span refers to the static table and takes its length from the array, so it stays valid
    // after the call and covers added rows by itself.
    return kEntityBuiltins;
}
