#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/synthed/SynthEditDeps.h"

namespace bt6::ui::editor {

/// Gives the shell the synth editor's hooks for a lane: the lane's synth record, its morph bank and the folders and
/// settings around it. Message thread.
class SynthEditorWiring final : public ViewWiring {
public:
    explicit SynthEditorWiring(EditorContext&);

    synthed::SynthEditDeps makeSynthEditDeps(int lane);

private:
    state::LaneSynthState readSynth(int lane) const;
    void writeSynth(int lane, const state::LaneSynthState&);
    std::string loadMorph(int lane, const std::string& path);
    void applyMorphState(int lane, const reverb::LaneReverbSources::MorphState&);

    EditorContext& editor;
};

/// What a morph path is stored as: without control characters, and at most 4096 characters long.
std::string cleanMorphPath(const std::string& path);

} // namespace bt6::ui::editor
