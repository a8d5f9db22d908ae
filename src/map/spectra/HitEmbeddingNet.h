#pragma once

#include "map/spectra/HitConvolution.h"
#include "map/spectra/HitSpectrum.h"
#include "map/spectra/MelFrontEnd.h"

namespace bt6::map {

/// The parameters of `HitEmbeddingNet`. A new record has the right sizes and is all zeros.
///
/// Trained tables ship in "hit-embedding.bin" (HitEmbeddingFile.h). With zeros every embedding is zero and hits are
/// compared by their spectra alone, whereas untrained random weights would make all hits look alike.
struct HitEmbeddingWeights {
    struct Layer {
        std::vector<float> weights; ///< by output, input, and for a convolution kernel row and column
        std::vector<float> biases;
    };

    HitEmbeddingWeights();

    std::array<Layer, 4> convolutions;
    Layer dense;
    std::vector<float> prototypes; ///< one embedding of unit length for each class

    static constexpr std::size_t tableCount = 11;

    /// Every table in the order in which they are stored: each convolution's weights and biases, the dense layer's,
    /// the prototypes.
    std::array<std::vector<float>*, tableCount> tables() noexcept;
    std::array<const std::vector<float>*, tableCount> tables() const noexcept;
};

/// A small convolutional network that places a hit in a space where drums of one kind lie together.
/// One thread at a time; `evaluate` does not allocate.
class HitEmbeddingNet {
public:
    explicit HitEmbeddingNet(HitEmbeddingWeights parameters = {});

    /// Writes the embedding, at unit length, and then the probabilities of the classes.
    void evaluate(const MelFrontEnd::Tensor& input, std::span<float, spectrumLayout::blockSize> block) noexcept;

private:
    HitEmbeddingWeights weights;
    std::vector<HitConvolution> convolutions;
    std::array<std::vector<float>, 4> activations;
    std::vector<float> pooled;
};

} // namespace bt6::map
