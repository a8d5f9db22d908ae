#pragma once

#include "ui/qubedit/QubEditDeps.h"

#include <string>
#include <utility>
#include <vector>

namespace bt6::test {

/// A preview for the set editor that records what it was asked to play and reports `head` as its playhead.
struct RecordingPreview final : ui::qubedit::SetPreview {
    std::vector<std::pair<std::string, int>> previews;
    Playhead head;

    void playSample(const std::string& path, int sampleNumber) override { previews.emplace_back(path, sampleNumber); }
    Playhead playhead() override { return head; }
};

} // namespace bt6::test
