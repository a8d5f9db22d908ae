/*
 * Finds the Vulkan loader at run time, resolves function pointers in two stages, and ranks and
 * names adapters. The first stage gives the calls that exist before an instance; once the caller
 * has created one, the second looks up those that belong to it. Choosing and naming an adapter
 * work on plain AdapterFacts and call no Vulkan function.
 */
#include "models/gpu/VulkanApi.h"

#include "platform/SharedLibrary.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace bt6::gpu {

namespace {

// Vulkan resolves its global commands, such as vkCreateInstance, with a null instance.
template <class Function>
Function globalCall(const VulkanApi& api, const char* name) noexcept
{
    return reinterpret_cast<Function>(api.getInstanceProcAddr(VK_NULL_HANDLE, name));
}

template <class Function>
Function instanceCall(const VulkanApi& api, VkInstance instance, const char* name) noexcept
{
    return reinterpret_cast<Function>(api.getInstanceProcAddr(instance, name));
}

// Lower is better, and -1 refuses the adapter, which is also the answer for a type not listed
// here.
int typeRank(VkPhysicalDeviceType type, SoftwareAdapter software) noexcept
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return software == SoftwareAdapter::Accept ? 3 : -1;
    default: return -1;
    }
}

} // namespace

const VulkanApi* VulkanApi::load(const char* loaderName)
{
    // A loader, once found, stays for the life of the process, and so does its table.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<VulkanApi>> loaded;
    const std::scoped_lock held(lock);
    // Looking up a new name inserts a null entry. A failed attempt leaves it null, so the next
    // call with that name tries again.
    auto& api = loaded[loaderName];
    if (api == nullptr) {
        static std::map<std::string, std::unique_ptr<platform::SharedLibrary>> libraries;
        auto& library = libraries[loaderName];
        library = std::make_unique<platform::SharedLibrary>(loaderName);
        auto table = std::make_unique<VulkanApi>();
        table->getInstanceProcAddr = library->function<std::remove_pointer_t<PFN_vkGetInstanceProcAddr>>(
            "vkGetInstanceProcAddr");
        if (table->getInstanceProcAddr == nullptr)
            return nullptr;
        table->createInstance = globalCall<PFN_vkCreateInstance>(*table, "vkCreateInstance");
        table->enumerateInstanceLayerProperties =
            globalCall<PFN_vkEnumerateInstanceLayerProperties>(*table, "vkEnumerateInstanceLayerProperties");
        table->enumerateInstanceVersion =
            globalCall<PFN_vkEnumerateInstanceVersion>(*table, "vkEnumerateInstanceVersion");
        // Of the three calls looked up above only createInstance is required. The others may stay
        // null, as vkEnumerateInstanceVersion does with a Vulkan 1.0 loader.
        if (table->createInstance == nullptr)
            return nullptr;
        api = std::move(table);
    }
    return api.get();
}

// The lookups are not checked here: a call that the instance does not offer, such as the debug
// messenger's without its extension, stays null, and the caller has to test for it.
VulkanApi::Instance VulkanApi::bindInstance(VkInstance instance) const noexcept
{
    Instance calls;
    calls.destroyInstance = instanceCall<PFN_vkDestroyInstance>(*this, instance, "vkDestroyInstance");
    calls.enumeratePhysicalDevices =
        instanceCall<PFN_vkEnumeratePhysicalDevices>(*this, instance, "vkEnumeratePhysicalDevices");
    calls.getPhysicalDeviceProperties =
        instanceCall<PFN_vkGetPhysicalDeviceProperties>(*this, instance, "vkGetPhysicalDeviceProperties");
    calls.getPhysicalDeviceProperties2 =
        instanceCall<PFN_vkGetPhysicalDeviceProperties2>(*this, instance, "vkGetPhysicalDeviceProperties2");
    calls.enumerateDeviceExtensionProperties = instanceCall<PFN_vkEnumerateDeviceExtensionProperties>(
        *this, instance, "vkEnumerateDeviceExtensionProperties");
    calls.createDebugUtilsMessenger =
        instanceCall<PFN_vkCreateDebugUtilsMessengerEXT>(*this, instance, "vkCreateDebugUtilsMessengerEXT");
    calls.destroyDebugUtilsMessenger =
        instanceCall<PFN_vkDestroyDebugUtilsMessengerEXT>(*this, instance, "vkDestroyDebugUtilsMessengerEXT");
    return calls;
}

int pickAdapter(const std::vector<AdapterFacts>& adapters, SoftwareAdapter software) noexcept
{
    int best = -1;
    int bestRank = 0;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const int rank = typeRank(adapters[i].type, software);
        // The strict comparison keeps the first of equals: integrated, discrete, discrete have the
        // ranks 1, 0, 0 and give index 1.
        if (rank >= 0 && (best < 0 || rank < bestRank)) {
            best = static_cast<int>(i);
            bestRank = rank;
        }
    }
    return best;
}

std::string adapterName(const AdapterFacts& adapter)
{
    std::string name;
    for (const char c : adapter.deviceName) {
        const auto code = static_cast<unsigned char>(c);
        // The name is UTF-8: one "?" stands for a whole character, not for each of its bytes.
        if ((code & 0xc0) == 0x80)
            continue;
        // The bytes c3 a9 of one accented letter give a single "?": the first is above 126, and
        // the second was skipped.
        name.push_back(code >= 32 && code <= 126 ? c : '?');
    }
    // Eight hex digits per id at most make 21 bytes with the terminator. The ids 0x1234 and 0xab
    // give " [1234:00ab]".
    std::array<char, 32> ids{};
    std::snprintf(ids.data(), ids.size(), " [%04x:%04x]", adapter.vendorId, adapter.deviceId);
    return name + ids.data();
}

std::string driverVersion(const AdapterFacts& adapter)
{
    return adapter.driverInfo.empty() ? std::string("unknown") : adapter.driverInfo;
}

} // namespace bt6::gpu
