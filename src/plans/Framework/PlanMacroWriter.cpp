/*
 * Turns a selection of plans into macro source that builds them again. WriteMacro takes the
 * entities in dependency order and hands each to WriteEntity, which picks a writer by type; that
 * writer first writes whatever its entity reads, then its own line. The shared state is m_names: a
 * key found there already has its variable and is not written again, and the size of the map
 * numbers the next variable. m_writing holds the keys still in progress and so catches cycles.
 * Writers registered for further kinds must be in place before a macro is written.
 */
#include "plans/Framework/PlanMacroWriter.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Geometry/GridC.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/MacroFileLookup.h"
#include "Platform/FileException.h"
#include "Platform/Utf16.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr const char* kCrLf = "\r\n";

// Longest piece of a string literal: the lexer of older readers takes at most
// 1024 characters a token.
constexpr std::size_t kLiteralPiece = 1020;

// Compared with the group in a type's PlanTypeDefaults. It is the same number as
// kGroupSurfaceTessellation in PlanGroups.h, so the two must change together.
constexpr std::int32_t kTriangulatedSurfacesGroup = 6;

// The output whose collection holds the shapes; WriteHoleShapePlan passes it on to find that
// collection.
constexpr std::int32_t kParamCompositeHoleShape = 7658;

// The bits of a grid code that the boundary built-in does not take: they
// hold the code's factor level, which a re-created boundary starts without.
constexpr std::uint64_t kGridFactorBits = 0xF00000;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The date is that of UTC, so near midnight it can differ from the user's own calendar day. The
// day of the month has two digits. A text that did not fit the buffer would give length 0 and so
// an empty string.
CString TodayInLongForm()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[256];
    const std::size_t length = std::strftime(text, sizeof text, "%A, %d %B %Y", &utc);
    return CString(text, length);
}

// Labels compare as the user reads them, whatever the letters' case.
bool EqualsNoCase(const CString& a, const CString& b)
{
    // Passing both end iterators makes labels of different length unequal instead of reading past
    // the shorter one. The cast to unsigned char is needed because tolower is undefined for
    // negative values, which bytes of non-ASCII letters can be.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The map is a local static, built on the first call, so a registration that runs during static
// initialisation finds it ready whatever the order of the source files.
std::map<std::int32_t, PlanMacroEntityWriter>& EntityWriters()
{
    static std::map<std::int32_t, PlanMacroEntityWriter> writers;
    return writers;
}
}  // namespace

void RegisterPlanMacroEntityWriter(std::int32_t type, PlanMacroEntityWriter writer)
{
    assert(writer);
    // The insertion stays outside the assert so that it still happens where asserts are compiled
    // out. There a second registration of a type changes nothing, as emplace keeps the first
    // writer.
    [[maybe_unused]] const bool first = EntityWriters().emplace(type, writer).second;
    assert(first);
}

CString MacroReal15(double value)
{
    return FormatReal(value, 15, false, ".", true, false);
}

CString MacroReal6(double value)
{
    // The value is narrowed to float before it is formatted, so digits beyond float precision are
    // lost here; use MacroReal15 where they matter.
    return FormatFloat(static_cast<float>(value), 6, ".", true);
}

void AppendMacroItem(CString& list, const CString& item)
{
    // The separator depends on the list alone, not on the item: "a" followed by an empty item
    // gives "a, ", which is not valid in a macro list. Callers therefore append only items that
    // have text.
    if (!list.empty())
        list += ", ";
    list += item;
}

