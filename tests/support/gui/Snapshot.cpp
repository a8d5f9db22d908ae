/*
 * Renders a component to an image and writes it out as a PNG.
 */
#include "support/gui/Snapshot.h"

#include "support/PrivateHome.h"

namespace bt6::test {

juce::Image saveSnapshot(juce::Component& component, const juce::String& name, float scale)
{
    const auto image = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
    const auto file = juce::File(buildPath("screenshots")).getChildFile(name + ".png");
    // FileOutputStream appends to an existing file, so the old picture has to go first. create()
    // also makes the missing folders.
    file.deleteFile();
    file.create();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return image;
}

} // namespace bt6::test
