#include "ui/midiview/TriggerRangeOverlay.h"

#include "core/Utf8.h"
#include "dsp/math/UnitRange.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::midiview {
namespace {

constexpr float lowestHz = 60.0f, highestHz = 340.0f;
constexpr float pitchSpan = 5.6666665f;
constexpr std::array<float, 3> defaultTomSplits{115.0f, 155.0f, 210.0f};
constexpr std::array<float, 2> defaultHatSplits{0.465f, 0.798f};
constexpr TypeSpec capsType = type::caps;

const std::array tomTicks{340, 320, 300, 280, 260, 240, 220, 200, 190, 180, 170,
                          160, 150, 140, 130, 120, 110, 100, 90,  80,  70,  60};

} // namespace

TriggerRangeOverlay::TriggerRangeOverlay(viz::B6VizService& vizService, Deps given)
    : ticker(vizService), deps(std::move(given)), toms(deps.lane != 2), analysis(toms, deps.sampleRate)
{
    const auto title = toms ? "Tom trigger ranges" : "Hi-hat trigger ranges";
    setName(title);
    setTitle(title);
    setWantsKeyboardFocus(true);
    setOpaque(false);

    if (deps.getNoteMap)
        map = deps.getNoteMap();
    resetButton.setTooltip("Every split back to its default");
    doneButton.setTooltip("Close (Esc)");
    resetButton.onClick = [this] { reset(); };
    doneButton.onClick = [this] {
        if (deps.close)
            deps.close();
    };
    addAndMakeVisible(resetButton);
    addAndMakeVisible(doneButton);
    if (followAvailable()) {
        followToggle = std::make_unique<widgets::B6Toggle>("Fit to song");
        followToggle->setTooltip("When this is on, the lines follow the toms in your song");
        followToggle->setToggleState(deps.getFollowSong(), juce::dontSendNotification);
        followToggle->onClick = [this] { toggled(); };
        addAndMakeVisible(*followToggle);
        resetButton.setTooltip("Give the lines back to the song");
    }
    if (toms && deps.getSong)
        song = deps.getSong();
    analysis.attach(deps.tap);
    ticker.addClient(this);
}

TriggerRangeOverlay::~TriggerRangeOverlay()
{
    ticker.removeClient(this);
    endOpenEdit();
    analysis.detach();
}

bool TriggerRangeOverlay::followAvailable() const noexcept
{
    return toms && deps.getFollowSong && deps.setFollowSong;
}

void TriggerRangeOverlay::endOpenEdit()
{
    // A gesture left open would swallow every later change of the map into one step that is never recorded.
    if (std::exchange(editOpen, false) && deps.endEdit)
        deps.endEdit();
}

// ---- values and axes ----

std::array<float, 3> TriggerRangeOverlay::splits() const noexcept
{
    return toms ? map.tomSplits : std::array{map.hatSplits[0], map.hatSplits[1], 0.0f};
}

float TriggerRangeOverlay::normalised(float value) const noexcept
{
    return toms ? std::log(std::clamp(value, lowestHz, highestHz) / lowestHz) / std::log(highestHz / lowestHz)
                : std::clamp(value, 0.0f, 1.0f);
}

float TriggerRangeOverlay::valueAt(float t) const noexcept
{
    return toms ? lowestHz * std::pow(pitchSpan, t) : t;
}

float TriggerRangeOverlay::valueHeight() const noexcept
{
    const float h = graph.getHeight();
    return toms ? h : std::max(h - (0.16f * h + 6.0f), 0.0f);
}

float TriggerRangeOverlay::yOf(float t) const noexcept
{
    const float height = valueHeight();
    return graph.getY() + height - static_cast<float>((t - window.lo) / window.span()) * height;
}

float TriggerRangeOverlay::positionAtY(float y) const noexcept
{
    return static_cast<float>((graph.getY() + valueHeight() - y) / std::max(valueHeight(), 1.0f) * window.span() +
                              window.lo);
}

float TriggerRangeOverlay::lineY(int line) const noexcept
{
    return yOf(normalised(splits()[static_cast<std::size_t>(line)]));
}

int TriggerRangeOverlay::rangeOf(float value) const noexcept
{
    if (toms)
        return dsp::zoneOfValue(value, map.tomSplits);
    const float openness = std::max(value, 0.0f);
    return map.hatSplits[0] > openness ? 0 : openness < map.hatSplits[1] ? 1 : 2;
}

juce::Colour TriggerRangeOverlay::rangeColour(int range) const
{
    static constexpr int tomLanes[] = {0, 1, 3, 4}, hatLanes[] = {4, 1, 0};
    return Theme::instance().laneColour(toms ? tomLanes[std::clamp(range, 0, 3)] : hatLanes[std::clamp(range, 0, 2)]);
}

