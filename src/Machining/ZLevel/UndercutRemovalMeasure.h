#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/ArcSpan2D.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"
#include "Geometry/IntervalList.h"
#include "Geometry/MsArray.h"
#include "Geometry/Segment2D.h"

class ToolBoxSetRaw;

// One near interval of one span of a measured grid: where the span runs
// within the radius of the other level, and the crossings with it inside.
struct SegmentMeasure
{
    std::int32_t position = 0;  // end vertex of a line, centre of an arc
    double t0 = 0, t1 = 0;      // span parameter, 0 <= t0 <= t1 <= 1
    std::vector<double> crossings;
    std::vector<std::int32_t> colours;  // colour words of the crossed spans
    bool valid = true;
    bool hasCrossing = false;
};

// A run of consecutive records of one grid; it wraps when first > last.
struct Run
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// One span of a level: a line, or an arc about a centre.
struct SLevelSpan
{
    bool isArc = false;
    Segment2D line{0, 0, 0, 0};
    ArcSpan2D arc{0, 0, 0, 0, 0, 0, 0, false};
    Cxy<double> Start() const { return isArc ? arc.Start() : line.P0(); }
    Cxy<double> End() const { return isArc ? arc.End() : line.P1(); }
    Cxy<double> PointAt(double t) const;
    // Projection parameter on a line (0.5 when it has no length), the arc's
    // own parameter on an arc.
    double ParameterOf(const Cxy<double>& p) const;
};

// The passes of one Z level measured against those of another: per span of
// a measured grid where it comes within Radius of the other level's closed
// loops and where it crosses them, grouped into runs and classified by what
// lies at their ends. The other level's loops are held in a tool box set
// over its points, which the caller keeps alive with the grids for the
// measure's life. One thread.
class MeasureData
{
public:
    // Every code of both levels must name a point of its array, else
    // "Bad input data.".
    MeasureData(const FMsArray& points, const FGridC* grids, std::uint64_t gridCount,
                const FMsArray& otherPoints, const FGridC* otherGrids, std::uint64_t otherCount,
                double radius, bool debug);
    ~MeasureData();
    MeasureData(const MeasureData&) = delete;
    MeasureData& operator=(const MeasureData&) = delete;

    // closedKinds: the kinds 30 and 31, else every other kind. row -1
    // records every grid into a list of its own; a row >= 0 only that grid,
    // into the last list, which the caller appended.
    void RecordMeasureData(bool closedKinds, std::int64_t row);
    // The crossings sorted by parameter.
    void RecordSegmentMeasures(const IntervalList& intervals, const SegmentCrossingList& crossings,
                               std::int32_t position);
    bool IsContinuous(std::uint64_t grid, std::size_t a, std::size_t b) const;
    void GroupRuns(std::vector<Run>& runs, std::uint64_t grid) const;
    bool ClassifyRunsByInterior(std::vector<Run>& leave, std::vector<Run>& enter,
                                std::vector<Run>& touchInside, std::vector<Run>& touchOutside,
                                const std::vector<Run>& runs, std::uint64_t grid) const;
    bool ClassifyRunsByColour(std::vector<Run>& leave, std::vector<Run>& enter,
                              std::vector<Run>& touchInside, std::vector<Run>& touchOutside,
                              const std::vector<Run>& runs, std::uint64_t grid) const;

    // The measured level.
    std::uint64_t GridCount() const { return m_codes.size(); }
    std::uint64_t Count(std::uint64_t grid) const { return m_codes[grid].size(); }
    std::int32_t Kind(std::uint64_t grid) const { return Grids[grid].passKind; }
    bool IsLoop(std::uint64_t grid) const;
    const CGridVal& Code(std::uint64_t grid, std::uint64_t position) const
    {
        return m_codes[grid][position];
    }
    bool IsArcCentre(std::uint64_t grid, std::uint64_t position) const;
    Cxy<double> Vertex(std::uint64_t grid, std::uint64_t position) const;
    // The span at a record position (line end or arc centre).
    SLevelSpan SpanAt(std::uint64_t grid, std::uint64_t position) const;
    // The span whose last vertex is at the position.
    SLevelSpan SpanEndingAt(std::uint64_t grid, std::uint64_t lastVertex) const;
    Cxy<double> SpanPoint(std::uint64_t grid, std::uint64_t position, double t) const;
    // Height of the measured level, as a 32-bit float.
    float Height() const { return m_height; }

    // Signed distance against the other level's loops (positive inside).
    double InteriorDistance(const Cxy<double>& p, double r) const;
    // The nearest span of the other level within r: its colour word, -1 none.
    std::int64_t NearestColour(const Cxy<double>& p, double r, std::int64_t grid = -1) const;
    // The run end classes of the colour test: -2 inside, else the nearest
    // loop of the other level (-1 for its first loop).
    std::int64_t EndColour(const Cxy<double>& p) const;
    std::int64_t LoopOfColour(std::int64_t colour) const;
    // LoopOfColour of the span nearest to a run end, inside or not.
    std::int64_t NearestLoop(const Cxy<double>& p) const;
    Cxy<double> RecordPoint(std::uint64_t grid, const SegmentMeasure& record, bool atEnd) const;

    std::vector<std::vector<SegmentMeasure>> Segments;
    FMsArray Points;
    const FGridC* Grids = nullptr;
    bool Debug = false;
    double Radius = -1.0;
    std::uint64_t OtherGridCount = 0;
    std::int64_t OtherFirstLoop = -1;
    std::shared_ptr<ToolBoxSetRaw> OtherBoxSet;
    bool SeveralFirstLoops = false;
    // Every closed loop of the other level ends where it starts.
    bool OtherLoopsClosed = true;

private:
    std::vector<std::vector<CGridVal>> m_codes;
    std::shared_ptr<std::vector<FGridC>> m_otherRows;  // what OtherBoxSet reads
    float m_height = 0;
};

// Height of a level's point array: its plane's offset when horizontal, else
// the first point's z.
float LevelHeight(const FMsArray& points);
// The codes of a grid, each naming a point of the array, else "Bad input data.".
std::vector<CGridVal> DecodeGrid(const FMsArray& points, const FGridC& grid);
