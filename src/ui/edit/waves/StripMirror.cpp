/*
 * Keeps a native copy of a software image, sized by rebuild and patched by update, and counts what
 * copying and drawing it cost.
 */
#include "ui/edit/waves/StripMirror.h"

#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/ShiftedImage.h"

namespace bt6::ui::edit {
namespace {

double bytesOf(juce::Rectangle<int> area) noexcept
{
    return static_cast<double>(sizeof(juce::PixelARGB)) * area.getWidth() * area.getHeight();
}

} // namespace

void StripMirror::rebuild(const juce::Image& strip)
{
    // A new image is left uncleared, as the update below overwrites all of it.
    if (!image.isValid() || image.getBounds() != strip.getBounds())
        image = juce::Image(juce::Image::ARGB, strip.getWidth(), strip.getHeight(), false, juce::NativeImageType());
    update(strip, strip.getBounds());
}

void StripMirror::update(const juce::Image& source, juce::Rectangle<int> area)
{
    const auto copied = copyImageRegion(source, image, area);
    if (copied.isEmpty())
        return;
    changedSinceDrawn = true;
    if (stats != nullptr)
        stats->copiedBytes += bytesOf(copied);
}

void StripMirror::drawMirror(juce::Graphics& g, juce::Rectangle<float> destination)
{
    if (!image.isValid() || g.isClipEmpty())
        return;
    paint::drawImageStretched(g, image, destination);
    // The exchange comes first in the test so that the flag is cleared even without stats. Several
    // patches between two draws count as one upload.
    if (std::exchange(changedSinceDrawn, false) && stats != nullptr) {
        ++stats->uploads;
        stats->uploadBytes += bytesOf(image.getBounds());
    }
}

} // namespace bt6::ui::edit
