#pragma once

#include "ui/synthed/wells/ResponseWell.h"

namespace bt6::ui::synthed {

/// The response of the main 24 dB/oct filter pair, with the band that the SWEEP reaches. A drag sets CUTOFF by its x
/// and RESO by its height.
class FilterShapeView : public ResponseWell {
public:
    FilterShapeView();

    void paint(juce::Graphics&) override;
};

} // namespace bt6::ui::synthed