juce::String TriggerRangeOverlay::rangeName(int range) const
{
    static const char* const tomNames[] = {"FLOOR", "LOW", "MID", "HIGH"};
    static const char* const hatNames[] = {"CLOSED", "HALF", "OPEN"};
    return toms ? tomNames[std::clamp(range, 0, 3)] : hatNames[std::clamp(range, 0, 2)];
}

juce::String TriggerRangeOverlay::rangeNote(int range) const
{
    return logic::noteName(toms ? map.tomNotes[static_cast<std::size_t>(std::clamp(range, 0, 3))]
                                : map.hatNotes[static_cast<std::size_t>(std::clamp(range, 0, 2))]);
}

juce::String TriggerRangeOverlay::valueLabel(float value) const
{
    return toms ? juce::String(std::lround(value)) + " Hz" : juce::String(value, 2);
}

int TriggerRangeOverlay::lineAt(juce::Point<float> point) const noexcept
{
    const float top = graph.getY(), bottom = graph.getY() + valueHeight();
    const bool inGraph = point.x >= graph.getX() && point.x < graph.getRight() && point.y >= top - 8.0f &&
                         point.y < bottom + 8.0f;
    const bool inLabels = point.x >= graph.getRight() && point.x < scrollBar.getX() && point.y >= top - 8.0f &&
                          point.y <= bottom + 8.0f;
    if (!inGraph && !inLabels)
        return -1;
    int best = -1;
    float nearest = 7.0f;
    for (int line = 0; line < lineCount(); ++line) {
        const float y = lineY(line);
        if (y < top - 4.0f || y > bottom + 4.0f)
            continue;
        const float distance = std::abs(y - point.y);
        if (distance < nearest) {
            nearest = distance;
            best = line;
        }
    }
    return best;
}

// ---- edits ----

void TriggerRangeOverlay::writeTomSplits(std::array<float, 3> pitches)
{
    map.setTomSplits(pitches);
}

void TriggerRangeOverlay::setSplit(int line, float value)
{
    if (toms) {
        auto pitches = map.tomSplits;
        pitches[static_cast<std::size_t>(std::clamp(line, 0, 2))] = std::clamp(value, 70.0f, 320.0f);
        writeTomSplits(pitches);
    } else {
        auto pair = std::pair{map.hatSplits[0], map.hatSplits[1]};
        (line <= 0 ? pair.first : pair.second) = std::clamp(value, 0.0f, 1.0f);
        pair = dsp::clampUnitRange(pair);
        map.hatSplits = {pair.first, pair.second};
        map.preset = midi::NoteMapPreset::Custom;
    }
    if (deps.setNoteMap)
        deps.setNoteMap(map);
}

void TriggerRangeOverlay::decideFollow(int kind, int line)
{
    if (deps.getSong)
        song = deps.getSong();
    auto chosen = map.tomSplits;
    bool follow = true, apply = true;
    switch (kind) {
    case 1: chosen = song.fitFound ? song.toms.splitsHz : defaultTomSplits; break;
    case 2: {
        if (song.fitFound) {
            chosen = song.toms.splitsHz;
        } else {
            const auto index = static_cast<std::size_t>(std::clamp(line, 0, 2));
            chosen[index] = defaultTomSplits[index];
        }
        break;
    }
    case 3:
        apply = song.fitFound;
        if (song.fitFound)
            chosen = song.toms.splitsHz;
        break;
    default: follow = apply = false; break;
    }
    deps.setFollowSong(follow);
    if (followToggle)
        followToggle->setToggleState(follow, juce::dontSendNotification);
    if (apply) {
        writeTomSplits(chosen);
        if (deps.setNoteMap)
            deps.setNoteMap(map);
    }
}

void TriggerRangeOverlay::reset()
{
    if (followAvailable()) {
        if (deps.beginEdit)
            deps.beginEdit();
        decideFollow(1, 0);
        if (deps.endEdit)
            deps.endEdit();
    } else {
        if (toms) {
            writeTomSplits(defaultTomSplits);
        } else {
            const auto pair = dsp::clampUnitRange({defaultHatSplits[0], defaultHatSplits[1]});
            map.hatSplits = {pair.first, pair.second};
            map.preset = midi::NoteMapPreset::Custom;
        }
        if (deps.setNoteMap)
            deps.setNoteMap(map);
    }
    repaint();
}

void TriggerRangeOverlay::toggled()
{
    if (deps.beginEdit)
        deps.beginEdit();
    decideFollow(followToggle->getToggleState() ? 3 : 4, 0);
    if (deps.endEdit)
        deps.endEdit();
    repaint();
}

// ---- view ----

void TriggerRangeOverlay::zoomAround(double position, double factor)
{
    window.zoomAround(position, factor);
    repaint();
}

