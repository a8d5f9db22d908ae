/*
 * Runs the separation network as Vulkan compute work, one command buffer and one fence at a time.
 * Creation lays the weights out in one arena, opens a device, builds pipelines, uploads the arena,
 * allocates buffers and prepares each descriptor set that a run will need, then times a few runs.
 * A run copies its input to the device, records the layers and, if asked, the head and its
 * filters, waits for the fence and copies one result back. Between runs the time caches and the
 * filter history stay on the device, while the host tracks their positions and advances them after
 * success.
 */
#include "models/gpu/VulkanBackend.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace bt6::gpu {

namespace {

// The device calls by name, without the "vk" prefix. The list is expanded twice, to declare a
// pointer for each in Device and to look each one up in openDevice, so a new call needs no more
// than its name here.
#define BT6_DEVICE_CALLS(X)                                                                                            \
    X(GetDeviceQueue) X(DestroyDevice) X(CreateBuffer) X(DestroyBuffer) X(GetBufferMemoryRequirements)                 \
    X(AllocateMemory) X(FreeMemory) X(BindBufferMemory) X(MapMemory) X(UnmapMemory) X(CreateShaderModule)              \
    X(DestroyShaderModule) X(CreateDescriptorSetLayout) X(DestroyDescriptorSetLayout) X(CreatePipelineLayout)          \
    X(DestroyPipelineLayout) X(CreateComputePipelines) X(DestroyPipeline) X(CreateDescriptorPool)                      \
    X(DestroyDescriptorPool) X(AllocateDescriptorSets) X(UpdateDescriptorSets) X(CreateCommandPool)                    \
    X(DestroyCommandPool) X(AllocateCommandBuffers) X(ResetCommandBuffer) X(BeginCommandBuffer) X(EndCommandBuffer)   \
    X(CmdBindPipeline) X(CmdBindDescriptorSets) X(CmdPushConstants) X(CmdDispatch) X(CmdPipelineBarrier)               \
    X(CmdCopyBuffer) X(QueueSubmit) X(CreateFence) X(DestroyFence) X(WaitForFences) X(ResetFences) X(DeviceWaitIdle)

constexpr std::uint32_t storageBindings = 7;               // u0 ... u5 and the arena
constexpr std::uint32_t arenaBinding = 6;
// The twenty constants are followed by four arena offsets: (20 + 4) * 4 = 96 bytes. openDevice
// checks the device's limit against this, and the one pipeline layout declares it for all kernels.
constexpr std::uint32_t pushConstantBytes = (RunConstants::count + 4) * sizeof(std::uint32_t);
constexpr int selfBenchRuns = 3;

// Division rounded up, so that a partly filled last group is still dispatched: 65 items in groups
// of 64 give (65 + 63) / 64 = 2. A count of zero gives no group.
std::uint32_t groups(int count, int size) noexcept
{
    return static_cast<std::uint32_t>((count + size - 1) / size);
}

// The head's kernels get a block of the same size as the layers' but with other meanings: the
// first word is the number of bins here and the number of rows there. The unused words stay zero.
std::array<std::uint32_t, 20> headConstants(const HeadTables& head, const Geometry& g, int frames) noexcept
{
    std::array<std::uint32_t, 20> c{};
    c[0] = static_cast<std::uint32_t>(head.bins);
    c[1] = static_cast<std::uint32_t>(head.binValues);
    c[2] = static_cast<std::uint32_t>(frames);
    c[3] = static_cast<std::uint32_t>(g.width);
    c[4] = static_cast<std::uint32_t>(head.decodeWidth);
    c[5] = static_cast<std::uint32_t>(g.bands);
    return c;
}

} // namespace

// The device's function pointers and everything created from it. Each handle starts out null,
// which lets releaseAll run after a creation that stopped half-way. Nothing is released by
// destroying this struct; that takes an explicit call to releaseAll.
struct VulkanBackend::Device {
#define BT6_DECLARE(name) PFN_vk##name name = nullptr;
    BT6_DEVICE_CALLS(BT6_DECLARE)
#undef BT6_DECLARE

    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
    // Indexed by the Kernel value. A kernel that was not built keeps a null pipeline, so the
    // head's and the filters' may be dispatched only when headIsReady and combineIsReady say so.
    std::array<VkPipeline, kernelCount> pipelines{};
    VkPhysicalDeviceMemoryProperties memory{};

    Buffer arena, residual, normed, qkv, attended, hidden, placeholder;
    std::vector<std::array<Buffer, 4>> rings; ///< Per layer: streaming keys, values, then the check pair's.
    Buffer inputUpload, outputReadback;
    Buffer headProjection, headDecode, headReadback;
    Buffer spectrum, separated, spectrumUpload, seedUpload, separatedReadback;
    std::array<Buffer, 2> fifos;
    // The sets are found by the buffer handles they bind. A buffer that was created anew after
    // createDescriptorSets would have another handle, and its lookup would no longer match.
    std::map<Bindings, VkDescriptorSet> sets;