CString MacroStringLiteral(const CString& text)
{
    // Escaping comes first and the outer quotes are taken off again, so that the lengths counted
    // below are those of the escaped text as it stands in the file.
    const CString quoted = QuoteMacroString(text);
    const std::u16string escaped = ToUtf16(std::string_view(quoted).substr(1, quoted.size() - 2));
    std::u16string pieces = u"\"";
    std::size_t pieceLength = 0;
    for (std::size_t i = 0; i < escaped.size();) {
        // An escape and its character, or a surrogate pair, stay together.
        const std::size_t unit =
            (escaped[i] == u'\\' || IsHighSurrogate(escaped[i])) && i + 1 < escaped.size() ? 2 : 1;
        // The check comes before the append, so a two-unit item that does not fit moves whole to
        // the next piece. With 1019 units in the piece, an escape would make 1021, so the piece is
        // closed at 1019. A plain text of 1021 letters gives pieces of 1020 and 1, and an empty
        // text gives just the two quotes.
        if (pieceLength + unit > kLiteralPiece) {
            pieces += u"\" + \"";
            pieceLength = 0;
        }
        pieces.append(escaped, i, unit);
        pieceLength += unit;
        i += unit;
    }
    pieces += u'"';
    return FromUtf16(pieces);
}

CPlanMacroWriter::CPlanMacroWriter(CEntityDatabase& database, const CString& path,
                                   bool alwaysWriteLabel, bool triangulatedSurfacesFromSelection,
                                   bool writeProjectSettings, std::int32_t dialogMode,
                                   std::int32_t appendFlags)
    : CPlanMacroWriter(database, std::fopen(path.c_str(), "wb"), alwaysWriteLabel,
                       triangulatedSurfacesFromSelection, writeProjectSettings, dialogMode,
                       appendFlags)
{
    if (!m_file)
        ThrowFileException(errno, path);
    // Set only after the open has succeeded. The constructor delegated to leaves it false, which
    // is right for a file that belongs to the caller.
    m_ownsFile = true;
}

CPlanMacroWriter::CPlanMacroWriter(CEntityDatabase& database, std::FILE* file,
                                   bool alwaysWriteLabel, bool triangulatedSurfacesFromSelection,
                                   bool writeProjectSettings, std::int32_t dialogMode,
                                   std::int32_t appendFlags)
    : m_database(database), m_file(file), m_ownsFile(false), m_alwaysWriteLabel(alwaysWriteLabel),
      m_triangulatedSurfacesFromSelection(triangulatedSurfacesFromSelection),
      m_writeProjectSettings(writeProjectSettings), m_dialogMode(dialogMode),
      m_appendFlags(appendFlags)
{
}

CPlanMacroWriter::~CPlanMacroWriter()
{
    if (m_ownsFile && m_file)
        std::fclose(m_file);
}

void CPlanMacroWriter::Write(std::string_view text)
{
    // The input is UTF-8 and is converted as a whole, so a call must not end in the middle of a
    // character. The bytes are split by hand, low byte first, to give the same file on any host:
    // "A" becomes 41 00 and the byte-order mark FF FE.
    const std::u16string units = ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        ThrowFileException(errno);
}

CString CPlanMacroWriter::NameOf(CEntityKey key)
{
    // Looking up an unknown key inserts it with an empty name. From then on the key counts as
    // written and its definition would never be output, so ask only for keys whose writer has
    // answered true.
    return m_names[key];
}

CString CPlanMacroWriter::NewName(const char* format) const
{
    // Because the number is the count of names, a writer must take its name after its inputs are
    // written and store it before any other name is taken. A plan with two new inputs in an empty
    // macro gets ekPlan2, after ekPlan0 and ekPlan1.
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(m_names.size()));
    return name;
}

CString CPlanMacroWriter::JoinNames(const EntityList& keys)
{
    CString names;
    for (const CEntityKey key : keys.Elements())
        AppendMacroItem(names, NameOf(key));
    return names;
}

void CPlanMacroWriter::BeginWriting(CEntityKey key)
{
    // A key stays in the set until its line is written. If A reads B and B reads A, the second
    // attempt to begin A finds it here and raises, where the recursion would otherwise not end.
    if (!m_writing.insert(key).second)
        ThrowSourceLocationException(kMsgPlanMacroCycle);
}

