/*
 * Builds the callbacks through which a synth editor reads and writes one lane. Access to the synth
 * record and the morph bank takes the editor's state lock, and lane numbers out of range are
 * clamped or answered with an empty result. A morph file goes through loadMorph, which compares
 * the bank before and after the load and records an undo step if it changed; undo and redo come
 * back through applyMorphState.
 */
#include "ui/editor/synth/SynthEditorWiring.h"

#include "engine/lane/Lane.h"
#include "library/folders/LibraryFolders.h"
#include "library/folders/StarterSounds.h"
#include "params/Catalogue.h"
#include "processor/Loadout.h"
#include "ui/editor/synth/MorphBankAction.h"
#include "ui/synthed/logic/WrittenValues.h"

namespace bt6::ui::editor {
namespace {

constexpr std::size_t longestMorphPath = 4096;
constexpr const char* morphPathSetting = "ui.morph.path";

int clampLane(int lane)
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

} // namespace

std::string cleanMorphPath(const std::string& path)
{
    std::string clean;
    // The cast to unsigned matters: where char is signed, the bytes of a non-ASCII UTF-8 name
    // would be negative and fail the test for values above 31.
    for (const char c : path)
        if (const auto byte = static_cast<unsigned char>(c); byte > 31 && byte != 127)
            clean.push_back(c);
    if (clean.size() > longestMorphPath)
        clean.resize(longestMorphPath);
    return clean;
}

SynthEditorWiring::SynthEditorWiring(EditorContext& context) : editor(context)
{
    editor.shell.makeSynthEditDeps = [this](int lane) { return makeSynthEditDeps(lane); };
}

synthed::SynthEditDeps SynthEditorWiring::makeSynthEditDeps(int lane)
{
    auto& processor = editor.processor;
    auto& shared = processor.context();
    synthed::SynthEditDeps deps;
    deps.lane = lane;
    deps.readSynth = [this](int which) { return readSynth(which); };
    deps.writeSynth = [this](int which, const state::LaneSynthState& synth) { writeSynth(which, synth); };
    deps.params = &shared.parameters;
    deps.undoManager = &editor.shell.undoHost;
    deps.morphPath = [this, &shared](int which) {
        const auto lock = editor.lockState();
        return shared.retainedState.synths.morphPaths[static_cast<std::size_t>(clampLane(which))];
    };
    deps.loadMorph = [this](int which, const std::string& path) { return loadMorph(which, path); };
    deps.morphError = [this, &shared](int which) {
        const auto lock = editor.lockState();
        // Unlike the path above, which clamps, a lane out of range has no error to report, so no
        // other lane's error shows up in its place.
        return core::isLane(which) ? shared.reverbs.morphState(which).error : std::string();
    };
    deps.factoryMorphFolder = [] { return lib::factoryMorphFolder(); };
    deps.userMorphFolder = [] { return lib::morphFilesFolder(); };
    deps.lastMorphFolder = [this] { return editor.shell.viewState.getString(morphPathSetting); };
    deps.setLastMorphFolder = [this](const std::string& folder) {
        editor.shell.viewState.setString(morphPathSetting, folder);
    };
    deps.sampleRate = [&shared] { return shared.sampleRate.load(); };
    deps.oneHitSeed = [&shared](int which) {
        return engine::Lane::seedOf(shared.engine.preparedSpec().seed, clampLane(which));
    };
    deps.showMorph = true;
    return deps;
}

state::LaneSynthState SynthEditorWiring::readSynth(int lane) const
{
    const auto lock = editor.lockState();
    auto& shared = editor.processor.context();
    // Reading a lane out of range gives a default record, whereas writeSynth clamps, so a write to
    // lane -1 lands in lane 0.
    if (!core::isLane(lane))
        return {};
    return synthed::logic::withWrittenValues(shared.parameters, lane, shared.compiler.readLaneSynthState(lane));
}

void SynthEditorWiring::writeSynth(int lane, const state::LaneSynthState& synth)
{
    const auto lock = editor.lockState();
    editor.processor.loadout().sync.setLaneSynthState(clampLane(lane), synth);
}

std::string SynthEditorWiring::loadMorph(int requested, const std::string& path)
{
    const int lane = clampLane(requested);
    auto& shared = editor.processor.context();
    const auto lock = editor.lockState();
    // The lock is held from this snapshot to the one after the load, so the comparison sees this
    // load's change.
    const auto before = shared.reverbs.morphState(lane);
    auto error = editor.processor.loadout().strips.loadLaneMorphFile(lane, cleanMorphPath(path));
    const auto after = shared.reverbs.morphState(lane);
    // An unchanged bank leaves no empty step in the undo history. If the state did change, the
    // step is recorded even when the load also returned an error.
    if (after == before)
        return error;

    auto& undo = editor.shell.undoHost;
    auto apply = editor.lifetime.guard(
        [this](int which, const reverb::LaneReverbSources::MorphState& state) { applyMorphState(which, state); });
    undo.record("Morph bank", std::make_unique<MorphBankAction>(lane, after, before, undo.modeContext.get(),
                                                                std::move(apply)));
    return error;
}

// Expects a lane already in range, as loadMorph's clamped one is, because it indexes the path
// array directly. The bank and its retained path change under one lock, so the morphPath hook does
// not answer with the path of another bank.
void SynthEditorWiring::applyMorphState(int lane, const reverb::LaneReverbSources::MorphState& state)
{
    auto& shared = editor.processor.context();
    const auto lock = editor.lockState();
    shared.reverbs.setMorphState(lane, state);
    shared.retainedState.synths.morphPaths[static_cast<std::size_t>(lane)] = state.path;
}

} // namespace bt6::ui::editor
