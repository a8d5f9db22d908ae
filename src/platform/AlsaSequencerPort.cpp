/*
 * Publishes a MIDI source through the ALSA sequencer. Opening acquires the client, the port and
 * the encoder in that order, and an object is handed out only when all three exist, so sending
 * needs no checks of its own. Each send turns raw MIDI bytes into one sequencer event and delivers
 * it without a queue.
 */
#include "platform/AlsaSequencerPort.h"

#include <alsa/asoundlib.h>

namespace bt6::platform {

struct AlsaSequencerPort::Handles {
    snd_seq_t* sequencer = nullptr;
    snd_midi_event_t* encoder = nullptr;
    int port = -1;
};

std::unique_ptr<AlsaSequencerPort> AlsaSequencerPort::open(const std::string& clientName, const std::string& portName,
                                                           std::string& whyNot)
{
    constexpr std::size_t encoderBytes = 16;

    // Every early return below destroys this object, and its destructor releases what was acquired
    // so far. That is why a handle whose creation failed is set back to null.
    auto opened = std::unique_ptr<AlsaSequencerPort>(new AlsaSequencerPort());
    opened->handles = std::make_unique<Handles>();
    auto& h = *opened->handles;
    if (const int error = snd_seq_open(&h.sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0); error < 0) {
        h.sequencer = nullptr;
        whyNot = std::string("no ALSA sequencer: ") + snd_strerror(error);
        return nullptr;
    }
    snd_seq_set_client_name(h.sequencer, clientName.c_str());
    // Read and subscribe-read let other clients connect to this port and receive from it.
    h.port = snd_seq_create_simple_port(h.sequencer, portName.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (h.port < 0) {
        whyNot = std::string("the ALSA sequencer refused the port: ") + snd_strerror(h.port);
        return nullptr;
    }
    if (const int error = snd_midi_event_new(encoderBytes, &h.encoder); error < 0) {
        h.encoder = nullptr;
        whyNot = std::string("no MIDI encoder: ") + snd_strerror(error);
        return nullptr;
    }
    return opened;
}

AlsaSequencerPort::~AlsaSequencerPort()
{
    if (!handles)
        return;
    if (handles->encoder)
        snd_midi_event_free(handles->encoder);
    if (handles->sequencer)
        snd_seq_close(handles->sequencer);
}

bool AlsaSequencerPort::sendNow(std::span<const std::uint8_t> message) noexcept
{
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    // The reset drops any partial message and running status from an earlier call, so each message
    // must bring its own status byte.
    snd_midi_event_reset_encode(handles->encoder);
    // An incomplete message can consume bytes and still yield no event, which the type check
    // catches.
    if (snd_midi_event_encode(handles->encoder, message.data(), static_cast<long>(message.size()), &event) <= 0
        || event.type == SND_SEQ_EVENT_NONE)
        return false;
    snd_seq_ev_set_source(&event, handles->port);
    snd_seq_ev_set_subs(&event);
    // Direct events skip the timing queues, and the direct output call skips the client's buffer,
    // so nothing needs draining.
    snd_seq_ev_set_direct(&event);
    return snd_seq_event_output_direct(handles->sequencer, &event) >= 0;
}

} // namespace bt6::platform
