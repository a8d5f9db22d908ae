/*
 * Brings up a Vulkan instance through a loader opened at run time, optionally with the validation
 * layer watching, and picks the adapter to compute on. Creation loads the loader, creates the
 * instance, binds the instance-level calls and then registers the debug messenger, each step
 * needing the one before. Later queries go through those bound calls. Validation findings arrive
 * by callback and gather in a list behind a lock, which callers read as a copy. Adapter choice
 * first collects facts about every device found, then maps the picked index back to its handle.
 */
#include "models/gpu/VulkanInstance.h"

#include "platform/SharedLibrary.h"

#include <algorithm>
#include <cstring>

namespace bt6::gpu {

namespace {

constexpr const char* validationLayer = "VK_LAYER_KHRONOS_validation";

// False also when either enumeration call returns anything but success, so an unreadable or
// incomplete list counts as the extension being absent.
bool hasDeviceExtension(const VulkanApi::Instance& calls, VkPhysicalDevice device, const char* name)
{
    std::uint32_t count = 0;
    if (calls.enumerateDeviceExtensionProperties(device, nullptr, &count, nullptr) != VK_SUCCESS)
        return false;
    std::vector<VkExtensionProperties> extensions(count);
    if (calls.enumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data()) != VK_SUCCESS)
        return false;
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

/// A fault is what the validation layer finds wrong, and any error. The loader speaks as a general warning too, to say
/// which layers the environment added, and that is no fault of ours.
bool isFault(VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT types)
{
    // A validation or performance warning counts, a general warning does not, and an error counts
    // whatever its type.
    constexpr VkDebugUtilsMessageTypeFlagsEXT findings =
        VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    return (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0 ||
           ((severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) != 0 && (types & findings) != 0);
}

} // namespace

// Returns null with `error` set when the loader or the instance can't be had. `error` is left
// untouched on success.
std::unique_ptr<VulkanInstance> VulkanInstance::create(const InstanceOptions& options, std::string& error)
{
    const VulkanApi* api = VulkanApi::load(options.loaderName);
    if (api == nullptr) {
        error = "no Vulkan loader";
        return nullptr;
    }
    // Made before the Vulkan instance because its address becomes the callback's user data. The
    // object stays on the heap, so that address still holds after the pointer is handed to the
    // caller.
    std::unique_ptr<VulkanInstance> self(new VulkanInstance(*api, options));

    VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Brontal 6";
    application.apiVersion = VK_API_VERSION_1_1;
    std::vector<const char*> layers;
    std::vector<const char*> extensions;
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messengerInfo.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = &VulkanInstance::onMessage;
    messengerInfo.pUserData = self.get();
    // With the layer not installed, instance creation fails, so a validated run never goes on
    // silently unwatched.
    if (options.validation) {
        layers.push_back(validationLayer);
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &application;
    info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
    info.ppEnabledLayerNames = layers.data();
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // A messenger can only exist once there is an instance. Chaining its description here covers
    // messages raised while the instance itself is being created or destroyed.
    if (options.validation)
        info.pNext = &messengerInfo;

    if (api->createInstance(&info, nullptr, &self->instance) != VK_SUCCESS) {
        // Returning destroys `self`, and the null handle makes its destructor skip the destroy
        // call, which has not been bound yet.
        self->instance = VK_NULL_HANDLE;
        error = "Vulkan instance creation failed";
        return nullptr;
    }
    self->instanceCalls = api->bindInstance(self->instance);
    if (options.validation && self->instanceCalls.createDebugUtilsMessenger != nullptr)
        self->instanceCalls.createDebugUtilsMessenger(self->instance, &messengerInfo, nullptr, &self->messenger);
    return self;
}

VulkanInstance::~VulkanInstance()
{
#if BT6_SANITIZED
    // The driver keeps what its first use allocates in its own globals, and its unloading drops
    // it unfreed. Kept mapped, that memory stays reachable, and the leak checker reports only what is ours.
    platform::keepLibrariesMapped("libvulkan_");
#endif
    // The messenger is a child of the instance and has to go first.
    if (messenger != VK_NULL_HANDLE)
        instanceCalls.destroyDebugUtilsMessenger(instance, messenger, nullptr);
    if (instance != VK_NULL_HANDLE && instanceCalls.destroyInstance != nullptr)
        instanceCalls.destroyInstance(instance, nullptr);
}

// Runs inside whichever Vulkan call raised the message, on that call's thread, hence the lock
// around the list.
VKAPI_ATTR VkBool32 VKAPI_CALL VulkanInstance::onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                         VkDebugUtilsMessageTypeFlagsEXT types,
                                                         const VkDebugUtilsMessengerCallbackDataEXT* data, void* self)
{
    if (!isFault(severity, types))
        return VK_FALSE;
    auto& owner = *static_cast<VulkanInstance*>(self);
    const std::scoped_lock held(owner.messageLock);
    owner.messages.emplace_back(data != nullptr && data->pMessage != nullptr ? data->pMessage : "");
    // False lets the Vulkan call that raised the message carry on; true would ask the layer to
    // abort it.
    return VK_FALSE;
}

std::vector<std::string> VulkanInstance::validationMessages() const
{
    const std::scoped_lock held(messageLock);
    return messages;
}

AdapterFacts VulkanInstance::factsOf(VkPhysicalDevice device) const
{
    VkPhysicalDeviceProperties properties{};
    instanceCalls.getPhysicalDeviceProperties(device, &properties);
    AdapterFacts facts;
    facts.type = properties.deviceType;
    facts.deviceName = properties.deviceName;
    facts.vendorId = properties.vendorID;
    facts.deviceId = properties.deviceID;

    // Driver properties are core from Vulkan 1.2; an older device must offer the extension before
    // the structure may be chained. Otherwise `driverInfo` keeps its default.
    const bool driverProperties = properties.apiVersion >= VK_API_VERSION_1_2 ||
                                  hasDeviceExtension(instanceCalls, device, VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME);
    if (driverProperties && instanceCalls.getPhysicalDeviceProperties2 != nullptr) {
        VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
        VkPhysicalDeviceProperties2 both{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        both.pNext = &driver;
        instanceCalls.getPhysicalDeviceProperties2(device, &both);
        // The length is capped at the array's size, so the read stays inside it even without a
        // terminator.
        facts.driverInfo.assign(driver.driverInfo, strnlen(driver.driverInfo, VK_MAX_DRIVER_INFO_SIZE));
    }
    return facts;
}

// Entry i of the result describes entry i of `devices`, which may be null when the handles aren't
// wanted. A failed enumeration gives empty lists.
std::vector<AdapterFacts> VulkanInstance::adapterFacts(std::vector<VkPhysicalDevice>* devices) const
{
    std::uint32_t count = 0;
    std::vector<VkPhysicalDevice> found;
    if (instanceCalls.enumeratePhysicalDevices(instance, &count, nullptr) == VK_SUCCESS) {
        found.resize(count);
        // Only negative codes are errors. `VK_INCOMPLETE` is positive and means more devices exist
        // than were asked for; those written are still good.
        if (instanceCalls.enumeratePhysicalDevices(instance, &count, found.data()) < VK_SUCCESS)
            found.clear();
        // The second call rewrites `count` with the number it wrote. If 3 were announced and 2
        // written, the empty third handle is dropped here.
        found.resize(std::min<std::size_t>(found.size(), count));
    }
    std::vector<AdapterFacts> facts;
    for (const auto device : found)
        facts.push_back(factsOf(device));
    // Moved only after the loop above has read the handles.
    if (devices != nullptr)
        *devices = std::move(found);
    return facts;
}

std::optional<ChosenAdapter> VulkanInstance::chooseAdapter() const
{
    std::vector<VkPhysicalDevice> devices;
    auto facts = adapterFacts(&devices);
    const int index = pickAdapter(facts, options.software);
    // A negative index means no adapter was picked, so neither list may be indexed.
    if (index < 0)
        return std::nullopt;
    ChosenAdapter chosen;
    chosen.device = devices[static_cast<std::size_t>(index)];
    chosen.facts = std::move(facts[static_cast<std::size_t>(index)]);
    // Reads the facts from `chosen`, since the list's entry has been moved from.
    chosen.name = adapterName(chosen.facts);
    chosen.driver = driverVersion(chosen.facts);
    return chosen;
}

} // namespace bt6::gpu
