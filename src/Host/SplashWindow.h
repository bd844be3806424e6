#pragma once

// The splash window of the stand-alone start-up; the library never shows one.
// Placeholder: the window itself is not built yet.
class CSplashWindow
{
public:
    virtual ~CSplashWindow() = default;
};

// At load: the pointer is null; its release deletes a window that was made.
void BuildSplashWindowPointer();
CSplashWindow*& SplashWindow();
