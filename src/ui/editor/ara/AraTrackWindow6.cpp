/*
 * Shows the editor of the instance that owns a track in the window of a processor bound to the
 * document, or a banner while there is none to show. Timer ticks, new selections, clicks and
 * leaving instances lead to chooseTrack(), which finds the wanted track and its owner and has
 * attach() host the owner's editor as a child. `shownLink`, `hosted` and `openElsewhere` together
 * give the state, which publishStatus() reports when it changes. Room modes decide whether the
 * window follows the editor's size or the editor is centred in the window. createTrackWindow()
 * ties the callbacks to the trace log.
 */
#include "ui/editor/ara/AraTrackWindow6.h"

#include "ara/instance/AaxEditorNotification.h"
#include "ara/instance/InstanceBinding.h"
#include "core/log/Log.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "processor/host/StageWindow.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

namespace bt6::ara {
namespace {

constexpr int tickMs = 200;
constexpr int smallestWidth = 320, smallestHeight = 120, largestSide = 16384;
constexpr int bannerMargin = 24, bannerLines = 3;
constexpr ui::TypeSpec bannerType{14.0f, 400, 0.0f};

enum TraceCode : std::uint16_t {
    statusTrace = 0x0421,
    aaxNoteTrace = 0x0428,
    layoutTrace = 0x042E,
};

std::int64_t numberOf(const Brontal6AudioProcessor* processor)
{
    return processor
               ? static_cast<std::int64_t>(const_cast<Brontal6AudioProcessor*>(processor)->context().instanceNumber())
               : 0;
}

} // namespace

AraTrackWindow6::AraTrackWindow6(Brontal6AudioProcessor& owner, InstanceBinding& bound, Callbacks given, bool eventHost)
    : AudioProcessorEditor(owner), binding(bound), document(bound.document()), callbacks(std::move(given)),
      vst3EventHost(eventHost)
{
    if (auto* view = editorView())
        view->setOpen(true);
    setOpaque(true);
    const auto size = initialTrackWindowSize();
    if (vst3EventHost) {
        setResizable(true, false);
        setResizeLimits(smallestWidth, smallestHeight, largestSide, largestSide);
        // Set before setSize() calls resized(), so that the first size does not count as a resize.
        lastWindowSize = size;
    }
    setSize(size.x, size.y);
    if (document)
        document->instances().addWindow(*this);
    if (auto* view = editorView())
        view->onNewSelection = [this](const ViewSelection&) { chooseTrack(true); };
    chooseTrack(true);
    startTimer(tickMs);
}

AraTrackWindow6::~AraTrackWindow6()
{
    stopTimer();
    // Fetched while `document` is set, as editorView() returns null afterwards. The selection hook
    // holds `this`, so it is cleared first; the hosted editor goes while the document can still be
    // told of it.
    auto* view = editorView();
    if (view)
        view->onNewSelection = nullptr;
    releaseHostedEditor();
    if (document)
        document->instances().removeWindow(*this);
    document = nullptr;
    if (view)
        view->setOpen(false);
}

EditorView* AraTrackWindow6::editorView() const
{
    return document ? binding.editorView() : nullptr;
}

AraTrackWindow6::State AraTrackWindow6::state() const noexcept
{
    if (hosted)
        return State::Hosting;
    return shownLink && openElsewhere ? State::OpenElsewhere : State::Empty;
}

juce::String AraTrackWindow6::bannerText() const
{
    if (hosted)
        return {};
    const auto text = trackWindowBanner(openElsewhere, binding.hostProfile().kind, vst3EventHost);
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Sequences come before the tracks of selected regions. wantedTrack() takes the first one that has
// an owner, so the order is a ranking, and duplicates do not matter to it.
std::vector<TrackIdentity> AraTrackWindow6::selectedTracks() const
{
    std::vector<TrackIdentity> tracks;
    const auto* view = editorView();
    if (!view)
        return tracks;
    const auto& selection = view->selection();
    for (const auto* sequence : selection.regionSequences)
        if (sequence)
            tracks.push_back(sequence->id);
    for (const auto* region : selection.playbackRegions)
        if (region && region->sequence)
            tracks.push_back(region->sequence->id);
    return tracks;
}

bool AraTrackWindow6::isShownTrack(const AraInstanceLink& link) const
{
    // An instance that covers single audio events keys its track by itself, and no sequence has that key.
    const auto track = link.trackIdentity();
    return link.isTrackOwner() && track != noTrack && document->document().findSequence(track) != nullptr;
}

AraInstanceLink* AraTrackWindow6::ownerOf(TrackIdentity track) const
{
    for (auto* link : document->instances().links())
        if (isShownTrack(*link) && link->trackIdentity() == track)
            return link;
    return nullptr;
}

// The first selected track with an owner wins, then the remembered track, then the owner with the
// lowest order key. With owners A (key 2) and B (key 1), a selection of B gives B; with nothing
// selected, a remembered A stays, and without one B is taken.
std::optional<TrackIdentity> AraTrackWindow6::wantedTrack() const
{
    struct Owner {
        TrackIdentity track;
        std::int64_t orderKey;
    };
    std::vector<Owner> owners;
    for (const auto* link : document->instances().links())
        if (isShownTrack(*link))
            owners.push_back({link->trackIdentity(), link->trackOrderKey()});
    if (owners.empty())
        return std::nullopt;

    const auto owned = [&](TrackIdentity track) {
        return std::ranges::any_of(owners, [&](const Owner& owner) { return owner.track == track; });
    };
    for (const auto track : selectedTracks())
        if (owned(track))
            return track;
    if (remembered.valid && owned(remembered.track))
        return remembered.track;
    return std::ranges::min_element(owners, {}, &Owner::orderKey)->track;
}

void AraTrackWindow6::chooseTrack(bool force)
{
    if (!document)
        return;
    const auto track = wantedTrack();
    auto* link = track ? ownerOf(*track) : nullptr;
    if (!link) {
        if (shownLink || hosted) {
            releaseHostedEditor();
            forgetShownTrack();
            repaint();
        }
        publishStatus();
        return;
    }
    // A window whose track is open elsewhere waits for a forced choice, even if the wanted track
    // has changed; otherwise two windows on one track would take the editor from each other at
    // their ticks. An editor already hosted for the same link is kept, forced or not.
    const bool attachNow = link != shownLink ? hosted || !openElsewhere || force : !hosted && (!openElsewhere || force);
    if (attachNow)
        attach(*link, *track);
}

void AraTrackWindow6::attach(AraInstanceLink& link, TrackIdentity track)
{
    releaseHostedEditor();
    shownLink = &link;
    remembered = {track, true};
    // Another window that showed the track lets its editor go here, so that the owner can make one for this window.
    document->claimTrackWindow(*this, link);

    auto* owner = processorOf(link.port());
    // A processor has one active editor, and createEditorIfNeeded() returns it if it exists.
    // Without the check, this window would take ownership of an editor that is held elsewhere.
    auto* made = owner && owner->getActiveEditor() == nullptr ? owner->createEditorIfNeeded() : nullptr;
    if (!made) {
        openElsewhere = true;
        document->instances().forgetShown(*this);
        repaint();
        publishStatus();
        return;
    }
    hosted.reset(made);
    openElsewhere = false;
    addAndMakeVisible(*made);
    // The rooms go first, since without a room mode the window takes the editor's size. The
    // centring is explicit because setSize() does not call resized() when the size stays the same.
    pushRoomsToEditor();
    takeRoomSize();
    centreHostedEditor();
    publishStatus();
    if (vst3EventHost)
        traceLayout();
}

// Leaves `shownLink` and `openElsewhere` alone: the caller decides whether the track is forgotten,
// replaced or marked as open elsewhere.
void AraTrackWindow6::releaseHostedEditor()
{
    if (!hosted)
        return;
    removeChildComponent(hosted.get());
    // Its destructor clears the owner's active editor under the owner's editor lock.
    hosted.reset();
    if (document)
        document->instances().forgetShown(*this);
}

void AraTrackWindow6::forgetShownTrack()
{
    shownLink = nullptr;
    remembered.valid = false;
    openElsewhere = false;
}

void AraTrackWindow6::publishStatus()
{
    auto* shown = shownLink ? processorOf(shownLink->port()) : nullptr;
    const auto now = state();
    // Ticks come here while no track has an owner, so an unchanged state must stay quiet. A change
    // of the order key alone is not reported.
    if (shown == lastShown && now == lastState)
        return;
    lastShown = shown;
    lastState = now;
    if (callbacks.status)
        callbacks.status(shown, shownLink ? shownLink->trackOrderKey() : -1, now);
}

void AraTrackWindow6::paint(juce::Graphics& g)
{
    g.fillAll(ui::themeColour(ui::ThemeColour::background));
    if (hosted || getWidth() <= 2 * bannerMargin || getHeight() <= 2 * bannerMargin)
        return;
    g.setColour(ui::themeColour(ui::ThemeColour::text));
    g.setFont(ui::makeFont(bannerType));
    g.drawFittedText(bannerText(),
                     {bannerMargin, bannerMargin, getWidth() - 2 * bannerMargin, getHeight() - 2 * bannerMargin},
                     juce::Justification::centred, bannerLines, 0.0f);
}

void AraTrackWindow6::resized()
{
    if (vst3EventHost) {
        const juce::Point size{getWidth(), getHeight()};
        if (size != lastWindowSize) {
            ++resizeCount;
            lastWindowSize = size;
        }
        updateRoomModes();
        traceLayout();
    }
    centreHostedEditor();
}

void AraTrackWindow6::childBoundsChanged(juce::Component* child)
{
    if (!hosted || child != hosted.get())
        return;
    // Without a room mode the window follows the editor's size. With one, the editor is centred
    // again; moving it comes back here, which ends once the position no longer changes.
    if (rooms.code() != 0)
        centreHostedEditor();
    else if (child->getWidth() != getWidth() || child->getHeight() != getHeight())
        setSize(child->getWidth(), child->getHeight());
}

void AraTrackWindow6::handleCommandMessage(int command)
{
    if (command != viewNotificationCommand)
        return;
    const auto& properties = getProperties();
    if (properties.contains("bt6.aaxMaxViewW")) {
        aaxMaxWidth = properties.getWithDefault("bt6.aaxMaxViewW", 0.0);
        aaxMaxHeight = properties.getWithDefault("bt6.aaxMaxViewH", 0.0);
    }
    updateRoomModes();
    traceAaxNote(properties.getWithDefault("bt6.aaxNoteType", 0), properties.getWithDefault("bt6.aaxNoteBytes", 0));
}

void AraTrackWindow6::mouseDown(const juce::MouseEvent&)
{
    if (!hosted)
        chooseTrack(true);
}

void AraTrackWindow6::timerCallback()
{
    const bool showing = isShowing();
    // Forces one choice when the window comes into view: hidden at one tick and shown at the next
    // gives true, and the tick after that gives false.
    const bool becameVisible = showing && !wasShowing;
    wasShowing = showing;
    if (std::exchange(firstTickPending, false)) {
        updateRoomModes();
        if (vst3EventHost)
            traceLayout();
        else
            traceAaxNote(0, 0);
    }
    chooseTrack(becameVisible);
}

// The link is about to go, so the pointer to it and the editor made for it are dropped at once.
void AraTrackWindow6::instanceLeaving(AraInstanceLink& link)
{
    if (&link != shownLink)
        return;
    releaseHostedEditor();
    forgetShownTrack();
    publishStatus();
    // The link is still registered while it goes; the next choice runs once it is not.
    juce::MessageManager::callAsync([window = juce::WeakReference<AraTrackWindow6>(this)] {
        if (auto* still = window.get())
            still->chooseTrack(true);
    });
}

// Keeps `shownLink`, so that state() gives OpenElsewhere and not Empty. The flag holds back the
// ticks until a selection, a click or a return into view forces a choice.
void AraTrackWindow6::trackClaimedElsewhere()
{
    releaseHostedEditor();
    openElsewhere = true;
    repaint();
    publishStatus();
}

void AraTrackWindow6::updateRoomModes()
{
    const auto modes = roomModesFor(vst3EventHost, binding.hostProfile().kind == HostProfile::Kind::Reaper, getWidth(),
                                    getHeight(), aaxMaxWidth, aaxMaxHeight);
    if (modes == rooms)
        return;
    // Stored before the size is taken: setSize() can call resized(), which comes back here, and
    // the nested call returns at once if it finds the same modes.
    rooms = modes;
    pushRoomsToEditor();
    takeRoomSize();
    centreHostedEditor();
}

void AraTrackWindow6::pushRoomsToEditor()
{
    auto* editor = dynamic_cast<Brontal6AudioProcessorEditor*>(hosted.get());
    if (!editor)
        return;
    // Both are passed with their `on` flags even when off, so that the editor also hears of a mode
    // that has ended.
    editor->hostRoom().setHostRoom(rooms.strip.width, rooms.strip.height, rooms.strip.on);
    const auto fit = stageSizeIn(rooms.fit);
    editor->hostRoom().setHostFrame(fit.width, fit.height, fit.on);
}

// The strip comes before the fit, and the fit before the editor's own size. With none of them the
// window keeps the size it has.
void AraTrackWindow6::takeRoomSize()
{
    if (rooms.strip.on)
        setSize(rooms.strip.width, rooms.strip.height);
    else if (rooms.fit.on)
        setSize(rooms.fit.width, rooms.fit.height);
    else if (hosted)
        setSize(hosted->getWidth(), hosted->getHeight());
}

void AraTrackWindow6::centreHostedEditor()
{
    if (!hosted)
        return;
    // With a room, the offset stops at 0, so that an editor larger than the window keeps its top
    // left corner in view: in a window 1000 wide, an editor of 800 sits at 100 and one of 1200 at
    // 0.
    if (rooms.code() == 0)
        hosted->setTopLeftPosition(0, 0);
    else
        hosted->setTopLeftPosition(std::max(0, (getWidth() - hosted->getWidth()) / 2),
                                   std::max(0, (getHeight() - hosted->getHeight()) / 2));
}

void AraTrackWindow6::traceLayout()
{
    if (!callbacks.layout)
        return;
    const std::array layout{resizeCount,
                            getWidth(),
                            getHeight(),
                            -1,
                            -1,
                            -1,
                            -1,
                            rooms.code(),
                            hosted ? hosted->getWidth() : -1,
                            hosted ? hosted->getHeight() : -1};
    // Called on each resize and attachment, so only a layout that differs from the last is passed
    // on.
    if (lastLayout == layout)
        return;
    lastLayout = layout;
    callbacks.layout(layout);
}

void AraTrackWindow6::traceAaxNote(int type, int bytes)
{
    if (callbacks.aaxNote)
        callbacks.aaxNote(type, bytes, aaxMaxWidth, aaxMaxHeight, {-1, -1, getWidth(), getHeight(), -1, -1},
                          rooms.strip.on);
}

juce::Point<int> initialTrackWindowSize()
{
    const ui::UiSettings settings;
    StageWindow::Saved saved;
    if (settings.containsKey("ui.window.w"))
        saved = {settings.getIntValue("ui.window.w", StageWindow::designWidth),
                 settings.getIntValue("ui.window.deliberate", 0) == 1};
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto area = display ? display->userArea : juce::Rectangle<int>();
    const int width = computeStageWindow(saved, area.getWidth(), area.getHeight()).width;
    // The height follows from the width in the design's proportions, to the nearest pixel: with a
    // design of 3 by 2, a width of 901 would give 601.
    return {width, static_cast<int>(
                       std::lround(static_cast<double>(width) * StageWindow::designHeight / StageWindow::designWidth))};
}

juce::AudioProcessorEditor* createTrackWindow(Brontal6AudioProcessor& processor)
{
    auto* bound = documentBinding(processor.context().extensions);
    if (!bound || !bound->document())
        return nullptr;
    // The callbacks hold this number by value rather than the processor.
    const auto self = numberOf(&processor);
    const auto& host = bound->hostProfile();
    const auto hostCode = layoutHostCode(host.kind);
    AraTrackWindow6::Callbacks callbacks{
        .status =
            [self](const Brontal6AudioProcessor* shown, std::int64_t orderKey, AraTrackWindow6::State state) {
                log::trace(statusTrace, {self, numberOf(shown), orderKey, static_cast<int>(state)});
            },
        .aaxNote =
            [self](int type, int bytes, double maxWidth, double maxHeight, std::array<int, 6> sizes, bool strip) {
                log::trace(aaxNoteTrace, {self, type, bytes, maxWidth, maxHeight, sizes[0], sizes[1], sizes[2],
                                          sizes[3], sizes[4], sizes[5], strip});
            },
        .layout =
            [self, hostCode](const std::array<int, 10>& layout) {
                diag::TraceArgs args{self};
                for (const int value : layout)
                    args.add(value);
                args.add(hostCode);
                log::trace(layoutTrace, args);
            }};
    const bool eventHost = host.wrapper == HostProfile::Wrapper::Vst3 && bound->bindsPerEvent();
    return new AraTrackWindow6(processor, *bound, std::move(callbacks), eventHost);
}

} // namespace bt6::ara
