/*
 * Turns a text table of probing results into inspection result entities and serves the settings
 * and circle measurements their display needs. Evaluate goes through the file line by line, and an
 * accepted record becomes one entity appended to the plan's output collection. The circle side
 * works from that collection: BuildCircleTasks groups results by task text into m_circleTasks, and
 * EvaluateCircleTask looks a task up there and fits averaged circles to its points.
 * EvaluateCircleTask does not build the map itself, so GetCircleTasks or BuildCircleTasks must
 * have run on the same evaluator first. Other code reaches the plan through the two function
 * pointers from InspectionResultsPlanAccess.
 */
#include "plans/DataExchange/InspectionResultsPlan.h"

#include <array>
#include <cmath>
#include <fstream>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/NumberText.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Geometry/Segment3D.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/DataExchange/InspectionCNCFilePlan.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// Three points are the fewest that fix a circle; the averaging, the pruning of tasks and the check
// before a measurement share this limit.
constexpr std::size_t kLeastCircleResults = 3;
// Colour parameters are whole numbers 0 to 255.
constexpr double kColourScale = 0.00392156862745098;

// One row of the parameter table. The texts are expressions, not values, so a string default
// carries its own inner quotes ("\"007\"") while a number does not ("30").
struct SParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    // May refer to other parameters: the file name's default is taken from the results file input.
    const char* defaultText;
    const char* validation;
    const char* enabled;  // null: always
};

constexpr const char* kConesShown = "InspectionResultsDisplayType() == 0";
constexpr const char* kDisksShown = "InspectionResultsDisplayType() == 1";

// The under-size tolerance is limited to 0 or less and the over-size one to 0 or more, so that 0
// lies within the band; the defaults give -0.01 to 0.15. The zoom factor is enabled for cones
// only, yet ReadResultRecord passes it into a result at any display type.
const SParameter kParameters[] = {
    {kParamInspectionResultsFileName, &kString, kUnitFileText,
     "EvaluateS(InspectionResultsFile(), 7494)", "true", nullptr},
    {kParamInspectionDisplayType, &kInt, kUnitPlain, "0", "DDV_MinInt(%1, 0)", nullptr},
    {kParamInspectionUnderSizeTolerance, &kReal, kUnitDistance, "-0.01", "DDV_MaxDistanceEx(%1, 0)",
     nullptr},
    {kParamInspectionOverSizeTolerance, &kReal, kUnitDistance, "0.15", "DDV_MinDistanceEx(%1, 0)",
     nullptr},
    {kParamInspectionZoomFactor, &kReal, kUnitPlain, "1000", "DDV_MinMaxReal(%1, 1, 1000000)",
     kConesShown},
    {kParamInspectionConePlusSize, &kReal, kUnitDistance, "30", "DDV_MinDistanceEx(%1, 0)",
     kConesShown},
    {kParamInspectionConeMinusSize, &kReal, kUnitDistance, "10", "DDV_MinDistanceEx(%1, 0)",
     kConesShown},
    {kParamInspectionDiskSize, &kReal, kUnitPlain, "1", "DDV_MinDistanceEx(%1, 0)", kDisksShown},
    {kParamInspectionSphereSize, &kReal, kUnitDistance, "1", "DDV_MinDistanceEx(%1, 0)", nullptr},
    {kParamInspectionLabelTextSize, &kReal, kUnitDistance, "5", "DDV_MinDistanceEx(%1, 0)",
     nullptr},
    {kParamInspectionLabelBorderSpace, &kReal, kUnitDistance, "1", "DDV_MinDistanceEx(%1, 0)",
     nullptr},
    {kParamInspectionLabelBorderSize, &kReal, kUnitDistance, "0.5", "DDV_MinDistanceEx(%1, 0)",
     nullptr},
    {7509, &kString, kUnitPlain, "\"007\"", "true", nullptr},
    {7510, &kString, kUnitPlain, "\"4711\"", "true", nullptr},
    {7511, &kString, kUnitPlain, "\"VLD\"", "true", nullptr},
    {7512, &kString, kUnitPlain, "\"HARB\"", "true", nullptr},
    {7513, &kString, kUnitPlain, "\"A. N. Inspector\"", "true", nullptr},
    {kParamInspectionCalibrationX, &kReal, kUnitDistance, "0.0", "true", nullptr},
    {kParamInspectionCalibrationY, &kReal, kUnitDistance, "0.0", "true", nullptr},
    {kParamInspectionCalibrationZ, &kReal, kUnitDistance, "0.0", "true", nullptr},
    {kParamInspectionOffset, &kReal, kUnitDistance, "0.0", "true", nullptr},
};