// Gives a freshly made plan of the kind, against which WritePlan compares definitions. The result
// is cached per kind, and so is a null one for a kind the factory does not make as a plan, so the
// factory is asked once.
std::shared_ptr<CPlanBase> CPlanMacroWriter::DefaultPlan(std::int32_t kind)
{
    auto found = m_defaultPlans.find(kind);
    if (found != m_defaultPlans.end())
        return found->second;
    std::shared_ptr<CPlanBase> plan;
    std::unique_ptr<CEntityBase> made = CDatabaseFactory::Instance().Create(kind);
    if (auto* asPlan = dynamic_cast<CPlanBase*>(made.get())) {
        // Ownership moves only after the cast has succeeded; an entity that is no plan stays with
        // the unique_ptr and is destroyed there.
        made.release();
        plan.reset(asPlan);
    }
    m_defaultPlans.emplace(kind, plan);
    return plan;
}

bool CPlanMacroWriter::WriteMacro(const EntityList& selection)
{
    // This must be the first thing written, as a byte-order mark counts only at the start of the
    // file.
    Write("\xEF\xBB\xBF");  // the byte-order mark, U+FEFF
    Write(CString("// Kavrel 1,0,0,0") + kCrLf);
    Write("// " + TodayInLongForm() + kCrLf);
    Write(CString(
              "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)") +
          kCrLf + "{" + kCrLf);
    // Only kDialogsOn makes the variable true. In kDialogsForLoaderOnly it is false, and WritePlan
    // puts a literal true into the loader's own line.
    Write(CString("\tbool bDisplayDialogs = ") + (m_dialogMode == kDialogsOn ? "true" : "false") +
          ";" + kCrLf);
    if (m_triangulatedSurfacesFromSelection)
        Write(CString(kCrLf) + "\tentity ekTriangulatedSurfaces = GetSinglet(elSelectedPlans, 0);" +
              kCrLf);
    if (m_writeProjectSettings)
        Write(CString(kCrLf) +
              "\tentity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s:], [s:], true);" +
              kCrLf);

    // Plans whose output the macro takes from its selection are not listed.
    std::vector<std::int32_t> excluded;
    if (m_triangulatedSurfacesFromSelection)
        excluded.push_back(kTypeSurfaceTessellationPlan);
    TArray<CEntityKey> listing;
    m_database.CollectInDependencyOrder(selection, excluded, listing);
    bool written = true;
    // WriteEntity follows inputs by itself, so an entity already written through a reader returns
    // at once when its turn comes. The first one that cannot be written ends the loop; the macro
    // is still closed properly, but with an empty list in place of the selection.
    for (const CEntityKey key : listing) {
        if (!WriteEntity(key)) {
            written = false;
            break;
        }
    }
    const CString selected = written ? JoinNames(selection) : CString();

    if (m_appendFlags & kAppendArchiver) {
        Write(CString(kCrLf) + "\tentity ekArchiverBlockingCollection = CreateCollectionEx([e: " +
              selected + "], 5109);" + kCrLf);
        Write(
            CString(
                "\tentity ekArchiverBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
                "[e: ekArchiverBlockingCollection], [s:], [s:], bDisplayDialogs);") +
            kCrLf);
        Write("\tentity ekArchiverPlan = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", "
              "\"Entities\"], "
              "[e: ekArchiverBlockingPlans, CreateCollectionEx(CreateFrameWindow([e: " +
              selected + "]), 5106)], [s: ], [s: ], bDisplayDialogs);" + kCrLf);
    }
    if (m_appendFlags & kAppendCloser) {
        // With both flags set, appendFlags 3, the closer's blocking collection holds the archiver
        // plan instead of the selection, so this block must come after the one that declares
        // ekArchiverPlan.
        const CString target =
            (m_appendFlags & kAppendArchiver) ? CString("ekArchiverPlan") : selected;
        Write(CString(kCrLf) + "\tentity ekCloserBlockingCollection = CreateCollectionEx([e: " +
              target + "], 5109);" + kCrLf);
        Write(CString(
                  "\tentity ekCloserBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
                  "[e: ekCloserBlockingCollection], [s:], [s:], bDisplayDialogs);") +
              kCrLf);
        Write(CString("\tCreatePlan(5205, [s: \"BlockingPlans\"], [e: ekCloserBlockingPlans], "
                      "[s: \"CloseApplication\"], [s: \"true\"], bDisplayDialogs);") +
              kCrLf);
    }
    Write(CString(kCrLf) + "\treturn [e: " + selected + "];" + kCrLf + "}" + kCrLf);
    // Output is buffered, so a full disk may show only now. The destructor ignores the result of
    // fclose, which makes this the last place where a failed write can raise.
    if (std::fflush(m_file) != 0)
        ThrowFileException(errno);
    return written;
}

