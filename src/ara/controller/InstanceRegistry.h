#pragma once

#include "ara/book/TrackBook.h"
#include "ara/controller/AraInstanceLink.h"

#include <map>
#include <optional>
#include <vector>

namespace bt6::ara {

/// An editor window bound to one of the document's tracks.
class TrackWindow {
public:
    virtual ~TrackWindow() = default;

    /// Message thread. The instance whose editor it may show is going.
    virtual void instanceLeaving(AraInstanceLink& link) = 0;
    /// Message thread. Another window now shows its track.
    virtual void trackClaimedElsewhere() = 0;
};

/// The instances bound to a document, in the order they were bound, with the serial each was given, and the track
/// windows with the instance each shows.
///
/// Message thread.
class InstanceRegistry {
public:
    const std::vector<AraInstanceLink*>& links() const noexcept { return linkList; }
    bool contains(const AraInstanceLink& link) const;

    /// Appends the link with the next serial; a registered link keeps its own.
    void add(AraInstanceLink& link);
    void remove(const AraInstanceLink& link);

    /// The serial the link was registered with; for a link that is not, the serial the next one would get.
    std::int64_t serialOf(const AraInstanceLink& link) const;
    std::optional<std::int64_t> registeredSerial(const AraInstanceLink& link) const;
    std::int64_t currentSerial() const noexcept { return nextSerial; }
    /// The link as a claimant of kept tracks: its track and its serial; nobody for null.
    Claimant claimantOf(const AraInstanceLink* link) const;

    void addWindow(TrackWindow& window);
    void removeWindow(const TrackWindow& window);
    const std::vector<TrackWindow*>& windows() const noexcept { return windowList; }
    /// Maps the window to the link; every other window of that link loses it and hears so.
    void claimTrackWindow(TrackWindow& window, AraInstanceLink& link);
    AraInstanceLink* shownBy(const TrackWindow& window) const;
    /// The window stays registered but shows no instance.
    void forgetShown(const TrackWindow& window) { shown.erase(&window); }
    /// The link is going: every window hears so and none shows it any more.
    void forgetWindowsOf(AraInstanceLink& link);

private:
    std::vector<AraInstanceLink*> linkList;
    std::map<const AraInstanceLink*, std::int64_t> serials;
    std::int64_t nextSerial = 0;
    std::vector<TrackWindow*> windowList;
    std::map<const TrackWindow*, AraInstanceLink*> shown;
};

} // namespace bt6::ara