// Over-size in and out of tolerance, under-size in and out, each red, green
// and blue.
constexpr std::int32_t kColourDefaults[12] = {25, 175, 25, 255, 0, 0, 0, 0, 0, 0, 0, 255};

constexpr std::int32_t kParamPostProcessorName = 6967;

// The record number, the point name, thirteen numbers and the task word.
constexpr std::size_t kLeastRecordFields = 15;
// One more than the least, because the task word may be missing.
constexpr std::size_t kMostRecordFields = 16;
// Fields 2 to 14 hold the thirteen numbers, and field 15, when present, the task word.
constexpr std::size_t kFirstNumberField = 2;

// The carriage return has to count as a separator: the file is read in binary, so a line ending in
// CR LF still carries the CR, which would otherwise stick to the last field.
bool IsFieldSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first fields of a line, at most kMostRecordFields of them; false when
// one of those is longer than the limit. What follows them is not looked at.
bool SplitRecord(std::string_view line, std::vector<std::string_view>& fields)
{
    std::size_t at = 0;
    // The limit counts what is already in fields, so the caller passes an empty vector.
    while (fields.size() < kMostRecordFields) {
        while (at < line.size() && IsFieldSeparator(line[at]))
            ++at;
        if (at == line.size())
            break;
        const std::size_t start = at;
        // The scan may run one character past the limit, which is how too long a field is told
        // from one that just fits: 1024 characters stop at a length of 1024 and pass, 1025 or more
        // stop at 1025 and are refused.
        while (at < line.size() && !IsFieldSeparator(line[at]) &&
               at - start <= kMaxResultsFieldLength)
            ++at;
        if (at - start > kMaxResultsFieldLength)
            return false;
        // The views point into line and are good only as long as its text is.
        fields.push_back(line.substr(start, at - start));
    }
    return true;
}

// The second test refuses texts that read as infinity or NaN, which would spread through all later
// geometry.
bool ParseFiniteReal(std::string_view field, double& value)
{
    return ParseRealExact(field, value) && std::isfinite(value);
}

Cxyz<float> FloatPoint(const std::array<double, 13>& numbers, std::size_t first)
{
    return {static_cast<float>(numbers[first]), static_cast<float>(numbers[first + 1]),
            static_cast<float>(numbers[first + 2])};
}

// The caller owns the returned view. The temporary holder lives for one statement, so it is gone
// before the evaluator takes up the plan.
std::unique_ptr<IInspectionResultsPlanView> OpenInspectionResultsPlan(CEntityDatabase& database,
                                                                      CEntityKey planKey)
{
    // The reference raises 5718 for a key without an entity, and the plan
    // evaluator 5726 for another kind of entity.
    CEntityHolderR<CEntityBase>(&database, planKey);
    return std::make_unique<EvaInspectionResultsPlan>(database, planKey);
}

// Searches the plans one by one and gives the first whose output is the collection, or kNoEntity.
// The key should be a real one, since a plan without the output also answers kNoEntity and would
// match.
CEntityKey FindInspectionResultsProducer(CEntityDatabase& database, CEntityKey collectionKey)
{
    const EntityList plans = database.GetEntityStore().GetKeysOfType(kTypeInspectionResultsPlan);
    for (const CEntityKey key : plans.Elements()) {
        CEntityHolderR<CInspectionResultsPlan> plan(&database, key);
        if (plan->FindOutputKey(kParamInspectionResults) == collectionKey)
            return key;
    }
    return kNoEntity;
}
}  // namespace

