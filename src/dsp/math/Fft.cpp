#include "dsp/math/Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <map>
#include <mutex>

namespace bt6::dsp {

// A plan may run on any arrays that are aligned like those it was made with; FFTW tells alignments apart up to 16.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

/// Both directions for one size. Running a plan is thread-safe; making one is not.
class Fft::Plan {
public:
    Plan(std::span<float> real, std::span<Bin> complex)
        : forwardPlan(fftwf_plan_dft_r2c_1d(static_cast<int>(real.size()), real.data(), raw(complex),
                                            plannerFlags | FFTW_PRESERVE_INPUT)),
          inversePlan(fftwf_plan_dft_c2r_1d(static_cast<int>(real.size()), raw(complex), real.data(),
                                            plannerFlags | FFTW_DESTROY_INPUT))
    {}

    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    ~Plan()
    {
        fftwf_destroy_plan(forwardPlan);
        fftwf_destroy_plan(inversePlan);
    }

    /// Plans stay until the process ends, so that dropping an `Fft` never enters the planner.
    static std::shared_ptr<const Plan> shared(std::span<float> real, std::span<Bin> complex)
    {
        static std::mutex plannerMutex;
        // Never destroyed: a model worker that was left to finish may still be planning while the process exits.
        static auto& plansBySize = *new std::map<std::size_t, std::shared_ptr<const Plan>>;

        const std::scoped_lock lock(plannerMutex);
        auto& entry = plansBySize[real.size()];
        if (entry == nullptr)
            entry = std::make_shared<const Plan>(real, complex);
        return entry;
    }

    void forward(std::span<const float> in, std::span<Bin> out) const noexcept
    {
        // Planned to preserve its input, so FFTW never writes it.
        fftwf_execute_dft_r2c(forwardPlan, const_cast<float*>(in.data()), raw(out));
    }

    void inverse(std::span<Bin> in, std::span<float> out) const noexcept
    {
        fftwf_execute_dft_c2r(inversePlan, raw(in), out.data());
    }

private:
    // Estimated plans are the same on every run; measured ones would make renders differ in their last bits. For every
    // size up to 2^16 the forward plan that preserves its input is the one that may destroy it, so asking for it
    // changes no result.
    static constexpr unsigned plannerFlags = FFTW_ESTIMATE;

    static fftwf_complex* raw(std::span<Bin> complex) noexcept
    {
        return reinterpret_cast<fftwf_complex*>(complex.data());
    }

    fftwf_plan forwardPlan;
    fftwf_plan inversePlan;
};

void Fft::init(unsigned smallestOrder, unsigned largestOrder)
{
    assert(smallestOrder <= largestOrder && largestOrder < 64);
    const std::size_t largest = std::size_t{1} << largestOrder;
    samples.assign(largest, 0.0f);
    spectrum.assign(largest / 2 + 1, {});
    plans.clear();
    for (std::size_t size = std::size_t{1} << smallestOrder; size <= largest; size *= 2)
        plans.push_back(Plan::shared(std::span(samples).first(size), std::span(spectrum).first(size / 2 + 1)));
    plan = plans.back().get();
    points = largest;
}

void Fft::resize(std::size_t size) noexcept
{
    assert(std::has_single_bit(size) && size >= smallestSize() && size <= largestSize());
    plan = plans[static_cast<std::size_t>(std::countr_zero(size) - std::countr_zero(smallestSize()))].get();
    points = size;
}

void Fft::forward(std::span<const float> in, std::span<Bin> out) noexcept
{
    assert(in.size() >= size() && out.size() >= bins());
    std::copy_n(in.begin(), size(), samples.begin());
    forwardInPlace();
    std::ranges::copy(frequencyBuffer(), out.begin());
}

void Fft::inverse(std::span<const Bin> in, std::span<float> out) noexcept
{
    assert(in.size() >= bins() && out.size() >= size());
    std::copy_n(in.begin(), bins(), spectrum.begin());
    inverseInPlace();
    const float scale = inverseScale();
    std::ranges::transform(timeBuffer(), out.begin(), [scale](float sample) { return sample * scale; });
}

void Fft::forwardInPlace() noexcept
{
    plan->forward(timeBuffer(), frequencyBuffer());
}

void Fft::inverseInPlace() noexcept
{
    inverseInto(timeBuffer());
}

void Fft::inverseInto(std::span<float> out) noexcept
{
    assert(out.size() >= size());
    assert(fftwf_alignment_of(out.data()) == fftwf_alignment_of(samples.data()));
    const auto bands = frequencyBuffer();
    bands.front().imag(0.0f);
    bands.back().imag(0.0f);
    plan->inverse(bands, out);
}

std::span<float> Fft::frequencyBufferAsSamples() noexcept
{
    // A complex number's parts may be read as an array of two; the bins lie one after another.
    return {reinterpret_cast<float*>(spectrum.data()), 2 * bins()};
}

std::span<const float> Fft::frequencyBufferAsSamples() const noexcept
{
    return {reinterpret_cast<const float*>(spectrum.data()), 2 * bins()};
}

} // namespace bt6::dsp
