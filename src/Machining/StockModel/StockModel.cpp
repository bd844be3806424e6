/*
 * Writes and reads the stock grid model in an entity archive and measures the boxes of its drawing
 * blocks. Save stores the current layout; Load takes that one or passes the older one to
 * LoadVersion2, and both ways end in CheckInvariants, so that later code can index by the block
 * bounds and list indices without testing them. Counts are held against the bytes left before a
 * vector is resized. ComputeBlockExtents works on the filled grid and relies on bounds that lie
 * inside it.
 */
#include "Machining/StockModel/StockModel.h"

#include <limits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"

namespace {
constexpr std::int32_t kOlderClassVersion = 2;
constexpr std::int32_t kOlderInnerVersion = 1;
// Sizes in the archive, not in memory. They limit what a count may claim, so they have to follow a
// change of the fields written.
constexpr std::size_t kNodeBytes = 16;    // four 4-byte words
constexpr std::size_t kSampleBytes = 16;  // three words, a fraction and two flags
constexpr std::size_t kBoxBytes = 32;     // version, count, six floats

// The count, index and bound checks below end here; it does not return, so they need no path for
// failure.
[[noreturn]] void RaiseCorrupt()
{
    ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// A count of elements of at least elementBytes each: one that the rest of
// the record cannot hold is corrupt, and nothing may be sized by it.
std::size_t ReadCheckedCount(EntityArchive& archive, std::size_t elementBytes)
{
    std::uint64_t count = 0;
    archive.ReadCount(count);
    // Dividing avoids the overflow that count * elementBytes could have: with 100 bytes left and
    // 16 per node, 6 pass and 7 raise. The second limit keeps sizes and indices within 32 signed
    // bits.
    if (count > archive.BytesLeft() / elementBytes ||
        count > std::numeric_limits<std::int32_t>::max())
        RaiseCorrupt();
    return static_cast<std::size_t>(count);
}

// The stored width of one count. Even an empty pair of sample lists takes two of them, 8 or 16
// bytes, which is the least size used to check the number of lists.
std::size_t CountBytes(EntityArchive& archive)
{
    return archive.UsesLongCounts() ? 8 : 4;
}

template <class T> void WriteWords(EntityArchive& archive, const std::vector<T>& values)
{
    archive.WriteCount(values.size());
    for (const T& v : values)
        archive.WriteValue(v);
}

template <class T> void ReadWords(EntityArchive& archive, std::vector<T>& values)
{
    values.resize(ReadCheckedCount(archive, sizeof(T)));
    for (T& v : values)
        archive.ReadValue(v);
}

// The four bytes go out as they are, so the diagonal bit and bit 7 survive along with the tool
// class.
void WriteAttribute(EntityArchive& archive, const SampleAttribute& attribute)
{
    archive.Write(&attribute, sizeof attribute);
}

void ReadAttribute(EntityArchive& archive, SampleAttribute& attribute)
{
    archive.Read(&attribute, sizeof attribute);
}

void WriteSamples(EntityArchive& archive, const std::vector<SStockEdgeSample>& samples)
{
    archive.WriteCount(samples.size());
    for (const SStockEdgeSample& s : samples) {
        archive.WriteValue(s.Z).WriteValue(s.TopZ);
        WriteAttribute(archive, s.Attribute);
        archive.WriteValue(s.Fraction)
            .WriteValue(s.CrossingToNext)
            .WriteValue(s.CrossingFromPrevious);
    }
}

void ReadSamples(EntityArchive& archive, std::vector<SStockEdgeSample>& samples)
{
    samples.resize(ReadCheckedCount(archive, kSampleBytes));
    for (SStockEdgeSample& s : samples) {
        archive.ReadValue(s.Z).ReadValue(s.TopZ);
        ReadAttribute(archive, s.Attribute);
        archive.ReadValue(s.Fraction).ReadValue(s.CrossingToNext).ReadValue(s.CrossingFromPrevious);
    }
}

// Y-edge samples come first, as Save writes them; both layouts share this order.
void ReadLists(EntityArchive& archive, SStockSampleLists& lists)
{
    ReadSamples(archive, lists.YEdgeSamples);
    ReadSamples(archive, lists.XEdgeSamples);
}

void ReadBoxes(EntityArchive& archive, std::vector<FloatBox>& boxes)
{
    boxes.resize(ReadCheckedCount(archive, kBoxBytes));
    for (FloatBox& box : boxes)
        box.Read(archive);
}

// Block bounds ascend inside the grid; a bound outside it would send the
// block walks past the nodes.
bool BoundsInside(const std::vector<std::int32_t>& bounds, std::size_t lines)
{
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        if (bounds[k] < 0 || static_cast<std::size_t>(bounds[k]) >= lines)
            return false;
        // Equal neighbours pass: such a block spans a single grid line.
        if (k > 0 && bounds[k] < bounds[k - 1])
            return false;
    }
    return true;
}
}  // namespace

