#pragma once

#include "models/separator/CpuExecutor.h"
#include "models/separator/SeparatorConfig.h"

namespace bt6::kitsense {

/// Lets the bands of each frame attend to one another. Bands have no positions, and nothing is kept between frames.
class BandAttention {
public:
    BandAttention(const SeparatorConfig& config, int participants);

    /// Rows are ordered by band, then frame; an input row holds a query, a key and a value.
    void run(CpuExecutor& executor, const float* queryKeyValue, float* output, int frames);

private:
    struct Scratch {
        std::vector<float> panels;
        std::vector<float> scores;
    };

    /// One head of one frame. Successive bands lie `stride` floats apart.
    struct Head {
        const float* queries;
        const float* keys;
        const float* values;
        int stride;
        float* output;
        int outputStride;
    };

    void attendPacked(KernelLevel level, const Head& head, Scratch& scratch) const noexcept;
    void attendWithBlas(const Head& head, Scratch& scratch) const;

    int bands;
    int width;
    int heads;
    int headWidth;
    float scale;
    std::vector<Scratch> scratches;
};

} // namespace bt6::kitsense
