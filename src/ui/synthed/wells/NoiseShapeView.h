#pragma once

#include "ui/synthed/wells/ResponseWell.h"

namespace bt6::ui::synthed {

/// The response of the noise leg's filter at the session rate. A drag sets NOISE F by its x and NOISE by its height.
/// Its knobs are NOISE F and NOISE.
class NoiseShapeView : public ResponseWell {
public:
    NoiseShapeView();

    void paint(juce::Graphics&) override;
};

} // namespace bt6::ui::synthed
