#include "Core/FloatingPointScope.h"

CFloatingPointEnvironmentScope::CFloatingPointEnvironmentScope()
{
    std::fegetenv(&m_saved);
    // Clears the flags and masks every trap.
    fenv_t held;
    std::feholdexcept(&held);
}

CFloatingPointEnvironmentScope::~CFloatingPointEnvironmentScope()
{
    std::fesetenv(&m_saved);
}
