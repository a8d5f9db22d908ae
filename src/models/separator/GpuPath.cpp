/*
 * Runs batches of the separator on the GPU and gives up the back-end at the first sign that its
 * results cannot be used. runBatch() first passes mayRun(), which repeats the canary after a
 * resume or a set number of batches, then takes the furthest path that the back-end offers. The
 * output is screened before the step is reported; a failure drops the back-end and returns None,
 * so that the CPU does the batch. The canary and the batches share the frameMajor buffer, so they
 * must not overlap.
 */
#include "models/separator/GpuPath.h"

#include <cmath>
#include <cstdio>

namespace bt6::kitsense {

namespace {

constexpr std::size_t screenStride = 97;
constexpr float screenLimit = 1'000'000.0f;

/// Band after band (the CPU) to frame after frame (the GPU), or back.
void transpose(const float* from, float* to, int outer, int inner, int width) noexcept
{
    // With 2 bands of 3 frames, band 1's frame 0 moves from row 3 to row 1. Swapping outer and
    // inner in a second call reverses this. The two buffers must not overlap.
    for (int o = 0; o < outer; ++o)
        for (int i = 0; i < inner; ++i)
            std::copy_n(from + (o * inner + i) * width, width, to + (i * outer + o) * width);
}

} // namespace

GpuPath::GpuPath(const SeparatorConfig& separatorConfig, gpu::BackendOptions backendOptions)
    : config(separatorConfig), options(std::move(backendOptions))
{}

GpuPath::~GpuPath() = default;

bool GpuPath::initGpu(const WeightStore& store, std::string& text)
{
    if (backend != nullptr) {
        text.clear();
        return true;
    }
    reason.clear();
    try {
        backend = gpu::VulkanBackend::create(config, store, options, text);
    } catch (const std::exception& failure) {
        backend = nullptr;
        text = failure.what();
    }
    status = backend != nullptr ? backend->description() : text;
    // Sized for the largest batch, so that later batches need no allocation; mayRun() refuses
    // longer ones.
    if (backend != nullptr) {
        const auto& shape = backend->shape();
        frameMajor.resize(static_cast<std::size_t>(shape.maxFrames) * shape.bands * shape.width);
        if (backend->headReady())
            decodedFilters.resize(static_cast<std::size_t>(shape.maxFrames) * shape.bins * shape.decodeWidth());
    }
    return backend != nullptr;
}

void GpuPath::fallBackToCpu(const std::string& why)
{
    // With the back-end gone, the GPU stays off until initGpu() makes another and setActive()
    // turns it on.
    gpuActive = false;
    reason = why;
    status = "fell back to CPU: " + why;
    backend = nullptr;
}

void GpuPath::drop()
{
    gpuActive = false;
    backend = nullptr;
    status = "discarded";
}

bool GpuPath::runBackendBatch(float* tokens, int frames, bool canary)
{
    // The CPU keeps each band's frames together, the GPU each frame's bands.
    transpose(tokens, frameMajor.data(), config.bands, frames, config.modelWidth);
    if (!backend->runBlock(frameMajor.data(), frames, nullptr, canary))
        return false;
    transpose(frameMajor.data(), tokens, frames, config.bands, config.modelWidth);
    return true;
}

bool GpuPath::prepareCanary(int frames, const CpuLayers& cpuLayers, std::string& text)
{
    if (backend == nullptr || backend->deviceLost() || frames <= 0 || frames > backend->maxFrames()) {
        text = "no gpu body";
        return false;
    }
    canaryFrames = frames;
    const auto count = static_cast<std::size_t>(config.bands) * config.modelWidth * frames;
    canaryInput.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        canaryInput[i] = static_cast<float>(std::sin(0.011 * static_cast<double>(i)) * 0.05 +
                                            std::sin(0.37 * static_cast<double>(i % 9973)) * 0.1);
    // The CPU's layers work in place, so the reference starts as a copy and the input is kept for
    // later checks.
    canaryReference = canaryInput;
    cpuLayers(canaryReference.data(), frames);

    // Read before the canary runs: a resume that arrives meanwhile leaves the stored count behind,
    // and the next batch checks again.
    const int resume = gpu::resumeCount.load();
    const bool passed = runCanary(text);
    if (passed)
        canaryResume = resume;
    return passed;
}

bool GpuPath::runCanary(std::string& text)
{
    if (backend == nullptr || canaryReference.empty() || canaryFrames <= 0) {
        text = "canary unprepared";
        return false;
    }
    canaryGpu = canaryInput;
    if (!runBackendBatch(canaryGpu.data(), canaryFrames, true)) {
        text = "canary command failure";
        return false;
    }
    double error = 0.0;
    double level = 0.0;
    for (std::size_t i = 0; i < canaryReference.size(); ++i) {
        const double difference = static_cast<double>(canaryGpu[i]) - canaryReference[i];
        error += difference * difference;
        level += static_cast<double>(canaryReference[i]) * canaryReference[i];
    }
    // Written as a negation so that a NaN level is refused along with a zero one, before the
    // division.
    if (!(level > 0.0) || !std::isfinite(error)) {
        text = "canary degenerate";
        return false;
    }
    // An error energy of 1e-7 of the reference gives -70 dB and passes; 1e-5 gives -50 dB and
    // fails. The small addend keeps the logarithm finite when both agree exactly, which then reads
    // -300 dB.
    nullDb = 10.0 * std::log10(error / level + 1e-30);
    if (nullDb <= canaryNullDb)
        return true;
    std::array<char, 48> formatted{};
    std::snprintf(formatted.data(), formatted.size(), "null %.1f dB", nullDb);
    text = formatted.data();
    return false;
}

bool GpuPath::mayRun(int frames)
{
    if (!gpuActive || backend == nullptr || frames < 1 || frames > backend->maxFrames() || backend->deviceLost())
        return false;

    const int resume = gpu::resumeCount.load();
    bool recheck = resume != canaryResume;
    // After a check the next 511 batches pass, and the 512th is preceded by a new canary.
    if (!recheck)
        recheck = ++batchesSinceCanary >= canaryPeriod;
    if (recheck) {
        std::string text;
        if (!runCanary(text)) {
            fallBackToCpu("canary: " + text);
            return false;
        }
        canaryResume = resume;
        batchesSinceCanary = 0;
    }
    return true;
}

GpuPath::Step GpuPath::runBatch(const Batch& batch)
{
    // Must come before any path fills frameMajor, because the canary overwrites it.
    if (!mayRun(batch.frames))
        return Step::None;
    // Combined output needs a place to write to; without one, the batch goes no further than the
    // head or the layers.
    if (batch.separated != nullptr && backend->combineReady())
        return runCombined(batch);
    if (backend->headReady())
        return runHead(batch);
    return runLayers(batch.tokens, batch.frames);
}

GpuPath::Step GpuPath::runLayers(float* tokens, int frames)
{
    // The tokens stay as they were until the output passed, so that the CPU can take the batch over whole.
    transpose(tokens, frameMajor.data(), config.bands, frames, config.modelWidth);
    const bool ran = backend->runBlock(frameMajor.data(), frames, nullptr, false);
    const auto count = static_cast<std::size_t>(config.bands) * config.modelWidth * frames;
    if (ran && sanityScreen(frameMajor.data(), count)) {
        transpose(frameMajor.data(), tokens, frames, config.bands, config.modelWidth);
        return Step::Layers;
    }
    fallBackToCpu(ran ? "output sanity screen failed" : "command/fence failure mid-stream");
    return Step::None;
}

GpuPath::Step GpuPath::runHead(const Batch& batch)
{
    // The tokens are only read here, so after a failure the CPU can still start from them.
    transpose(batch.tokens, frameMajor.data(), config.bands, batch.frames, config.modelWidth);
    const bool ran = backend->runBodyAndHead(frameMajor.data(), batch.frames, decodedFilters.data());
    const auto count = static_cast<std::size_t>(batch.frames) * backend->shape().bins * backend->shape().decodeWidth();
    if (ran && sanityScreen(decodedFilters.data(), count))
        return Step::Decoded;
    fallBackToCpu(backend->failed() ? "command/fence failure mid-stream" : "output sanity screen failed");
    return Step::None;
}

GpuPath::Step GpuPath::runCombined(const Batch& batch)
{
    // The back-end's own history is stale after batches that the CPU finished, so it is seeded
    // from the caller's before this run. Each complex bin counts as two floats, and the copy stops
    // at the shorter of the two.
    if (historyUploadPending) {
        const auto seed = backend->historySeed();
        std::copy_n(reinterpret_cast<const float*>(batch.history.data()),
                    std::min(seed.size(), 2 * batch.history.size()), seed.begin());
        backend->reseed();
        historyUploadPending = false;
    }
    transpose(batch.tokens, frameMajor.data(), config.bands, batch.frames, config.modelWidth);
    const bool ran =
        backend->runCombined(frameMajor.data(), batch.frames, reinterpret_cast<const float*>(batch.mixture),
                             reinterpret_cast<float*>(batch.separated));
    const auto count = static_cast<std::size_t>(batch.frames) * config.sources * config.channels * config.bins * 2;
    // The screen reads the caller's buffer, which the back-end was given to write to. After None
    // its content is not a result and has to be written anew.
    if (ran && sanityScreen(reinterpret_cast<const float*>(batch.separated), count))
        return Step::Separated;
    fallBackToCpu(backend->failed() ? "command/fence failure mid-stream" : "combined output sanity screen failed");
    return Step::None;
}

void GpuPath::noteHistoryBehind() noexcept
{
    // Without a working combined path there is no GPU history to bring up to date.
    if (gpuActive && backend != nullptr && backend->combineReady() && !backend->deviceLost())
        historyUploadPending = true;
}

void GpuPath::resetStreamState() noexcept
{
    // An upload still pending belongs to the stream that ends here.
    historyUploadPending = false;
    if (backend != nullptr)
        backend->resetStreamState();
}

bool GpuPath::sanityScreen(const float* values, std::size_t count) noexcept
{
    // A sample of every 97th value, starting with the first, keeps this cheap, so a lone bad value
    // can pass between samples. The negated comparison also refuses NaN, which compares false with
    // everything.
    for (std::size_t i = 0; i < count; i += screenStride)
        if (!(std::fabs(values[i]) < screenLimit))
            return false;
    return true;
}

} // namespace bt6::kitsense
