#include "models/separator/StemModel.h"

namespace bt6::kitsense {

StemModel::Loaded::Loaded(WeightContainer&& contents)
    : container(std::move(contents)), stream(SeparatorConfig::standard(), container.store)
{}

bool StemModel::load(const std::string& path, const WeightKeys& keys)
{
    unload();
    try {
        WeightContainer container = readWeightContainer(path, keys);
        relocateEqualTensors(container.store);
        loaded = std::make_unique<Loaded>(std::move(container));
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

} // namespace bt6::kitsense