bool CPlanMacroWriter::WriteSinglePlan(CEntityKey plan)
{
    EntityList selection(false);
    selection.Add(plan);
    return WriteMacro(selection);
}

bool CPlanMacroWriter::WriteEntity(CEntityKey key)
{
    // The null key counts as success although it gets no variable, so callers that list variables
    // have to skip it themselves.
    if (key == kNoEntity || m_names.contains(key))
        return true;
    const std::int32_t type = m_database.GetEntityStore().GetEntityType(key);
    // This test comes before the registered writers and the plan branch, so no plan of the group
    // gets a line of its own: all of them share the variable that WriteMacro declared at the top
    // of main.
    if (m_triangulatedSurfacesFromSelection) {
        const PlanTypeDefaults* defaults = CDatabaseFactory::Instance().FindPlanTypeDefaults(type);
        if (defaults && defaults->group == kTriangulatedSurfacesGroup) {
            m_names[key] = "ekTriangulatedSurfaces";
            return true;
        }
    }
    // Registered writers are asked before the built-in branches, so a registration also overrides
    // the handling below for its type.
    if (const auto registered = EntityWriters().find(type); registered != EntityWriters().end())
        return registered->second(*this, key);
    const std::int32_t category = GetEntityCategory(type);
    if (IsPlanCategory(category)) {
        if (type == kTypeCompositeHoleShapePlan)
            return WriteHoleShapePlan(key);
        return WritePlan(key);
    }
    // An entity that no writer re-creates would leave an empty item in the
    // lists of the plans that read it, and the macro would not compile: it
    // cannot be written.
    if (category == kCategoryCollection) {
        // These three types differ in the macro only by the type number that WriteCollection
        // passes as the last argument.
        if (type == kTypeDrillingDataCollection || type == kTypeEntityCollection ||
            type == kTypePlanCollection)
            return WriteCollection(key);
        if (type == kTypeTessBoundaryCollection)
            return WriteBoundaryCollection(key);
        return false;
    }
    if (type == kTypeIGESTransformationMatrix)
        return WriteTransformationMatrix(key);
    return false;
}

