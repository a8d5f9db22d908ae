#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/widgets/text/UserMessages.h"

#include <string>
#include <vector>

namespace bt6::ui::qubedit {

/// Adds audio files to the open set: each is decoded by the bundle's hook and split into its hits, or kept whole
/// as one sample, on the first room channel and the articulation that the filter shows. Remembers the files whose
/// audio the set already held, for one notice. Message thread.
class AudioFileAdding {
public:
    AudioFileAdding(logic::QubEditViewModel& view, const QubEditDeps& deps) : view(view), deps(deps) {}

    /// The number of samples added; 0 when the file cannot be decoded, is silent or is already in the set.
    std::int32_t addAudioFile(const std::string& path, bool split);

    /// The notice for the files that added nothing because the set held their audio; empties the list. Every
    /// field is empty when there were none.
    UserMessage takeDuplicateNotice();

    void forgetDuplicates() { duplicateFiles.clear(); }
    const std::vector<std::string>& duplicates() const { return duplicateFiles; }
    std::int64_t lastHitEnd() const { return lastEnd; }

private:
    logic::SampleTarget target() const;

    logic::QubEditViewModel& view;
    const QubEditDeps& deps;
    std::vector<std::string> duplicateFiles;
    std::int64_t lastEnd = 0;
};

} // namespace bt6::ui::qubedit
