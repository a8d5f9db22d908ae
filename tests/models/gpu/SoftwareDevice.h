#pragma once

#include "models/gpu/VulkanApi.h"

#include <cstdlib>
#include <filesystem>

namespace bt6::gpu::test {

/// Mesa's software rasterizer: the one Vulkan device that every test machine has.
inline constexpr const char* softwareDriver = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
/// Its first runs compile the kernels, which on a busy machine can take longer than a hardware device may.
inline constexpr int slowDeviceTimeoutMs = 120'000;

/// Limits the loader to the software driver, so that a GPU of the machine plays no part. False when the loader
/// or the driver is missing.
inline bool onlySoftwareDevice()
{
    if (VulkanApi::load() == nullptr || !std::filesystem::exists(softwareDriver))
        return false;
    setenv("VK_DRIVER_FILES", softwareDriver, 1);
    setenv("VK_ICD_FILENAMES", softwareDriver, 1);
    return true;
}

} // namespace bt6::gpu::test
