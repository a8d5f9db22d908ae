/*
 * Checks how a Vulkan adapter is ranked, named and chosen, and how an instance behaves with and
 * without a loader. The ranking and naming tests use made-up facts and need no Vulkan at all; the
 * fixture's tests run on the software driver and are skipped without it. Environment variables
 * steer the loader, so they have to be set before an instance is created.
 */
#include "models/gpu/VulkanInstance.h"

#include "models/gpu/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bt6::gpu {
namespace {

AdapterFacts adapter(VkPhysicalDeviceType type, const char* name)
{
    return {type, name, 0x10de, 0x2484, ""};
}

// Where two adapters rank alike the first one wins, as index 1 in the second case shows. Accepting
// software does not raise the CPU's rank: in the sixth case the virtual GPU still goes before it.
// -1 means that no adapter will do.
TEST(VulkanAdapter, DiscreteBeforeIntegratedBeforeVirtualAndNeverTheCpuUnlessAccepted)
{
    const auto discrete = adapter(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, "d");
    const auto integrated = adapter(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, "i");
    const auto virtualGpu = adapter(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU, "v");
    const auto cpu = adapter(VK_PHYSICAL_DEVICE_TYPE_CPU, "c");
    const auto other = adapter(VK_PHYSICAL_DEVICE_TYPE_OTHER, "o");
    const struct {
        std::vector<AdapterFacts> adapters;
        SoftwareAdapter software;
        int chosen;
    } cases[] = {
        {{integrated, discrete}, SoftwareAdapter::Refuse, 1},
        {{virtualGpu, integrated, integrated}, SoftwareAdapter::Refuse, 1},
        {{cpu, virtualGpu}, SoftwareAdapter::Refuse, 1},
        {{cpu, other}, SoftwareAdapter::Refuse, -1},
        {{cpu}, SoftwareAdapter::Accept, 0},
        {{cpu, virtualGpu}, SoftwareAdapter::Accept, 1},
        {{}, SoftwareAdapter::Accept, -1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pickAdapter(cases[i].adapters, cases[i].software), cases[i].chosen) << "case " << i;
}

TEST(VulkanAdapter, NameCarriesTheIdsAndDriverFallsBackToUnknown)
{
    // The two UTF-8 bytes of the accented letter and the tab come out as two question marks in
    // all, which leaves a name of plain ASCII.
    AdapterFacts facts{VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, "Caf\xc3\xa9\tGPU", 0x1002, 0x73bf, ""};
    EXPECT_EQ(adapterName(facts), "Caf??GPU [1002:73bf]");
    EXPECT_EQ(driverVersion(facts), "unknown");
    facts.driverInfo = "Mesa 22.3.6";
    EXPECT_EQ(driverVersion(facts), "Mesa 22.3.6");
}

TEST(VulkanInstance, WithoutALoaderThereIsNoInstance)
{
    std::string error;
    EXPECT_EQ(VulkanInstance::create({.loaderName = "libvulkan-absent.so.1"}, error), nullptr);
    EXPECT_EQ(error, "no Vulkan loader");
}

class SoftwareDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::onlySoftwareDevice())
            GTEST_SKIP() << "needs the Vulkan loader and Mesa's software driver";
    }
};

// The CPU device is still listed and the instance is still created; it is the choice that turns it
// down.
TEST_F(SoftwareDevice, IsRefusedAsTheAdapter)
{
    std::string error;
    const auto instance = VulkanInstance::create({}, error);
    ASSERT_NE(instance, nullptr) << error;
    const auto facts = instance->adapterFacts();
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ(facts.front().type, VK_PHYSICAL_DEVICE_TYPE_CPU);
    EXPECT_FALSE(instance->chooseAdapter().has_value());
}

TEST_F(SoftwareDevice, ServesWhenInjectedUnderValidation)
{
    std::string error;
    const auto instance =
        VulkanInstance::create({.validation = true, .software = SoftwareAdapter::Accept}, error);
    ASSERT_NE(instance, nullptr) << error;
    const auto chosen = instance->chooseAdapter();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_NE(chosen->name.find("llvmpipe"), std::string::npos) << chosen->name;
    // Ids have at least four hex digits: the longer vendor id is kept whole, and a device id of 0
    // is padded.
    EXPECT_NE(chosen->name.find(" [10005:0000]"), std::string::npos) << chosen->name;
    EXPECT_NE(chosen->driver, "unknown");
    EXPECT_TRUE(instance->validationMessages().empty()) << instance->validationMessages().front();
}

/// Sets an environment variable for its lifetime, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name(name)
    {
        // The old value is copied into a string before setenv(), which may invalidate the pointer
        // that getenv() returned.
        if (const char* old = std::getenv(name))
            previous = old;
        setenv(name, value, 1);
    }
    ~ScopedVariable()
    {
        // A variable that was unset must be removed again, not set to an empty text; the optional
        // keeps the two cases apart.
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }
    // A copy would put the old value back a second time, and the first time too early.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name;
    std::optional<std::string> previous;
};

TEST_F(SoftwareDevice, ValidationReportsMisuseButNotTheLoadersNoticeOfLayersFromTheEnvironment)
{
    // Declared before the instance, so that it is set when the loader reads it and is put back
    // only after the instance is gone.
    const ScopedVariable layers("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation");
    std::string error;
    const auto instance = VulkanInstance::create({.validation = true, .software = SoftwareAdapter::Accept}, error);
    ASSERT_NE(instance, nullptr) << error;
    std::vector<VkPhysicalDevice> devices;
    instance->adapterFacts(&devices);
    ASSERT_FALSE(devices.empty());
    EXPECT_TRUE(instance->validationMessages().empty()) << instance->validationMessages().front();

    // Deliberate misuse: the structure carries the sType of another one. The list was empty just
    // before, so the single message below must come from this call.
    VkPhysicalDeviceProperties2 misnamed{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    instance->calls().getPhysicalDeviceProperties2(devices.front(), &misnamed);
    const auto messages = instance->validationMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("VUID-VkPhysicalDeviceProperties2-sType-sType"), std::string::npos) << messages[0];
}

} // namespace
} // namespace bt6::gpu
