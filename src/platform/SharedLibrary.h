#pragma once

#include <string_view>

namespace bt6::platform {

/// An optional system library. Once loaded, it stays for the life of the process.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* name) noexcept;

    /// Null when the library or the function is missing.
    template <class Function>
    Function* function(const char* name) const noexcept
    {
        return reinterpret_cast<Function*>(symbol(name));
    }

private:
    void* symbol(const char* name) const noexcept;

    void* handle;
};

/// Keeps the host from unloading this plug-in's code, for threads that may outlive their owners.
void pinModule() noexcept;

/// Any thread. Keeps every loaded library whose file name holds `namePart` mapped for the life of the process, so that
/// what such a library keeps in its globals stays in sight of a leak checker after its owner unloads it.
void keepLibrariesMapped(std::string_view namePart);

} // namespace bt6::platform
