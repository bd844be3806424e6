#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Support/LogCapture.h"

namespace {
const double kGrooveTip = 5 * (std::sqrt(2.0) - 1);

struct SGroove
{
    explicit SGroove(double overthickness = 0)
        : boundary(5, -9, 45, 11),
          owner(VGrooveFacets(-10, 60, 30), boundary, 5, 5, overthickness, -10)
    {
    }
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
};

std::size_t ItemCount(const FullPencilNet& net)
{
    std::size_t n = 0;
    for (const PencilChain& chain : net.chains)
        n += chain.size();
    return n;
}
}  // namespace

TEST(FullPencilNet, VGrooveGivesOneChainAlongTheValley)
{
    SGroove groove;
    SPencilLimits limits;
    FullPencilNet net;
    net.BuildWeave(17.5f, 0, groove.owner, 0, -1);
    LiveWorkUnit unit;
    EXPECT_TRUE(net.Build(groove.owner.BiTangentTest(limits), groove.owner.StepTest(limits), unit));
    ASSERT_EQ(net.chains.size(), 1u);
    const PencilChain& chain = net.chains.front();
    EXPECT_GT(chain.size(), 2u);
    for (const PencilChainItem& item : chain) {
        EXPECT_LE(std::abs(item.nodeA->tip.y), limits.tolerance + limits.minimum);
        EXPECT_NEAR(item.nodeA->tip.z, kGrooveTip, limits.tolerance + limits.minimum);
    }
    EXPECT_EQ(net.CrossingsHandedOut(), 0u);
}
