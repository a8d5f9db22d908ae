#pragma once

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

} // namespace bt6::platform
