#include "Host/KavrelApp.h"

#include <gtest/gtest.h>

#include "Core/FaultTranslator.h"
#include "Host/LibraryLoad.h"

TEST(CProgramDLLApp, LibraryEditionStaysInItsConstructedState)
{
    ASSERT_TRUE(AreLibraryGlobalsLoaded());
    CKavrelApp* app = TheApp();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->InitInstance());
    EXPECT_EQ(DatabaseDocTemplate(), nullptr);
    EXPECT_FALSE(app->IsTwoButtonMouse());
    EXPECT_FALSE(app->IsSolidWorksMouse());
    EXPECT_TRUE(app->MouseBindings().empty());
}

TEST(CProgramDLLApp, OutOfMemoryHandlerLastsFromLoadToUnload)
{
    EXPECT_EQ(std::get_new_handler(), OutOfMemoryNewHandler);
    UnloadLibraryGlobals();
    EXPECT_EQ(std::get_new_handler(), nullptr);
    EXPECT_EQ(DatabaseDocTemplate(), nullptr);
    LoadLibraryGlobals();
    EXPECT_EQ(std::get_new_handler(), OutOfMemoryNewHandler);
}