juce::Rectangle<float> TriggerRangeOverlay::zoomTrack() const noexcept
{
    const float left = zoomControl.getX() + textWidth("ZOOM", capsType) + 12.0f;
    const float right = zoomControl.getRight() - (textWidth("8.0x", {10.0f, 700, 0.0f}) + 12.0f);
    const float width = std::max(right - left, 0.0f);
    return {left, zoomControl.getCentreY() - 2.0f, width, 4.0f};
}

void TriggerRangeOverlay::zoomFromSlider(float x)
{
    const auto track = zoomTrack();
    const double c = std::clamp((x - track.getX()) / std::max(track.getWidth(), 1.0f), 0.0f, 1.0f);
    window.zoomTo(c);
    repaint();
}

juce::Rectangle<float> TriggerRangeOverlay::scrollThumb() const noexcept
{
    const double span = window.span();
    const float e = valueHeight();
    const float height = std::max(static_cast<float>(span) * e, 20.0f);
    const float y = valueTop() + static_cast<float>((1.0 - window.hi) / std::max(1.0 - span, 1e-9)) * (e - height);
    const float width = std::min(scrollBar.getWidth(), 6.0f);
    return {scrollBar.getCentreX() - width / 2.0f, y, width, height};
}

void TriggerRangeOverlay::scrollTo(float y)
{
    const double span = window.span();
    const auto thumb = scrollThumb();
    const double f =
        std::clamp((y - grabOffset - valueTop()) / std::max(valueHeight() - thumb.getHeight(), 1.0f), 0.0f, 1.0f);
    window.moveHighTo(1.0 - (1.0 - span) * f);
    repaint();
}

// ---- ticks ----

void TriggerRangeOverlay::vizTick(double seconds)
{
    const bool autoFlag = toms ? map.tomAuto : map.hatAuto;
    const std::array<float, 4> statusBits{followToggle ? static_cast<float>(followToggle->getToggleState()) : 0.0f,
                                          static_cast<float>(song.liveInput), static_cast<float>(song.fitFound),
                                          static_cast<float>(song.toms.count)};
    if (dragMode != lineDrag) {
        if (deps.getNoteMap)
            map = deps.getNoteMap();
        if (followToggle)
            followToggle->setToggleState(deps.getFollowSong(), juce::dontSendNotification);
    }
    if (toms && deps.getSong && ++songRefresh % 15 == 0)
        song = deps.getSong();
    analysis.drain(seconds);

    RangeAnalysis::Painted now{.map = map,
                               .song = song,
                               .lo = window.lo,
                               .hi = window.hi,
                               .dragMode = dragMode,
                               .toggle = followToggle && followToggle->getToggleState()};
    if (analysis.needsRepaint(now, timeArea.getWidth(), timeArea.getRight()))
        repaint(frame.toNearestInt().expanded(2));
    if (autoFlag != lastAuto || statusBits != lastStatus)
        repaint(status.toNearestInt());
    lastAuto = autoFlag;
    lastStatus = statusBits;
}

bool TriggerRangeOverlay::vizActive() const
{
    return isShowing();
}

// ---- gestures ----

void TriggerRangeOverlay::mouseDown(const juce::MouseEvent& event)
{
    const auto point = event.position;
    if (!panel.contains(point)) {
        if (deps.close)
            deps.close();
        return;
    }
    if (zoomTrack().expanded(4.0f, 6.0f).contains(point)) {
        dragMode = zoomDrag;
        zoomFromSlider(point.x);
        return;
    }
    if (window.zoomed() && scrollBar.contains(point)) {
        const auto thumb = scrollThumb();
        grabOffset = point.y >= thumb.getY() && point.y <= thumb.getBottom() ? point.y - thumb.getY()
                                                                            : thumb.getHeight() / 2.0f;
        dragMode = scrollDrag;
        scrollTo(point.y);
        return;
    }
    if (const int line = lineAt(point); line >= 0) {
        if (deps.beginEdit)
            deps.beginEdit();
        editOpen = true;
        dragMode = lineDrag;
        draggedLine = line;
        followCleared = false;
        grabOffset = point.y - lineY(line);
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        return;
    }
    const auto valueArea = graph.withHeight(valueHeight());
    if (window.zoomed() && valueArea.contains(point)) {
        dragMode = panDrag;
        panAnchor = positionAtY(point.y);
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    }
}

