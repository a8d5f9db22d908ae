#pragma once

#include "ara/document/EditLock.h"
#include "ara/document/Roles.h"
#include "ara/model/Document.h"
#include "ara/model/Host.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ara {

struct MusicalContextProperties {
    HostRef hostRef = 0;
};

struct RegionSequenceProperties {
    HostRef hostRef = 0;
    std::string name;
    std::int32_t orderIndex = 0;
    MusicalContext* context = nullptr;
};

struct AudioSourceProperties {
    HostRef hostRef = 0;
    std::string persistentId;
    double sampleRate = 0;
    std::int64_t sampleCount = 0;
    int channelCount = 1;
};

struct AudioModificationProperties {
    HostRef hostRef = 0;
    std::string persistentId;
};

struct PlaybackRegionProperties {
    HostRef hostRef = 0;
    RegionSequence* sequence = nullptr;
    double startInPlaybackSeconds = 0;
    double durationInPlaybackSeconds = 0;
    double startInModificationSeconds = 0;
    double durationInModificationSeconds = 0;
};

/// What the host asks to store: the document, or only some of its objects.
struct StoreObjectsFilter {
    bool documentData = true;
    std::vector<const AudioSource*> audioSources;
    std::vector<const AudioModification*> audioModifications;
};

/// What the host asks to restore: the document, or objects it maps from their archived persistent ids.
struct RestoreObjectsFilter {
    bool documentData = true;
    std::map<std::string, const AudioModification*> modifications;

    const AudioModification* modificationFor(const std::string& archivedId) const;
};

/// The document of one host and its calls. The host makes every change through these operations, on its document
/// thread; each takes the edit lock's writer side while it changes the model, so that renderers reading on the
/// audio thread, which take the reader side, never see half a change. A derived controller hears of the changes
/// through the protected hooks.
class DocumentControllerBase {
public:
    explicit DocumentControllerBase(Host& host) noexcept : hostProgram(host) {}
    virtual ~DocumentControllerBase();

    DocumentControllerBase(const DocumentControllerBase&) = delete;
    DocumentControllerBase& operator=(const DocumentControllerBase&) = delete;

    Host& host() const noexcept { return hostProgram; }
    const Document& document() const noexcept { return doc; }
    EditLock& editLock() noexcept { return lock; }
    /// The renderers that the host has made and not yet destroyed, in the order it made them.
    const std::vector<PlaybackRenderer*>& playbackRenderers() const noexcept { return playbackRendererList; }

    /// @name The host's calls. Document thread.
    /// @{
    void beginEditing();
    void endEditing();

    MusicalContext& createMusicalContext(const MusicalContextProperties& properties);
    /// `flags` says what the change left as it was (`ContentUpdateFlags`).
    void updateMusicalContextContent(MusicalContext& context, std::optional<std::vector<TempoEntry>> tempo,
                                     std::optional<std::vector<BarSignature>> bars, std::uint32_t flags);
    void destroyMusicalContext(MusicalContext& context);

    RegionSequence& createRegionSequence(const RegionSequenceProperties& properties);
    void updateRegionSequenceProperties(RegionSequence& sequence, const RegionSequenceProperties& properties);
    void destroyRegionSequence(RegionSequence& sequence);

    AudioSource& createAudioSource(const AudioSourceProperties& properties);
    void updateAudioSourceProperties(AudioSource& source, const AudioSourceProperties& properties);
    void updateAudioSourceContent(AudioSource& source, std::uint32_t flags);
    void enableAudioSourceSamplesAccess(AudioSource& source, bool enable);
    void deactivateAudioSourceForUndoHistory(AudioSource& source, bool deactivate);
    /// Its modifications and their regions go first.
    void destroyAudioSource(AudioSource& source);

    AudioModification& createAudioModification(AudioSource& source, const AudioModificationProperties& properties,
                                               const AudioModification* toClone = nullptr);
    void updateAudioModificationProperties(AudioModification& modification,
                                           const AudioModificationProperties& properties);
    void deactivateAudioModificationForUndoHistory(AudioModification& modification, bool deactivate);
    void destroyAudioModification(AudioModification& modification);

