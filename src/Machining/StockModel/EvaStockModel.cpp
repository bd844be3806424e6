#include "Machining/StockModel/EvaStockModel.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/StockModel/StockCellTriangulator.h"
#include "Machining/StockModel/WeldedMeshCollector.h"

namespace {
// Below this much free page file the accelerator is not built: complex
// cells are then triangulated on every draw and visit instead.
constexpr std::uint64_t kAcceleratorPageFileBytes = 400000000;

StockMemoryStatusSource g_memoryStatusSource = nullptr;

Cxyz<float> Rotated(const Quaternion& q, const Cxyz<float>& p)
{
    if (q.w == 1)
        return p;
    const Cxyz<double> r = QuaternionRotate(q, {p.x, p.y, p.z});
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
}  // namespace

void SetStockMemoryStatusSource(StockMemoryStatusSource source)
{
    g_memoryStatusSource = source;
}

EvaStockModel::EvaStockModel(CEntityDatabase& database, const CEntityKey& key,
                             const Quaternion& rotation, std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth)
{
    ReadModel();
    Orientation = QuaternionMultiply(
        rotation, QuaternionFromEulerAngles(
                      {Model->ToolARotation, Model->ToolBRotation, Model->ToolCRotation}));
    BuildDrawAccelerator();
    BuildVertexArray();
}

EvaStockModel::EvaStockModel(CEntityDatabase& database, const CEntityKey& key,
                             std::int32_t primaryMode, std::int32_t secondaryMode,
                             std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth)
{
    ReadModel();
    Quaternion inverse = QuaternionFromEulerAngles(
        {Model->ToolARotation, Model->ToolBRotation, Model->ToolCRotation});
    inverse.x = -inverse.x;
    inverse.y = -inverse.y;
    inverse.z = -inverse.z;
    SetViewRotation(inverse);
    ActiveBlockExtents = &Model->BlockExtents;
    BuildDrawAccelerator();
}

EvaStockModel::~EvaStockModel() = default;

void EvaStockModel::ReadModel()
{
    Model = dynamic_cast<const CStockModel*>(GetEntity());
    if (!Model)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
    SetRotation(Model->ToolARotation, Model->ToolBRotation, Model->ToolCRotation);
}

void EvaStockModel::AppendPoint(const Cxyz<float>& p)
{
    m_points.push_back(Rotated(Orientation, p));
}

void EvaStockModel::BuildVertexArray()
{
    m_points.clear();
    PointOfNode.clear();
    for (const SStockRingVertex& v : Insets)
        AppendPoint({v.X, v.Y, v.Z});
    if (Orientation.w != 1) {
        RotatedBlockExtents.assign(Model->BlockExtents.size(), EmptyFloatRange());
        for (std::size_t b = 0; b < Model->BlockExtents.size(); ++b) {
            const FloatBox& box = Model->BlockExtents[b];
            for (int corner = 0; corner < 8; ++corner)
                RotatedBlockExtents[b].Extend(
                    Rotated(Orientation,
                            {corner & 1 ? box.xmax : box.xmin, corner & 2 ? box.ymax : box.ymin,
                             corner & 4 ? box.zmax : box.zmin}));
        }
        ActiveBlockExtents = &RotatedBlockExtents;
    } else {
        ActiveBlockExtents = &Model->BlockExtents;
    }
    const CStockModel& model = *Model;
    for (std::int32_t t = 0; t < model.YCount(); ++t)
        for (std::int32_t m = 0; m < model.XCount(); ++m) {
            PointOfNode.push_back(static_cast<std::int32_t>(m_points.size()));
            const SStockNode& node = model.Node(m, t);
            AppendPoint({model.XSamples[m], model.YSamples[t], node.Z});
            const SStockSampleLists* lists = model.ListsOf(node);
            if (!lists)
                continue;
            for (const SStockEdgeSample& s : lists->XEdgeSamples)
                AppendPoint(
                    {StockSamplePosition(model.XSamples[m - 1], model.XSamples[m], s.Fraction),
                     model.YSamples[t], s.Z});
            for (const SStockEdgeSample& s : lists->YEdgeSamples)
                AppendPoint(
                    {model.XSamples[m],
                     StockSamplePosition(model.YSamples[t - 1], model.YSamples[t], s.Fraction),
                     s.Z});
        }
}

std::int32_t EvaStockModel::PrepareGeometry()
{
    if (m_points.empty())
        BuildVertexArray();
    FloatBox areaBox = GetAreaBox();
    if (Orientation.w != 1) {
        areaBox = EmptyFloatRange();
        for (const Cxyz<float>& p : m_points)
            areaBox.Extend(p);
    }
    // A second preparation starts afresh: ranges appended behind the first
    // set would never be read, and the grid's tables would grow.
    CellZRanges.clear();
    ZRange = {99999.99f, -8.88888e28f};
    const CStockModel& model = *Model;
    const std::int32_t nx = model.XCount(), ny = model.YCount();
    SStockCell cell;
    bool first = true;
    for (std::int32_t t = 0; t + 1 < ny; ++t)
        for (std::int32_t i = 0; i + 1 < nx; ++i) {
            FillStockCell(cell, i, i + 1, t, t + 1, model);
            float low = 0, high = 0;
            bool any = false;
            const auto take = [&](std::int32_t pointIndex) {
                const float z = m_points[static_cast<std::size_t>(pointIndex)].z;
                if (!any || z < low)
                    low = z;
                if (!any || z > high)
                    high = z;
                any = true;
            };
            if (cell.IsPlain()) {
                for (const auto& [m, r] : {std::pair{i, t}, {i + 1, t}, {i, t + 1}, {i + 1, t + 1}})
                    take(PointOfNode[static_cast<std::size_t>(m + r * nx)]);
            } else {
                StockRing ring(&RingBuffer);
                BuildCellRing(ring, cell, model, PointOfNode.data());
                for (std::size_t k = 0; k < ring.Size(); ++k)
                    take(ring[k].PointIndex);
            }
            if (first) {
                ZRange = {low, high};
                first = false;
            } else {
                ZRange.first = std::min(ZRange.first, low);
                ZRange.second = std::max(ZRange.second, high);
            }
            CellZRanges.push_back({low, high, 0});
        }
    Grid = CBoxGrid();
    if (nx > 0 && ny > 0)
        Grid.InitFromBoundaries(model.XSamples, model.YSamples, ZRange);
    BuildBlockTops();
    SetActiveVertices(m_points.data(), m_points.size(), areaBox);
    return static_cast<std::int32_t>(m_points.size());
}

void EvaStockModel::BuildBlockTops()
{
    for (TArray<float>* tops : {&RowBlockTops, &ColumnBlockTops, &RowsUpTops, &RowsDownTops,
                                &ColumnsUpTops, &ColumnsDownTops})
        tops->clear();
    const std::int32_t columns = Grid.nx, rows = Grid.ny;
    if (columns <= 0 || rows <= 0 ||
        CellZRanges.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return;
    const std::int32_t rowBlocks = (columns + kTopBlock - 1) / kTopBlock;
    const std::int32_t columnBlocks = (rows + kTopBlock - 1) / kTopBlock;
    const float lowest = -std::numeric_limits<float>::infinity();
    RowBlockTops.assign(static_cast<std::size_t>(rowBlocks) * rows, lowest);
    ColumnBlockTops.assign(static_cast<std::size_t>(columnBlocks) * columns, lowest);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c) {
            const float top =
                CellZRanges[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * columns]
                    .ZMax;
            float& alongRow = RowBlockTops[static_cast<std::size_t>(c / kTopBlock + r * rowBlocks)];
            float& alongColumn =
                ColumnBlockTops[static_cast<std::size_t>(r / kTopBlock + c * columnBlocks)];
            // A top that is not a number is never below a threshold: its
            // run is never stepped over.
            const float high = std::isnan(top) ? std::numeric_limits<float>::infinity() : top;
            alongRow = std::max(alongRow, high);
            alongColumn = std::max(alongColumn, high);
        }
    // The tops of whole rows and columns from their blocks', then run out
    // both ways.
    RowsUpTops.assign(static_cast<std::size_t>(rows), lowest);
    ColumnsUpTops.assign(static_cast<std::size_t>(columns), lowest);
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t b = 0; b < rowBlocks; ++b)
            RowsUpTops[static_cast<std::size_t>(r)] =
                std::max(RowsUpTops[static_cast<std::size_t>(r)],
                         RowBlockTops[static_cast<std::size_t>(b + r * rowBlocks)]);
    for (std::int32_t c = 0; c < columns; ++c)
        for (std::int32_t b = 0; b < columnBlocks; ++b)
            ColumnsUpTops[static_cast<std::size_t>(c)] =
                std::max(ColumnsUpTops[static_cast<std::size_t>(c)],
                         ColumnBlockTops[static_cast<std::size_t>(b + c * columnBlocks)]);
    RowsDownTops = RowsUpTops;
    ColumnsDownTops = ColumnsUpTops;
    for (TArray<float>* tops : {&RowsUpTops, &ColumnsUpTops})
        for (std::size_t k = tops->size() - 1; k-- > 0;)
            (*tops)[k] = std::max((*tops)[k], (*tops)[k + 1]);
    for (TArray<float>* tops : {&RowsDownTops, &ColumnsDownTops})
        for (std::size_t k = 1; k < tops->size(); ++k)
            (*tops)[k] = std::max((*tops)[k], (*tops)[k - 1]);
}

