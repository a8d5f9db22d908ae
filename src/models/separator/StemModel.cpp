/*
 * Owns at most one loaded model, replaced or dropped as a whole, and forwards audio, thread and
 * GPU calls to it. While it is empty, these calls do nothing or return zero, false or an empty
 * result.
 */
#include "models/separator/StemModel.h"

namespace bt6::kitsense {

// The container is declared before the stream, so the store is in its final place when the stream
// refers to it, and is destroyed after the stream.
StemModel::Loaded::Loaded(WeightContainer&& contents, const SeparatorConfig& shape)
    : container(std::move(contents)), stream(shape, container.store)
{}

bool StemModel::load(const std::string& path, const WeightKeys& keys)
{
    unload();
    try {
        WeightContainer container = readWeightContainer(path, keys);
        // Must come before the stream is built, whose norms point into the store.
        relocateEqualTensors(container.store);
        loaded = std::make_unique<Loaded>(std::move(container), shape);
    } catch (const std::exception& failure) {
        errorText = failure.what();
    }
    return loaded != nullptr;
}

void StemModel::unload() noexcept
{
    loaded.reset();
    errorText.clear();
}

int StemModel::process(const float* interleaved, int count)
{
    return loaded ? loaded->stream.push(interleaved, count) : 0;
}

WipedBytes StemModel::takePayload() noexcept
{
    return loaded ? std::move(loaded->container.extra) : WipedBytes{};
}

void StemModel::setCpuThreads(int count) noexcept
{
    if (loaded)
        loaded->stream.executor().setThreads(count);
}

bool StemModel::initGpu(std::string& text)
{
    if (!loaded) {
        text = "no model";
        return false;
    }
    GpuPath& path = loaded->stream.network().gpuPath();
    // Options count only until a back-end exists; setting them later does not change it.
    if (!path.hasBackend())
        path.setBackendOptions(gpuOptions);
    return path.initGpu(loaded->container.store, text);
}

bool StemModel::prepareGpuCheck(int hopUnits, std::string& text)
{
    if (!loaded) {
        text = "no model";
        return false;
    }
    return loaded->stream.network().prepareGpuCanary(hopUnits, text);
}

bool StemModel::usesGpu() noexcept
{
    const GpuPath* path = gpu();
    return path != nullptr && path->active() && path->hasBackend();
}

bool StemModel::gpuDeviceHealthy() noexcept
{
    const GpuPath* path = gpu();
    return path != nullptr && path->deviceHealthy();
}

std::string StemModel::fallbackReason()
{
    const GpuPath* path = gpu();
    return path != nullptr ? path->fallbackReason() : std::string();
}

void StemModel::dropGpu()
{
    if (GpuPath* path = gpu())
        path->drop();
}

} // namespace bt6::kitsense