float StockSamplePosition(float lower, float upper, std::uint16_t fraction)
{
    if (lower == upper)
        return lower;
    // The fraction stops at 65535, so a sample never has the upper line's weight in full. Between
    // 10 and 12, fraction 16384 gives 0.75 * 10 + 0.25 * 12 = 10.5.
    const double f = fraction / 65536.0;
    return static_cast<float>((1 - f) * lower + f * upper);
}

std::size_t CStockModel::BlockCount() const
{
    // Without this test an empty list would wrap size() - 1 round to a huge number. Three X bounds
    // and two Y bounds make 2 blocks.
    if (XBlockBounds.size() < 2 || YBlockBounds.size() < 2)
        return 0;
    return (XBlockBounds.size() - 1) * (YBlockBounds.size() - 1);
}

// The order of the writes is the format: Load has to read the same fields in the same order and
// widths.
void CStockModel::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessAreaPart(archive);
    WriteWords(archive, XSamples);
    WriteWords(archive, YSamples);
    WriteWords(archive, XBlockBounds);
    WriteWords(archive, YBlockBounds);
    archive.WriteCount(BlockExtents.size());
    for (const FloatBox& box : BlockExtents)
        box.Write(archive);
    archive.WriteCount(Nodes.size());
    for (const SStockNode& node : Nodes) {
        archive.WriteValue(node.Z).WriteValue(node.TopZ);
        WriteAttribute(archive, node.Attribute);
        archive.WriteValue(node.SampleListIndex);
    }
    archive.WriteCount(SampleLists.size());
    for (const SStockSampleLists& lists : SampleLists) {
        WriteSamples(archive, lists.YEdgeSamples);
        WriteSamples(archive, lists.XEdgeSamples);
    }
    // Stored apart from the number of lists, since it also counts the cell slots, which have an
    // index but no lists.
    archive.WriteValue(SampleListCount);
    archive.WriteValue(std::int32_t{IsComplete ? 1 : 0});
    archive.WriteValue(ToolARotation).WriteValue(ToolBRotation).WriteValue(ToolCRotation);
}

void CStockModel::Load(EntityArchive& archive)
{
    if (ReadClassVersion(archive, {kClassVersion, kOlderClassVersion}) == kOlderClassVersion) {
        LoadVersion2(archive);
        CheckInvariants();
        return;
    }
    ReadTessAreaPart(archive);
    ReadWords(archive, XSamples);
    ReadWords(archive, YSamples);
    ReadWords(archive, XBlockBounds);
    ReadWords(archive, YBlockBounds);
    ReadBoxes(archive, BlockExtents);
    Nodes.resize(ReadCheckedCount(archive, kNodeBytes));
    for (SStockNode& node : Nodes) {
        archive.ReadValue(node.Z).ReadValue(node.TopZ);
        ReadAttribute(archive, node.Attribute);
        archive.ReadValue(node.SampleListIndex);
    }
    SampleLists.resize(ReadCheckedCount(archive, 2 * CountBytes(archive)));
    for (SStockSampleLists& lists : SampleLists)
        ReadLists(archive, lists);
    archive.ReadValue(SampleListCount);
    std::int32_t complete = 0;
    archive.ReadValue(complete);
    IsComplete = complete != 0;
    archive.ReadValue(ToolARotation).ReadValue(ToolBRotation).ReadValue(ToolCRotation);
    // The checks wait until here because the range of the node indices depends on SampleListCount,
    // which follows the nodes in the record.
    CheckInvariants();
}

// The older layout differs in its base part, holds a flag per node instead of an index, and has
// two angles instead of three. What it lacks is derived here, so the rest of the class sees one
// form.
void CStockModel::LoadVersion2(EntityArchive& archive)
{
    std::int32_t inner = 0;
    archive.ReadValue(inner);
    if (inner != kOlderInnerVersion)
        RaiseCorrupt();
    ReadTessGeometryPart(archive);
    ReadWords(archive, XSamples);
    ReadWords(archive, YSamples);
    ReadWords(archive, XBlockBounds);
    ReadWords(archive, YBlockBounds);
    ReadBoxes(archive, BlockExtents);
    Nodes.resize(ReadCheckedCount(archive, kNodeBytes));
    std::size_t flagged = 0;
    for (SStockNode& node : Nodes) {
        archive.ReadValue(node.Z).ReadValue(node.TopZ);
        ReadAttribute(archive, node.Attribute);
        std::int32_t flag = 0;
        archive.ReadValue(flag);
        // Flagged nodes are numbered as they come: flags 0, 1, 0, 1 give -1, 0, -1, 1.
        node.SampleListIndex = flag == 0 ? -1 : static_cast<std::int32_t>(flagged++);
    }
    // Every flagged node's two lists follow the node array, in node order.
    if (flagged > archive.BytesLeft() / (2 * CountBytes(archive)))
        RaiseCorrupt();
    SampleLists.resize(flagged);
    for (SStockSampleLists& lists : SampleLists)
        ReadLists(archive, lists);
    // Read only to move past them to the fields behind.
    std::int32_t unused[2] = {0, 0};
    archive.ReadValue(unused[0]).ReadValue(unused[1]);
    std::int32_t complete = 0;
    archive.ReadValue(complete);
    IsComplete = complete != 0;
    double a = 0, b = 0;
    archive.ReadValue(a).ReadValue(b);
    // The third rotation is not stored in this layout and is worked out from the other two.
    const SAngleTriple angles = CompleteAngleTriple(a, b);
    ToolARotation = angles.a;
    ToolBRotation = angles.b;
    ToolCRotation = angles.c;
    // This layout has no cell slots, so the count equals the number of lists.
    SampleListCount = static_cast<std::int32_t>(SampleLists.size());
}