void EvaStockModel::VisitPoints(CPointVisitor& visitor)
{
    const CStockModel& model = *Model;
    const std::int32_t nx = model.XCount(), ny = model.YCount();
    if (nx < 2 || ny < 2)
        return;
    SStockCell cell;
    for (std::int32_t i = 1; i < nx; ++i)
        for (std::int32_t j = 1; j < ny; ++j) {
            FillStockCell(cell, i - 1, i, j - 1, j, model);
            if (cell.IsPlain()) {
                if (cell.Node11->Attribute.ToolClass() == NoStockClass)
                    continue;
                for (const Cxyz<float>& p :
                     {cell.Corner00, cell.Corner10, cell.Corner01, cell.Corner11})
                    visitor.AddPoint(p, 0);
                continue;
            }
            // The inserted vertices of the cell's split points: from the
            // accelerator, or from the triangulator itself, so that the
            // points visited never depend on how much memory was free.
            const std::int32_t slot = cell.Node11->SampleListIndex;
            StockRing ring(&RingBuffer);
            std::span<const std::uint16_t> codes;
            std::span<const SStockRingVertex> inserted;
            std::int32_t insetStart = 0;
            std::optional<CStockCellTriangulator> local;
            if (HasCellCodes(slot)) {
                BuildCellRing(ring, cell, model, nullptr);
                const Range range = CodeRanges[static_cast<std::size_t>(slot)];
                codes = {Codes.data() + range.first,
                         static_cast<std::size_t>(range.second - range.first)};
                inserted = {Insets.data(), Insets.size()};
                insetStart = InsetStarts[static_cast<std::size_t>(slot)];
            } else {
                local.emplace(cell, model, nullptr, nullptr);
                codes = {local->Codes.data(), local->Codes.size()};
                inserted = {local->Insets.data(), local->Insets.size()};
                BuildCellRing(ring, cell, model, nullptr);
            }
            for (std::size_t k = 0;
                 k + 1 < codes.size() && codes[k] >= StockTriangleCode::kPairCode;
                 k += 2, insetStart += 2)
                for (std::int32_t v = insetStart;
                     v < insetStart + 2 && static_cast<std::size_t>(v) < inserted.size(); ++v)
                    visitor.AddPoint({inserted[v].X, inserted[v].Y, inserted[v].Z},
                                     inserted[v].ToolClass());
            const bool evenInner = i > 1 && i < nx - 1 && j > 1 && j < ny - 1 && (i + j) % 2 == 0;
            if (evenInner)
                continue;
            const std::size_t n = ring.Size();
            for (std::size_t k = 0; k < n; ++k) {
                const SStockRingVertex& v = ring[k];
                if (v.IsEmpty() && ring[(k + n - 1) % n].IsEmpty() && ring[(k + 1) % n].IsEmpty())
                    continue;
                visitor.AddPoint({v.X, v.Y, v.Z}, v.ToolClass());
            }
        }
}