CInspectionResultsPlan::CInspectionResultsPlan() : CSimplePlan(kTypeInspectionResultsPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& help = words.undocumentedParameter;
    DeclareInput(kParamInspectionResultsFile, kInputDependent, kNoEntity, true, help);
    for (const SParameter& p : kParameters)
        DeclareParameter(p.id, *p.type, p.unit, p.defaultText, p.validation,
                         p.enabled ? CString(p.enabled) : words.alwaysTrue, help, 0);
    // Colour ids run on from the first in the order of the defaults: i = 3 declares 7566, the red
    // of over-size out of tolerance, with 255. ReadDisplaySettings counts on the same order.
    for (std::int32_t i = 0; i < 12; ++i)
        DeclareIntegerParameter(kParamInspectionFirstColour + i, kColourDefaults[i],
                                "DDV_MinMaxInt(%1, 0, 255)", words.alwaysTrue, help, 0);
    DeclareParameter(kParamPostProcessorName, kString, kUnitPlain,
                     "\"Kavrel Inspection Results File\"", words.alwaysTrue, words.alwaysTrue,
                     "The name of the post processor to use.", 0);
}

// Makes the collection that ReadResultRecord appends to and that FindInspectionResultsProducer
// compares keys with.
bool CInspectionResultsPlan::CreateOutputs(EvaPlan&)
{
    CreateOutput(kParamInspectionResults, kTypeInspectionResultsCollection, true,
                 PlanWords().undocumentedParameter);
    return true;
}

std::size_t CountCircleTaskResults(const CircleTasks& tasks, const CString& task)
{
    return tasks.count(task);
}

SAveragedCircle AverageThreePointCircles(const std::vector<Cxyz<double>>& points)
{
    SAveragedCircle mean;
    const std::size_t n = points.size();
    if (n < kLeastCircleResults)
        return mean;
    // The step between the points of a triple is about a third of the list, so that they lie well
    // apart. Five points give c = 2 and k = 2: the triples are 0, 2, 4 and 1, 3, 0, the last index
    // wrapping from 5 to 0.
    const std::size_t c = (n + 1) / 3;
    const std::size_t k = (n + 2) / 3;
    std::size_t found = 0;
    for (std::size_t t = 0; t < k; ++t) {
        const auto circle =
            CircleThroughThreePoints(points[t], points[(t + c) % n], points[(t + 2 * c) % n]);
        // Points on one line have no circle. Such a triple is not counted in found, so it does not
        // pull the mean towards 0.
        if (!circle)
            continue;
        mean.centre = mean.centre + circle->centre;
        mean.radius += circle->radius;
        ++found;
    }
    if (found > 0) {
        mean.centre = mean.centre / static_cast<double>(found);
        mean.radius /= static_cast<double>(found);
    }
    return mean;
}

EvaInspectionResultsPlan::EvaInspectionResultsPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    // Checked at construction, so the other methods can read this plan's parameters without
    // testing its kind again.
    if (!dynamic_cast<CInspectionResultsPlan*>(&GetPlan()))
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
}

EvaInspectionResultsPlan::~EvaInspectionResultsPlan()
{
    m_circleTasks.clear();
}

