// Mesa keeps allocations of its off-screen contexts past their destruction;
// they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