bool CPlanMacroWriter::WritePlan(CEntityKey key)
{
    if (m_names.contains(key))
        return true;
    BeginWriting(key);
    CEntityHolderR<CPlanBase> plan(&m_database, key);
    const std::int32_t kind = plan->GetTypeNumber();
    const std::shared_ptr<CPlanBase> defaults = DefaultPlan(kind);

    // All inputs are written before this plan takes its name or outputs any text, since their
    // lines must come first and they use up numbers.
    for (const CPlanIORecord& input : plan->Inputs())
        if (!WriteEntity(input.key)) {
            // Without this, a later attempt at the same plan would raise as a cycle instead of
            // answering false again.
            m_writing.erase(key);
            return false;
        }
    const CString name = NewName("ekPlan%u");

    const CParameterFactory& names = *CParameterFactory::Instance();
    CString inputNames;
    CString inputVariables;
    for (const CPlanIORecord& input : plan->Inputs()) {
        // Skipped for both lists at once: the macro pairs input names and variables by position,
        // so the two must stay equally long.
        if (input.key == kNoEntity)
            continue;
        AppendMacroItem(inputNames,
                        "\"" + names.GetName(static_cast<std::int32_t>(input.parameterId)) + "\"");
        AppendMacroItem(inputVariables, NameOf(input.key));
    }

    CString parameterNames;
    CString parameterValues;
    CString label;
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&m_database, key, true);
        label = attributes->name;
    }
    bool labelWritten = false;
    if (!label.empty()) {
        labelWritten = m_alwaysWriteLabel;
        if (!labelWritten) {
            // A label that matches what the plan's own label parameter evaluates to, letter case
            // aside, is left out as it adds nothing. The evaluator is built only when the answer
            // depends on it.
            const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(m_database, key);
            labelWritten =
                !EqualsNoCase(label, evaluator->GetStringParameter(kParamDefaultEntityLabel));
        }
    }
    if (labelWritten) {
        // The definition is an expression: the label as a string literal, so
        // that the macro gives back the label exactly.
        AppendMacroItem(parameterNames, "\"DefaultEntityLabel\"");
        AppendMacroItem(parameterValues, MacroStringLiteral(QuoteMacroString(label)));
    }
    // Tells whether a parameter is already tied to an entity as an input or output; such a
    // parameter is not written as a text definition too.
    const auto bound = [&](std::int32_t id) {
        for (const auto* records : {&plan->Inputs(), &plan->Outputs()})
            for (const CPlanIORecord& record : *records)
                if (static_cast<std::int32_t>(record.parameterId) == id)
                    return true;
        return false;
    };
    for (const auto& [id, definition] : plan->Definitions()) {
        // The label is excluded here once it has been written above, or the parameter would appear
        // twice in the list. Without a default plan there is nothing to compare with, and no
        // definition is written.
        if (id == kParamPlanInstance || bound(id) || definition.flag == 2 ||
            (labelWritten && id == kParamDefaultEntityLabel) || !defaults)
            continue;
        const CParameterDefinition* standard = defaults->FindParameter(id);
        // A definition equal to the default is left out because CreatePlan starts from it anyway.
        // One that the default plan lacks is written.
        if (standard && standard->defaultText == definition.defaultText)
            continue;
        AppendMacroItem(parameterNames, "\"" + names.GetName(id) + "\"");
        AppendMacroItem(parameterValues, MacroStringLiteral(definition.defaultText));
    }

    CString displayName;
    LoadResourceString(displayName, CMessageTable::Main(), GetEntityTypeNameId(kind));
    Write(CString(kCrLf) + "\t// " + displayName + kCrLf);
    const char* display = m_dialogMode == kDialogsForLoaderOnly && kind == kTypeDatabaseLoaderPlan
                              ? "true"
                              : "bDisplayDialogs";
    Write("\tentity " + name + " = CreatePlan(" + std::to_string(kind) + ", [s: " + inputNames +
          "], [e: " + inputVariables + "], [s: " + parameterNames + "], [s: " + parameterValues +
          "], " + display + ");" + kCrLf);
    // The name is stored only after the line is out, so other writers can rely on a named key
    // being declared further up in the macro.
    m_names[key] = name;
    m_writing.erase(key);
    return true;
}

bool CPlanMacroWriter::WriteCollection(CEntityKey key)
{
    if (m_names.contains(key))
        return true;
    // The matching erase is in WriteListEntity, on both its success and its failure path.
    BeginWriting(key);
    CEntityHolderR<CEntityCollection> collection(&m_database, key);
    return WriteListEntity(key, collection->GetMembers(), "Collection of plans", "ekCollection%u",
                           "CreateCollectionEx",
                           ", " + std::to_string(collection->GetTypeNumber()));
}