void TriggerRangeOverlay::mouseDrag(const juce::MouseEvent& event)
{
    const auto point = event.position;
    switch (dragMode) {
    case lineDrag: {
        const float y = std::clamp(point.y - grabOffset, valueTop(), valueBottom());
        const float t = std::clamp(positionAtY(y), 0.0f, 1.0f);
        float value = valueAt(t);
        const float gap = toms ? 2.0f : 0.01f;
        const auto current = splits();
        if (draggedLine > 0)
            value = std::max(value, current[static_cast<std::size_t>(draggedLine - 1)] + gap);
        if (draggedLine < lineCount() - 1)
            value = std::min(value, current[static_cast<std::size_t>(draggedLine + 1)] - gap);
        if (toms && followAvailable() && !followCleared) {
            followCleared = true;
            deps.setFollowSong(false);
            followToggle->setToggleState(false, juce::dontSendNotification);
        }
        setSplit(draggedLine, value);
        repaint();
        break;
    }
    case panDrag: {
        window.moveLowTo(panAnchor - ((valueBottom() - point.y) / std::max(valueHeight(), 1.0f)) * window.span());
        repaint();
        break;
    }
    case zoomDrag: zoomFromSlider(point.x); break;
    case scrollDrag: scrollTo(point.y); break;
    default: break;
    }
}

void TriggerRangeOverlay::mouseUp(const juce::MouseEvent& event)
{
    if (dragMode == lineDrag) {
        if (deps.setNoteMap)
            deps.setNoteMap(map);
        endOpenEdit();
    }
    dragMode = noDrag;
    draggedLine = -1;
    setMouseCursor(lineAt(event.position) >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                               : juce::MouseCursor::NormalCursor);
    repaint();
}

void TriggerRangeOverlay::mouseDoubleClick(const juce::MouseEvent& event)
{
    dragMode = noDrag;
    if (const int line = lineAt(event.position); line >= 0) {
        if (!toms)
            setSplit(line, defaultHatSplits[static_cast<std::size_t>(std::clamp(line, 0, 1))]);
        else if (followAvailable())
            decideFollow(2, line);
        else
            setSplit(line, defaultTomSplits[static_cast<std::size_t>(std::clamp(line, 0, 2))]);
        // Closes the gesture that the press of the double click opened.
        editOpen = false;
        if (deps.endEdit)
            deps.endEdit();
    } else if (graph.withHeight(valueHeight()).contains(event.position)) {
        window.reset();
    }
    repaint();
}

void TriggerRangeOverlay::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (frame.contains(event.position) && wheel.deltaY != 0.0f)
        zoomAround(positionAtY(event.position.y), std::pow(2.0, 2.0 * wheel.deltaY));
}

void TriggerRangeOverlay::mouseMagnify(const juce::MouseEvent& event, float scale)
{
    if (frame.contains(event.position) && scale > 0.0f)
        zoomAround(positionAtY(event.position.y), scale);
}

void TriggerRangeOverlay::mouseMove(const juce::MouseEvent& event)
{
    const int line = lineAt(event.position);
    const bool overZoom = zoomTrack().expanded(4.0f, 6.0f).contains(event.position);
    const bool overScroll = window.zoomed() && scrollBar.contains(event.position);
    if (line == hoveredLine && overZoom == zoomHover && overScroll == scrollHover)
        return;
    hoveredLine = line;
    zoomHover = overZoom;
    scrollHover = overScroll;
    setMouseCursor(line >= 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void TriggerRangeOverlay::mouseExit(const juce::MouseEvent&)
{
    hoveredLine = -1;
    zoomHover = scrollHover = false;
    repaint();
}

bool TriggerRangeOverlay::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.isKeyCode(juce::KeyPress::escapeKey) && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown()) {
        endOpenEdit();
        if (deps.close)
            deps.close();
        return true;
    }
    return false;
}

// ---- layout ----

