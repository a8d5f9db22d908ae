#include "dsp/math/Fft.h"

#include <fftw3.h>

#include <algorithm>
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
        : forwardPlan(fftwf_plan_dft_r2c_1d(static_cast<int>(real.size()), real.data(), raw(complex), plannerFlags)),
          inversePlan(fftwf_plan_dft_c2r_1d(static_cast<int>(real.size()), raw(complex), real.data(), plannerFlags))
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

    void forward(std::span<float> in, std::span<Bin> out) const noexcept
    {
        fftwf_execute_dft_r2c(forwardPlan, in.data(), raw(out));
    }

    void inverse(std::span<Bin> in, std::span<float> out) const noexcept
    {
        fftwf_execute_dft_c2r(inversePlan, raw(in), out.data());
    }

private:
    // Estimated plans are the same on every run; measured ones would make renders differ in their last bits.
    static constexpr unsigned plannerFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

    static fftwf_complex* raw(std::span<Bin> complex) noexcept
    {
        return reinterpret_cast<fftwf_complex*>(complex.data());
    }

    fftwf_plan forwardPlan;
    fftwf_plan inversePlan;
};

void Fft::init(unsigned order)
{
    const std::size_t points = std::size_t{1} << (order % 64);
    samples.assign(points, 0.0f);
    spectrum.assign(points / 2 + 1, {});
    plan = Plan::shared(samples, spectrum);
}

void Fft::forward(std::span<const float> in, std::span<Bin> out) noexcept
{
    assert(in.size() >= size() && out.size() >= bins());
    std::copy_n(in.begin(), size(), samples.begin());
    forwardInPlace();
    std::ranges::copy(spectrum, out.begin());
}

void Fft::inverse(std::span<const Bin> in, std::span<float> out) noexcept
{
    assert(in.size() >= bins() && out.size() >= size());
    std::copy_n(in.begin(), bins(), spectrum.begin());
    inverseInPlace();
    const float scale = inverseScale();
    std::ranges::transform(samples, out.begin(), [scale](float sample) { return sample * scale; });
}

void Fft::forwardInPlace() noexcept
{
    plan->forward(samples, spectrum);
}

void Fft::inverseInPlace() noexcept
{
    spectrum.front().imag(0.0f);
    spectrum.back().imag(0.0f);
    plan->inverse(spectrum, samples);
}

} // namespace bt6::dsp
