#pragma once

#include "models/WipedVector.h"
#include "models/onset/HeaderText.h"
#include "models/onset/OnsetLayout.h"

namespace bt6::kitsense {

/// The onset network's sizes, settings and weights. It never changes once loaded, so any thread may read it.
class OnsetNet {
public:
    struct TensorSlot {
        std::vector<int> shape;
        WipedVector<float> data;
        WipedVector<int> rowMap; ///< Where each logical row is stored.

        const float* row(int logicalRow) const noexcept
        {
            return data.data() + static_cast<std::size_t>(rowMap[logicalRow]) * (data.size() / rowMap.size());
        }
    };

    /// Reads an onset-network section, and lays its tensors and their rows out in a random order.
    /// Throws a model error for anything amiss.
    explicit OnsetNet(fmt::ByteSpan section);

    const OnsetLayout& layout() const noexcept { return sizes; }

    /// A plane's features are (log-mel - mean) / scale.
    float planeMean(int plane) const noexcept { return planeMeans[plane]; }
    float planeScale(int plane) const noexcept { return planeScales[plane]; }

    /// Throws a model error when the network has no such tensor.
    const TensorSlot& tensor(int id) const;

    double thresholdFor(std::string_view stemName, double fallback) const;

    /// What the model says it is fit for; empty when it does not say.
    std::string_view domain() const;

private:
    HeaderText header() const noexcept { return HeaderText(fmt::asText(headerText)); }
    void readHyperparameters();
    void checkHyperparameters() const;
    void readTensors(const std::vector<ExpectedTensor>& listed, fmt::ByteSpan data);

    WipedBytes headerText;
    OnsetLayout sizes;
    WipedVector<float> planeMeans;
    WipedVector<float> planeScales;
    std::vector<TensorSlot> slots;
    WipedVector<int> slotOfId;
};

/// Reads a file that is one onset-network section.
OnsetNet loadOnsetNetFile(const std::string& path);

} // namespace bt6::kitsense
