/*
 * Works out how much room a track window's editor gets and what the window says when it has no
 * editor to show. These are pure functions of their arguments, without shared state. The window's
 * size or the largest AAX view yields a strip or a fit room, and a fit room is then narrowed to
 * the stage's proportions.
 */
#include "ui/editor/ara/TrackWindowRooms.h"

#include "processor/host/StageWindow.h"

#include <algorithm>

namespace bt6::ara {
namespace {

constexpr double wideAspect = 2.4;

} // namespace

bool isWideRoom(int width, int height) noexcept
{
    // 1480 by 600 is wide, since 2.4 * 600 is 1440; 1480 by 920 is not, since that needs 2208.
    return width > 0 && height > 0 && width >= wideAspect * height;
}

RoomModes roomModesFor(bool vst3EventHost, bool reaper, int windowWidth, int windowHeight, double aaxMaxWidth,
                       double aaxMaxHeight) noexcept
{
    RoomModes modes;
    if (vst3EventHost) {
        // Exactly one of the two rooms is switched on here; a window without an area leaves both
        // off.
        if (windowWidth > 0 && windowHeight > 0)
            (isWideRoom(windowWidth, windowHeight) ? modes.strip : modes.fit) = {windowWidth, windowHeight, true};
        return modes;
    }
    // The untold size of -1 fails this test too. Past it only a wide view has an effect: the AAX
    // path never sets a fit room.
    if (reaper || !(aaxMaxWidth > 0 && aaxMaxHeight > 0))
        return modes;
    const int width = static_cast<int>(aaxMaxWidth), height = static_cast<int>(aaxMaxHeight);
    if (isWideRoom(width, height))
        modes.strip = {width, height, true};
    return modes;
}

Room stageSizeIn(Room fit) noexcept
{
    if (!fit.on || fit.width < 1 || fit.height < 1)
        return {};
    // The width is cut down and the height rounded to nearest, then capped by the room. A room of
    // 1000 by 500 gives 500 * 1480 / 920 = 804 wide and (804 * 920 + 740) / 1480 = 500 high.
    const int width = std::min(fit.width, fit.height * StageWindow::designWidth / StageWindow::designHeight);
    const int height = std::min(fit.height, (width * StageWindow::designHeight + StageWindow::designWidth / 2) /
                                                StageWindow::designWidth);
    return {width, height, true};
}

std::string_view trackWindowBanner(bool openElsewhere, HostProfile::Kind host, bool vst3EventHost) noexcept
{
    using Kind = HostProfile::Kind;
    // Comes first because a displaced window needs the click hint whatever its host is.
    if (openElsewhere)
        return "This track is open in another Brontal window. Click here to show it in this one.";
    if (host == Kind::StudioOne)
        return "Add Brontal 6 to an audio event as an Event FX to edit it here.";
    if (host == Kind::Cubase || host == Kind::Nuendo)
        return "Choose Brontal 6 under Audio > Extensions for an audio event to edit it here.";
    if (vst3EventHost)
        return "Apply Brontal 6 to audio as an ARA plug-in to edit it here.";
    return "Choose Brontal 6 in a track's Elastic Audio/ARA menu to edit that track here.";
}

int layoutHostCode(HostProfile::Kind host) noexcept
{
    using Kind = HostProfile::Kind;
    switch (host) {
    case Kind::Cubase: return 1;
    case Kind::Nuendo: return 2;
    case Kind::Samplitude:
    case Kind::Sequoia: return 3;
    case Kind::StudioOne: return 4;
    case Kind::Other:
    case Kind::Reaper: return 0;
    }
    return 0;
}

} // namespace bt6::ara