void CStockModel::CheckInvariants() const
{
    const std::size_t nx = XSamples.size(), ny = YSamples.size();
    if (Nodes.size() != nx * ny)
        RaiseCorrupt();
    if (SampleListCount < 0 || static_cast<std::size_t>(SampleListCount) < SampleLists.size())
        RaiseCorrupt();
    // Marks the lists already claimed, as two nodes may not share one.
    std::vector<bool> owned(SampleLists.size(), false);
    for (const SStockNode& node : Nodes) {
        if (node.SampleListIndex == -1)
            continue;
        // With 5 lists and a count of 7, indices 0 to 4 are lists, 5 and 6 are slots, and 7 or -2
        // raises. Slots are tested for range only.
        if (node.SampleListIndex < 0 || node.SampleListIndex >= SampleListCount)
            RaiseCorrupt();
        const auto index = static_cast<std::size_t>(node.SampleListIndex);
        if (index < owned.size()) {
            if (owned[index])
                RaiseCorrupt();
            owned[index] = true;
        }
    }
    if (!BoundsInside(XBlockBounds, nx) || !BoundsInside(YBlockBounds, ny))
        RaiseCorrupt();
    // Comes after the bounds are known to be good; ComputeBlockExtents and readers find a block's
    // box by its position alone.
    if (BlockExtents.size() != BlockCount())
        RaiseCorrupt();
}

// Each block starts from an empty range, grows by its nodes and edge samples, and is then merged
// into the entity's box. Bounds have to lie inside the grid, as they index the nodes directly.
void CStockModel::ComputeBlockExtents()
{
    // Without blocks the entity's box stays this empty range.
    box = EmptyFloatRange();
    // A plan that laid out new bounds without boxes for them would have the
    // boxes written past the list.
    if (BlockExtents.size() < BlockCount())
        BlockExtents.resize(BlockCount());
    const std::size_t bx = XBlockBounds.size(), by = YBlockBounds.size();
    for (std::size_t i = 1; i < bx; ++i)
        for (std::size_t j = 1; j < by; ++j) {
            // Blocks run along Y first: with three Y bounds, i = 2 and j = 1 give (1 * 2) + 0 = 2.
            FloatBox& b = BlockExtents[(i - 1) * (by - 1) + (j - 1)];
            b = EmptyFloatRange();
            // Both end lines are included, so neighbouring blocks share the nodes on their common
            // line and their boxes meet without a gap.
            for (std::int32_t m = XBlockBounds[i - 1]; m <= XBlockBounds[i]; ++m)
                for (std::int32_t t = YBlockBounds[j - 1]; t <= YBlockBounds[j]; ++t) {
                    const SStockNode& node = Node(m, t);
                    b.Extend({XSamples[m], YSamples[t], node.Z});
                    // Null for a node without samples and for one with only a cell slot, whose
                    // index lies past the end of SampleLists.
                    const SStockSampleLists* lists = ListsOf(node);
                    if (!lists)
                        continue;
                    // The Y-edge samples of the block's first X line and the
                    // X-edge samples of its first Y line are left out, as
                    // stored boxes have always been measured. An edge below
                    // line 0 does not exist: such samples lie nowhere.
                    if (m != XBlockBounds[i - 1] && t > 0)
                        for (const SStockEdgeSample& s : lists->YEdgeSamples)
                            b.Extend({XSamples[m],
                                      StockSamplePosition(YSamples[t - 1], YSamples[t], s.Fraction),
                                      s.Z});
                    // The test on m keeps m - 1 inside XSamples, as the one on t does above for
                    // YSamples.
                    if (t != YBlockBounds[j - 1] && m > 0)
                        for (const SStockEdgeSample& s : lists->XEdgeSamples)
                            b.Extend({StockSamplePosition(XSamples[m - 1], XSamples[m], s.Fraction),
                                      YSamples[t], s.Z});
                }
            box.Merge(b);
        }
}
