#include <gtest/gtest.h>

#include <algorithm>

#include "VDA/VDAEntities.h"
#include "VDA/VDAFileProperties.h"
#include "plans/Utility/DetectTopPlans.h"
#include "plans/Utility/TopEntityFixture.h"

namespace {

const std::string kData = KAVREL_TEST_DATA "/vda/";

class VDALoaderPlanTest : public CTopEntityFixture
{
};

// The loader gives the read elements and the face's boundaries to
// "Geometry" and the file's properties to the database; of the arch, the
// face is a top surface and its surface is not.
TEST_F(VDALoaderPlanTest, TheArchLoadsAndItsFaceIsTheTopSurface)
{
    const CEntityKey loader = Loader(kData + "arch.vda");
    const CEntityKey top = MakePlan(kTypeDetectTopSurfacesPlan, loader);
    ASSERT_EQ(Run({loader, top}), kPlanCompleted);
    std::vector<std::int32_t> loaded = Types(loader, kParamGeometry);
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (std::vector<std::int32_t>{kTypeVDASurface, kTypeVDAClosedCurveSetOnSurface,
                                                 kTypeVDACurveOnSurface, kTypeVDACurveOnSurface,
                                                 kTypeVDACurveOnSurface, kTypeVDACurveOnSurface,
                                                 kTypeVDABoundedSurface}));
    EXPECT_EQ(Types(top, kParamGeometry), std::vector<std::int32_t>{kTypeVDABoundedSurface});
    const auto* properties =
        dynamic_cast<const VDAFileProperties*>(Database().GetInputFileProperties().back().get());
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->typeCounts.at(kTypeVDACurveOnSurface), 4);
}

}  // namespace
