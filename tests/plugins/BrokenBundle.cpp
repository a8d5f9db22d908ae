// A VST3 bundle that never gets as far as its factory: loading it either aborts the process or never returns.

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" {

__attribute__((visibility("default"))) bool ModuleEntry(void*)
{
#if BT6_BROKEN_ABORTS
    std::abort();
#else
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
#endif
}

__attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}

__attribute__((visibility("default"))) void* GetPluginFactory()
{
    return nullptr;
}
}
