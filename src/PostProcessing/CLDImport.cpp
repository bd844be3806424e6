// The import of a CL data file's records into toolpath collections.
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Tools/ToolGeometry.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {
constexpr std::int32_t kKindToolDefinition = 3;
constexpr std::int32_t kKindStart = 4;
constexpr std::int32_t kKindCircle = 6;
constexpr std::int32_t kKindMoveOther = 7;
constexpr std::int32_t kKindFeed = 11;
constexpr std::int32_t kKindCoolant = 12;
constexpr std::int32_t kKindSpindle = 13;
constexpr std::int32_t kKindToolLoad = 14;
constexpr std::int32_t kKindRapid = 16;
constexpr std::int32_t kKindUnits = 17;
constexpr std::int32_t kKindMultiAxis = 19;

// Chord height (mm) of the arcs the builder writes as chords.
constexpr double kBuilderTolerance = 0.001;
// The feed of rapid moves, mm/min, when the file asks for rapids.
constexpr double kRapidFeed = 100000.0;
// Heights along the arc axis (mm) agreeing within this lie in one plane:
// coordinates are stored as float.
constexpr double kPlanarHeight = 5e-5;
// A circle whose end radius falls this much (mm) below its start radius is
// a spiral, not an arc: its points are taken as straight moves.
constexpr double kShrinkingRadius = 5e-4;
// Ends this far (mm) across the centre's height still make a vertical arc.
constexpr double kVerticalCrossing = 0.002;
// A squared distance of the axis from +Z or -Z below this is that axis.
constexpr double kAxisSquared = 1e-12;
// The scale value that marks inches in files that also give unit code 171.
constexpr float kInchScale = 25.4f;

// The data words of one span of a record, from a first word on.
class CSpanWords
{
public:
    CSpanWords(const CCLDRecordPtr& record, std::size_t span, std::size_t skip)
        : m_span(record.Span(span)), m_vax(record.File().Format() == 0)
    {
        m_at = m_span.begin + std::min(4 * skip, Bytes());
    }

    bool Empty() const { return m_span.end - m_at < 4; }

    bool Word(std::uint32_t& word)
    {
        if (Empty())
            return false;
        word = static_cast<std::uint32_t>(m_at[0]) | static_cast<std::uint32_t>(m_at[1]) << 8 |
               static_cast<std::uint32_t>(m_at[2]) << 16 |
               static_cast<std::uint32_t>(m_at[3]) << 24;
        m_at += 4;
        return true;
    }

    bool Real(float& value)
    {
        std::uint32_t word = 0;
        if (!Word(word))
            return false;
        value = m_vax ? VaxReal(word) : std::bit_cast<float>(word);
        return true;
    }

    // Three reals times the scale; false when they run out or one is not a
    // finite number (a NaN would reach every box built on the point).
    bool Point(float scale, Cxyz<double>& point)
    {
        float x = 0, y = 0, z = 0;
        if (!Real(x) || !Real(y) || !Real(z))
            return false;
        point = {double(x * scale), double(y * scale), double(z * scale)};
        return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    }

private:
    std::size_t Bytes() const { return static_cast<std::size_t>(m_span.end - m_span.begin); }

    const SCLDSpan& m_span;
    const std::uint8_t* m_at = nullptr;
    bool m_vax;
};

// The words of a record's first span read in order, as numbered words 1, 2, ...
class CRecordWords
{
public:
    explicit CRecordWords(const CCLDRecordPtr& record) : m_words(record, 0, 0) {}

    bool Real(float& value) { return m_words.Real(value); }
    bool Int(std::int32_t& value)
    {
        std::uint32_t word = 0;
        if (!m_words.Word(word))
            return false;
        value = static_cast<std::int32_t>(word);
        return true;
    }
    bool Skip()
    {
        std::uint32_t word = 0;
        return m_words.Word(word);
    }

private:
    CSpanWords m_words;
};

// A point read with the axis current after it.
struct SMotionPoint
{
    Cxyz<double> point;
    Cxyz<double> axis;
};

// Where the scale of a units record comes to.
float UnitsScale(const CCLDRecordPtr& record, bool& ignoredInchScale)
{
    CRecordWords words(record);
    std::int32_t code = 0;
    float scale = 1.0f;
    ignoredInchScale = false;
    if (!words.Int(code) || !words.Real(scale))
        return 1.0f;
    // Files that say inches twice, by code and by scale, mean one 25.4.
    if (scale == kInchScale) {
        ignoredInchScale = true;
        scale = 1.0f;
        if (code == 171)
            code = 173;
    }
    switch (code) {
    case 172:
        return scale * 10.0f;
    case 173:
        return scale * 25.4f;
    case 174:
        return scale * 304.8f;
    default:
        return scale;
    }
}

// The feed list of a segment: the rapid feed (or the highest), the lower
// median, the lowest and the lower median again.
std::vector<double> SegmentFeeds(std::vector<double> feeds, bool rapidSeen)
{
    if (feeds.empty())
        feeds.push_back(1.0);
    std::sort(feeds.begin(), feeds.end());
    feeds.erase(std::unique(feeds.begin(), feeds.end()), feeds.end());
    const double median = feeds[(feeds.size() - 1) / 2];
    return {rapidSeen ? kRapidFeed : feeds.back(), median, feeds.front(), median};
}
}  // namespace

