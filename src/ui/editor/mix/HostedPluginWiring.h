#pragma once

#include "hosting/BTPluginHost.h"
#include "hosting/PluginScanClient.h"
#include "ui/editor/EditorContext.h"

namespace bt6::ui::mix {
class MixView;
class SessionMixBackend;
} // namespace bt6::ui::mix

namespace bt6::ui::editor {

/// Ties the master strip's hosting box to the hosted plug-in: the picker, the plug-in's own window and the output mix.
/// Message thread.
class HostedPluginWiring {
public:
    HostedPluginWiring(EditorContext&, mix::MixView&, mix::SessionMixBackend&, BTPluginHost&);
    ~HostedPluginWiring();

    /// Closes the plug-in's window, which goes with the editor.
    void editorClosing();

    /// The picker's actions, as its buttons call them once the click has returned.
    void choose(const juce::PluginDescription&);
    void remove();

private:
    void openPicker();
    std::unique_ptr<juce::Component> makeOutputMix(viz::B6VizService&);
    void setPluginOn(bool on);
    void refreshPluginRow();

    EditorContext& editor;
    mix::MixView& view;
    mix::SessionMixBackend& backend;
    BTPluginHost& host;
    std::unique_ptr<PluginScanClient> pluginScanClient;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::editor
