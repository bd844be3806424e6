#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/EntityKey.h"
#include "Machining/Tools/Cutter.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"

class CEntityDatabase;
class CFragIterator;

// The toolpath of a machining-passes collection as a plain, editable
// sequence: per frag, in the collection's order, the list of its valid
// segments with their ends, axes, arc data, feed factor and kind flags. Each
// frag is read once; readers and editors then work on the copies, which
// are split and given new feed factors in place, so list positions, not
// indices, name segments. Built, used and destroyed on one thread within one
// operation; its containers live on that thread's private heap, and it holds
// the collection for reading all its life.
class CToolpathBuffer
{
public:
    struct FragSeg
    {
        Cxyz<double> start;
        Cxyz<double> startAxis{0, 0, 1};  // at the lower grid position
        Cxyz<double> end;
        Cxyz<double> endAxis{0, 0, 1};  // at the higher grid position
        Cxyz<double> centre;            // zero for a line
        Cxyz<double> arcAxis{0, 0, 1};  // a vertical arc's, from its stored form
        double radius = 0;              // zero for a line
        double feedFactor = 1;
        std::uint8_t risesNext = 0;
        std::int32_t moveClass = -1;  // the frag's
        bool isCutting = false;
        bool isLine = false;
        bool isHorizontalArc = false;  // about a vertical axis, flat or climbing
        bool isVerticalArc = false;
        bool isHelix = false;    // a horizontal arc that climbs
        bool clockwise = false;  // horizontal arcs only: about (0, 0, -1)
        bool isFullWidth = false;
    };
    using SegmentList = TList<FragSeg>;
    using SegmentPosition = SegmentList::iterator;

    struct FragListEntry
    {
        CEntityKey fragKey = kNoEntity;
        SegmentList segments;
        bool reversed = false;  // the frag's: its lower grid positions lie at segment ends
    };
    using ListedSegment = std::pair<std::uint64_t, SegmentPosition>;

    // What feed-rate control reads of the cutting-parameters plan and the
    // linking plan it names; the plans read them for the buffer.
    struct FeedControlSettings
    {
        std::int32_t planType = 0;            // the linking plan's kind
        std::int32_t linkDirectionStyle = 0;  // path-shape factors only when 0
        bool reverseDirection = false;        // swaps inside and outside
        double cutterRadius = 0;              // half the cutter diameter
        double minimumPercent = 0;
        double maximumPercent = 100;
        double scale = 1;  // of the cutter radius on inside arcs, waterline kind aside
        double changeThresholdPercent = 0;
    };

    // Reads every frag of the collection; a key of no entity raises 5718,
    // one of another class 5726, a member without a frag evaluator 5715.
    CToolpathBuffer(CEntityDatabase* database, CEntityKey collectionKey);
    ~CToolpathBuffer();
    CToolpathBuffer(const CToolpathBuffer&) = delete;
    CToolpathBuffer& operator=(const CToolpathBuffer&) = delete;

    // Every segment as (entry index, position in that entry's list), entries
    // in order. Stays valid while segments are inserted beside listed ones.
    void CollectSegments(TList<std::pair<std::uint64_t, SegmentPosition>>& list);
    // Splits the segment at two parameters in [0, 1] into up to three pieces
    // that keep its every field but their ends; answers the middle piece,
    // or the list's end when the parameters are too close to split.
    SegmentPosition SplitSegment(SegmentPosition position, SegmentList& list, double t0, double t1);

    // Full-width stretches of the roughing kinds (5173, 5178, 5216, 5240):
    // where the cutter's footprint meets nothing an older footprint of the
    // same level covered, segments are split and marked. The coverage cell
    // is the resolution factor times the cutter diameter (a factor not above
    // 0 raises "Bad input data."); the highest level's depth of cut is the
    // plan's stepdown.
    void MarkFullWidthCuts(std::int32_t planType, double resolutionFactor, double stepdown);
    // The same, then the marked segments get 1 - percent / 100.
    void ApplyFullWidthCutReduction(std::int32_t planType, double resolutionFactor, double stepdown,
                                    double reductionPercent);

    // Feed factors from arcs and corners of the cutting moves; nothing
    // unless the link direction style is 0.
    void ApplyPathShapeFactors(const FeedControlSettings& settings);
    // Slows the cutter a cutter radius ahead of each rise of the factor.
    void ApplyLookahead();
    // Changes of the factor below the threshold are held back, unless the
    // new factor reaches the minimum or the maximum.
    void ApplyChangeThreshold(const FeedControlSettings& settings);

    std::vector<FragListEntry, HeapAllocator<FragListEntry>> frags;
    CEntityDatabase* database;
    CEntityHolderR<CMachiningPassesCollection> collection;
    CCutter cutter;                     // of the collection's tool record
    double fullWidthResolution = -1.0;  // unset until full-width detection sets it
    bool isMultiAxis = false;           // some frag's toolpath has a tool axis at every point

private:
    void ReadFrags();
    static FragSeg MakeFragSeg(CFragIterator& walk, std::int32_t moveClass);
};
