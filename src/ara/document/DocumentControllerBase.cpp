/*
 * Owns the document model, applies the host's edits to it and calls hooks around them. Most
 * creations build the object first, link it in under an edit scope and call their hook once the
 * scope has ended. Destructions call their hook while the object still exists, then unlink and
 * free it under the lock. Sources own modifications and modifications own regions, while
 * sequences, renderers and views hold plain pointers to them. Those pointers have to be cleared
 * before the owner frees the object.
 */
#include "ara/document/DocumentControllerBase.h"

#include <algorithm>

namespace bt6::ara {

namespace {

// Removes a pointer by address and frees nothing; a value that is not in the list changes nothing.
// The cast only matches the list's element type, and the object itself is not touched.
template <typename T>
void eraseValue(std::vector<T*>& list, const T* value)
{
    std::erase(list, const_cast<T*>(value));
}

// Removing the entry destroys the object, so a caller's reference to it dangles afterwards.
// Callers therefore make this their last step.
template <typename T>
void eraseOwned(std::vector<std::unique_ptr<T>>& list, const T* value)
{
    std::erase_if(list, [&](const std::unique_ptr<T>& each) { return each.get() == value; });
}

} // namespace

// Gives null for an id that the host did not map, so a caller has to check before using the
// result.
const AudioModification* RestoreObjectsFilter::modificationFor(const std::string& archivedId) const
{
    const auto found = modifications.find(archivedId);
    return found == modifications.end() ? nullptr : found->second;
}

DocumentControllerBase::~DocumentControllerBase()
{
    // The host destroys its renderers and views first; what it left goes before the document they point into.
    playbackRendererList.clear();
    // The plain pointers were cleared just above, so none of them outlives the renderer it names.
    ownedPlaybackRenderers.clear();
    editorRenderers.clear();
    editorViews.clear();
    // Freeing a source drops just one shared reference to its access object, which another holder
    // may keep, so the access is closed explicitly.
    for (auto& source : doc.sources)
        source->access->close();
}

void DocumentControllerBase::beginEditing()
{
    willBeginEditing();
}

void DocumentControllerBase::endEditing()
{
    didEndEditing();
}

MusicalContext& DocumentControllerBase::createMusicalContext(const MusicalContextProperties& properties)
{
    auto context = std::make_unique<MusicalContext>();
    context->hostRef = properties.hostRef;
    // Taken before the pointer is moved into the document. The object stays at its heap address,
    // so the reference remains good after the move and when the list grows. The other create
    // operations rely on the same thing.
    auto& made = *context;
    {
        const EditScope edit(lock);
        doc.contexts.push_back(std::move(context));
    }
    didAddMusicalContextToDocument(made);
    return made;
}

void DocumentControllerBase::updateMusicalContextContent(MusicalContext& context,
                                                         std::optional<std::vector<TempoEntry>> tempo,
                                                         std::optional<std::vector<BarSignature>> bars,
                                                         std::uint32_t flags)
{
    {
        const EditScope edit(lock);
        // Both values are replaced whatever `flags` says: an absent tempo or bar list clears what
        // the context had. The flags only reach the hook below, which runs after the scope has
        // ended and so finds the new content in place.
        context.tempoEntries = std::move(tempo);
        context.barSignatures = std::move(bars);
    }
    doUpdateMusicalContextContent(context, flags);
}

void DocumentControllerBase::destroyMusicalContext(MusicalContext& context)
{
    willDestroyMusicalContext(context);
    const EditScope edit(lock);
    // Sequences point to their context without owning it, so each one that uses this context is
    // set to null before the context is freed.
    for (auto& sequence : doc.sequences)
        if (sequence->context == &context)
            sequence->context = nullptr;
    eraseOwned(doc.contexts, &context);
}

RegionSequence& DocumentControllerBase::createRegionSequence(const RegionSequenceProperties& properties)
{
    auto sequence = std::make_unique<RegionSequence>();
    sequence->hostRef = properties.hostRef;
    sequence->name = properties.name;
    sequence->orderIndex = properties.orderIndex;
    sequence->context = properties.context;
    auto& made = *sequence;
    {
        const EditScope edit(lock);
        doc.sequences.push_back(std::move(sequence));
    }
    didAddRegionSequenceToDocument(made);
    return made;
}

// Replaces the name, order and context but keeps the `hostRef` given at creation. No hook runs, so
// a derived controller is not told of the change here.
void DocumentControllerBase::updateRegionSequenceProperties(RegionSequence& sequence,
                                                            const RegionSequenceProperties& properties)
{
    const EditScope edit(lock);
    sequence.name = properties.name;
    sequence.orderIndex = properties.orderIndex;
    sequence.context = properties.context;
}

void DocumentControllerBase::destroyRegionSequence(RegionSequence& sequence)
{
    // Runs before the lock is taken and before anything is unlinked, so the hook still finds the
    // sequence with its remaining regions.
    willDestroyRegionSequence(sequence);
    const EditScope edit(lock);
    // A host destroys a sequence's regions first; any it left stay in their modifications without a sequence.
    for (auto* region : sequence.regions)
        region->sequence = nullptr;
    // Editor renderers and views keep plain pointers to sequences, which have to go before the
    // sequence is freed below.
    for (auto& renderer : editorRenderers)
        renderer->removeRegionSequence(sequence);
    for (auto& view : editorViews)
        view->forget(sequence);
    eraseOwned(doc.sequences, &sequence);
}

AudioSource& DocumentControllerBase::createAudioSource(const AudioSourceProperties& properties)
{
    auto source = std::make_unique<AudioSource>();
    source->hostRef = properties.hostRef;
    source->persistentId = properties.persistentId;
    source->sampleRate = properties.sampleRate;
    source->sampleCount = properties.sampleCount;
    source->channelCount = properties.channelCount;
    // The access object receives its own copy of the rate, length and channel count, apart from
    // the fields set above. A later change has to reach both.
    source->access = std::make_shared<SourceAccess>(
        hostProgram, properties.hostRef,
        SourceAccess::Shape{properties.sampleRate, properties.sampleCount, properties.channelCount});
    auto& made = *source;
    {
        const EditScope edit(lock);
        doc.sources.push_back(std::move(source));
    }
    didAddAudioSourceToDocument(made);
    return made;
}

void DocumentControllerBase::updateAudioSourceProperties(AudioSource& source, const AudioSourceProperties& properties)
{
    const EditScope edit(lock);
    source.persistentId = properties.persistentId;
    source.sampleRate = properties.sampleRate;
    source.sampleCount = properties.sampleCount;
    source.channelCount = properties.channelCount;
    // Updated in the same edit scope as the fields, so a reader holding the lock does not find the
    // source and its access disagreeing.
    source.access->setShape({properties.sampleRate, properties.sampleCount, properties.channelCount});
}

void DocumentControllerBase::updateAudioSourceContent(AudioSource& source, std::uint32_t flags)
{
    // The bit says that the samples stayed the same, so a clear bit means they changed: `flags` of
    // 0 signals a change. The access hears of it before the hook, which can then already rely on
    // it.
    if ((flags & signalUnchanged) == 0)
        source.access->signalChanged();
    doUpdateAudioSourceContent(source, flags);
}

void DocumentControllerBase::enableAudioSourceSamplesAccess(AudioSource& source, bool enable)
{
    {
        // The source's flag and its access switch together under one scope. The hook follows
        // outside it, when both already show the new state.
        const EditScope edit(lock);
        source.sampleAccessEnabled = enable;
        source.access->setSampleAccess(enable);
    }
    didEnableAudioSourceSamplesAccess(source, enable);
}

void DocumentControllerBase::deactivateAudioSourceForUndoHistory(AudioSource& source, bool deactivate)
{
    {
        const EditScope edit(lock);
        source.deactivated = deactivate;
    }
    didDeactivateAudioSourceForUndoHistory(source, deactivate);
}

void DocumentControllerBase::destroyAudioSource(AudioSource& source)
{
    // Each call removes the last entry, which shrinks the list until the loop ends; iterating over
    // the list instead would break as it changes. With two modifications, the second goes with its
    // regions, then the first, and only then do the source's own hooks run. No edit scope is held
    // here, because the nested calls run hooks and take their own.
    while (!source.modifications.empty())
        destroyAudioModification(*source.modifications.back());
    willRemoveAudioSourceFromDocument(source);
    willDestroyAudioSource(source);
    const EditScope edit(lock);
    // Closed while the source still exists; the next line frees it and drops its reference to the
    // access.
    source.access->close();
    eraseOwned(doc.sources, &source);
}

// The base version ignores the modification to clone and makes a plain one. An override can return
// a derived type and copy from the original. It has to set `source`, because destroying the
// modification finds its owning list through that pointer.
std::unique_ptr<AudioModification> DocumentControllerBase::doCreateAudioModification(AudioSource& source,
                                                                                     HostRef hostRef,
                                                                                     const AudioModification*)
{
    auto modification = std::make_unique<AudioModification>();
    modification->hostRef = hostRef;
    modification->source = &source;
    return modification;
}

AudioModification& DocumentControllerBase::createAudioModification(AudioSource& source,
                                                                   const AudioModificationProperties& properties,
                                                                   const AudioModification* toClone)
{
    // The hook runs before the persistent id is set and before the modification is in the source's
    // list, so an override can see neither. No further hook follows the insertion.
    auto modification = doCreateAudioModification(source, properties.hostRef, toClone);
    modification->persistentId = properties.persistentId;
    auto& made = *modification;
    const EditScope edit(lock);
    source.modifications.push_back(std::move(modification));
    return made;
}

void DocumentControllerBase::updateAudioModificationProperties(AudioModification& modification,
                                                               const AudioModificationProperties& properties)
{
    {
        const EditScope edit(lock);
        modification.persistentId = properties.persistentId;
    }
    didUpdateAudioModificationProperties(modification);
}

void DocumentControllerBase::deactivateAudioModificationForUndoHistory(AudioModification& modification,
                                                                       bool deactivate)
{
    const EditScope edit(lock);
    modification.deactivated = deactivate;
}

void DocumentControllerBase::destroyAudioModification(AudioModification& modification)
{
    // Regions go first, from the back, each through the full destroy path, so that sequences,
    // renderers and views drop them before the modification that owns them is freed.
    while (!modification.regions.empty())
        destroyPlaybackRegion(*modification.regions.back());
    willDestroyAudioModification(modification);
    const EditScope edit(lock);
    eraseOwned(modification.source->modifications, &modification);
}

PlaybackRegion& DocumentControllerBase::createPlaybackRegion(AudioModification& modification,
                                                             const PlaybackRegionProperties& properties)
{
    auto region = std::make_unique<PlaybackRegion>();
    region->hostRef = properties.hostRef;
    region->modification = &modification;
    region->startInPlaybackSeconds = properties.startInPlaybackSeconds;
    region->durationInPlaybackSeconds = properties.durationInPlaybackSeconds;
    region->startInModificationSeconds = properties.startInModificationSeconds;
    region->durationInModificationSeconds = properties.durationInModificationSeconds;
    auto& made = *region;
    {
        const EditScope edit(lock);
        modification.regions.push_back(std::move(region));
        // The sequence is set and the region listed in it under the same scope, so a reader sees
        // both links or neither. A region without a sequence is still owned by its modification.
        made.sequence = properties.sequence;
        if (made.sequence)
            made.sequence->regions.push_back(&made);
    }
    // A region made without a sequence triggers no hook here; the hook comes later, if an update
    // places it in one.
    if (made.sequence)
        didAddPlaybackRegionToRegionSequence(*made.sequence, made);
    return made;
}

// Does nothing for a region without a sequence. Otherwise the hook runs first, outside the lock,
// while the region is still linked both ways; then both links are cut in one scope. The region
// itself lives on in its modification.
void DocumentControllerBase::removeFromSequence(PlaybackRegion& region)
{
    if (!region.sequence)
        return;
    willRemovePlaybackRegionFromRegionSequence(*region.sequence, region);
    const EditScope edit(lock);
    eraseValue(region.sequence->regions, &region);
    region.sequence = nullptr;
}

void DocumentControllerBase::updatePlaybackRegionProperties(PlaybackRegion& region,
                                                            const PlaybackRegionProperties& properties)
{
    // Worked out before anything changes, since the removal below sets the region's sequence to
    // null. Going from sequence A to B runs the removal hook for A, sets the times and links B in
    // one scope, then runs the hook for B and the update hook. With the same sequence, only the
    // update hook runs.
    const bool moved = region.sequence != properties.sequence;
    if (moved)
        removeFromSequence(region);
    {
        const EditScope edit(lock);
        region.startInPlaybackSeconds = properties.startInPlaybackSeconds;
        region.durationInPlaybackSeconds = properties.durationInPlaybackSeconds;
        region.startInModificationSeconds = properties.startInModificationSeconds;
        region.durationInModificationSeconds = properties.durationInModificationSeconds;
        if (moved && properties.sequence) {
            region.sequence = properties.sequence;
            region.sequence->regions.push_back(&region);
        }
    }
    // After a move to no sequence this is null, so the region has left its old sequence and no add
    // hook follows.
    if (moved && region.sequence)
        didAddPlaybackRegionToRegionSequence(*region.sequence, region);
    didUpdatePlaybackRegionProperties(region);
}

// Clears every plain pointer to the region that renderers and views hold. The caller must already
// hold an edit scope, as the editor renderers and views take none themselves. The playback
// renderers open a second scope inside it, so this path relies on scopes nesting on one thread.
void DocumentControllerBase::detachRegion(PlaybackRegion& region)
{
    for (auto* renderer : playbackRendererList)
        renderer->removePlaybackRegion(region);
    for (auto& renderer : editorRenderers)
        renderer->removePlaybackRegion(region);
    for (auto& view : editorViews)
        view->forget(region);
}

void DocumentControllerBase::destroyPlaybackRegion(PlaybackRegion& region)
{
    // Leaving the sequence comes first, so the destroy hook already finds the region without one,
    // though still in its modification and in the renderers. Detaching has to come before the last
    // line, which frees the region.
    removeFromSequence(region);
    willDestroyPlaybackRegion(region);
    const EditScope edit(lock);
    detachRegion(region);
    eraseOwned(region.modification->regions, &region);
}

bool DocumentControllerBase::storeObjectsToStream(juce::OutputStream& output, const StoreObjectsFilter* filter)
{
    return doStoreObjectsToStream(output, filter);
}

bool DocumentControllerBase::restoreObjectsFromStream(juce::InputStream& input, const RestoreObjectsFilter* filter)
{
    return doRestoreObjectsFromStream(input, filter);
}

void DocumentControllerBase::getPlaybackRegionHeadAndTailTime(const PlaybackRegion& region, double* headSeconds,
                                                              double* tailSeconds)
{
    doGetPlaybackRegionHeadAndTailTime(region, headSeconds, tailSeconds);
}

// The default for a controller without tails: both times are 0, and a null pointer is skipped, so
// a host can ask for just one of them.
void DocumentControllerBase::doGetPlaybackRegionHeadAndTailTime(const PlaybackRegion&, double* head, double* tail)
{
    if (head)
        *head = 0;
    if (tail)
        *tail = 0;
}

std::unique_ptr<PlaybackRenderer> DocumentControllerBase::doCreatePlaybackRenderer()
{
    return std::make_unique<PlaybackRenderer>(*this);
}

PlaybackRenderer& DocumentControllerBase::createPlaybackRenderer()
{
    auto renderer = doCreatePlaybackRenderer();
    auto& made = *renderer;
    // One list owns the renderer, and the other holds the plain pointer that `playbackRenderers()`
    // gives out. Both are filled in the same order and must be changed together.
    ownedPlaybackRenderers.push_back(std::move(renderer));
    playbackRendererList.push_back(&made);
    return made;
}

EditorRenderer& DocumentControllerBase::createEditorRenderer()
{
    // The list owns the renderer through a pointer, so the returned reference stays good when the
    // list grows, until the host destroys the renderer.
    return *editorRenderers.emplace_back(std::make_unique<EditorRenderer>(*this));
}

EditorView& DocumentControllerBase::createEditorView()
{
    return *editorViews.emplace_back(std::make_unique<EditorView>(*this));
}

void DocumentControllerBase::destroyPlaybackRenderer(PlaybackRenderer& renderer)
{
    // The plain pointer goes first, so the list given out by `playbackRenderers()` does not name a
    // renderer that is already freed.
    eraseValue(playbackRendererList, &renderer);
    eraseOwned(ownedPlaybackRenderers, &renderer);
}

void DocumentControllerBase::destroyEditorRenderer(EditorRenderer& renderer)
{
    eraseOwned(editorRenderers, &renderer);
}

void DocumentControllerBase::destroyEditorView(EditorView& view)
{
    eraseOwned(editorViews, &view);
}

void DocumentControllerBase::notifyAudioModificationContentChanged(const AudioModification& modification,
                                                                   std::uint32_t flags, bool notifyHost)
{
    // The host knows the object by its own `hostRef`, not by our address. With `notifyHost` false,
    // nothing is sent.
    if (notifyHost)
        hostProgram.audioModificationContentChanged(modification.hostRef, flags);
}

void DocumentControllerBase::notifyPlaybackRegionContentChanged(const PlaybackRegion& region, std::uint32_t flags,
                                                                bool notifyHost)
{
    if (notifyHost)
        hostProgram.playbackRegionContentChanged(region.hostRef, flags);
}

void PlaybackRenderer::addPlaybackRegion(PlaybackRegion& region)
{
    // Taken because the audio thread may be reading the list under the reader side. Adding a
    // region that is already listed changes nothing, so each region is listed once.
    const EditScope edit(controller.editLock());
    if (std::ranges::find(regions, &region) == regions.end())
        regions.push_back(&region);
}

void PlaybackRenderer::removePlaybackRegion(const PlaybackRegion& region)
{
    const EditScope edit(controller.editLock());
    eraseValue(regions, &region);
}

void PlaybackRenderer::prepareToPlay(double, int, int, bool) {}

void PlaybackRenderer::releaseResources() {}

// The base renderer makes no sound: both overloads leave the buffer as it came and return false.
bool PlaybackRenderer::processBlock(juce::AudioBuffer<float>&, bool, const juce::AudioPlayHead::PositionInfo&) noexcept
{
    return false;
}

bool PlaybackRenderer::processBlock(juce::AudioBuffer<double>&, bool, const juce::AudioPlayHead::PositionInfo&) noexcept
{
    return false;
}

void EditorRenderer::addPlaybackRegion(PlaybackRegion& region)
{
    if (std::ranges::find(regions, &region) == regions.end())
        regions.push_back(&region);
}

// Also called for regions that this renderer was not given, since a destroyed region is removed
// from every renderer; it then changes nothing.
void EditorRenderer::removePlaybackRegion(const PlaybackRegion& region)
{
    eraseValue(regions, &region);
}

void EditorRenderer::addRegionSequence(RegionSequence& sequence)
{
    if (std::ranges::find(sequences, &sequence) == sequences.end())
        sequences.push_back(&sequence);
}

void EditorRenderer::removeRegionSequence(const RegionSequence& sequence)
{
    eraseValue(sequences, &sequence);
}

void EditorView::notifySelection(ViewSelection selection)
{
    // Stored before the callback runs, so a listener that reads the view's current selection finds
    // the new one. The callback gets the stored value because the argument has been moved from.
    current = std::move(selection);
    if (onNewSelection)
        onNewSelection(current);
}

// Drops the region from the stored selection without calling the listener, so the selection can
// shrink or become empty with no notice. The rest of it stays as it was.
void EditorView::forget(const PlaybackRegion& region)
{
    eraseValue(current.playbackRegions, &region);
}

void EditorView::forget(const RegionSequence& sequence)
{
    eraseValue(current.regionSequences, &sequence);
}

} // namespace bt6::ara