bool CPlanMacroWriter::WriteListEntity(CEntityKey key, const EntityList& members,
                                       const char* comment, const char* nameFormat,
                                       const char* function, const CString& lastArguments)
{
    // The caller must have called BeginWriting for the key. Members come first, so on failure no
    // line of this entity is in the file, though lines of earlier members may be.
    for (const CEntityKey member : members.Elements())
        if (!WriteEntity(member)) {
            m_writing.erase(key);
            return false;
        }
    const CString name = NewName(nameFormat);
    Write(CString(kCrLf) + "\t// " + comment + kCrLf);
    Write("\tentity " + name + " = " + function + "([e: " + JoinNames(members) + "]" +
          lastArguments + ");" + kCrLf);
    m_names[key] = name;
    m_writing.erase(key);
    return true;
}

bool CPlanMacroWriter::WriteBoundaryCollection(CEntityKey key)
{
    // The members are frags, for which WriteEntity has no branch of its own, so WriteBoundary is
    // called directly. It answers true or raises, which leaves no false result to pass on.
    CEntityHolderR<CTessBoundaryCollection> collection(&m_database, key);
    for (const CEntityKey member : collection->GetMembers().Elements())
        WriteBoundary(member);
    const CString name = NewName("ekBoundaryCollection%u");
    Write(CString(kCrLf) + "\t// collection of 2D boundaries" + kCrLf);
    // The rotations are converted from radians to the degrees written in the macro: a quarter
    // turn, TwoPi / 4, becomes 90.
    const double degreesPerRadian = 360.0 / (TwoPi);
    Write("\tentity " + name + " = Create2DBoundaryCollectionEx(" +
          MacroReal15(collection->aRotation * degreesPerRadian) + ", " +
          MacroReal15(collection->bRotation * degreesPerRadian) + ", " +
          MacroReal15(collection->cRotation * degreesPerRadian) +
          ", [e: " + JoinNames(collection->GetMembers()) + "]);" + kCrLf);
    m_names[key] = name;
    return true;
}

bool CPlanMacroWriter::WriteBoundary(CEntityKey key)
{
    if (m_names.contains(key))
        return true;
    CEntityHolderR<CToolpathFrag> frag(&m_database, key);
    // The frags of one pass all stand for that whole pass: it is re-created
    // once, and they all take its variable.
    const std::pair<CEntityKey, std::uint64_t> pass(frag->toolpathKey, frag->passIndex);
    if (const auto written = m_boundaryPasses.find(pass); written != m_boundaryPasses.end()) {
        // No line is written, but the new entry raises the count, so numbers can skip: two frags
        // of one pass followed by a frag of another pass give ekBoundary0, ekBoundary0 and
        // ekBoundary2.
        m_names[key] = written->second;
        return true;
    }
    CEntityHolderR<CTessBoundary> boundary(&m_database, frag->toolpathKey);
    // Checked before the index is used below, as the frag and the boundary are separate entities
    // and the index comes from the frag.
    if (frag->passIndex >= boundary->passes.size())
        ThrowSourceLocationException(kMsgPlanMacroNoPass);
    const CString name = NewName("ekBoundary%d");
    Write(CString(kCrLf) + "\t// 2D boundary" + kCrLf);
    CString points;
    for (std::size_t i = 0; i < boundary->points.PointCount(); ++i) {
        const Cxyz<float> point = GetArrayPoint(boundary->points, i);
        // Only x and y are written, flat and in pairs, because the boundary is re-created in 2D; z
        // is dropped.
        AppendMacroItem(points, MacroReal6(point.x) + ", " + MacroReal6(point.y));
    }
    CString codes;
    FGridC grid(boundary->passes[static_cast<std::size_t>(frag->passIndex)]);
    for (std::uint64_t i = 0; i < grid.count; ++i) {
        // Clears bits 20 to 23 and keeps the rest: 0x300005 becomes 0x5. The low 32 bits are then
        // written as a signed number, so a code with bit 31 set appears negative.
        const std::uint64_t code = GetGridPoint(grid, i).code & ~kGridFactorBits;
        AppendMacroItem(codes,
                        FormatInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(code))));
    }
    Write("\tentity " + name + " = Create2DBoundary([r: " + points + "], [i: " + codes + "], " +
          (boundary->perpendicular ? "true" : "false") + ");" + kCrLf);
    m_names[key] = name;
    m_boundaryPasses.emplace(pass, name);
    return true;
}