void EvaStockModel::NextVisitStamp()
{
    if (++VisitStamp != 0)
        return;
    for (SStockCellZRange& range : CellZRanges)
        range.Stamp = 0;
    VisitStamp = 1;
}

void EvaStockModel::BuildDrawAccelerator()
{
    SMemoryStatus status;
    const bool known =
        g_memoryStatusSource ? g_memoryStatusSource(status) : GetMemoryStatus(status);
    if (!known || status.availablePageFile < kAcceleratorPageFileBytes)
        return;
    const CStockModel& model = *Model;
    const auto slots = static_cast<std::size_t>(std::max(model.SampleListCount, 0));
    CodeRanges.assign(slots, Range{0, 0});
    const bool buildInsets = Insets.empty();
    if (buildInsets)
        InsetStarts.assign(slots, 0);
    std::int32_t total = 0;
    StockRingVertices buffer;
    SStockCell cell;
    const std::int32_t nx = model.XCount(), ny = model.YCount();
    for (std::int32_t i = 1; i < nx; ++i)
        for (std::int32_t j = 1; j < ny; ++j) {
            FillStockCell(cell, i - 1, i, j - 1, j, model);
            if (cell.IsPlain())
                continue;
            const std::int32_t slot = cell.Node11->SampleListIndex;
            // A complex cell always has a slot; a record without one would
            // index past the ranges.
            if (slot < 0 || static_cast<std::size_t>(slot) >= slots)
                continue;
            const CStockCellTriangulator triangulator(cell, model, nullptr, &buffer);
            const auto start = static_cast<std::int32_t>(Codes.size());
            CodeRanges[static_cast<std::size_t>(slot)] = {
                start, start + static_cast<std::int32_t>(triangulator.Codes.size())};
            Codes.insert(Codes.end(), triangulator.Codes.begin(), triangulator.Codes.end());
            if (buildInsets) {
                InsetStarts[static_cast<std::size_t>(slot)] =
                    static_cast<std::int32_t>(Insets.size());
                Insets.insert(Insets.end(), triangulator.Insets.begin(), triangulator.Insets.end());
            }
            total += static_cast<std::int32_t>(triangulator.Codes.size());
        }
    if (buildInsets)
        for (std::size_t k = 0; k < Insets.size(); ++k)
            Insets[k].PointIndex = static_cast<std::int32_t>(k);
    CLogFilePtr(kLogInformation | kLogReportCategory, &GetDatabase())
        .AppendText("Created VC Draw Accelerate: ")
        .AppendInt(total)
        .AppendText(" triangles.  and short arr ")
        .AppendInt(static_cast<std::int32_t>(Codes.size()))
        .AppendText("  and poly ins ")
        .AppendInt(static_cast<std::int32_t>(Insets.size()));
}

