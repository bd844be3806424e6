#pragma once
#include <cfenv>

// Holds the calling thread's floating-point environment for its life, with
// every trap masked and the flags clear, and puts it back however the scope
// is left.
class CFloatingPointEnvironmentScope
{
public:
    CFloatingPointEnvironmentScope();
    ~CFloatingPointEnvironmentScope();
    CFloatingPointEnvironmentScope(const CFloatingPointEnvironmentScope&) = delete;
    CFloatingPointEnvironmentScope& operator=(const CFloatingPointEnvironmentScope&) = delete;

private:
    fenv_t m_saved;
};
