#pragma once
#include <map>

#include "Platform/CString.h"
#include "Platform/CriticalSection.h"

class CThreadHeap;

// An interface of the SolidWorks Document Manager, counted as COM counts.
class IDocumentManagerInterface
{
public:
    virtual ~IDocumentManagerInterface() = default;
    virtual void Release() = 0;
};

// Globals of the kernel part loaders, built at load in this order.
// Placeholder: the loaders themselves are not built yet; the outside kernels are absent.
struct SKernelLoaderGlobals
{
    SKernelLoaderGlobals();
    ~SKernelLoaderGlobals();  // releases the document manager, deletes the heap
    SKernelLoaderGlobals(const SKernelLoaderGlobals&) = delete;
    SKernelLoaderGlobals& operator=(const SKernelLoaderGlobals&) = delete;

    CCriticalSection firstLock;
    CThreadHeap* kernelHeap;  // serves the Parasolid kernel's memory callbacks
    CCriticalSection secondLock;
    CString schemaFolder;               // the host executable's folder and "Schema/"
    std::map<CString, CString> firstMap;
    std::map<CString, CString> secondMap;
    CString fileModes[4] = {"r", "w", "b", "t"};
    CString documentManagerLibrary = "SwDocumentMgr.dll";
    CCriticalSection thirdLock;
    IDocumentManagerInterface* documentManager = nullptr;  // released at unload
};

void BuildKernelLoaderGlobals();
SKernelLoaderGlobals& KernelLoaderGlobals();
// The lock of the Veldra part loader, built after the APT words.
void BuildVeldraLoaderLock();
CCriticalSection& VeldraLoaderLock();