void TriggerRangeOverlay::resized()
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float panelW = std::max(std::min(w - 32.0f, 1040.0f), 0.0f);
    const float panelH = std::max(std::min(h - 32.0f, 640.0f), 0.0f);
    panel = {static_cast<float>(getWidth() / 2) - panelW / 2.0f, static_cast<float>(getHeight() / 2) - panelH / 2.0f,
             panelW, panelH};
    const float x = panel.getX() + 16.0f, cw = std::max(panelW - 32.0f, 0.0f);
    const float hh = std::min(std::max(panelH - 32.0f, 0.0f), 40.0f);
    const float rowY = panel.getY() + 16.0f + (hh - 28.0f) / 2.0f;

    float right = x + cw;
    const float doneW = static_cast<float>(doneButton.bestWidth());
    doneButton.setBounds(juce::Rectangle<float>(right - doneW, rowY, doneW, 28.0f).toNearestInt());
    right -= doneW + 10.0f;
    const float resetW = static_cast<float>(resetButton.bestWidth());
    resetButton.setBounds(juce::Rectangle<float>(right - resetW, rowY, resetW, 28.0f).toNearestInt());
    right -= resetW + 14.0f;
    const float zoomW = std::min(158.0f, std::max(right - x, 0.0f));
    zoomControl = {right - zoomW, rowY, zoomW, 28.0f};
    if (followToggle) {
        const float areaW = std::min(textWidth("FIT TO SONG", capsType) + 12.0f + 44.0f,
                                     std::max(zoomControl.getX() - 18.0f - x, 0.0f));
        followArea = {zoomControl.getX() - 18.0f - areaW, rowY, areaW, 28.0f};
        const float labelW = textWidth("FIT TO SONG", capsType) + 12.0f;
        const auto toggleSlot = followArea.withTrimmedLeft(std::min(labelW, followArea.getWidth()));
        followToggle->setBounds(juce::Rectangle<float>(44.0f, 24.0f).withCentre(toggleSlot.getCentre()).toNearestInt());
    }

    const float bodyTop = panel.getY() + 16.0f + hh + 10.0f;
    const float bodyBottom = panel.getBottom() - 16.0f;
    status = {x, bodyBottom - 30.0f, cw, 30.0f};
    frame = {x, bodyTop, cw, std::max(status.getY() - 8.0f - bodyTop, 0.0f)};
    const auto inner = frame.reduced(10.0f, 8.0f);
    scrollBar = {inner.getRight() - 9.0f, inner.getY(), 9.0f, inner.getHeight()};
    const float labelColumnX = scrollBar.getX() - 3.0f - 64.0f;
    graph = {inner.getX(), inner.getY(), std::max(labelColumnX - inner.getX(), 0.0f), inner.getHeight()};
    if (toms && deps.getSong) {
        songStrip = graph.withTrimmedLeft(std::max(graph.getWidth() - 96.0f, 0.0f));
        timeArea = graph.withRight(songStrip.getX() - 6.0f);
    } else {
        songStrip = {};
        timeArea = graph;
    }
}

// ---- painting ----

juce::String TriggerRangeOverlay::statusText() const
{
    if (!(toms ? map.tomAuto : map.hatAuto))
        return core::utf8("AUTO is off for this lane \u2014 switch it on to classify hits into these ranges.");
    if (toms && followAvailable()) {
        if (followToggle && !followToggle->getToggleState())
            return "You set these lines. RESET gives them back to the song.";
        if (song.liveInput)
            return "In Live mode the lines stay where they are. Drum and Kit mode fit them to the song.";
        if (song.fitFound)
            return "The lines sit between the " + juce::String(song.toms.count) + " toms Brontal hears in this song.";
        return "Play the song and the lines will move between the toms Brontal hears.";
    }
    if (analysis.attached())
        return toms ? core::utf8("Play the song \u2014 each detected tom lands at its pitch, in its range.")
                    : core::utf8("Play the song \u2014 each detected hi-hat lands at its measured openness.");
    return "No engine tap attached.";
}

void TriggerRangeOverlay::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::scrim));
    if (!g.getClipBounds().toFloat().intersects(panel.expanded(6.0f)))
        return;
    if (panel.reduced(Theme::cardRadius).contains(g.getClipBounds().toFloat())) {
        g.setColour(themeColour(ThemeColour::popup));
        g.fillRect(g.getClipBounds());
    } else {
        paintSoftShadow(g, panel, Theme::cardRadius);
        fillAndStrokeThemed(g, panel, Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    }
    const float titleLimit =
        followToggle ? std::min(0.55f * panel.getWidth(), followArea.getX() - 18.0f - (panel.getX() + 18.0f))
                     : 0.55f * panel.getWidth();
    paintText(g, toms ? "TOM TRIGGER RANGES" : "HI-HAT TRIGGER RANGES", type::title, ThemeColour::textStrong,
              juce::Rectangle<float>(panel.getX() + 18.0f, panel.getY() + 8.0f, 0.42f * panel.getWidth(), 18.0f)
                  .toNearestInt(),
              juce::Justification::centredLeft, Overflow::Ellipsis);
    juce::String subtitle = "Drag the lines to set where hits split into floor, low, mid and high toms.";
    if (!toms)
        subtitle = "Drag the lines to set where hits split into closed, pedal and open hi-hats.";
    else if (followToggle && followToggle->getToggleState() && !song.liveInput)
        subtitle = "The lines sit between the toms in your song. Drag one to set them yourself.";
    paintText(g, subtitle, type::body, ThemeColour::text,
              juce::Rectangle<float>(panel.getX() + 18.0f, panel.getY() + 27.0f, std::max(titleLimit, 0.0f), 18.0f)
                  .toNearestInt(),
              juce::Justification::centredLeft, Overflow::Ellipsis);

    paintText(g, "ZOOM", capsType, ThemeColour::textMuted, zoomControl.toNearestInt());
    const auto track = zoomTrack();
    g.setColour(themeColour(ThemeColour::faint));
    g.fillRoundedRectangle(track, 2.0f);
    const double span = window.span();
    const float fill = std::max(track.getWidth() * static_cast<float>(std::log(1.0 / span) / std::log(8.0)),
                                track.getHeight());
    g.setColour(themeColour(ThemeColour::accent).withMultipliedAlpha(zoomHover || dragMode == zoomDrag ? 0.85f : 0.6f));
    g.fillRoundedRectangle(track.withWidth(fill), 2.0f);
    g.setColour(themeColour(ThemeColour::thumb));
    g.fillEllipse(juce::Rectangle<float>(14.0f, 14.0f).withCentre({track.getX() + fill, track.getCentreY()}));
    paintText(g, juce::String(1.0 / span, 1) + "x", {10.0f, 700, 0.0f}, ThemeColour::textMuted,
              zoomControl.toNearestInt(), juce::Justification::centredRight);
    if (followToggle)
        paintText(g, "FIT TO SONG", capsType, ThemeColour::textMuted, followArea.toNearestInt());

    paintPlot(g);

    paintText(g, statusText(), {13.0f, 400, 0.0f}, ThemeColour::text, status.withTrimmedLeft(2.0f).toNearestInt());
    paintText(g,
              core::utf8("Scroll to zoom \u00B7 double-click a line to reset \u00B7 saved in the note map \u00B7 Esc "
                         "closes"),
              {13.0f, 400, 0.0f}, ThemeColour::textMuted, status.toNearestInt(), juce::Justification::centredRight);
}

