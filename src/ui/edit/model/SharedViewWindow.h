#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace bt6::ui::edit {

/// The stretch of the timeline that all views of it show, so that they scroll and zoom together.
class SharedViewWindow {
public:
    struct ViewWindow {
        double samplesPerPixel = 0.0;
        std::int64_t startSample = 0;
        std::int64_t contentSamples = 0;
    };

    const ViewWindow& viewWindow() const noexcept { return window; }

    /// `source` lets a listener tell its own changes from those of others. A negative length keeps the old one.
    void setViewWindow(double samplesPerPixel, std::int64_t startSample, int source, std::int64_t contentSamples)
    {
        if (!(samplesPerPixel > 0.0))
            return;
        if (contentSamples >= 0)
            window.contentSamples = contentSamples;
        if (std::abs(samplesPerPixel - window.samplesPerPixel) < 1e-9 && startSample == window.startSample)
            return;

        window.samplesPerPixel = samplesPerPixel;
        window.startSample = startSample;
        for (const auto& listener : listeners)
            listener(source);
    }

    void addViewWindowListener(std::function<void(int source)> listener) { listeners.push_back(std::move(listener)); }

private:
    ViewWindow window;
    std::vector<std::function<void(int)>> listeners;
};

} // namespace bt6::ui::edit
