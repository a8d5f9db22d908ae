/*
 * Loads optional libraries and keeps loaded ones from being unmapped. No handle is ever closed
 * here, so code and function pointers taken from a library stay valid.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace bt6::platform {

SharedLibrary::SharedLibrary(const char* name) noexcept : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const noexcept
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void pinModule() noexcept
{
    // The static initialiser runs once, even when several threads call at the same time.
    [[maybe_unused]] static const void* const pinned = []() -> void* {
        Dl_info module{};
        if (dladdr(reinterpret_cast<void*>(&pinModule), &module) == 0)
            return nullptr;
        // RTLD_NOLOAD finds the module that is already mapped instead of loading one, and
        // RTLD_NODELETE then keeps it through any later dlclose.
        return dlopen(module.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }();
}

void keepLibrariesMapped(std::string_view namePart)
{
    struct Wanted {
        std::string_view part;
        std::vector<std::string> paths;
    } wanted{namePart, {}};
    // Opening a library while the list of loaded ones is walked would wait on the walk's own lock.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<Wanted*>(data);
            const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const auto slash = path.rfind('/');
            // Only the part after the last slash is searched: "foo" matches "/usr/lib/libfoo.so"
            // but not "/opt/foo/libbar.so".
            if (path.substr(slash == std::string_view::npos ? 0 : slash + 1).find(found.part) != std::string_view::npos)
                found.paths.emplace_back(path);
            // Zero tells the walk to go on to the next library.
            return 0;
        },
        &wanted);
    for (const auto& path : wanted.paths)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace bt6::platform