bool CPlanMacroWriter::WriteTransformationMatrix(CEntityKey key)
{
    if (m_names.contains(key))
        return true;
    CEntityHolderR<IGESTransformationMatrix> matrix(&m_database, key);
    const CString name = NewName("ekTransform%d");
    Write(CString(kCrLf) + "\t// Transformation Matrix" + kCrLf);
    // Column by column, then the translation: the order the built-in reads,
    // so that the macro re-creates the same matrix.
    CString values;
    for (const double value :
         {matrix->R11, matrix->R21, matrix->R31, matrix->R12, matrix->R22, matrix->R32, matrix->R13,
          matrix->R23, matrix->R33, matrix->T1, matrix->T2, matrix->T3})
        AppendMacroItem(values, MacroReal6(value));
    Write("\tentity " + name + " = CreateTransformationMatrix([r: " + values + "]);" + kCrLf);
    m_names[key] = name;
    return true;
}

bool CPlanMacroWriter::WriteDataPlan(
    CEntityKey key, std::int32_t dataOutput,
    const std::function<void(const CString& name, const CEntityCollection& data)>& writeData)
{
    // Needed although WritePlan has the same test: that one answers true for a known plan, and the
    // data would then be added to it a second time.
    if (m_names.contains(key))
        return true;
    if (!WritePlan(key))
        return false;
    CEntityHolderR<CPlanBase> plan(&m_database, key);
    // A plan without the output that holds its data raises here.
    CEntityHolderR<CEntityCollection> data(&m_database, plan->FindOutputKey(dataOutput));
    // The plan's variable is declared by now, so the text from writeData can refer to it.
    writeData(m_names[key], *data);
    return true;
}

bool CPlanMacroWriter::WriteHoleShapePlan(CEntityKey key)
{
    return WriteDataPlan(
        key, kParamCompositeHoleShape, [&](const CString& name, const CEntityCollection& shapes) {
            // A plan that holds no shape yet is re-created as it is, without one.
            if (shapes.GetMembers().IsEmpty())
                return;
            // Only the first member is read; further shapes in the collection do not reach the
            // macro.
            CEntityHolderR<CCompositeHoleShape> shape(&m_database,
                                                      shapes.GetMembers().Elements().front());
            CString values;
            // Each section gives three numbers in the order length, top diameter, bottom diameter.
            // Sections 10 long from 8 to 8 and 5 long from 8 to 0 give 10, 8, 8, 5, 8, 0. The
            // diameter lists must be at least as long as the lengths.
            for (std::size_t i = 0; i < shape->lengths.size(); ++i) {
                AppendMacroItem(values, MacroReal15(shape->lengths[i]));
                AppendMacroItem(values, MacroReal15(shape->topDiameters[i]));
                AppendMacroItem(values, MacroReal15(shape->bottomDiameters[i]));
            }
            Write(CString(kCrLf) + "\t// Hole Shape Definition" + kCrLf);
            Write("\tAddHoleShapeToPlan(1, [e: " + name + "], [r: " + values + "]);" + kCrLf);
        });
}

bool WritePlanMacro(CEntityDatabase& database, CEntityKey planKey, std::FILE* file)
{
    // The writer does not own the file, so it is flushed but still open when this returns, and
    // closing it is left to the caller.
    CPlanMacroWriter writer(database, file, false, false, false,
                            CPlanMacroWriter::kDialogsForLoaderOnly, 0);
    return writer.WriteSinglePlan(planKey);
}