// Failure leaves as an exception, never as false. Records are only appended here, and circle tasks
// already built are not renewed; take them from an evaluator made after the results exist.
bool EvaInspectionResultsPlan::Evaluate(LiveWorkUnit* workUnit)
{
    ReadResultsFile();
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

void EvaInspectionResultsPlan::ReadResultsFile()
{
    const CString fileName = GetStringParameter(kParamInspectionResultsFileName);
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw CInspectionFileException(MessageText(kMsgCouldNotFindFile, fileName.c_str()));
    CString line;
    // Only lines whose very first character is a digit are records. Headings, blank lines and
    // lines that begin with a space or a sign are passed over without a message.
    while (std::getline(file, line))
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            ReadResultRecord(line);
}

void EvaInspectionResultsPlan::ReadResultRecord(std::string_view line)
{
    std::vector<std::string_view> fields;
    if (!SplitRecord(line, fields) || fields.size() < kLeastRecordFields)
        return;
    std::int32_t record = 0;
    // The number serves only as a check and in the warning below. It is not stored or compared
    // with earlier ones, so two records with the same number give two results.
    if (!ParseInteger(fields[0], record) || record <= 0)
        return;
    // All thirteen must read as finite numbers, though only the first nine are used, as three
    // points.
    std::array<double, 13> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!ParseFiniteReal(fields[kFirstNumberField + i], numbers[i]))
            return;
    // The points are compared below after narrowing to float, so a difference too small for float
    // counts as none: 100.000001 and 100.000002 both become 100.
    const Cxyz<float> start = FloatPoint(numbers, 0);
    const Cxyz<float> surface = FloatPoint(numbers, 3);
    const Cxyz<float> measured = FloatPoint(numbers, 6);
    CEntityDatabase* database = GetDatabase();
    // Without a probing direction the deviation has no sign.
    if (start == surface) {
        CLogFilePtr(kLogWarning, database)
            .AppendText("Inspection results record ")
            .AppendString(FormatInt(record))
            .AppendText(" is passed over: ")
            .AppendString(MessageText(kMsgBadInputData));
        return;
    }
    const Cxyz<float> calibration{
        static_cast<float>(GetRealParameter(kParamInspectionCalibrationX)),
        static_cast<float>(GetRealParameter(kParamInspectionCalibrationY)),
        static_cast<float>(GetRealParameter(kParamInspectionCalibrationZ))};
    const double offset = GetRealParameter(kParamInspectionOffset);
    const double underSize = GetRealParameter(kParamInspectionUnderSizeTolerance);
    const double overSize = GetRealParameter(kParamInspectionOverSizeTolerance);
    const double zoom = GetRealParameter(kParamInspectionZoomFactor);
    // Field 15 exists only when sixteen fields were found; otherwise the task stays empty and
    // BuildCircleTasks leaves the result out.
    const CString task = fields.size() > kLeastRecordFields ? CString(fields[15]) : CString();
    // Starts empty and receives the key of the new entity from the write holder. The inner block
    // ends both write holders before the entity is committed and added to the output.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CInspectionResult> result(database, kTypeInspectionResult, key);
        // Over-size goes before under-size here, the reverse of the order they are read in. Both
        // are doubles, so the compiler would not notice a swap.
        result->Set(start, surface, measured, task, zoom, overSize, underSize, calibration, offset);
        CEntityAttributesHolderW attributes(*result.Get());
        // The point name goes to the attributes, apart from the task text handed to Set; circle
        // tasks are not grouped by it.
        attributes->SetName(CString(fields[1]));
    }
    database->GetEntityStore().CommitEntity(key);
    GetPlan().AddToOutputCollection(kParamInspectionResults, key);
}

SInspectionDisplaySettings EvaInspectionResultsPlan::ReadDisplaySettings()
{
    SInspectionDisplaySettings settings;
    settings.displayType = GetIntParameter(kParamInspectionDisplayType);
    settings.diskSize = GetRealParameter(kParamInspectionDiskSize);
    settings.sphereSize = GetRealParameter(kParamInspectionSphereSize);
    settings.zoomFactor = GetRealParameter(kParamInspectionZoomFactor);
    settings.conePlusSize = GetRealParameter(kParamInspectionConePlusSize);
    settings.coneMinusSize = GetRealParameter(kParamInspectionConeMinusSize);
    settings.labelTextSize = GetRealParameter(kParamInspectionLabelTextSize);
    settings.labelBorderSpace = GetRealParameter(kParamInspectionLabelBorderSpace);
    settings.labelBorderSize = GetRealParameter(kParamInspectionLabelBorderSize);
    // Three ids per colour: c = 1 and i = 2 read 7563 + 5 = 7568, the blue of over-size out of
    // tolerance. The scale brings 0 to 255 down to 0 to 1, so 175 becomes about 0.686.
    for (std::size_t c = 0; c < settings.colours.size(); ++c)
        for (std::size_t i = 0; i < 3; ++i)
            settings.colours[c][i] =
                static_cast<float>(GetIntParameter(kParamInspectionFirstColour +
                                                   static_cast<std::int32_t>(3 * c + i)) *
                                   kColourScale);
    return settings;
}

