#pragma once
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"

// The spacing questions of the net asked of its float nodes.

inline SSpacingSampleF AsSpacingSample(const CSCutLB& node)
{
    return {node.tip, node.contact};
}

// The contacts of the two nodes lie on different surfaces.
inline bool HasCrossing(const SampleSpacingTest& test, const CSCutLB& b, const CSCutLB& c)
{
    return test.ContactsDiffer(AsSpacingSample(b), AsSpacingSample(c));
}

inline bool NeedsBisection(const SampleSpacingTest& test, const CSCutLB& b, const CSCutLB& c)
{
    return test.NeedsSplitContacts(AsSpacingSample(b), AsSpacingSample(c));
}

enum class PencilInterval
{
    kBisect,
    kCrossing,
    kPlain
};

// The interval test of two neighbouring samples: bisect further, or else
// record a crossing, or nothing. Beyond the minimum spacing the bisection
// test has already found the contacts alike when it answers no, so the
// crossing test runs only for pairs closer than that.
inline PencilInterval ClassifyInterval(const SampleSpacingTest& test, const CSCutLB& b,
                                       const CSCutLB& c)
{
    const double dx = double(b.tip.x) - c.tip.x, dy = double(b.tip.y) - c.tip.y;
    if (!(dx * dx + dy * dy > test.minimumSpacing * test.minimumSpacing))
        return HasCrossing(test, b, c) ? PencilInterval::kCrossing : PencilInterval::kPlain;
    return NeedsBisection(test, b, c) ? PencilInterval::kBisect : PencilInterval::kPlain;
}

// The XY pair (a, b) with the height and normal pair (c, d).
inline bool NodesNeedSplit(const SampleSpacingTest& test, const CCutter& cutter, const CSCutLB& a,
                           const CSCutLB& b, const CSCutLB& c, const CSCutLB& d)
{
    return test.NeedsSplitOffset(cutter, a.tip, b.tip, AsSpacingSample(c), AsSpacingSample(d));
}

inline float FloatMidpoint(float b, float c)
{
    return b == c ? b : (b + c) * 0.5f;
}

// A drop halfway between b and c along an edge whose fixed coordinate is
// start's, owned by owner.
inline CSCutLB* DropMidpoint(FullPencilNet& net, PencilQuadSuper& owner, const CSCutLB& start,
                             const CSCutLB& b, const CSCutLB& c, bool alongY)
{
    if (alongY)
        return net.DropNode(owner, start.tip.x, FloatMidpoint(b.tip.y, c.tip.y), {&b, &c});
    return net.DropNode(owner, FloatMidpoint(b.tip.x, c.tip.x), start.tip.y, {&b, &c});
}
