/*
 * Gives the hit editor the names of the samples in each lane's set and runs the chooser that pins
 * the selected hit to one of them. Names are cached for each lane together with the set's path, so
 * a set is opened again only after that path changes or the entry is forgotten. The chooser sits
 * as a child over the edit view, and its close request is posted rather than carried out at once.
 * Closing then removes it and flushes the model's changes.
 */
#include "ui/editor/edit/HitSampleChoice.h"

#include "core/Utf8.h"
#include "processor/Brontal6AudioProcessor.h"
#include "sources/preview/PreviewPlayer.h"
#include "ui/edit/EditView.h"
#include "ui/editor/EditorContext.h"
#include "ui/qubedit/chooser/SampleChooser.h"

#include <algorithm>

namespace bt6::ui::editor {

HitSampleChoice::HitSampleChoice(EditorContext& shared, SessionAccess& session, edit::EditView& hitEditor)
    : editor(shared), access(session), view(hitEditor)
{}

HitSampleChoice::~HitSampleChoice()
{
    // Comes first, so that no posted close can reach this object while it is being taken apart.
    lifetime.end();
    if (chooser)
        view.removeChildComponent(chooser.get());
}

std::string HitSampleChoice::lanePath(int lane) const
{
    // The path is copied out under the session lock, so callers may go on to read the file without
    // holding it.
    const auto lock = access.lock();
    const state::LaneQubRecord& record = access.context.retainedState.laneSets[lane];
    return record.present ? record.path : std::string();
}

void HitSampleChoice::forgetNames(int lane)
{
    // An emptied path differs from that of a present set, which makes the next labelOf read it
    // again.
    if (core::isLane(lane))
        names[lane] = {};
}

qubedit::QubEditDeps HitSampleChoice::depsFor(int lane) const
{
    // The set as the set editor would open it: a lane that plays an audio file names the set made from it.
    if (editor.shell.makeQubEditDeps)
        return editor.shell.makeQubEditDeps(lane, false);
    return {.qubPath = lanePath(lane), .lane = lane, .preview = &editor.processor.previewPlayer()};
}

juce::String HitSampleChoice::labelOf(int lane, int sampleNumber)
{
    const juce::String fallback = "#" + juce::String(sampleNumber);
    if (!core::isLane(lane))
        return fallback;
    Names& known = names[lane];
    // The path is stored before the set is opened. A set that fails to open therefore keeps its
    // "#n" labels and is not tried again for each readout.
    if (const std::string path = lanePath(lane); path != known.path) {
        // The set is read once for each path: its samples are named as the set editor names them.
        known = {path, {}};
        const auto deps = depsFor(lane);
        qubedit::logic::QubEditViewModel set;
        const bool opened =
            !deps.qubPath.empty() &&
            (deps.legacyModel != nullptr ? set.openLegacy(deps.legacyModel, deps.qubPath)
                                         : set.openFile(deps.qubPath, qubedit::logic::standardReadLimits()));
        if (opened) {
            const auto& model = set.model;
            for (const auto& band : model.bands) {
                std::vector<const qubedit::logic::Sample*> members;
                for (const auto& sample : model.samples)
                    if (sample.bandId == band.id && model.isLive(sample.uid))
                        members.push_back(&sample);
                // The label depends on the sample's place among the live members of its band, so
                // they are sorted before they are counted. The key is the source index plus one:
                // index 0 is found as sample 1.
                std::ranges::sort(members, {}, &qubedit::logic::Sample::orderKey);
                for (std::size_t i = 0; i < members.size(); ++i)
                    known.labels[members[i]->sourceIndex + 1] = model.sampleLabel(*members[i], i);
            }
        }
    }
    const auto found = known.labels.find(sampleNumber);
    return found != known.labels.end() ? core::utf8(found->second) : fallback;
}

void HitSampleChoice::openChooser()
{
    if (chooser || view.model.selectedHit() == nullptr)
        return;
    const int lane = view.model.currentLane();
    const edit::SelectedHitSample sample = view.model.selectedHitSample();
    qubedit::SampleChooserDeps deps;
    deps.deps = depsFor(lane);
    // A negative index would turn into a huge number in the unsigned cast, so it becomes 0.
    deps.currentSample = static_cast<std::uint32_t>(std::max(sample.sampleIndex, 0));
    deps.hasChoice = sample.choiceSet;
    deps.onChoose = [this](int number) { view.model.pinSampleOfSelectedHit(number); };
    // The chooser finishes the click or key that closed it before it goes.
    deps.onClose = [this] { lifetime.post([this] { closeChooser(); }); };
    chooser = std::make_unique<qubedit::SampleChooser>(std::move(deps));
    view.addAndMakeVisible(*chooser);
    chooser->setBounds(view.getLocalBounds());
    chooser->toFront(true);
}

void HitSampleChoice::closeChooser()
{
    // A close posted twice finds no chooser the second time and does nothing.
    if (!chooser)
        return;
    view.removeChildComponent(chooser.get());
    chooser.reset();
    view.model.flushChanges();
}

} // namespace bt6::ui::editor
