#pragma once

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <string>
#include <vector>

namespace bt6::gpu {

/// The Vulkan calls that the back-end makes, looked up at run time in the system's loader, so that the program
/// neither links against it nor needs it.
struct VulkanApi {
    /// Null when the loader is missing.
    static const VulkanApi* load(const char* loaderName = defaultLoader);
    static constexpr const char* defaultLoader = "libvulkan.so.1";

    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    PFN_vkCreateInstance createInstance = nullptr;
    PFN_vkEnumerateInstanceLayerProperties enumerateInstanceLayerProperties = nullptr;
    PFN_vkEnumerateInstanceVersion enumerateInstanceVersion = nullptr;

    /// The instance's own calls, after `bindInstance`.
    struct Instance {
        PFN_vkDestroyInstance destroyInstance = nullptr;
        PFN_vkEnumeratePhysicalDevices enumeratePhysicalDevices = nullptr;
        PFN_vkGetPhysicalDeviceProperties getPhysicalDeviceProperties = nullptr;
        PFN_vkGetPhysicalDeviceProperties2 getPhysicalDeviceProperties2 = nullptr;
        PFN_vkEnumerateDeviceExtensionProperties enumerateDeviceExtensionProperties = nullptr;
        PFN_vkCreateDebugUtilsMessengerEXT createDebugUtilsMessenger = nullptr;
        PFN_vkDestroyDebugUtilsMessengerEXT destroyDebugUtilsMessenger = nullptr;
    };
    Instance bindInstance(VkInstance instance) const noexcept;
};

/// What decides the choice of an adapter and how it is named.
struct AdapterFacts {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::string deviceName;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::string driverInfo; ///< Empty when the driver does not say.
};

/// Whether a software rasterizer may be taken: only a test, which has no other device, injects one.
enum class SoftwareAdapter { Refuse, Accept };

/// The index of the adapter to use: discrete GPUs first, then integrated, then virtual ones, each in the order
/// given; a CPU device only when accepted, and after all others. -1 when none may be used.
int pickAdapter(const std::vector<AdapterFacts>& adapters, SoftwareAdapter software) noexcept;

/// The adapter's name, printable characters only (others become "?"), with " [vendor:device]" in lower-case hex.
std::string adapterName(const AdapterFacts& adapter);
/// The driver's own version text, else "unknown".
std::string driverVersion(const AdapterFacts& adapter);

} // namespace bt6::gpu