void TriggerRangeOverlay::paintPlot(juce::Graphics& g)
{
    const float radius = std::min(frame.getHeight() / 2.0f, Theme::cornerRadius);
    fillAndStrokeThemed(g, frame, radius, ThemeColour::plot, ThemeColour::outline);
    juce::Graphics::ScopedSaveState saved(g);
    juce::Path clip;
    clip.addRoundedRectangle(frame.reduced(1.0f), std::max(radius - 1.0f, 0.0f));
    g.reduceClipRegion(clip);

    const auto shown = analysis.visibleColumns(timeArea.getWidth());
    const auto counter = analysis.columnCount();
    if (toms && shown > 0) {
        // The ring's columns, newest at the right edge, in one or two pieces.
        const int first = static_cast<int>((counter - shown) % RangeAnalysis::columns);
        const int firstPiece = std::min<int>(static_cast<int>(shown), RangeAnalysis::columns - first);
        const float top = yOf(1.0f), bottom = yOf(0.0f);
        const float left = timeArea.getRight() - static_cast<float>(shown);
        const auto& image = analysis.spectrogram();
        g.drawImage(image.getClippedImage({first, 0, firstPiece, RangeAnalysis::imageRows}),
                    juce::Rectangle<float>(left, top, static_cast<float>(firstPiece), bottom - top),
                    juce::RectanglePlacement::stretchToFit, false);
        if (firstPiece < shown)
            g.drawImage(image.getClippedImage({0, 0, static_cast<int>(shown) - firstPiece, RangeAnalysis::imageRows}),
                        juce::Rectangle<float>(left + static_cast<float>(firstPiece), top,
                                               static_cast<float>(shown - firstPiece), bottom - top),
                        juce::RectanglePlacement::stretchToFit, false);
    } else if (!toms) {
        const float stripBottom = graph.getBottom();
        const float stripHeight = graph.getHeight() - valueHeight() - 6.0f;
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(graph.getX(), valueBottom() + 3.0f, graph.getWidth(), 1.0f);
        g.setColour(themeColour(ThemeColour::laneHat, 0xD9));
        for (std::int64_t i = 0; i < shown; ++i) {
            const auto column = counter - shown + i;
            const float level = analysis.levels()[static_cast<std::size_t>(column % RangeAnalysis::columns)];
            if (level <= 0.0001f)
                continue;
            const float bar = std::clamp((20.0f * std::log10(std::max(level, 1e-6f)) + 60.0f) / 60.0f, 0.0f, 1.0f) *
                              std::max(stripHeight, 0.0f);
            g.fillRect(timeArea.getRight() - static_cast<float>(shown - i), stripBottom - bar, 1.0f, bar);
        }
    }

    // Axis ticks, at least 16 pixels apart.
    std::vector<std::pair<float, juce::String>> ticks;
    const auto addTick = [&](float t, juce::String label) {
        const float y = yOf(t);
        if (y < valueTop() + 4.0f || y > valueBottom() - 2.0f)
            return;
        if (!ticks.empty() && std::abs(y - ticks.back().first) < 16.0f)
            return;
        ticks.emplace_back(y, std::move(label));
    };
    if (toms)
        for (const int hz : tomTicks)
            addTick(normalised(static_cast<float>(hz)), juce::String(hz));
    else
        for (int n = 125; n >= 5; n -= 5)
            addTick(static_cast<float>(n) / 127.0f, "CC " + juce::String(n));
    g.setColour(themeColour(ThemeColour::outline, 0xBF));
    for (const auto& [y, label] : ticks)
        g.fillRect(graph.getX(), std::floor(y), graph.getWidth(), 1.0f);

    const auto current = splits();
    for (int range = 0; range <= lineCount(); ++range) {
        const float lower = range == 0 ? 0.0f : normalised(current[static_cast<std::size_t>(range - 1)]);
        const float upper = range == lineCount() ? 1.0f : normalised(current[static_cast<std::size_t>(range)]);
        const float top = std::max(yOf(upper), valueTop()), bottom = std::min(yOf(lower), valueBottom());
        if (bottom <= top)
            continue;
        g.setColour(rangeColour(range).withAlpha(static_cast<std::uint8_t>(0x57)));
        g.fillRect(graph.getX(), top, graph.getWidth(), bottom - top);
        if (bottom - top > 16.0f) {
            g.setColour(rangeColour(range));
            g.setFont(makeFont({10.5f, 700, 0.0f}).withExtraKerningFactor(1.0f / 7.0f));
            g.drawText(rangeNote(range) + core::utf8("  \u00B7  ") + rangeName(range),
                       juce::Rectangle<float>(graph.getX() + 52.0f, top + 3.0f, std::max(graph.getWidth() - 104.0f, 0.0f),
                                              std::min(std::max(bottom - top - 6.0f, 0.0f), 14.0f)),
                       juce::Justification::topLeft, true);
        }
    }

    if (!songStrip.isEmpty()) {
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(songStrip.getX() - 3.5f, graph.getY(), 1.0f, graph.getHeight());
        paintText(g, "SONG", capsType, ThemeColour::textMuted,
                  juce::Rectangle<float>(songStrip.getX(), songStrip.getY() + 2.0f, songStrip.getWidth(), 14.0f)
                      .toNearestInt(),
                  juce::Justification::centred);
        for (std::size_t i = 0; i < song.hitPitches.size() && i < song.hitPlaces.size(); ++i) {
            const float x = songStrip.getX() + 2.4f + std::max(songStrip.getWidth() - 4.8f, 0.0f) *
                                                          std::clamp(song.hitPlaces[i], 0.0f, 1.0f);
            const float y = yOf(normalised(song.hitPitches[i]));
            if (y < valueTop() - 2.4f || y > valueBottom() + 2.4f)
                continue;
            g.setColour(rangeColour(rangeOf(song.hitPitches[i])).withAlpha(static_cast<std::uint8_t>(0xE6)));
            g.fillEllipse(x - 2.4f, y - 2.4f, 4.8f, 4.8f);
        }
    }

    for (int i = 0; i < analysis.hitCount(); ++i) {
        const auto& seen = analysis.hit(i);
        const float x = timeArea.getRight() - static_cast<float>(static_cast<double>(counter) - seen.column);
        if (x < timeArea.getX() - 8.0f || x > timeArea.getRight() + 8.0f)
            continue;
        const bool pitched = !toms || seen.value > 0.0f;
        float y = pitched ? yOf(normalised(seen.value))
                          : (yOf(normalised(map.tomSplits[1])) + yOf(normalised(map.tomSplits[2]))) / 2.0f;
        if (!pitched)
            y = std::clamp(y, valueTop(), valueBottom());
        if (y < valueTop() - 6.0f || y > valueBottom() + 6.0f)
            continue;
        const int range = seen.rangeIndex >= 0 ? seen.rangeIndex : rangeOf(seen.value);
        const auto c = rangeColour(range);
        const float r = 3.2f + 2.8f * std::clamp(seen.strength, 0.0f, 1.0f);
        if (!toms) {
            g.setColour(c.withAlpha(static_cast<std::uint8_t>(0xA6)));
            g.fillRect(x - 0.75f, y, 1.5f, std::max(valueBottom() - y, 0.0f));
        }
        g.setColour(c);
        if (pitched)
            g.fillEllipse(x - r, y - r, 2.0f * r, 2.0f * r);
        else
            g.drawEllipse(x - r, y - r, 2.0f * r, 2.0f * r, 1.5f);
        const double age = (analysis.now() - seen.timeSeen) / 0.45;
        if (age >= 0.0 && age < 1.0) {
            const float a = static_cast<float>(age);
            const float ring = 14.0f * a + r;
            g.setColour(c.withAlpha((1.0f - a) * 0.8f));
            g.drawEllipse(x - ring, y - ring, 2.0f * ring, 2.0f * ring, 1.4f);
            g.setColour(themeColour(ThemeColour::textStrong).withAlpha((1.0f - 0.6f * a) * 0.9f));
            g.setFont(makeFont(capsType));
            g.drawText(rangeNote(range), juce::Rectangle<float>(x - 30.0f, y - r - 18.0f, 60.0f, 14.0f),
                       juce::Justification::centred, false);
        }
    }

    const auto tickFont = makeFont({10.5f, 400, 0.0f});
    std::vector<juce::Rectangle<float>> labelBoxes;
    for (const auto& [y, label] : ticks)
        labelBoxes.emplace_back(graph.getX(), y - 12.0f, 5.0f + std::min(textWidth(label, tickFont), 48.0f), 12.0f);
    paintLines(g, labelBoxes);

    g.setColour(themeColour(ThemeColour::text, 0xF2));
    g.setFont(tickFont);
    for (const auto& [y, label] : ticks)
        g.drawText(label, juce::Rectangle<float>(graph.getX() + 4.0f, y - 12.0f, 48.0f, 12.0f),
                   juce::Justification::bottomLeft, false);

    if (window.zoomed()) {
        const auto thumb = scrollThumb();
        g.setColour(themeColour(ThemeColour::outlineHover)
                        .withAlpha(scrollHover || dragMode == scrollDrag ? 1.0f : 0x99 / 255.0f));
        g.fillRoundedRectangle(thumb, std::min(thumb.getWidth() / 2.0f, Theme::pillRadius));
    }
}