    // Creates a buffer with memory of its own and, for host-visible ones, maps it until release.
    // On failure the target keeps what was already made, so the caller must still pass it to
    // release, directly or through releaseAll.
    bool createBuffer(Buffer& target, VkDeviceSize bytes, bool hostVisible)
    {
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        // Vulkan does not allow a buffer of size zero, and a count can be zero: with a filter lag
        // of 0 and one tap the history has 0 + 1 - 1 = 0 frames. Such a buffer still exists and
        // can be bound.
        info.size = std::max<VkDeviceSize>(bytes, 16);
        info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                     VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        if (CreateBuffer(device, &info, nullptr, &target.buffer) != VK_SUCCESS) {
            target.buffer = VK_NULL_HANDLE;
            return false;
        }
        target.bytes = info.size;
        VkMemoryRequirements needs{};
        GetBufferMemoryRequirements(device, target.buffer, &needs);
        const VkMemoryPropertyFlags wanted = hostVisible ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                               VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                                         : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        // The buffer's requirements give a bit per memory type that it accepts. The first accepted
        // type with all the wanted properties wins: with the bits 110, type 0 is passed over even
        // if its properties fit.
        int type = -1;
        for (std::uint32_t i = 0; i < memory.memoryTypeCount && type < 0; ++i)
            if ((needs.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted)
                type = static_cast<int>(i);
        // A device buffer settles for any type that it accepts, at the cost of speed. A
        // host-visible one does not, because the mapped memory is used without flushes or
        // invalidations and so has to be coherent.
        for (std::uint32_t i = 0; i < memory.memoryTypeCount && type < 0 && !hostVisible; ++i)
            if (needs.memoryTypeBits & (1u << i))
                type = static_cast<int>(i);
        if (type < 0)
            return false;
        VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        allocation.allocationSize = needs.size;
        allocation.memoryTypeIndex = static_cast<std::uint32_t>(type);
        if (AllocateMemory(device, &allocation, nullptr, &target.memory) != VK_SUCCESS) {
            target.memory = VK_NULL_HANDLE;
            return false;
        }
        if (BindBufferMemory(device, target.buffer, target.memory, 0) != VK_SUCCESS)
            return false;
        if (hostVisible && MapMemory(device, target.memory, 0, VK_WHOLE_SIZE, 0, &target.mapped) != VK_SUCCESS) {
            target.mapped = nullptr;
            return false;
        }
        return true;
    }

    // Unmaps, then destroys the buffer, then frees the memory behind it. The reset at the end
    // makes a second call harmless, which matters because disableHead and releaseCombine may
    // release buffers that releaseAll visits again.
    void release(Buffer& target)
    {
        if (target.mapped != nullptr)
            UnmapMemory(device, target.memory);
        if (target.buffer != VK_NULL_HANDLE)
            DestroyBuffer(device, target.buffer, nullptr);
        if (target.memory != VK_NULL_HANDLE)
            FreeMemory(device, target.memory, nullptr);
        target = {};
    }

    // Call this only when the device is idle, as the destructor does after DeviceWaitIdle. Objects
    // go before the device that made them. The descriptor sets and the command buffer need no call
    // of their own, since they go with their pools.
    void releaseAll()
    {
        for (auto& pair : rings)
            for (auto& buffer : pair)
                release(buffer);
        for (Buffer* buffer : {&arena, &residual, &normed, &qkv, &attended, &hidden, &placeholder, &inputUpload,
                               &outputReadback, &headProjection, &headDecode, &headReadback})
            release(*buffer);
        releaseCombine();
        for (auto& pipeline : pipelines)
            if (pipeline != VK_NULL_HANDLE)
                DestroyPipeline(device, pipeline, nullptr);
        if (descriptorPool != VK_NULL_HANDLE)
            DestroyDescriptorPool(device, descriptorPool, nullptr);
        if (pipelineLayout != VK_NULL_HANDLE)
            DestroyPipelineLayout(device, pipelineLayout, nullptr);
        if (setLayout != VK_NULL_HANDLE)
            DestroyDescriptorSetLayout(device, setLayout, nullptr);
        if (fence != VK_NULL_HANDLE)
            DestroyFence(device, fence, nullptr);
        if (pool != VK_NULL_HANDLE)
            DestroyCommandPool(device, pool, nullptr);
        DestroyDevice(device, nullptr);
    }

    // Separate from releaseAll because createCombineBuffers also calls it, to give back a partial
    // allocation while the rest of the back-end lives on.
    void releaseCombine()
    {
        for (Buffer* buffer :
             {&spectrum, &separated, &spectrumUpload, &seedUpload, &separatedReadback, &fifos[0], &fifos[1]})
            release(*buffer);
    }

    // A global memory barrier covers all buffers at once, so callers name just the stages and the
    // kinds of access and need not list the buffers involved.
    void barrier(VkPipelineStageFlags from, VkAccessFlags fromAccess, VkPipelineStageFlags to, VkAccessFlags toAccess)
    {
        VkMemoryBarrier memoryBarrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        memoryBarrier.srcAccessMask = fromAccess;
        memoryBarrier.dstAccessMask = toAccess;
        CmdPipelineBarrier(commands, from, to, 0, 1, &memoryBarrier, 0, nullptr, 0, nullptr);
    }

    // Makes one kernel's writes visible to the next and keeps the next from overwriting data that
    // is still being read. For the latter the order of the stages is enough, so reads are not
    // listed on the source side.
    void computeBarrier()
    {
        barrier(VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT);
    }

    void copy(const Buffer& from, const Buffer& to, VkDeviceSize bytes)
    {
        const VkBufferCopy region{0, 0, bytes};
        CmdCopyBuffer(commands, from.buffer, to.buffer, 1, &region);
    }
};

/// The steps of creation, each ending it with its text on failure.
struct VulkanBackend::Creation {
    VulkanBackend& self;
    const kitsense::WeightStore& store;
    std::string& error;

    // Returns false so that a step can store its text and end in one statement.
    bool fail(std::string message)
    {
        error = std::move(message);
        return false;
    }

