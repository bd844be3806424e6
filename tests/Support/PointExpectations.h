#pragma once
#include <gtest/gtest.h>

#include "Core/Cxyz.h"

// Each coordinate of p within tol of (x, y, z).
inline void ExpectNearPoint(const Cxyz<double>& p, double x, double y, double z, double tol)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}