    PlaybackRegion& createPlaybackRegion(AudioModification& modification, const PlaybackRegionProperties& properties);
    void updatePlaybackRegionProperties(PlaybackRegion& region, const PlaybackRegionProperties& properties);
    void destroyPlaybackRegion(PlaybackRegion& region);

    bool storeObjectsToStream(juce::OutputStream& output, const StoreObjectsFilter* filter);
    bool restoreObjectsFromStream(juce::InputStream& input, const RestoreObjectsFilter* filter);

    /// Either pointer may be null.
    void getPlaybackRegionHeadAndTailTime(const PlaybackRegion& region, double* headSeconds, double* tailSeconds);

    PlaybackRenderer& createPlaybackRenderer();
    EditorRenderer& createEditorRenderer();
    EditorView& createEditorView();
    void destroyPlaybackRenderer(PlaybackRenderer& renderer);
    void destroyEditorRenderer(EditorRenderer& renderer);
    void destroyEditorView(EditorView& view);
    /// @}

    /// @name The plug-in's news for the host. Document or message thread, with the edit lock held.
    /// @{
    void notifyAudioModificationContentChanged(const AudioModification& modification, std::uint32_t flags,
                                               bool notifyHost);
    void notifyPlaybackRegionContentChanged(const PlaybackRegion& region, std::uint32_t flags, bool notifyHost);
    /// @}

protected:
    /// @name Hooks. Document thread; each runs where its name says, around the change.
    /// @{
    virtual void willBeginEditing() {}
    virtual void didEndEditing() {}
    virtual void didAddMusicalContextToDocument(MusicalContext&) {}
    virtual void doUpdateMusicalContextContent(MusicalContext&, std::uint32_t) {}
    virtual void willDestroyMusicalContext(MusicalContext&) {}
    virtual void didAddRegionSequenceToDocument(RegionSequence&) {}
    virtual void willDestroyRegionSequence(RegionSequence&) {}
    virtual void didAddPlaybackRegionToRegionSequence(RegionSequence&, PlaybackRegion&) {}
    virtual void willRemovePlaybackRegionFromRegionSequence(RegionSequence&, PlaybackRegion&) {}
    virtual void didAddAudioSourceToDocument(AudioSource&) {}
    virtual void willRemoveAudioSourceFromDocument(AudioSource&) {}
    virtual void doUpdateAudioSourceContent(AudioSource&, std::uint32_t) {}
    virtual void didEnableAudioSourceSamplesAccess(AudioSource&, bool) {}
    virtual void didDeactivateAudioSourceForUndoHistory(AudioSource&, bool) {}
    virtual void willDestroyAudioSource(AudioSource&) {}
    virtual std::unique_ptr<AudioModification> doCreateAudioModification(AudioSource& source, HostRef hostRef,
                                                                         const AudioModification* toClone);
    virtual void didUpdateAudioModificationProperties(AudioModification&) {}
    virtual void willDestroyAudioModification(AudioModification&) {}
    virtual void didUpdatePlaybackRegionProperties(PlaybackRegion&) {}
    virtual void willDestroyPlaybackRegion(PlaybackRegion&) {}
    virtual bool doStoreObjectsToStream(juce::OutputStream&, const StoreObjectsFilter*) { return false; }
    virtual bool doRestoreObjectsFromStream(juce::InputStream&, const RestoreObjectsFilter*) { return false; }
    virtual std::unique_ptr<PlaybackRenderer> doCreatePlaybackRenderer();
    virtual void doGetPlaybackRegionHeadAndTailTime(const PlaybackRegion&, double* head, double* tail);
    /// @}

    /// For the derived destructor: takes the writer side for good, so that no renderer reads the document again.
    void closeDocument() { lock.close(); }

private:
    void detachRegion(PlaybackRegion& region);
    void removeFromSequence(PlaybackRegion& region);

    Host& hostProgram;
    EditLock lock;
    Document doc;
    std::vector<std::unique_ptr<PlaybackRenderer>> ownedPlaybackRenderers;
    std::vector<PlaybackRenderer*> playbackRendererList;
    std::vector<std::unique_ptr<EditorRenderer>> editorRenderers;
    std::vector<std::unique_ptr<EditorView>> editorViews;
};

} // namespace bt6::ara
