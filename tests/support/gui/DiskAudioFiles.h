#pragma once

#include "import/AudioFileReader.h"
#include "ui/qubedit/QubEditDeps.h"

#include <string>

namespace bt6::test {

/// Audio files for the set editor as the tests give them: read from disk, untrimmed, and the chooser answers with
/// `chosen` (the dialog cancelled while it is empty).
struct DiskAudioFiles final : ui::qubedit::AudioFiles {
    std::string chosen;

    explicit DiskAudioFiles(std::string answer = {}) : chosen(std::move(answer)) {}

    void choose(std::function<void(const juce::File&)> answer) override
    {
        answer(chosen.empty() ? juce::File() : juce::File(juce::String::fromUTF8(chosen.c_str())));
    }
    fmt::Result<lib::WavData> read(const juce::File& file) override
    {
        return core::readAudioFile(file.getFullPathName().toStdString());
    }
    std::optional<lib::trim::Thresholds> trimThresholds() override { return std::nullopt; }
};

} // namespace bt6::test