void TriggerRangeOverlay::paintLines(juce::Graphics& g, const std::vector<juce::Rectangle<float>>& labelBoxes)
{
    const int active = draggedLine >= 0 ? draggedLine : hoveredLine;
    const auto current = splits();
    std::array<float, 3> labelY{};
    for (int line = 0; line < lineCount(); ++line)
        labelY[static_cast<std::size_t>(line)] = lineY(line);
    for (int pass = 0; pass < 4; ++pass)
        for (int line = 1; line < lineCount(); ++line) {
            auto& above = labelY[static_cast<std::size_t>(line)];
            auto& below = labelY[static_cast<std::size_t>(line - 1)];
            if (below - above < 14.0f) {
                const float middle = (above + below) / 2.0f;
                above = middle - 7.0f;
                below = middle + 7.0f;
            }
        }
    const auto lineColour = [active](int line) {
        return line == active ? themeColour(ThemeColour::accent).withAlpha(0.95f)
                              : themeColour(ThemeColour::thumb).withAlpha(0.8f);
    };
    const auto inGraph = [this](float y) { return y >= graph.getY() - 1.0f && y <= graph.getBottom() + 1.0f; };
    {
        juce::Graphics::ScopedSaveState saved(g);
        for (const auto& box : labelBoxes)
            g.excludeClipRegion(box.toNearestIntEdges());
        for (int line = 0; line < lineCount(); ++line) {
            const float y = lineY(line);
            if (!inGraph(y))
                continue;
            const float thickness = line == active ? 2.0f : 1.2f;
            g.setColour(lineColour(line));
            g.fillRect(graph.getX(), y - thickness / 2.0f, graph.getWidth(), thickness);
        }
    }
    for (int line = 0; line < lineCount(); ++line) {
        if (!inGraph(lineY(line)))
            continue;
        const bool lit = line == active;
        g.setColour(lineColour(line));
        const float ly = labelY[static_cast<std::size_t>(line)];
        juce::Path arrow;
        arrow.addTriangle(graph.getRight() + 2.0f, ly - 4.0f, graph.getRight() + 2.0f, ly + 4.0f,
                          graph.getRight() + 9.0f, ly);
        g.fillPath(arrow);
        g.setColour(themeColour(lit ? ThemeColour::textStrong : ThemeColour::text));
        g.setFont(makeFont({10.0f, 700, 0.0f}));
        g.drawText(valueLabel(current[static_cast<std::size_t>(line)]),
                   juce::Rectangle<float>(graph.getRight() + 12.0f, ly - 7.0f, 50.0f, 14.0f),
                   juce::Justification::centredLeft, false);
    }
    if (draggedLine >= 0) {
        const auto text = rangeName(draggedLine) + " / " + rangeName(draggedLine + 1) + core::utf8("  \u2014  ") +
                          valueLabel(current[static_cast<std::size_t>(draggedLine)]);
        const float width = textWidth(text, type::buttonSmall) + 16.0f;
        const auto pill = juce::Rectangle<float>(graph.getCentreX() - width / 2.0f,
                                                 std::max(lineY(draggedLine) - 26.0f, graph.getY() + 2.0f), width, 22.0f);
        g.setColour(themeColour(ThemeColour::background, 0xF2));
        g.fillRoundedRectangle(pill, std::min(11.0f, Theme::cornerRadius));
        paintText(g, text, type::buttonSmall, ThemeColour::textStrong, pill.toNearestInt(), juce::Justification::centred);
    }
}

} // namespace bt6::ui::midiview
