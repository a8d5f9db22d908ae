/*
 * Climbs the parent chain to the plug-in editor or the topmost component, and makes that the
 * parent of popup menus.
 */
#include "ui/widgets/services/EditorRoot.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::edit {

juce::Component& findEditorRoot(juce::Component& component)
{
    auto* root = &component;
    while (dynamic_cast<juce::AudioProcessorEditor*>(root) == nullptr && root->getParentComponent() != nullptr)
        root = root->getParentComponent();
    return *root;
}

juce::PopupMenu::Options menuOptionsFor(juce::Component& target)
{
    auto& root = findEditorRoot(target);
    // A target that is itself the root gets no parent component for its menu.
    return juce::PopupMenu::Options().withTargetComponent(target).withParentComponent(&root == &target ? nullptr : &root);
}

} // namespace bt6::ui::edit