// One import: the state of the file's tool, spindle and position, the
// builder of the current tool's toolpaths, and the feed lists the pre-scan
// found for each stretch of records between tool definitions and loads.
class CCLDImport
{
public:
    CCLDImport(CCLDFile& file, CEntityDatabase& database, EntityList& result)
        : m_file(file), m_database(database), m_result(result)
    {
    }

    void Run()
    {
        PreScan();
        const CCLDRecordList& records = m_file.Records();
        NewBuilder();
        EnterSegment(0);
        for (m_index = 0; m_index < records.size() && m_continue; ++m_index)
            Interpret(records[m_index]);
        Flush();
        m_builder.reset();
    }

private:
    void Report(int id, std::int32_t record) { m_file.Report(3, id, record); }

    // Segments end at tool definitions and tool loads that follow moves; a
    // stretch without moves goes on collecting into the same segment. Each
    // boundary remembers which segment the records after it belong to, so
    // that a collection takes the feeds of its own records, whatever the
    // number of collections written before it.
    void PreScan()
    {
        const CCLDRecordList& records = m_file.Records();
        float scale = 1.0f;
        bool rapidSeen = false;
        bool movesSeen = false;
        double lastFeed = -1.0;
        std::vector<double> collected;
        const auto close = [&] {
            if (!movesSeen)
                return;
            m_segmentFeeds.push_back(SegmentFeeds(collected, rapidSeen));
            collected.clear();
            movesSeen = false;
        };
        m_boundarySegments.push_back(0);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CCLDRecordPtr& record = records[i];
            switch (record.Kind()) {
            case kKindToolDefinition:
            case kKindToolLoad:
                close();
                m_boundarySegments.push_back(m_segmentFeeds.size());
                break;
            case kCLDKindMotion: {
                CSpanWords words(record, 0, 2);
                Cxyz<double> point;
                movesSeen = movesSeen || words.Point(scale, point);
                break;
            }
            case kKindCircle:
                // Consumed as the main pass consumes it, so that both count
                // the same boundaries.
                movesSeen = true;
                if (i + 1 < records.size() && records[i + 1].Kind() == kCLDKindMotion)
                    ++i;
                break;
            case kKindMoveOther:
                movesSeen = true;
                break;
            case kKindFeed: {
                CRecordWords words(record);
                float value = 0;
                if (words.Real(value)) {
                    const double feed = std::max(1.0, double(value * scale));
                    if (feed != lastFeed)
                        collected.push_back(feed);
                    lastFeed = feed;
                }
                break;
            }
            case kKindRapid:
                rapidSeen = true;
                break;
            case kKindUnits: {
                bool ignored = false;
                scale = UnitsScale(record, ignored);
                break;
            }
            default:
                break;
            }
        }
        close();
    }

    void EnterSegment(std::size_t boundary)
    {
        const std::size_t segment =
            boundary < m_boundarySegments.size() ? m_boundarySegments[boundary] : kNoSegment;
        if (segment == m_segment)
            return;
        m_segment = segment;
        m_feeds = segment < m_segmentFeeds.size() ? m_segmentFeeds[segment] : std::vector<double>();
        // A feed equal to the last one must still find its place in the new list.
        m_lastFeed = -1.0f;
    }

    void NewBuilder()
    {
        m_builder.reset();
        m_toolpaths.Clear();
        m_frags.Clear();
        m_builder.emplace(m_database, kBuilderTolerance, m_toolpaths, m_frags, false,
                          Cxy<double>{0, 0}, 0.0);
    }

    bool NextIs(std::size_t index, std::int32_t kind) const
    {
        return index < m_file.Records().size() && m_file.Records()[index].Kind() == kind;
    }

    void Interpret(const CCLDRecordPtr& record)
    {
        switch (record.Kind()) {
        case kKindToolDefinition:
            Flush();
            EnterSegment(++m_boundary);
            m_toolRecordSeen = true;
            m_toolDefined = ReadTool(record);
            m_continue = m_toolDefined;
            break;
        case kKindStart:
            TellMoveBeforeTool(record);
            ReadStart(record);
            break;
        case kKindCircle:
            TellMoveBeforeTool(record);
            ReadCircle(record);
            break;
        case kCLDKindMotion:
            TellMoveBeforeTool(record);
            ReadMotion(record);
            m_rapid = m_rapid && NextIs(m_index + 1, kKindRapid);
            break;
        case kKindFeed:
            ReadFeed(record);
            break;
        case kKindCoolant:
            ReadCoolant(record);
            break;
        case kKindSpindle:
            ReadSpindle(record);
            break;
        case kKindToolLoad: {
            Flush();
            EnterSegment(++m_boundary);
            CRecordWords words(record);
            float number = 0;
            m_toolNumber =
                words.Real(number) && std::isfinite(number) && std::abs(number) < 2147483520.0f
                    ? static_cast<std::int32_t>(number)
                    : 0;
            break;
        }
        case kKindRapid:
            m_rapid = true;
            break;
        case kKindUnits: {
            bool ignored = false;
            m_scale = UnitsScale(record, ignored);
            if (ignored)
                m_file.Report(2, kMsgCLDIgnoringScaling, record.RecordNumber());
            break;
        }
        case kKindMultiAxis: {
            CRecordWords words(record);
            std::int32_t on = 0;
            words.Int(on);
            m_multiAxis = on != 0;
            float x = 0, y = 0, z = 0;
            if (m_multiAxis && words.Real(x) && words.Real(y) && words.Real(z))
                m_toolAxis = {x, y, z};
            break;
        }
        default:
            break;
        }
    }

    // Words: 1 skipped, then R, r, and optionally h, q and t.
    bool ReadTool(const CCLDRecordPtr& record)
    {
        CRecordWords words(record);
        float values[5] = {0, 0, 0, 0, 0};
        if (!words.Skip() || !words.Real(values[0]) || !words.Real(values[1])) {
            Report(kMsgCLDRecordData, record.RecordNumber());
            return false;
        }
        for (int i = 2; i < 5 && words.Real(values[i]); ++i) {
        }
        const double R = values[0] * m_scale;
        const double r = values[1] * m_scale;
        const double h = values[2] * m_scale;
        const double q = values[3] * m_scale;
        const double t = values[4] * m_scale;
        if (!(R > 0 && r >= 0 && R >= r) || !std::isfinite(R) || !std::isfinite(h) ||
            !std::isfinite(q) || !std::isfinite(t)) {
            m_file.Report(3, kMsgCLDInvalidTool, record.RecordNumber(), R, r);
            return false;
        }
        const double D = 2 * R;
        const double flute = q > 0 ? q : r;
        const double height = h != 0 ? h : D;
        const double length = std::max(height, flute) - flute;
        RealList body;
        for (const double value : {D, 0.0, D, length})
            body.Add(value);
        m_tool = CToolGeometry();
        m_tool.Init(r, D, t > 0 ? t : 0, R, flute, body, RealList(), 0, 0, 0);
        return true;
    }

    void ReadStart(const CCLDRecordPtr& record)
    {
        CSpanWords words(record, 0, 2);
        Cxyz<double> point;
        if (!words.Point(m_scale, point)) {
            Report(kMsgCLDRecordData, record.RecordNumber());
            m_hasPosition = false;
            m_continue = false;
            return;
        }
        m_position = point;
        float x = 0, y = 0, z = 0;
        if (m_multiAxis && words.Real(x) && words.Real(y) && words.Real(z))
            m_toolAxis = {x, y, z};
        m_hasPosition = true;
    }

    // The points of a motion record and its continuations: two words to
    // skip in the first span (continuation records hold points alone), then
    // points, each followed by its axis in multi-axis mode.
    bool ReadPoints(const CCLDRecordPtr& record, Cxyz<double> axis,
                    std::vector<SMotionPoint>& points) const
    {
        for (std::size_t span = 0; span < record.SpanCount(); ++span) {
            CSpanWords words(record, span, span == 0 ? 2 : 0);
            while (!words.Empty()) {
                SMotionPoint motion;
                if (!words.Point(m_scale, motion.point))
                    return false;
                float x = 0, y = 0, z = 0;
                if (m_multiAxis && words.Real(x) && words.Real(y) && words.Real(z))
                    axis = {x, y, z};
                motion.axis = axis;
                points.push_back(motion);
            }
        }
        return true;
    }

    std::int32_t MoveKind() const
    {
        return m_rapid ? kTypeTessToolpathRapid : kTypeExternalToolpath;
    }

    // A pass always starts at the last known position.
    void AddStartIfNeeded()
    {
        if (m_builder->positions.PointCount() >= 2 || !m_hasPosition)
            return;
        AddPoint({m_position, m_toolAxis});
    }

    void AddPoint(const SMotionPoint& motion)
    {
        if (m_multiAxis)
            m_builder->AddMoveWithAxis(motion.point, motion.axis, MoveKind(), m_feedIndex);
        else
            m_builder->AddMove(motion.point, MoveKind(), true, m_feedIndex, 1.0);
    }

    void AddStraightMoves(const std::vector<SMotionPoint>& points)
    {
        for (const SMotionPoint& motion : points) {
            AddStartIfNeeded();
            AddPoint(motion);
            m_position = motion.point;
            m_toolAxis = motion.axis;
        }
    }

    void ReadMotion(const CCLDRecordPtr& record)
    {
        std::vector<SMotionPoint>& points = m_points;
        points.clear();
        const bool read = ReadPoints(record, m_toolAxis, points);
        AddStraightMoves(points);
        if (!read) {
            Report(kMsgCLDRecordData, record.RecordNumber());
            m_hasPosition = false;
            m_continue = false;
            return;
        }
        m_hasPosition = true;
    }

    void FailCircle(std::int32_t number)
    {
        Report(kMsgCLDRecordData, number);
        m_hasPosition = false;
        m_continue = false;
    }

    void ReadCircle(const CCLDRecordPtr& circle)
    {
        CSpanWords words(circle, 0, 5);
        Cxyz<double> centre;
        Cxyz<double> axis;
        if (!words.Point(m_scale, centre) || !words.Point(1.0f, axis))
            return FailCircle(circle.RecordNumber());
        // The moves of the arc are the next record's: a circle that is the
        // last record, or whose next one holds no motion, has none to read.
        const std::size_t motionIndex = m_index + 1;
        if (!NextIs(motionIndex, kCLDKindMotion))
            return FailCircle(circle.RecordNumber());
        ++m_index;
        const CCLDRecordPtr& motion = m_file.Records()[motionIndex];
        std::vector<SMotionPoint>& points = m_points;
        points.clear();
        if (!ReadPoints(motion, m_toolAxis, points) || points.empty())
            return FailCircle(motion.RecordNumber());
        if (LengthSquared(axis) == 0)
            axis = {0, 0, 1};
        AddArcOrMoves(centre, axis, points);
        m_hasPosition = true;
        m_rapid = m_rapid && NextIs(motionIndex + 1, kKindRapid);
    }

    static double LengthSquared(const Cxyz<double>& v) { return Dot(v, v); }

    void AddArcOrMoves(Cxyz<double> centre, Cxyz<double> axis,
                       const std::vector<SMotionPoint>& points)
    {
        const Cxyz<double> start = m_position;
        Cxyz<double> end = points.back().point;
        const Cxyz<double> middle = points[points.size() / 2].point;
        const bool zAxis = axis.x == 0 && axis.y == 0 && std::abs(axis.z) == 1;
        const double heightS = Dot(start, axis);
        const bool planar = std::abs(Dot(centre, axis) - heightS) <= kPlanarHeight &&
                            std::abs(Dot(end, axis) - heightS) <= kPlanarHeight;
        const double rS = std::sqrt(LengthSquared(start - centre));
        const double rE = std::sqrt(LengthSquared(end - centre));
        const double radius = std::min(rS, rE);
        const bool shrinks = rS - rE >= kShrinkingRadius;
        if (!shrinks && zAxis) {
            if (planar)
                end.z = centre.z = start.z;
            // Seen from +Z, a middle point to the left of the start turns
            // counter-clockwise.
            axis = {0, 0, Cross(start - centre, middle - centre).z > 0 ? 1.0 : -1.0};
            return AddArc(end, centre, radius, axis, points.back().axis);
        }
        if (!shrinks && axis.z == 0 && planar) {
            const double sS = start.z - centre.z;
            const double sE = end.z - centre.z;
            const double lo = std::min(sS, sE);
            const double hi = std::max(sS, sE);
            const bool opposite = (sS < 0 && sE > 0) || (sS > 0 && sE < 0);
            if (!opposite || (hi > 0 && lo >= -kVerticalCrossing && lo < 0) ||
                hi <= kVerticalCrossing)
                return AddArc(end, centre, radius, axis, points.back().axis);
        }
        AddStraightMoves(points);
    }

    void AddArc(const Cxyz<double>& end, const Cxyz<double>& centre, double radius,
                const Cxyz<double>& axis, const Cxyz<double>& endAxis)
    {
        AddStartIfNeeded();
        m_position = end;
        const std::int32_t kind = MoveKind();
        if (m_multiAxis) {
            m_builder->AddArcWithAxis(end, centre, radius, axis, endAxis, kind, m_feedIndex);
        } else if (LengthSquared(axis - Cxyz<double>{0, 0, 1}) < kAxisSquared ||
                   LengthSquared(axis - Cxyz<double>{0, 0, -1}) < kAxisSquared) {
            m_builder->FlushPass(kind, m_feedIndex);
            m_builder->AddCircularMove(end, centre, radius, axis, kind, true, m_feedIndex, 1.0);
        } else if (std::abs(axis.z) < kPlanarHeight) {
            m_builder->AddVerticalArc(end, centre, radius, axis, kind, m_feedIndex);
        } else {
            m_builder->AddChordedArc(end, centre, radius, axis, kind, true, m_feedIndex);
        }
        m_toolAxis = endAxis;
    }

    void ReadFeed(const CCLDRecordPtr& record)
    {
        m_rapid = false;
        CRecordWords words(record);
        float value = 0;
        if (!words.Real(value)) {
            Report(kMsgCLDRecordData, record.RecordNumber());
            m_continue = false;
            return;
        }
        value *= m_scale;
        if (!(value > 0))
            value = 1.0f;
        if (value == m_lastFeed)
            return;
        m_lastFeed = std::max(value, 1.0f);
        // Index 0 is the rapid class, and in a file without rapids it holds
        // the fastest feed: a move given at that feed found there would be
        // posted as a rapid. A feed is looked for past it, and appended where
        // it is only there, so that the file's moves are cut at their feed.
        const auto from = m_feeds.begin() + (m_feeds.empty() ? 0 : 1);
        const auto at = std::find(from, m_feeds.end(), double(m_lastFeed));
        m_feedIndex = static_cast<std::int32_t>(at - m_feeds.begin());
        if (at == m_feeds.end())
            m_feeds.push_back(m_lastFeed);
    }

    void ReadCoolant(const CCLDRecordPtr& record)
    {
        if (!m_feeds.empty() && m_coolant != 0)
            return;
        CRecordWords words(record);
        std::int32_t word = 72;
        words.Int(word);
        m_coolant = word == 71 ? 1 : word == 89 ? 2 : word == 90 ? 3 : 0;
    }

    // Moves are built into toolpaths only with a tool to cut them: the first
    // that comes before any tool definition is told, once, with the record
    // to add, where the file would load as holding nothing.
    void TellMoveBeforeTool(const CCLDRecordPtr& record)
    {
        if (m_toolRecordSeen || m_moveBeforeToolTold)
            return;
        m_moveBeforeToolTold = true;
        m_file.Report(3, kMsgCLDMoveBeforeTool, m_file.ReadPath().c_str(), record.RecordNumber());
    }

    void ReadSpindle(const CCLDRecordPtr& record)
    {
        CRecordWords words(record);
        float speed = 0;
        words.Real(speed);
        m_spindleSpeed = speed;
        m_spindleDirection = 0;
        std::int32_t direction = 0;
        if (words.Skip() && words.Int(direction) && direction == 59)
            m_spindleDirection = 1;
    }

    void Flush()
    {
        m_builder->FlushPass(0, -1);
        if (!m_frags.IsEmpty() && m_toolDefined)
            WriteCollection();
        NewBuilder();
    }

    double Feed(std::size_t index) const { return index < m_feeds.size() ? m_feeds[index] : 0.0; }

    void WriteCollection()
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessToolpathCollection> collection(&m_database,
                                                               kTypeTessToolpathCollection, key);
            collection->AddKeys(m_frags);
            collection->toolGeometry = m_tool;
            collection->toolMode = CTessBoundaryCollection::kModeToolRecorded;
            collection->aRotation = collection->bRotation = collection->cRotation = 0;
            collection->toolNumber = m_toolNumber;
            collection->spindleSpeed = m_spindleSpeed;
            collection->spindleCounterClockwise = m_spindleDirection;
            collection->coolant = m_coolant;
            collection->rapidFeedRate = Feed(0);
            collection->rampDownFeedRate = Feed(1);
            collection->rampUpFeedRate = Feed(3);
            collection->cuttingFeedRate = Feed(2);
            collection->feedRates = RealList(false);
            for (const double feed : m_feeds)
                collection->feedRates.Add(feed);
        }
        m_database.GetEntityStore().CommitEntity(key);
        if (m_result.IsSorted())
            m_result.InsertSorted(key);
        else
            m_result.Add(key);
    }

    static constexpr std::size_t kNoSegment = static_cast<std::size_t>(-1);

    CCLDFile& m_file;
    CEntityDatabase& m_database;
    EntityList& m_result;

    std::vector<std::vector<double>> m_segmentFeeds;
    std::vector<std::size_t> m_boundarySegments;  // by boundary: file start, then 3 and 14 records
    std::size_t m_boundary = 0;
    std::size_t m_segment = kNoSegment;
    std::size_t m_index = 0;

    bool m_toolDefined = false;
    bool m_toolRecordSeen = false;
    bool m_moveBeforeToolTold = false;
    CToolGeometry m_tool;
    std::vector<double> m_feeds;
    std::int32_t m_toolNumber = 0;
    float m_spindleSpeed = 0;
    std::int32_t m_spindleDirection = 0;
    std::int32_t m_coolant = 0;
    bool m_hasPosition = false;
    Cxyz<double> m_position{0, 0, 0};
    Cxyz<double> m_toolAxis{0, 0, 1};

    float m_scale = 1.0f;
    bool m_multiAxis = false;
    bool m_rapid = false;
    float m_lastFeed = -1.0f;
    // A move before the file's first feed record is cut at the segment's
    // middle feed: index 0 is the rapid class, which only a rapid record
    // may give.
    std::int32_t m_feedIndex = 1;
    bool m_continue = true;

    // The points of the record in hand, kept to spare an allocation a record.
    std::vector<SMotionPoint> m_points;

    EntityList m_toolpaths;
    EntityList m_frags;
    std::optional<CCreateMachining> m_builder;
};

SCLDImportResult CCLDFile::ReadCLDFile(CEntityDatabase& database, EntityList& result)
{
    SCLDImportResult answer;
    m_reports.clear();
    if (!DetectFormat())
        return answer;
    ReadRecords();
    CCLDImport(*this, database, result).Run();
    answer.faultyRecords = static_cast<std::size_t>(
        std::count_if(m_reports.begin(), m_reports.end(),
                      [](const SCLDReport& report) { return report.severity == 3; }));
    answer.outcome = answer.faultyRecords ? ECLDImport::kPartialSuccess : ECLDImport::kSuccess;
    return answer;
}
