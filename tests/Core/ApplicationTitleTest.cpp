/*
 * Checks that the host's own display name is chosen when the last part of the path is exactly
 * harbeck.exe, in upper, lower or mixed case, and the default name otherwise.
 */
#include "Core/ApplicationTitle.h"

#include <gtest/gtest.h>

TEST(GetApplicationTitle, DisplayNameFollowsTheHostExecutable)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/opt/HARBECK.EXE", "HARBECK"},   {"harbeck.exe", "HARBECK"},
        {"C:\\x\\Harbeck.exe", "HARBECK"}, {"/opt/Harbeck.exe.bak", "Kavrel"},
        {"/opt/Harbeck2.exe", "Kavrel"},   {"", "Kavrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ProductDisplayNameOf(c.path), c.name);
    }
    EXPECT_EQ(GetApplicationTitle(), "Kavrel 9.0");
}