void EvaStockModel::AddAllTriangles()
{
    if (m_cellPointsBase >= 0)
        m_points.resize(static_cast<std::size_t>(m_cellPointsBase));
    m_cellPointsBase = static_cast<std::int64_t>(m_points.size());
    // A corner is its place in the list, or for a point made for the cell
    // (a split point triangulated on the spot) its place among the made
    // points (by value), tagged by the sign.
    struct SCorners
    {
        const TArray<Cxyz<float>>& listed;
        std::map<Cxyz<float>, std::int64_t, PointLessExact> madeIndex;
        std::vector<Cxyz<float>> made;
        std::vector<std::array<std::int64_t, 3>> triangles;

        std::int64_t Corner(const Cxyz<float>& p)
        {
            if (!listed.empty() && &p >= listed.data() && &p < listed.data() + listed.size())
                return &p - listed.data();
            const auto [at, added] =
                madeIndex.try_emplace(p, static_cast<std::int64_t>(made.size()));
            if (added)
                made.push_back(p);
            return -1 - at->second;
        }
        void AddFacet(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      const Quaternion*)
        {
            triangles.push_back({Corner(a), Corner(b), Corner(c)});
        }
    } corners{m_points, {}, {}, {}};
    VisitTessAreaTriangles(corners, this);
    if (!corners.made.empty()) {
        m_points.insert(m_points.end(), corners.made.begin(), corners.made.end());
        SetActiveVertices(m_points.data(), m_points.size(), GetAreaBox());
    }
    const auto at = [&](std::int64_t corner) {
        return &m_points[static_cast<std::size_t>(corner >= 0 ? corner
                                                              : m_cellPointsBase - 1 - corner)];
    };
    // A triangle with two corners on one point (a split point on a node, a
    // sample on a corner) has no area and no third side; handed on, its
    // self-edge would pair with its neighbours' sides and cut them from
    // their triangles, and its record would give a facet without a normal.
    for (const auto& [a, b, c] : corners.triangles) {
        const Cxyz<float>*pa = at(a), *pb = at(b), *pc = at(c);
        if (!(*pa == *pb || *pb == *pc || *pc == *pa))
            AddTriangle(pa, pb, pc);
    }
}
