#include "platform/ShippedData.h"

#include <filesystem>

#include <dlfcn.h>
#include <link.h>

namespace bt6::paths {
namespace {

/// The binary that holds this code: inside a host that is the plug-in, not the host's program.
std::filesystem::path ownBinary()
{
    Dl_info info{};
    link_map* module = nullptr;
    dladdr1(reinterpret_cast<void*>(&ownBinary), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP);
    const bool isProgram = module == nullptr || module->l_name[0] == '\0';

    std::error_code ignored;
    return std::filesystem::canonical(isProgram ? "/proc/self/exe" : module->l_name, ignored);
}

} // namespace

std::string shippedDataFolder()
{
    const auto folder = ownBinary().parent_path();
    const auto beside = folder / "Resources";
    std::error_code ignored;
    return std::filesystem::is_directory(beside, ignored) ? beside : folder.parent_path() / "Resources";
}

} // namespace bt6::paths
