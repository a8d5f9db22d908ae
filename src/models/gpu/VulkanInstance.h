#pragma once

#include "models/gpu/VulkanApi.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bt6::gpu {

/// How an instance is made: the loader to open, whether the validation layer watches every call (tests only), and
/// whether a software rasterizer may serve as the adapter.
struct InstanceOptions {
    const char* loaderName = VulkanApi::defaultLoader;
    bool validation = false;
    SoftwareAdapter software = SoftwareAdapter::Refuse;
};

/// The adapter that an instance chose, with its name and driver as they are shown and stored.
struct ChosenAdapter {
    VkPhysicalDevice device = VK_NULL_HANDLE;
    AdapterFacts facts;
    std::string name;
    std::string driver;
};

/// Not the audio thread. One Vulkan instance, destroyed with the object, used by one thread at a time.
class VulkanInstance {
public:
    /// Null with `error` set to "no Vulkan loader" or "Vulkan instance creation failed".
    static std::unique_ptr<VulkanInstance> create(const InstanceOptions& options, std::string& error);
    ~VulkanInstance();
    VulkanInstance(const VulkanInstance&) = delete;
    VulkanInstance& operator=(const VulkanInstance&) = delete;

    /// The adapter to use; none when no hardware adapter may be used.
    std::optional<ChosenAdapter> chooseAdapter() const;
    std::vector<AdapterFacts> adapterFacts(std::vector<VkPhysicalDevice>* devices = nullptr) const;

    const VulkanApi& api() const noexcept { return *loader; }
    const VulkanApi::Instance& calls() const noexcept { return instanceCalls; }
    VkInstance handle() const noexcept { return instance; }

    /// Any thread. The faults reported while validation watched: the layer's warnings and any error. Empty without
    /// validation.
    std::vector<std::string> validationMessages() const;

private:
    VulkanInstance(const VulkanApi& api, const InstanceOptions& options) : loader(&api), options(options) {}
    static VKAPI_ATTR VkBool32 VKAPI_CALL onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT types,
                                                    const VkDebugUtilsMessengerCallbackDataEXT* data, void* self);
    AdapterFacts factsOf(VkPhysicalDevice device) const;

    const VulkanApi* loader;
    InstanceOptions options;
    VkInstance instance = VK_NULL_HANDLE;
    VulkanApi::Instance instanceCalls;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    mutable std::mutex messageLock;
    std::vector<std::string> messages;
};

} // namespace bt6::gpu
