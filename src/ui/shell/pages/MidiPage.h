#pragma once

#include "ui/edit/EditViewModel.h"
#include "ui/midiview/MidiView.h"
#include "ui/midiview/QuantizeModal.h"
#include "ui/shell/ShellEditor.h"

namespace bt6::ui::shell {

/// The MIDI page in the shell: it follows the selected lane, rests while a panel covers it, and asks for quantize
/// options in a card. It shares the hit editor's model, so both show and edit the same hits.
class MidiPage final : public Page {
public:
    MidiPage(ShellEditor& shell, edit::EditViewModel& hits) : model(hits), midiView(shell.apvts, shell.viz, hits)
    {
        midiView.pianoRoll().onQuantizeOptions = [&shell](int division, auto answer) {
            auto modal = std::make_unique<midiview::QuantizeModal>(static_cast<midiview::logic::QuantizeDiv>(division));
            modal->onResult = shell.overlayHost.deferredAnswer(
                OverlayKind::Quantize, [answer](std::optional<midiview::logic::QuantizeDiv> chosen) { answer(chosen); });
            auto& card = *modal;
            shell.overlayHost.showCard(std::move(modal), OverlayKind::Quantize);
            // Return and Escape answer it at once.
            if (card.isShowing())
                card.grabKeyboardFocus();
        };
    }

    midiview::MidiView& view() override { return midiView; }
    void setCompact(bool compact) override { midiView.setCompactLayout(compact); }
    void laneSelected(int lane) override { follow(lane); }
    void inputModeChanged(params::InputMode) override { midiView.refreshFromModel(); }
    void setCoveredByPanel(bool covered) override { midiView.setPaused(covered); }
    void shown(ViewId) override { follow(model.currentLane()); }

private:
    void follow(int lane)
    {
        midiView.fallbackLane = std::clamp(lane, 0, core::laneCount - 1);
        midiView.refreshFromModel();
    }

    edit::EditViewModel& model;
    midiview::MidiView midiView;
};

} // namespace bt6::ui::shell
