/*
 * Connects the master strip's hosting box with the plug-in host through callbacks. A click in the
 * box opens the output mix, the plug-in's window or the picker, and the picker's answer comes back
 * later through `choose()` or `remove()`. Both of these change the host first and then bring the
 * `master.plugin.on` parameter into line. Changes reported by the host redraw the strip. The shell
 * and the host each hold a callback into this object, which the destructor takes back.
 */
#include "ui/editor/mix/HostedPluginWiring.h"

#include "core/log/Log.h"
#include "params/host/ParameterTree.h"
#include "ui/editor/mix/SessionMixBackend.h"
#include "ui/mix/MixView.h"
#include "ui/mix/hosted/PluginPickerModal.h"
#include "ui/mix/hosted/PmixModal.h"
#include "ui/mix/master/MasterStrip.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t {
    OutputMixWithoutPlugin = 2320,
    PluginEditorAsked = 2321,
    PluginPickerAsked = 2322,
    PluginRemoved = 2323,
    PluginChosen = 2324,
    PluginSwitchedOn = 2325,
};

constexpr const char* hostingOnId = "master.plugin.on";
constexpr const char* scanThreadName = "bt6 plugin scan";

} // namespace

HostedPluginWiring::HostedPluginWiring(EditorContext& context, mix::MixView& mixView,
                                       mix::SessionMixBackend& mixBackend, BTPluginHost& pluginHost)
    : editor(context), view(mixView), backend(mixBackend), host(pluginHost),
      pluginScanClient(std::make_unique<PluginScanClient>(scanThreadName))
{
    editor.shell.makePmixModal = [this](viz::B6VizService& viz) { return makeOutputMix(viz); };
    auto& hosting = view.masterStrip().hosting;
    hosting.onOpenOutputMix = [this] { editor.shell.openPmix(); };
    hosting.onOpenPluginEditor = [this] {
        log::trace(PluginEditorAsked, {host.hasInstance(), host.pluginMissing()}, host.pluginName());
        host.openEditorWindow(true);
    };
    hosting.onPickPlugin = [this] { openPicker(); };
    host.onChange = [this] { refreshPluginRow(); };
    host.setOwnerComponent(&editor.shell);
    view.masterStrip().resized();
    // `onChange` reports only what happens after it was set, so the strip is brought up to date
    // once by hand.
    refreshPluginRow();
}

HostedPluginWiring::~HostedPluginWiring()
{
    // The owner is released while `onChange` is still set, so a change reported during the release
    // reaches a living object. After `editorClosing()` was called from outside, this releases the
    // same owner a second time.
    editorClosing();
    host.onChange = nullptr;
    editor.shell.makePmixModal = nullptr;
}

void HostedPluginWiring::editorClosing()
{
    host.releaseOwner(&editor.shell);
}

std::unique_ptr<juce::Component> HostedPluginWiring::makeOutputMix(viz::B6VizService& viz)
{
    if (!host.hasInstance()) {
        log::trace(OutputMixWithoutPlugin);
        return nullptr;
    }
    return std::make_unique<mix::PmixModal>(&backend, host.pluginName(), viz, &editor.shell.undoHost);
}

void HostedPluginWiring::openPicker()
{
    log::trace(PluginPickerAsked, {host.hasInstance(), host.pluginMissing()}, host.pluginName());
    if (!pluginScanClient)
        return;
    auto& overlays = editor.shell.overlayHost;
    // The flag is also true when there is no instance but the host reports its plug-in as missing.
    auto picker = std::make_unique<mix::PluginPickerModal>(*pluginScanClient, host.hasInstance() || host.pluginMissing());
    picker->onClose = overlays.deferredClose();
    // The picker's answers run deferred, when this object may already be gone. The token is
    // therefore tested before `this` is touched.
    picker->onClear = overlays.deferredFollowUp([this, alive = lifetime.token()] {
        if (!alive.expired())
            remove();
    });
    picker->onChoose = overlays.deferredFollowUp([this, alive = lifetime.token()](const juce::PluginDescription& chosen) {
        if (!alive.expired())
            choose(chosen);
    });
    overlays.showCard(std::move(picker), shell::OverlayKind::PluginPicker);
}

void HostedPluginWiring::remove()
{
    // The name is read before `unload()`, while the host still has the plug-in that is being
    // removed.
    log::trace(PluginRemoved, {}, host.pluginName());
    host.unload();
    setPluginOn(false);
    refreshPluginRow();
}

void HostedPluginWiring::choose(const juce::PluginDescription& chosen)
{
    log::trace(PluginChosen, {},
               chosen.name + " [" + chosen.pluginFormatName + "] " + chosen.fileOrIdentifier);
    // The result arrives later, hence the guard. A failed load shows the error and leaves the on
    // parameter as it was. After a good load the parameter is set and traced only if it was off.
    host.loadAsync(chosen, lifetime.guard([this](const juce::String& error) {
        if (error.isNotEmpty()) {
            editor.notices.showEditorNotice("The plug-in could not be loaded", error);
            refreshPluginRow();
            return;
        }
        if (!params::isOn(editor.processor.context().rawValue(hostingOnId))) {
            setPluginOn(true);
            log::trace(PluginSwitchedOn);
        }
    }));
}

void HostedPluginWiring::setPluginOn(bool on)
{
    params::setBoolIfChanged(editor.processor.context().parameters, hostingOnId, on);
}

void HostedPluginWiring::refreshPluginRow()
{
    view.masterStrip().refresh();
}

} // namespace bt6::ui::editor
