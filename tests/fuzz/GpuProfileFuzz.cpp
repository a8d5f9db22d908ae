// The GPU verdict that a stem worker stores between runs. A profile that reads must be written in a form that reads
// back to the same profile; mode 0 reads the input as the text, any other mode as the store's file.

#include "fuzz/FuzzInput.h"
#include "models/stemworker/GpuProfileStore.h"

#include <filesystem>

using namespace bt6;

namespace {

void expectRoundTrip(const kitsense::GpuProfile& profile)
{
    const auto written = kitsense::writeGpuProfileText(profile);
    kitsense::GpuProfile again;
    fuzz::expect(kitsense::parseGpuProfileText(written, again), "a written profile reads");
    fuzz::expect(kitsense::writeGpuProfileText(again) == written, "a profile reads back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    kitsense::GpuProfile profile;
    if (mode == 0) {
        (void)kitsense::printableProfileText(text);
        if (kitsense::parseGpuProfileText(text, profile))
            expectRoundTrip(profile);
        return 0;
    }
    static const kitsense::GpuProfileStore store(
        std::filesystem::path(fuzz::fileOf({}, "gpu/folder")).parent_path().string(), "6.0.13", 2);
    (void)fuzz::fileOf(input, "gpu/" + std::filesystem::path(store.file()).filename().string());
    if (store.read(profile))
        expectRoundTrip(profile);
    (void)store.text();
    return 0;
}
