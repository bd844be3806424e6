/*
 * Builds stock models in memory and turns drawing calls into text, so that results can be compared
 * without files or a screen. Grid lays out a flat model; ListsOf gives a node sample lists,
 * MarkSlot gives it a bare slot number, and the random builders combine these into varied cells.
 * The builders write the model's fields directly, so the block extents match again after a change
 * of heights, samples or bounds once ComputeBlockExtents has run. Make the lists before marking
 * slots, because both take numbers from the same range. The memory figure for the stock evaluator
 * goes through one global, which SPageFileSource puts back when it is destroyed.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/MemoryStatus.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Display/TessDisplayDrawBase.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/StockModel/StockModel.h"
#include "Machining/StockModel/StockRing.h"
#include "Templates/EntityHolder.h"

// Small stock grids built in code for the stock model tests.
namespace StockFixtures {

// The class fills the whole flags byte, so a value above 63 would also set bits 6 and 7, which
// ToolClass() does not return.
inline SampleAttribute Attribute(std::uint8_t toolClass, const Cxyz<double>& normal = {0, 0, 1})
{
    SampleAttribute a;
    const auto packed = PackDirection(normal);
    a.normal[0] = packed[0];
    a.normal[1] = packed[1];
    a.normal[2] = packed[2];
    a.flags = toolClass;
    return a;
}

// nx x ny nodes one unit apart from the origin at height 0, class 1, with
// one block over everything.
inline std::unique_ptr<CStockModel> Grid(std::int32_t nx, std::int32_t ny, float spacing = 1)
{
    auto owner = std::make_unique<CStockModel>();
    CStockModel& model = *owner;
    for (std::int32_t m = 0; m < nx; ++m)
        model.XSamples.push_back(m * spacing);
    for (std::int32_t t = 0; t < ny; ++t)
        model.YSamples.push_back(t * spacing);
    SStockNode node;
    node.Attribute = Attribute(1);
    // The product is formed in 32 bits before the cast, which is fine for the small grids meant
    // here.
    model.Nodes.assign(static_cast<std::size_t>(nx * ny), node);
    // Bounds are node indexes with both ends included: 4 nodes give {0, 3}, a single block between
    // two bounds.
    model.XBlockBounds = {0, nx - 1};
    model.YBlockBounds = {0, ny - 1};
    model.BlockExtents.resize(1);
    model.ComputeBlockExtents();
    return owner;
}

// The lists of node (m, t), made when it has none; the cell slot count
// follows.
inline SStockSampleLists& ListsOf(CStockModel& model, std::int32_t m, std::int32_t t)
{
    // An index at or past SampleLists.size() is a bare slot from MarkSlot, so it counts as having
    // no lists, and the node is pointed at a new entry. Use the returned reference before the next
    // call, since that call may grow SampleLists.
    SStockNode& node = model.Node(m, t);
    if (node.SampleListIndex < 0 ||
        static_cast<std::size_t>(node.SampleListIndex) >= model.SampleLists.size()) {
        node.SampleListIndex = static_cast<std::int32_t>(model.SampleLists.size());
        model.SampleLists.emplace_back();
    }
    // The slot count can already be higher than the number of lists because of marked slots, so it
    // is raised here but not lowered.
    model.SampleListCount =
        std::max(model.SampleListCount, static_cast<std::int32_t>(model.SampleLists.size()));
    return model.SampleLists[static_cast<std::size_t>(node.SampleListIndex)];
}

inline SStockEdgeSample Sample(double fraction, float z, std::uint8_t toolClass = 1,
                               std::uint8_t toNext = 0, std::uint8_t fromPrevious = 0)
{
    SStockEdgeSample s;
    // The fraction is in 1/65536 of the edge: 0.25 becomes 16384. It must stay below 1, because
    // 65536 does not fit in 16 bits.
    s.Fraction = static_cast<std::uint16_t>(fraction * 65536);
    s.Z = z;
    s.TopZ = z + 1;
    s.Attribute = Attribute(toolClass);
    s.CrossingToNext = toNext;
    s.CrossingFromPrevious = fromPrevious;
    return s;
}

// Makes a node its own cell slot, as the plans mark the high corner of a
// cell with samples on its sides.
inline void MarkSlot(CStockModel& model, std::int32_t m, std::int32_t t)
{
    SStockNode& node = model.Node(m, t);
    // A node with lists keeps its index, which serves as its slot too. With three lists at 0 to 2
    // the first marked node gets 3 and the count becomes 4, while SampleLists stays at three. A
    // list made after that would also get index 3, so mark slots last.
    if (node.SampleListIndex == -1)
        node.SampleListIndex = model.SampleListCount++;
}

inline CEntityKey Store(CEntityDatabase& database, const CStockModel& model)
{
    // The model is copied field by field into a new entity, so a field added to CStockModel
    // reaches the stored copy once it is added here as well. The inner scope ends the write holder
    // before the entity is committed.
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CStockModel> stock(&database, static_cast<std::uint32_t>(kTypeStockModel),
                                          key);
        stock->XSamples = model.XSamples;
        stock->YSamples = model.YSamples;
        stock->XBlockBounds = model.XBlockBounds;
        stock->YBlockBounds = model.YBlockBounds;
        stock->BlockExtents = model.BlockExtents;
        stock->Nodes = model.Nodes;
        stock->SampleLists = model.SampleLists;
        stock->SampleListCount = model.SampleListCount;
        stock->IsComplete = model.IsComplete;
        stock->ToolARotation = model.ToolARotation;
        stock->ToolBRotation = model.ToolBRotation;
        stock->ToolCRotation = model.ToolCRotation;
        stock->box = model.box;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A single cell of side 10 between nodes 0 and 1 with random samples,
// crossing flags, classes, normals and heights on all four sides.
inline std::unique_ptr<CStockModel> RandomComplexCell(std::mt19937& random, int maxSamples = 5)
{
    // The same generator state repeats the cell on one build, but the standard leaves the
    // distributions' algorithms open, so another standard library may give other values for the
    // same seed.
    auto owner = Grid(2, 2, 10);
    CStockModel& model = *owner;
    std::uniform_int_distribution<int> count(0, maxSamples), flag(0, 3), toolClass(0, 5);
    std::uniform_real_distribution<double> unit(-1, 1), height(-2, 2);
    const auto klass = [&] {
        // One draw in six, the value 5, stands for NoStockClass; the others are classes 0 to 4.
        const int k = toolClass(random);
        return static_cast<std::uint8_t>(k == 5 ? NoStockClass : k);
    };
    const auto normal = [&] {
        // The z part is at least 0.3 before scaling, so the length cannot be zero and the normal
        // points upwards. At the extreme, (0.7, 0.7, 0.3) has length 1.034 and z ends at about
        // 0.29.
        Cxyz<double> n{unit(random) * 0.7, unit(random) * 0.7, 0.3 + std::abs(unit(random))};
        const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return Cxyz<double>{n.x / l, n.y / l, n.z / l};
    };
    for (SStockNode& node : model.Nodes) {
        node.Z = static_cast<float>(height(random));
        node.Attribute = Attribute(klass(), normal());
    }
    // Fills one edge with 0 to maxSamples samples, so a side may well stay empty.
    const auto fill = [&](std::vector<SStockEdgeSample>& list) {
        const int n = count(random);
        std::vector<int> fractions;
        std::uniform_int_distribution<int> at(1, 65535);
        // Duplicates are drawn again, which gives each sample on an edge its own position. The
        // range starts at 1 because 0 would lie on the node at the low end.
        while (static_cast<int>(fractions.size()) < n) {
            const int f = at(random);
            if (std::find(fractions.begin(), fractions.end(), f) == fractions.end())
                fractions.push_back(f);
        }
        // Samples are listed in rising order along the edge, and the crossing flags refer to the
        // next and previous ones in that order.
        std::sort(fractions.begin(), fractions.end());
        for (const int f : fractions) {
            SStockEdgeSample s;
            s.Fraction = static_cast<std::uint16_t>(f);
            s.Z = static_cast<float>(height(random));
            s.Attribute = Attribute(klass(), normal());
            // Each crossing flag is set for one draw in four, independently of its neighbour's
            // flag, so the two sides of a gap may disagree.
            s.CrossingToNext = flag(random) == 0;
            s.CrossingFromPrevious = flag(random) == 0;
            list.push_back(s);
        }
    };
    // A list belongs to the node at the high end of its edge, so node (1, 1) holds two sides of
    // the cell, and (1, 0) and (0, 1) hold one each. Node (1, 1) has to come first: MixedModel
    // reads its lists as SampleLists[0].
    fill(ListsOf(model, 1, 1).XEdgeSamples);
    fill(ListsOf(model, 1, 1).YEdgeSamples);
    fill(ListsOf(model, 1, 0).XEdgeSamples);
    fill(ListsOf(model, 0, 1).YEdgeSamples);
    // The block extents are still those of the flat grid; call ComputeBlockExtents before relying
    // on them.
    return owner;
}

// A drawing target that writes down each triangle (its points, mode and
// colour element) and each end of a primitive, keeping the open primitive
// as the OpenGL target does.
class CRecordingContext : public CTessDisplayDrawBase
{
public:
    // One entry per triangle or end, in call order, such as "flat strip (0 0 0)(1 0 0)(0 1 0) e3"
    // or "end".
    std::vector<std::string> calls;
    std::int32_t colourCount = 0;

    void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                      std::uint32_t mode, std::int32_t element) override
    {
        Emit("flat", a, b, c, mode, element);
    }
    void DrawTriangleWithNormals(const Cxyz<float>& a, const Cxyz<float>&, const Cxyz<float>& b,
                                 const Cxyz<float>&, const Cxyz<float>& c, const Cxyz<float>&,
                                 std::uint32_t mode, std::int32_t element) override
    {
        // The normals are left out of the text, so a test on calls sees that a triangle was smooth
        // but not how it was shaded.
        Emit("smooth", a, b, c, mode, element);
    }
    void EndPrimitive() override
    {
        // An end with no primitive open leaves no entry, so repeated calls do not add to the
        // record.
        if (m_currentPrimitive != kNoPrimitive)
            calls.push_back("end");
        m_currentPrimitive = kNoPrimitive;
    }
    std::int32_t GetColorCount() const override { return colourCount; }
    // Reporting each box as in view keeps culling from dropping triangles that a test expects.
    bool IsBoxInView(const FloatBox&) override { return true; }

    void DrawLine(const Cxyz<float>&, const Cxyz<float>&, bool, std::int32_t, const Cxyz<float>&,
                  const Cxyz<float>&) override
    {
    }
    void DrawArc(bool, const Cxyz<float>&, const Cxyz<float>&, const Cxyz<float>&, bool,
                 std::int32_t, const Cxyz<float>&, const Cxyz<float>&) override
    {
    }
    void DrawVerticalArc(bool, const Cxyz<double>&, const Cxyz<double>&, const Cxyz<double>&, bool,
                         std::int32_t, const Cxyz<double>&, const Cxyz<double>&) override
    {
    }
    bool SelectElementColor(std::int32_t) override { return false; }
    void SetDisplayStyle(std::int32_t) override {}
    void SetModelRotation(float, float, float) override {}
    void DrawMarker(const Cxyz<float>&, float, std::int32_t) override {}
    void DrawOrientedMarker(const Cxyz<float>&, const Cxyz<float>&) override {}
    void DrawCircle(const Cxyz<float>&, const Cxyz<float>&, float, std::int32_t) override {}
    void DrawSphere(const Cxyz<double>&, double, float, float, float, float) override {}
    void DrawDisk(const Cxyz<double>&, const Cxyz<double>&, double, float, float, float) override {}
    void DrawCone(const Cxyz<double>&, const Cxyz<double>&, double, double, float, float,
                  float) override
    {
    }
    void DrawLabel(const Cxyz<double>&, const std::string&, double, double, double, float, float,
                   float) override
    {
    }
    void DrawSectionCone(std::int32_t, const Cxyz<double>&, const Cxyz<double>&, double, double,
                         double, std::int32_t, std::int32_t, std::int32_t) override
    {
    }
    void DrawSolidDisc(const Cxyz<double>&, const Cxyz<double>&, double, std::int32_t) override {}
    void DrawPoint(const Cxyz<float>&, std::int32_t) override {}
    void SetLineStipple(bool, std::int32_t, std::uint16_t) override {}
    void DrawArrowHead() override {}
    void SetElementKeys(const EntityList&) override {}
    void DrawPlanarGridPolyline(std::span<const std::pair<double, double>>, const CGrid&,
                                std::int32_t, std::int32_t) override
    {
    }

    std::size_t Triangles() const
    {
        std::size_t n = 0;
        // The comparison adds 1 for a triangle and 0 for an end, so strips and separate triangles
        // count alike.
        for (const std::string& call : calls)
            n += call != "end";
        return n;
    }

private:
    static std::string Point(const Cxyz<float>& p)
    {
        const auto number = [](float v) {
            std::string s = std::to_string(v);
            // Zeros are stripped down to the last other character, and the decimal point protects
            // the whole part: 1.500000 becomes 1.5, and 10.000000 becomes "10." and then 10.
            // Values are rounded to six decimals first, and negative zero prints as -0, which
            // differs from 0 in a comparison.
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        };
        return "(" + number(p.x) + " " + number(p.y) + " " + number(p.z) + ")";
    }
    void Emit(const char* kind, const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
              std::uint32_t mode, std::int32_t element)
    {
        // The first triangle after an end sets the mode. Later ones are written under that open
        // mode even if they pass another, so a caller that changes mode has to end the primitive
        // first.
        if (m_currentPrimitive == kNoPrimitive)
            m_currentPrimitive = mode;
        calls.push_back(std::string(kind) +
                        (m_currentPrimitive == kGLTriangleStrip ? " strip " : " tri ") + Point(a) +
                        Point(b) + Point(c) + " e" + std::to_string(element));
    }
};

// Free page file as the test sets it.
inline std::uint64_t g_freePageFile = 1ull << 40;
inline bool TestMemoryStatus(SMemoryStatus& status)
{
    // This is the one field set; the others stay as the caller passed them.
    status.availablePageFile = g_freePageFile;
    return true;
}

// Puts the test's page file figure in for the stock evaluator while it
// lives, and the system's back with a full figure after.
struct SPageFileSource
{
    // Set g_freePageFile after or before this as needed: the constructor leaves the figure alone,
    // and the destructor resets it so that a low value does not carry over into the next test.
    SPageFileSource() { SetStockMemoryStatusSource(&TestMemoryStatus); }
    ~SPageFileSource()
    {
        SetStockMemoryStatusSource(nullptr);
        g_freePageFile = 1ull << 40;
    }
    // A copy would remove the test's source at its own destruction while the first object was
    // still in use.
    SPageFileSource(const SPageFileSource&) = delete;
    SPageFileSource& operator=(const SPageFileSource&) = delete;
};

// A grid of nx x ny nodes whose cells are complex where the random cell
// generator says so, about one in three.
inline std::unique_ptr<CStockModel> MixedModel(std::int32_t nx, std::int32_t ny, unsigned seed)
{
    auto model = Grid(nx, ny, 10);
    std::mt19937 random(seed);
    // Heights are multiples of 0.5 from 0 to 3, so neighbouring nodes are often level.
    for (std::int32_t t = 0; t < ny; ++t)
        for (std::int32_t m = 0; m < nx; ++m)
            model->Node(m, t).Z = static_cast<float>(random() % 7) * 0.5f;
    // A cell is known by its high corner, so row 0 and column 0 have no cell of their own and are
    // skipped.
    for (std::int32_t t = 1; t < ny; ++t)
        for (std::int32_t m = 1; m < nx; ++m) {
            if (random() % 3 != 0)
                continue;
            // Two sides of the random cell are taken, those held by its high corner. The other two
            // sides of the cell in the grid come from the lists of its neighbours.
            const auto cell = RandomComplexCell(random, 3);
            const SStockSampleLists& own = cell->SampleLists[0];
            SStockSampleLists& lists = ListsOf(*model, m, t);
            lists.XEdgeSamples = own.XEdgeSamples;
            lists.YEdgeSamples = own.YEdgeSamples;
            model->Node(m, t).Attribute = cell->Node(1, 1).Attribute;
        }
    // Every node that is the high corner of a cell with side samples needs
    // its slot.
    for (std::int32_t t = 1; t < ny; ++t)
        for (std::int32_t m = 1; m < nx; ++m) {
            SStockCell cell;
            // An edge is shared by two cells: samples on the X edge of node (1, 1) also lie on the
            // low side of the cell whose high corner is (1, 2), which may have no lists itself.
            // This pass therefore waits until all lists exist, which also keeps slot numbers clear
            // of list indexes.
            FillStockCell(cell, m - 1, m, t - 1, t, *model);
            if (!cell.IsPlain())
                MarkSlot(*model, m, t);
        }
    // Grid computed the extents at height 0, before the heights and samples were set.
    model->ComputeBlockExtents();
    return model;
}
}  // namespace StockFixtures
