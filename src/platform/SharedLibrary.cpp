#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace bt6::platform {

SharedLibrary::SharedLibrary(const char* name) noexcept : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const noexcept
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void pinModule() noexcept
{
    [[maybe_unused]] static const void* const pinned = []() -> void* {
        Dl_info module{};
        if (dladdr(reinterpret_cast<void*>(&pinModule), &module) == 0)
            return nullptr;
        return dlopen(module.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }();
}

} // namespace bt6::platform