    // Opens the adapter with one compute queue and makes the command pool, the command buffer and
    // the fence. It needs self.arenaBytes, so the layers have to be laid out in the arena before
    // this step.
    bool openDevice()
    {
        const auto& api = self.instance->api();
        const VkInstance instance = self.instance->handle();
        const auto instanceCall = [&](const char* name) { return api.getInstanceProcAddr(instance, name); };
        auto queueFamilies = reinterpret_cast<PFN_vkGetPhysicalDeviceQueueFamilyProperties>(
            instanceCall("vkGetPhysicalDeviceQueueFamilyProperties"));
        auto memoryProperties = reinterpret_cast<PFN_vkGetPhysicalDeviceMemoryProperties>(
            instanceCall("vkGetPhysicalDeviceMemoryProperties"));
        auto createDevice = reinterpret_cast<PFN_vkCreateDevice>(instanceCall("vkCreateDevice"));
        auto deviceCall = reinterpret_cast<PFN_vkGetDeviceProcAddr>(instanceCall("vkGetDeviceProcAddr"));
        const std::string deviceFailed = "Vulkan device creation failed (" + self.adapter.name + ")";
        if (queueFamilies == nullptr || memoryProperties == nullptr || createDevice == nullptr || deviceCall == nullptr)
            return fail(deviceFailed);

        VkPhysicalDeviceProperties properties{};
        self.instance->calls().getPhysicalDeviceProperties(self.adapter.device, &properties);
        const auto& limits = properties.limits;
        const auto arenaLimit = static_cast<std::uint64_t>(limits.maxStorageBufferRange);
        // The arena is bound as a single storage buffer, so its size must fit the largest range
        // that one binding may cover. A device that falls short in any of these limits is refused
        // before it is created.
        if (properties.apiVersion < VK_API_VERSION_1_1 || limits.maxPushConstantsSize < pushConstantBytes ||
            limits.maxComputeWorkGroupInvocations < 256 || limits.maxComputeWorkGroupSize[0] < 256 ||
            limits.maxComputeSharedMemorySize < 1024 || arenaLimit < self.arenaBytes)
            return fail("compute limits unsupported (" + self.adapter.name + ")");

        // The first call gives just the number of families, the second fills the vector. The first
        // family that can compute is taken, whatever else it offers.
        std::uint32_t familyCount = 0;
        queueFamilies(self.adapter.device, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        queueFamilies(self.adapter.device, &familyCount, families.data());
        int family = -1;
        for (std::uint32_t i = 0; i < familyCount && family < 0; ++i)
            if (families[i].queueFlags & VK_QUEUE_COMPUTE_BIT)
                family = static_cast<int>(i);
        if (family < 0)
            return fail("compute limits unsupported (" + self.adapter.name + ")");

        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        queueInfo.queueFamilyIndex = static_cast<std::uint32_t>(family);
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        info.queueCreateInfoCount = 1;
        info.pQueueCreateInfos = &queueInfo;
        // Held locally until the device exists. If its creation fails, self.device stays null and
        // the destructor returns at once instead of calling through pointers that were never
        // loaded.
        auto device = std::make_unique<Device>();
        if (createDevice(self.adapter.device, &info, nullptr, &device->device) != VK_SUCCESS)
            return fail(deviceFailed);
#define BT6_LOAD(name) device->name = reinterpret_cast<PFN_vk##name>(deviceCall(device->device, "vk" #name));
        BT6_DEVICE_CALLS(BT6_LOAD)
#undef BT6_LOAD
        memoryProperties(self.adapter.device, &device->memory);
        self.device = std::move(device);
        if (self.device->DestroyDevice == nullptr)
            return fail(deviceFailed);

        Device& d = *self.device;
        d.GetDeviceQueue(d.device, static_cast<std::uint32_t>(family), 0, &d.queue);
        VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // The single command buffer is reset and recorded anew for each submission, which Vulkan
        // allows only when its pool was made with this flag.
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        poolInfo.queueFamilyIndex = static_cast<std::uint32_t>(family);
        // Without flags the fence starts unsignalled, as a submission requires. submitAndWait
        // resets it after each success to keep it so.
        VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        if (d.CreateCommandPool(d.device, &poolInfo, nullptr, &d.pool) != VK_SUCCESS)
            return fail("Vulkan queue/command/fence creation failed");
        VkCommandBufferAllocateInfo bufferInfo{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        bufferInfo.commandPool = d.pool;
        bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        bufferInfo.commandBufferCount = 1;
        if (d.AllocateCommandBuffers(d.device, &bufferInfo, &d.commands) != VK_SUCCESS ||
            d.CreateFence(d.device, &fenceInfo, nullptr, &d.fence) != VK_SUCCESS)
            return fail("Vulkan queue/command/fence creation failed");
        return true;
    }

    // All kernels share one layout of seven storage buffers and the push constants. A kernel that
    // uses fewer bindings still gets a complete set, so any prepared set is compatible with any
    // pipeline.
    bool createLayout()
    {
        Device& d = *self.device;
        std::array<VkDescriptorSetLayoutBinding, storageBindings> bindings{};
        for (std::uint32_t i = 0; i < storageBindings; ++i)
            bindings[i] = {i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
        VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        setInfo.bindingCount = storageBindings;
        setInfo.pBindings = bindings.data();
        const VkPushConstantRange range{VK_SHADER_STAGE_COMPUTE_BIT, 0, pushConstantBytes};
        VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pushConstantRangeCount = 1;
        layoutInfo.pPushConstantRanges = &range;
        if (d.CreateDescriptorSetLayout(d.device, &setInfo, nullptr, &d.setLayout) != VK_SUCCESS)
            return fail("pipeline layout creation failed");
        layoutInfo.pSetLayouts = &d.setLayout;
        if (d.CreatePipelineLayout(d.device, &layoutInfo, nullptr, &d.pipelineLayout) != VK_SUCCESS)
            return fail("pipeline layout creation failed");
        return true;
    }

    // Builds one pipeline and returns false without a text, since the caller decides whether the
    // failure ends creation or only costs the head. The entry point of each kernel is "main".
    bool buildPipeline(Kernel kernel)
    {
        Device& d = *self.device;
        const auto words = kernelWords(kernel);
        // An empty view means that the table in kernelWords has no words for this kernel.
        // failingKernel comes from the options and makes the chosen build fail on purpose.
        if (words.empty() || static_cast<int>(kernel) == self.failingKernel)
            return false;
        VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        moduleInfo.codeSize = words.size_bytes();
        moduleInfo.pCode = words.data();
        VkShaderModule module = VK_NULL_HANDLE;
        if (d.CreateShaderModule(d.device, &moduleInfo, nullptr, &module) != VK_SUCCESS)
            return false;
        VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
        info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
        info.stage.module = module;
        info.stage.pName = "main";
        info.layout = d.pipelineLayout;
        auto& pipeline = d.pipelines[static_cast<std::size_t>(kernel)];
        const bool built = d.CreateComputePipelines(d.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) == VK_SUCCESS;
        if (!built)
            pipeline = VK_NULL_HANDLE;
        // The module is needed only while the pipeline is being created, so it goes whether or not
        // that succeeded.
        d.DestroyShaderModule(d.device, module, nullptr);
        return built;
    }

    // Set by buildPipelines and read by createBuffers, so the two must run in that order.
    bool combineKernels = false;

    // Builds in three tiers. Kernels 0 to 10 are required, and the first failure ends creation.
    // Kernels 11 to 14 belong to the head, and a failure there just clears headKernels. Kernels 15
    // and 16 are tried only when the head's are complete, because they work on the head's output.
    bool buildPipelines(bool& headKernels)
    {
        for (int k = 0; k < bodyKernelCount; ++k)
            if (!buildPipeline(static_cast<Kernel>(k)))
                return fail("PSO " + std::to_string(k) + " build failed (" + self.adapter.name + ")");
        headKernels = true;
        for (int k = bodyKernelCount; k < headKernelEnd && headKernels; ++k)
            headKernels = buildPipeline(static_cast<Kernel>(k));
        combineKernels = headKernels;
        for (int k = headKernelEnd; k < kernelCount && combineKernels; ++k)
            combineKernels = buildPipeline(static_cast<Kernel>(k));
        return true;
    }

    // Copies the arena to device memory through a temporary host-visible buffer. This is the first
    // submission on the device, and it waits for the fence before the temporary buffer goes. The
    // device buffer stays bound to each descriptor set from then on.
    bool uploadArena(const WeightArena& arena)
    {
        Device& d = *self.device;
        Buffer upload;
        const bool made = d.createBuffer(d.arena, arena.bufferBytes(), false) &&
                          d.createBuffer(upload, arena.bufferBytes(), true);
        if (!made) {
            d.release(upload);
            return fail("weight arena allocation failed");
        }
        // The copy to the device covers bufferBytes(), the memcpy covers byteSize(). Clearing the
        // buffer first means that any bytes beyond the words arrive as zeros.
        std::memset(upload.mapped, 0, static_cast<std::size_t>(upload.bytes));
        std::memcpy(upload.mapped, arena.words().data(), static_cast<std::size_t>(arena.byteSize()));
        VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        bool uploaded = d.ResetCommandBuffer(d.commands, 0) == VK_SUCCESS &&
                        d.BeginCommandBuffer(d.commands, &begin) == VK_SUCCESS;
        if (uploaded) {
            d.copy(upload, d.arena, arena.bufferBytes());
            // Without this barrier the kernels of later submissions would have no guarantee of
            // seeing the copied weights.
            d.barrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT);
            uploaded = d.EndCommandBuffer(d.commands) == VK_SUCCESS && self.submitAndWait();
        }
        std::memset(upload.mapped, 0, static_cast<std::size_t>(upload.bytes));
        d.release(upload);
        return uploaded || fail("weight arena upload failed");
    }

    // Allocates for the longest run, maxFrames, so shorter runs use the front of each buffer.
    // Failures in the activations, caches or staging buffers end creation. Failures in the head's
    // or the filters' buffers only switch that part off.
    bool createBuffers()
    {
        Device& d = *self.device;
        const Geometry& g = self.geometry;
        // One float per frame, band and channel of the width: 4 frames, 60 bands and a width of
        // 128 take 4 * 60 * 128 * 4 = 122880 bytes. The queries, keys and values need three times
        // that. With a feed-forward width of 512 the hidden buffer takes 122880 / 128 * 512 =
        // 491520 bytes.
        const auto tokenBytes = static_cast<VkDeviceSize>(g.maxFrames) * g.bands * g.width * sizeof(float);
        if (!d.createBuffer(d.residual, tokenBytes, false) || !d.createBuffer(d.normed, tokenBytes, false) ||
            !d.createBuffer(d.qkv, 3 * tokenBytes, false) || !d.createBuffer(d.attended, tokenBytes, false) ||
            !d.createBuffer(d.hidden, tokenBytes / g.width * g.hidden, false) ||
            !d.createBuffer(d.placeholder, 16, false))
            return fail("activation buffer allocation failed");
        const auto ringBytes = static_cast<VkDeviceSize>(std::max(g.ringFrames, 1)) * g.bands * g.width * sizeof(float);
        d.rings.resize(static_cast<std::size_t>(g.layers));
        for (auto& pair : d.rings)
            for (auto& buffer : pair)
                if (!d.createBuffer(buffer, ringBytes, false))
                    return fail("cache allocation failed");
        // This runs before createDescriptorSets, so when disableHead releases the head's buffers
        // no set refers to them yet.
        if (self.headIsReady) {
            const auto frames = static_cast<VkDeviceSize>(g.maxFrames);
            const auto projectionBytes = static_cast<VkDeviceSize>(self.head.binValues) * self.head.bins * frames * 4;
            const auto decodeBytes = static_cast<VkDeviceSize>(self.head.decodeWidth) * self.head.bins * frames * 4;
            if (!d.createBuffer(d.headProjection, projectionBytes, false) ||
                !d.createBuffer(d.headDecode, decodeBytes, false))
                self.disableHead("head buffer allocation failed");
            else if (!d.createBuffer(d.headReadback, decodeBytes, true))
                self.disableHead("head readback allocation failed");
        }
        if (!d.createBuffer(d.inputUpload, tokenBytes, true) || !d.createBuffer(d.outputReadback, tokenBytes, true))
            return fail("staging buffer allocation failed");
        // The filters' buffers and group counts are sized by the bins that the bands cover. If the
        // spectra have a different number of bins, the filters stay off the GPU and the head still
        // runs.
        if (self.headIsReady && combineKernels && g.bins == g.spectrumBins)
            createCombineBuffers();
        return true;
    }

    /// Without them the head runs alone, and nothing says so but the description.
    void createCombineBuffers()
    {
        Device& d = *self.device;
        const Geometry& g = self.geometry;
        // One mixture frame of complex values: 2 channels and 1025 bins take 2 * 1025 * 2 * 4 =
        // 16400 bytes. The separated result has this once per stem and frame, the history once per
        // history frame.
        const auto frameBytes = static_cast<VkDeviceSize>(g.channels) * g.bins * 2 * sizeof(float);
        const auto spectrumBytes = frameBytes * static_cast<VkDeviceSize>(g.maxFrames);
        const auto separatedBytes = spectrumBytes * static_cast<VkDeviceSize>(g.stems);
        const auto fifoBytes = frameBytes * static_cast<VkDeviceSize>(g.historyFrames());
        const bool made =
            d.createBuffer(d.spectrum, spectrumBytes, false) && d.createBuffer(d.separated, separatedBytes, false) &&
            d.createBuffer(d.fifos[0], fifoBytes, false) && d.createBuffer(d.fifos[1], fifoBytes, false) &&
            d.createBuffer(d.spectrumUpload, spectrumBytes, true) && d.createBuffer(d.seedUpload, fifoBytes, true) &&
            d.createBuffer(d.separatedReadback, separatedBytes, true);
        if (!made) {
            d.releaseCombine();
            return;
        }
        // The flag has to be set first: resetStreamState clears the seed and asks for its upload
        // only when the filters are ready.
        self.combineIsReady = true;
        self.resetStreamState();
    }

    // Prepares a set for each combination of buffers that the record functions bind, so that
    // recording only looks sets up. A new dispatch with another combination needs an entry here,
    // or setFor throws. It must run after createBuffers, which settles the handles and whether the
    // head and the filters are ready.
    bool createDescriptorSets()
    {
        Device& d = *self.device;
        std::vector<Bindings> wanted{{d.normed.buffer, d.residual.buffer},   {d.normed.buffer, d.qkv.buffer},
                                     {d.attended.buffer, d.residual.buffer}, {d.normed.buffer, d.hidden.buffer},
                                     {d.hidden.buffer, d.residual.buffer},   {d.attended.buffer, d.qkv.buffer},
                                     {d.normed.buffer}};
        // Each layer has two key and value pairs: indices 0 and 1 for streaming, 2 and 3 for check
        // mode. Each pair needs one set for the attention, which reads it, and one for the append,
        // which writes it.
        for (const auto& pair : d.rings)
            for (int check = 0; check < 2; ++check) {
                const VkBuffer keys = pair[static_cast<std::size_t>(2 * check)].buffer;
                const VkBuffer values = pair[static_cast<std::size_t>(2 * check + 1)].buffer;
                wanted.push_back({d.attended.buffer, d.qkv.buffer, keys, values});
                wanted.push_back({keys, values, d.qkv.buffer});
            }
        if (self.headIsReady) {
            wanted.push_back({d.headProjection.buffer, d.normed.buffer});
            wanted.push_back({d.headDecode.buffer, d.headProjection.buffer});
        }
        // The two history buffers swap roles after each combined run. Both arrangements get their
        // sets now, so the swap at run time is a change of index and no descriptor is rewritten.
        if (self.combineIsReady)
            for (int current = 0; current < 2; ++current) {
                const VkBuffer past = d.fifos[static_cast<std::size_t>(current)].buffer;
                const VkBuffer next = d.fifos[static_cast<std::size_t>(1 - current)].buffer;
                wanted.push_back({d.separated.buffer, d.headDecode.buffer, past, VK_NULL_HANDLE, d.spectrum.buffer});
                wanted.push_back({next, VK_NULL_HANDLE, past, VK_NULL_HANDLE, d.spectrum.buffer});
            }

        // The pool holds exactly the sets listed. With two layers, the head and the filters these
        // are 7 + 2 * 4 + 2 + 4 = 21 sets, and so 21 * 7 = 147 descriptors.
        const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
                                        static_cast<std::uint32_t>(wanted.size()) * storageBindings};
        VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        poolInfo.maxSets = static_cast<std::uint32_t>(wanted.size());
        poolInfo.poolSizeCount = 1;
        poolInfo.pPoolSizes = &size;
        if (d.CreateDescriptorPool(d.device, &poolInfo, nullptr, &d.descriptorPool) != VK_SUCCESS)
            return fail("pipeline layout creation failed");
        for (const auto& bindings : wanted) {
            VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
            info.descriptorPool = d.descriptorPool;
            info.descriptorSetCount = 1;
            info.pSetLayouts = &d.setLayout;
            VkDescriptorSet set = VK_NULL_HANDLE;
            if (d.AllocateDescriptorSets(d.device, &info, &set) != VK_SUCCESS)
                return fail("pipeline layout creation failed");
            std::array<VkDescriptorBufferInfo, storageBindings> buffers{};
            std::array<VkWriteDescriptorSet, storageBindings> writes{};
            for (std::uint32_t i = 0; i < storageBindings; ++i) {
                // Binding 6 is the arena in each set. A place that the list leaves out or holds as
                // null gets the placeholder, so that no binding of the shared layout stays
                // unwritten.
                VkBuffer buffer = i == arenaBinding ? d.arena.buffer
                                  : i < bindings.size() && bindings[i] != VK_NULL_HANDLE ? bindings[i]
                                                                                          : d.placeholder.buffer;
                buffers[i] = {buffer, 0, VK_WHOLE_SIZE};
                writes[i] = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
                writes[i].dstSet = set;
                writes[i].dstBinding = i;
                writes[i].descriptorCount = 1;
                writes[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
                writes[i].pBufferInfo = &buffers[i];
            }
            d.UpdateDescriptorSets(d.device, storageBindings, writes.data(), 0, nullptr);
            d.sets[bindings] = set;
        }
        return true;
    }
};

// The order of the steps carries meaning: the arena's size is needed to check the device, the
// head's tables join the arena before its one upload, and the buffers exist before the sets that
// name them. On failure the reason is in `error`, and the partly built object is cleaned up by its
// destructor.
std::unique_ptr<VulkanBackend> VulkanBackend::create(const kitsense::SeparatorConfig& config,
                                                     const kitsense::WeightStore& store, const BackendOptions& options,
                                                     std::string& error)
{
    std::unique_ptr<VulkanBackend> self(new VulkanBackend());
    self->geometry = Geometry::of(config);
    self->failingSubmission = options.failingSubmission;
    self->failingKernel = options.failingKernel;
    // Fences take nanoseconds: 2000 ms become 2'000'000'000. The product is formed in 64 bits,
    // since that value would already overflow a signed 32-bit integer.
    self->fenceTimeoutNs = static_cast<std::uint64_t>(options.fenceTimeoutMs) * 1'000'000ull;
    const Geometry& g = self->geometry;
    if (!g.withinKernelBounds()) {
        error = "geometry outside gpu12 kernel bounds";
        return nullptr;
    }
    if (hasIndexedLayers(g, store) && (g.width % 4 != 0 || g.hidden % 4 != 0)) {
        error = "container geometry unsupported (CPU path only)";
        return nullptr;
    }

    self->instance = VulkanInstance::create(options.instance, error);
    if (self->instance == nullptr)
        return nullptr;
    auto chosen = self->instance->chooseAdapter();
    if (!chosen) {
        error = "no hardware adapter";
        return nullptr;
    }
    self->adapter = std::move(*chosen);

    // The weights are laid out before the device is made, so that its limits can be checked against them.
    WeightArena arena;
    // Laying out the layers reports problems by exception. They are turned into `error` here, so
    // that callers have one way to learn of a failure.
    try {
        self->layers = appendLayers(g, store, arena);
        self->rotary = appendRotaryTables(g, arena);
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
    self->arenaBytes = arena.bufferBytes();

    Creation creation{*self, store, error};
    bool headKernels = false;
    if (!creation.openDevice() || !creation.createLayout() || !creation.buildPipelines(headKernels))
        return nullptr;
    // Neither a failed head pipeline nor unusable head tables end creation. The reason goes to
    // headNote, which the description shows in brackets, and the head is left to the CPU.
    if (!headKernels) {
        self->headNote = "head PSO build failed";
    } else {
        try {
            self->head = appendHeadTables(g, store, arena);
            self->headIsReady = true;
        } catch (const std::exception& failure) {
            self->headNote = failure.what();
        }
    }
    if (!creation.uploadArena(arena))
        return nullptr;
    // The weights are on the device by now, and the layer and head records refer to them by
    // offset, so the host's copy is no longer needed.
    arena.release();
    if (!creation.createBuffers() || !creation.createDescriptorSets())
        return nullptr;

    // Composed only after the buffers were allocated, because createBuffers can still switch the
    // head off or leave the filters out.
    self->text = self->adapter.name + ", driver " + self->adapter.driver + ", fp32" +
                 (self->headIsReady && self->combineIsReady ? ", gpu-head+combine"
                  : self->headIsReady                       ? ", gpu-head"
                                                            : ", cpu-head") +
                 (self->headNote.empty() ? std::string() : " (" + self->headNote + ")");
    double meanMs = 0.0;
    if (!self->selfBench(meanMs)) {
        error = "self-check command list error (" + self->adapter.name + ")";
        return nullptr;
    }
    std::array<char, 64> bench{};
    std::snprintf(bench.data(), bench.size(), ", self-bench %.1f ms/%d-frame stride", meanMs, g.maxFrames);
    self->text += bench.data();
    return self;
}

VulkanBackend::~VulkanBackend()
{
    if (device == nullptr)
        return;
    // A device that hung may still use what it was given: then nothing of it is released, nor the instance
    // that it belongs to.
    if (lost || device->DeviceWaitIdle(device->device) != VK_SUCCESS) {
        [[maybe_unused]] auto* kept = instance.release();
        return;
    }
    device->releaseAll();
}

// Starts a new stream. Emptying the ring's counters is enough for the time caches, because a run
// reads only as many past frames as the counters report. The filter history has no such count, so
// its seed is zeroed and marked to be copied over the old content in the next combined run.
void VulkanBackend::resetStreamState() noexcept
{
    ring = {};
    if (combineIsReady) {
        const auto seed = historySeed();
        std::fill(seed.begin(), seed.end(), 0.0f);
        reseedWanted = true;
        fifo = 0;
    }
}

// The mapped memory from which the filter history is loaded, empty when the filters are not ready.
// What is written here counts only while reseedWanted is set, that is, after resetStreamState and
// before the next combined run succeeds.
std::span<float> VulkanBackend::historySeed() noexcept
{
    if (!combineIsReady)
        return {};
    const Geometry& g = geometry;
    const auto count = static_cast<std::size_t>(g.historyFrames()) * g.channels * g.bins * 2;
    return {static_cast<float*>(device->seedUpload.mapped), count};
}

// Switches the head off during creation and keeps the reason for the description. Releasing also
// suits buffers that were never made or only half made.
void VulkanBackend::disableHead(std::string note)
{
    headIsReady = false;
    head.indexed = false;
    headNote = std::move(note);
    device->release(device->headProjection);
    device->release(device->headDecode);
    device->release(device->headReadback);
}

// Throws std::out_of_range for a combination that createDescriptorSets did not prepare. The
// handles must match in the same places, null ones included.
VkDescriptorSet VulkanBackend::setFor(const Bindings& bindings) const
{
    return device->sets.at(bindings);
}

// Records one kernel: pipeline, buffers, constants, group counts, then a barrier. The barrier
// belongs to the dispatch, so a caller can feed one kernel's output to the next by order alone.
void VulkanBackend::dispatch(Kernel kernel, const Bindings& bindings, const std::array<std::uint32_t, 20>& constants,
                             const std::array<std::uint64_t, 4>& slices, std::uint32_t x, std::uint32_t y,
                             std::uint32_t z)
{
    Device& d = *device;
    std::array<std::uint32_t, RunConstants::count + 4> pushed{};
    std::copy(constants.begin(), constants.end(), pushed.begin());
    // The arena offsets come in bytes and are pushed as indices of 32-bit words: 4096 becomes
    // 1024. An offset therefore has to be a multiple of four, or the division would round it down.
    for (std::size_t i = 0; i < slices.size(); ++i)
        pushed[RunConstants::count + i] = static_cast<std::uint32_t>(slices[i] / sizeof(std::uint32_t));
    const VkDescriptorSet set = setFor(bindings);
    d.CmdBindPipeline(d.commands, VK_PIPELINE_BIND_POINT_COMPUTE, d.pipelines[static_cast<std::size_t>(kernel)]);
    d.CmdBindDescriptorSets(d.commands, VK_PIPELINE_BIND_POINT_COMPUTE, d.pipelineLayout, 0, 1, &set, 0, nullptr);
    d.CmdPushConstants(d.commands, d.pipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, 0, pushConstantBytes, pushed.data());
    d.CmdDispatch(d.commands, x, y, z);
    d.computeBarrier();
}

// Normalizes the residual into `normed`, with one group per row. The first constant must therefore
// be the number of rows, frames times bands, as planRun sets it.
void VulkanBackend::dispatchLayerNorm(const std::array<std::uint32_t, 20>& constants, std::uint64_t scale,
                                      std::uint64_t shift)
{
    dispatch(Kernel::LayerNorm, {device->normed.buffer, device->residual.buffer}, constants, {scale, shift, 0, 0},
             constants[0], 1, 1);
}

// One matrix product over `rows` rows, with the mode choosing what happens to the result: 0 stores
// it, 1 applies GELU first, 2 adds it to what the output holds. An indexed product has a kernel of
// its own and also gets the offset of its index table; a plain one gets zero there.
void VulkanBackend::dispatchGemm(const Buffer& input, const Buffer& output, std::uint64_t weights, std::uint64_t bias,
                                 int outputs, int inputs, int mode, bool indexed, std::uint64_t index, int rows)
{
    constexpr std::array<Kernel, 3> plain{Kernel::GemmStore, Kernel::GemmGelu, Kernel::GemmAdd};
    constexpr std::array<Kernel, 3> reordered{Kernel::GemmStoreIndexed, Kernel::GemmGeluIndexed,
                                              Kernel::GemmAddIndexed};
    // The products read a block of their own with rows, outputs and inputs, not the run's
    // constants.
    std::array<std::uint32_t, 20> constants{};
    constants[0] = static_cast<std::uint32_t>(rows);
    constants[1] = static_cast<std::uint32_t>(outputs);
    constants[2] = static_cast<std::uint32_t>(inputs);
    const Kernel kernel = (indexed ? reordered : plain)[static_cast<std::size_t>(mode)];
    // One group per 64 outputs and 64 rows: 384 outputs and 240 rows give 6 by 4 groups, the last
    // row group being partly filled.
    dispatch(kernel, {input.buffer, output.buffer}, constants, {weights, bias, 0, indexed ? index : 0},
             groups(outputs, 64), groups(rows, 64), 1);
}

// Records each layer in two halves, first across the bands of a frame, then along time within a
// band. Each half normalizes the residual, attends and adds the result back, then normalizes again
// and adds the feed-forward result. The work buffers are shared by all layers, so each step
// consumes what the one before it left there.
void VulkanBackend::recordLayers(int frames, const RunConstants& run, bool checkMode)
{
    Device& d = *device;
    const Geometry& g = geometry;
    const int rows = frames * g.bands;
    const int w = g.width;
    const auto& c = run.values;
    // The values index the kernel arrays in dispatchGemm, so both have to keep the same order.
    enum { store = 0, geluStore = 1, add = 2 };
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const LayerRecord& r = layers[l];
        // Byte offset of a product's index table. The starts count four-byte entries: a start of
        // 100 lies 400 bytes after the beginning of the layer's tables.
        const auto index = [&](IndexRange range) {
            return r.inverseTables + 4 * r.rangeStarts[static_cast<std::size_t>(range)];
        };
        const auto& pair = d.rings[l];
        // Check mode has its own caches, so that its append cannot disturb the frames of the
        // running stream.
        const VkBuffer keys = pair[checkMode ? 2 : 0].buffer;
        const VkBuffer values = pair[checkMode ? 3 : 1].buffer;

        dispatchLayerNorm(c, r.normBand1Scale, r.normBand1Shift);
        // One product yields queries, keys and values together, hence three times the width as
        // outputs.
        dispatchGemm(d.normed, d.qkv, r.qkvBand, r.qkvBandBias, 3 * w, w, store, r.indexed, index(IndexRange::QkvBand),
                     rows);
        dispatch(Kernel::AttendAcrossBands, {d.attended.buffer, d.qkv.buffer}, c, {}, static_cast<std::uint32_t>(frames),
                 static_cast<std::uint32_t>(g.heads), 1);
        dispatchGemm(d.attended, d.residual, r.outBand, r.outBandBias, w, w, add, r.indexed,
                     index(IndexRange::OutBand), rows);
        dispatchLayerNorm(c, r.normBand2Scale, r.normBand2Shift);
        dispatchGemm(d.normed, d.hidden, r.upBand, r.upBandBias, g.hidden, w, geluStore, r.indexed,
                     index(IndexRange::UpBand), rows);
        dispatchGemm(d.hidden, d.residual, r.downBand, r.downBandBias, w, g.hidden, add, r.indexed,
                     index(IndexRange::DownBand), rows);

        dispatchLayerNorm(c, r.normTime1Scale, r.normTime1Shift);
        dispatchGemm(d.normed, d.qkv, r.qkvTime, r.qkvTimeBias, 3 * w, w, store, r.indexed, index(IndexRange::QkvTime),
                     rows);
        // The new frames' keys come from `qkv`, those of past frames from the ring. The arena
        // offsets are those of the rotary tables.
        dispatch(Kernel::AttendAlongTime, {d.attended.buffer, d.qkv.buffer, keys, values}, c,
                 {rotary.cosine, rotary.sine, 0, 0}, static_cast<std::uint32_t>(g.bands),
                 static_cast<std::uint32_t>(g.heads), 1);
        // The append must follow the attention: once the ring is full, the new frames take the
        // slots of the oldest ones, which the attention still has to read. It must also come
        // before the next layer overwrites `qkv`.
        dispatch(Kernel::RingAppend, {keys, values, d.qkv.buffer}, c, {}, static_cast<std::uint32_t>(g.bands),
                 static_cast<std::uint32_t>(frames), 1);
        dispatchGemm(d.attended, d.residual, r.outTime, r.outTimeBias, w, w, add, r.indexed,
                     index(IndexRange::OutTime), rows);
        dispatchLayerNorm(c, r.normTime2Scale, r.normTime2Shift);
        dispatchGemm(d.normed, d.hidden, r.upTime, r.upTimeBias, g.hidden, w, geluStore, r.indexed,
                     index(IndexRange::UpTime), rows);
        dispatchGemm(d.hidden, d.residual, r.downTime, r.downTimeBias, w, g.hidden, add, r.indexed,
                     index(IndexRange::DownTime), rows);
    }
}

// Turns the residual that the layers left into the head's decoded values: final norm, activation,
// projection, then decoding. It reuses `normed`, so it can be recorded only after the last layer.
void VulkanBackend::recordHead(int frames, const RunConstants& run)
{
    Device& d = *device;
    const int rows = frames * geometry.bands;
    dispatchLayerNorm(run.values, head.finalNormScale, head.finalNormShift);
    dispatch(Kernel::GeluBias, {d.normed.buffer}, run.values, {head.zeroBias, 0, 0, 0}, groups(geometry.width, 32),
             groups(rows, 8), 1);
    const auto constants = headConstants(head, geometry, frames);
    // The indexed variant and its table offset depend on the same flag and have to change
    // together. The group count is the number of work items that the arena lists for the head.
    dispatch(head.indexed ? Kernel::HeadProjectIndexed : Kernel::HeadProject,
             {d.headProjection.buffer, d.normed.buffer}, constants,
             {head.projection, head.projectionBias, head.workItems, head.indexed ? head.projectionIndex : 0},
             static_cast<std::uint32_t>(head.workItemCount), 1, 1);
    // The decode width is rounded up twice, to fours and then to groups of four of those: 50
    // values make 13 fours and 4 groups.
    dispatch(head.indexed ? Kernel::HeadDecodeIndexed : Kernel::HeadDecode, {d.headDecode.buffer, d.headProjection.buffer},
             constants, {head.decode, head.decodeBias, 0, head.indexed ? head.decodeIndex : 0}, groups(head.bins, 32),
             static_cast<std::uint32_t>(frames), groups(groups(head.decodeWidth, 4), 4));
}

// Submits the one command buffer and blocks until the fence signals or the time runs out. A
// failure is permanent: hasFailed makes runBlock refuse all later runs.
bool VulkanBackend::submitAndWait()
{
    Device& d = *device;
    // All submissions count, not just the callers' runs. The arena upload comes first and the
    // self-bench takes the next three, so a failingSubmission that is to hit a caller's first run
    // has to allow for four before it.
    const int submission = submissions++;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &d.commands;
    VkResult result = d.QueueSubmit(d.queue, 1, &submit, d.fence);
    if (result == VK_SUCCESS)
        result = d.WaitForFences(d.device, 1, &d.fence, VK_TRUE, fenceTimeoutNs);
    if (result == VK_SUCCESS && submission == failingSubmission) {
        // A device lost here would behave the same: the fence was reset, the results are void.
        result = VK_ERROR_DEVICE_LOST;
    }
    if (result != VK_SUCCESS) {
        hasFailed = true;
        // After a timeout or a lost device the work may still be pending. The fence is then left
        // alone, and the destructor releases nothing. After other errors the fence is made ready
        // again.
        lost = result == VK_TIMEOUT || result == VK_ERROR_DEVICE_LOST;
        if (!lost)
            d.ResetFences(d.device, 1, &d.fence);
        return false;
    }
    d.ResetFences(d.device, 1, &d.fence);
    return true;
}

// Applies the decoded filters to the mixture, then prepares the history for the next run. Both
// kernels read the history in `past`; the second writes the new one to `next`. Two buffers are
// used so that no frame is overwritten while it is still needed. The swap itself is left to
// runBlock.
void VulkanBackend::recordCombine(int frames)
{
    Device& d = *device;
    const Geometry& g = geometry;
    // A third meaning of the shared constant block, valid for these two kernels only.
    std::array<std::uint32_t, 20> c{};
    c[0] = static_cast<std::uint32_t>(g.bins);
    c[1] = static_cast<std::uint32_t>(g.taps);
    c[2] = static_cast<std::uint32_t>(frames);
    c[3] = static_cast<std::uint32_t>(g.stems);
    c[4] = static_cast<std::uint32_t>(g.channels);
    c[5] = static_cast<std::uint32_t>(g.historyFrames());
    c[6] = static_cast<std::uint32_t>(g.filterValues());
    c[7] = g.stemScalars ? 1u : 0u;
    const VkBuffer past = d.fifos[static_cast<std::size_t>(fifo)].buffer;
    const VkBuffer next = d.fifos[static_cast<std::size_t>(1 - fifo)].buffer;
    // The groups cover 32 bins, one frame, and four pairs of stem and channel: 4 stems in 2
    // channels make 8 pairs and 2 groups.
    dispatch(Kernel::Combine, {d.separated.buffer, d.headDecode.buffer, past, VK_NULL_HANDLE, d.spectrum.buffer}, c, {},
             groups(g.bins, 32), static_cast<std::uint32_t>(frames), groups(g.stems * g.channels, 4));
    dispatch(Kernel::CombineFifo, {next, VK_NULL_HANDLE, past, VK_NULL_HANDLE, d.spectrum.buffer}, c, {},
             groups(g.bins, 64), static_cast<std::uint32_t>(g.historyFrames()), groups(g.channels, 2));
}

// One run from host memory to host memory. The result goes to `separated` if given, else to
// `headOutput` if given, else back over `tokens`, and only that one is written. Check mode starts
// from an empty past and leaves the stream as it was; it cannot be combined with the filters.
bool VulkanBackend::runBlock(float* tokens, int frames, float* headOutput, bool checkMode, const float* spectrum,
                             float* separated)
{
    const bool combined = separated != nullptr;
    // A call refused here has changed nothing, and unless hasFailed was already set the back-end
    // remains usable. The failures further down set hasFailed.
    if (hasFailed || frames < 1 || frames > geometry.maxFrames || (headOutput != nullptr && !headIsReady) ||
        (combined && (!combineIsReady || spectrum == nullptr || checkMode)))
        return false;
    Device& d = *device;
    const Geometry& g = geometry;
    const RingState before = checkMode ? RingState{} : ring;
    const RunConstants run = planRun(g, frames, before);
    const auto tokenBytes = static_cast<std::size_t>(frames) * g.bands * g.width * sizeof(float);
    const auto spectrumBytes = static_cast<std::size_t>(frames) * g.channels * g.bins * 2 * sizeof(float);
    // The mapped memory is coherent, and submitting makes earlier host writes visible to the
    // device, so no flush or host barrier is needed for the input.
    std::memcpy(d.inputUpload.mapped, tokens, tokenBytes);
    if (combined)
        std::memcpy(d.spectrumUpload.mapped, spectrum, spectrumBytes);

    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (d.ResetCommandBuffer(d.commands, 0) != VK_SUCCESS || d.BeginCommandBuffer(d.commands, &begin) != VK_SUCCESS) {
        hasFailed = true;
        return false;
    }
    // The buffers are reused from run to run: the copies below must wait until kernels recorded
    // earlier are done with them.
    d.barrier(VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT,
              VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
    d.copy(d.inputUpload, d.residual, tokenBytes);
    if (combined) {
        d.copy(d.spectrumUpload, d.spectrum, spectrumBytes);
        // The seed is loaded just for the first combined run after a reset. Later runs find their
        // history on the device, where the previous run wrote it.
        if (reseedWanted)
            d.copy(d.seedUpload, d.fifos[static_cast<std::size_t>(fifo)], historySeed().size_bytes());
    }
    // The kernels must not start before the input, the spectrum and the seed have arrived.
    d.barrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
              VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT);
    recordLayers(frames, run, checkMode);

    const bool headRuns = headOutput != nullptr || combined;
    // The result, its readback buffer, its size and the destination of the last memcpy use the
    // same order of choice: filters, head, body. A new kind of result has to be added to all four.
    const Buffer& result = combined ? d.separated : headRuns ? d.headDecode : d.residual;
    const Buffer& readback = combined ? d.separatedReadback : headRuns ? d.headReadback : d.outputReadback;
    const std::size_t resultBytes =
        combined   ? spectrumBytes * static_cast<std::size_t>(g.stems)
        : headRuns ? static_cast<std::size_t>(frames) * head.bins * head.decodeWidth * sizeof(float)
                   : tokenBytes;
    // The filters need the head's decoded values, so a combined run records the head even when the
    // caller asks for no head output.
    if (headRuns)
        recordHead(frames, run);
    if (combined)
        recordCombine(frames);
    d.barrier(VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
              VK_ACCESS_TRANSFER_READ_BIT);
    d.copy(result, readback, resultBytes);
    // Waiting for the fence does not by itself make the copied data visible to the host; this
    // barrier does.
    d.barrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT,
              VK_ACCESS_HOST_READ_BIT);
    if (d.EndCommandBuffer(d.commands) != VK_SUCCESS) {
        hasFailed = true;
        return false;
    }
    if (!submitAndWait())
        return false;

    std::memcpy(combined ? separated : headRuns ? headOutput : tokens, readback.mapped, resultBytes);
    // The stream moves on only now, after success. The swap makes the history just written the one
    // to read next, and the seed is not loaded again.
    if (combined) {
        fifo = 1 - fifo;
        reseedWanted = false;
    }
    // Check mode planned its run on an empty ring, so taking over its result would lose the
    // stream's position.
    if (!checkMode)
        ring = run.after;
    return true;
}

// Runs the longest block on constant input, both to time it and to prove that the device gets
// through a whole submission. The values that come back are not judged; a run fails only by its
// return value.
bool VulkanBackend::selfBench(double& meanMs)
{
    const Geometry& g = geometry;
    std::vector<float> tokens(static_cast<std::size_t>(g.maxFrames) * g.bands * g.width, 0.01f);
    std::vector<float> output(headIsReady ? static_cast<std::size_t>(g.maxFrames) * head.bins * head.decodeWidth : 0);
    meanMs = 0.0;
    bool passed = true;
    for (int i = 0; i < selfBenchRuns && passed; ++i) {
        const auto start = std::chrono::steady_clock::now();
        passed = headIsReady ? runBodyAndHead(tokens.data(), g.maxFrames, output.data())
                             : runBody(tokens.data(), g.maxFrames);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        // The first run is left out of the mean, which makes 2.0 the number of runs that count:
        // selfBenchRuns - 1. The two have to change together. Times of 30, 10 and 12 ms give 5 + 6
        // = 11 ms.
        if (i > 0)
            meanMs += took.count() / 2.0;
    }
    // The timed runs have filled the ring with frames of constant input, which the first real
    // stream must not attend to.
    resetStreamState();
    return passed;
}

} // namespace bt6::gpu
