// Mesa keeps allocations of its off-screen contexts past their destruction;
// they are the GL library's, not ours. Read only by the leak checker of the
// sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}