void EvaInspectionResultsPlan::BuildCircleTasks()
{
    if (m_circleTasksBuilt)
        return;
    const CEntityKey collectionKey = GetPlan().FindOutputKey(kParamInspectionResults);
    // Leaves the built flag unset, so a later call tries again once the output exists.
    if (collectionKey == kNoEntity)
        return;
    CEntityHolderR<CInspectionResultsCollection> collection(GetDatabase(), collectionKey);
    m_circleTasksBuilt = true;
    const std::vector<CEntityKey>& members = collection->GetMembers().Elements();
    // The map holds positions in the collection, not entity keys, so its entries fit only the
    // member list they were made from.
    for (std::size_t i = 0; i < members.size(); ++i) {
        CEntityHolderR<CInspectionResult> result(GetDatabase(), members[i]);
        if (!result->GetName().empty())
            m_circleTasks.emplace(result->GetName(), i);
    }
    // Equal texts are neighbours in the sorted map, so upper_bound ends a group and the group is
    // dropped or skipped whole. With A twice and B four times, A is erased and B stays. The
    // iterator that erase returns is needed because the old one is no longer valid.
    for (auto it = m_circleTasks.begin(); it != m_circleTasks.end();) {
        const auto last = m_circleTasks.upper_bound(it->first);
        if (static_cast<std::size_t>(std::distance(it, last)) < kLeastCircleResults)
            it = m_circleTasks.erase(it, last);
        else
            it = last;
    }
}

// The caller gets a copy, so changing it does not touch the map EvaluateCircleTask works on.
CircleTasks EvaInspectionResultsPlan::GetCircleTasks()
{
    BuildCircleTasks();
    return m_circleTasks;
}

// With too few results measure is left untouched, so the caller sets its starting values.
void EvaInspectionResultsPlan::EvaluateCircleTask(const CString& task, SCircleTaskMeasure& measure)
{
    if (CountCircleTaskResults(m_circleTasks, task) < kLeastCircleResults) {
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgCircleTaskTooFewVectors));
        return;
    }
    CEntityHolderR<CInspectionResultsCollection> collection(
        GetDatabase(), GetPlan().FindOutputKey(kParamInspectionResults));
    const std::vector<CEntityKey>& members = collection->GetMembers().Elements();
    std::vector<Cxyz<double>> nominal;
    std::vector<Cxyz<double>> measured;
    // Equal keys keep the order they were inserted in, which is position order. That order decides
    // which points form the triples, and it pairs the nominal and measured lists.
    const auto [first, last] = m_circleTasks.equal_range(task);
    for (auto it = first; it != last; ++it) {
        // A position past the end of the present member list is skipped. If fewer than three
        // points remain, both circles come out as 0.
        if (it->second >= members.size())
            continue;
        CEntityHolderR<CInspectionResult> result(GetDatabase(), members[it->second]);
        const Cxyz<float>& e = result->shiftedNominalPoint;
        const Cxyz<float>& c = result->measuredPoint;
        nominal.push_back({e.x, e.y, e.z});
        measured.push_back({c.x, c.y, c.z});
    }
    const SAveragedCircle nominalCircle = AverageThreePointCircles(nominal);
    const SAveragedCircle measuredCircle = AverageThreePointCircles(measured);
    measure.nominalCentre = nominalCircle.centre;
    measure.measuredCentre = measuredCircle.centre;
    measure.nominalRadius = nominalCircle.radius;
    measure.measuredRadius = measuredCircle.radius;
    // The centre deviation is a distance and has no sign. The radius deviation has one: a nominal
    // 10 and a measured 10.02 give +0.02, a circle measured too large.
    measure.centreDeviation = Length(measuredCircle.centre - nominalCircle.centre);
    measure.radiusDeviation = measuredCircle.radius - nominalCircle.radius;
}

// Both functions are local to the unnamed namespace, so these pointers are how code elsewhere
// calls them.
SInspectionResultsPlans InspectionResultsPlanAccess()
{
    return {&OpenInspectionResultsPlan, &FindInspectionResultsProducer};
}
