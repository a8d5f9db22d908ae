#pragma once

#include "midi/NoteMap.h"
#include "midi/TomRangeSong.h"
#include "ui/midiview/ranges/RangeAnalysis.h"
#include "ui/midiview/ranges/ValueWindow.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6Toggle.h"
#include "ui/widgets/services/B6VizService.h"

namespace bt6::ui::midiview {

/// The modal editor of one lane's trigger ranges: three tom pitches or two hi-hat openness values that split the
/// lane's hits into the notes of its articulations, drawn over what the engine hears live. Every edit goes straight
/// into the note map. Message thread.
class TriggerRangeOverlay : public juce::Component, public viz::B6VizService::Client {
public:
    struct Deps {
        int lane = 3; ///< 2 the hi-hat; anything else the toms
        double sampleRate = 44100.0;
        std::function<midi::NoteMap()> getNoteMap;
        std::function<void(const midi::NoteMap&)> setNoteMap;
        /// The note-map changes between these are one undo step "MIDI map".
        std::function<void()> beginEdit;
        std::function<void()> endEdit;
        ClassVizTap* tap = nullptr;
        std::function<void()> close;
        /// Toms only.
        std::function<bool()> getFollowSong;
        std::function<void(bool)> setFollowSong;
        std::function<tomranges::Song()> getSong;
    };

    TriggerRangeOverlay(viz::B6VizService&, Deps);
    ~TriggerRangeOverlay() override;

    const midi::NoteMap& noteMap() const noexcept { return map; }
    /// The rate of the tap's audio, which the spectrogram's pitch axis is drawn at.
    double tapRate() const noexcept { return deps.sampleRate; }
    std::array<float, 3> splits() const noexcept;
    int lineCount() const noexcept { return toms ? 3 : 2; }
    /// The y of a line in the graph.
    float lineY(int line) const noexcept;
    juce::Rectangle<float> graphArea() const noexcept { return graph; }
    bool followAvailable() const noexcept;
    juce::String statusText() const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify(const juce::MouseEvent&, float scale) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void vizTick(double seconds) override;
    bool vizActive() const override;

private:
    enum DragMode { noDrag = 0, lineDrag = 1, panDrag = 2, zoomDrag = 3, scrollDrag = 4 };

    float normalised(float value) const noexcept;
    float valueAt(float t) const noexcept;
    float yOf(float t) const noexcept;
    float positionAtY(float y) const noexcept;
    float valueTop() const noexcept { return graph.getY(); }
    float valueHeight() const noexcept;
    float valueBottom() const noexcept { return valueTop() + valueHeight(); }
    int rangeOf(float value) const noexcept;
    int lineAt(juce::Point<float>) const noexcept;
    void setSplit(int line, float value);
    void writeTomSplits(std::array<float, 3>);
    void decideFollow(int kind, int line);
    void reset();
    void toggled();
    void zoomAround(double position, double factor);
    void zoomFromSlider(float x);
    void scrollTo(float y);
    juce::Rectangle<float> zoomTrack() const noexcept;
    juce::Rectangle<float> scrollThumb() const noexcept;
    juce::Colour rangeColour(int range) const;
    juce::String rangeName(int range) const;
    juce::String rangeNote(int range) const;
    juce::String valueLabel(float value) const;
    void endOpenEdit();

    void paintPlot(juce::Graphics&);
    /// The split lines, kept out of `labelBoxes` (the axis labels), their arrows and values, and the drag pill.
    void paintLines(juce::Graphics&, const std::vector<juce::Rectangle<float>>& labelBoxes);

    viz::B6VizService& ticker;
    Deps deps;
    bool toms;
    midi::NoteMap map;
    tomranges::Song song;
    RangeAnalysis analysis;
    widgets::B6Button resetButton{"RESET", widgets::B6Button::Variant::Raised};
    widgets::B6Button doneButton{"DONE", widgets::B6Button::Variant::Raised};
    std::unique_ptr<widgets::B6Toggle> followToggle;

    ValueWindow window;
    DragMode dragMode = noDrag;
    int draggedLine = -1;
    float grabOffset = 0.0f;
    double panAnchor = 0.0;
    bool followCleared = false;
    bool editOpen = false;
    int hoveredLine = -1;
    bool zoomHover = false, scrollHover = false;

    juce::Rectangle<float> panel, zoomControl, followArea, status, frame, scrollBar, graph, timeArea, songStrip;
    int songRefresh = 0;
    bool lastAuto = false;
    std::array<float, 4> lastStatus{};
};

} // namespace bt6::ui::midiview
