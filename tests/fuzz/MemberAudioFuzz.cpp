// The audio files of a shared folder, through the share's reader, under each name that picks another way in. Whatever
// a header claims, what comes back is audio that the importer can take, no longer than two minutes.

#include "fuzz/FuzzInput.h"
#include "import/AudioFileReader.h"
#include "ui/community/share/MemberConversion.h"

#include <array>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::array names{"member.wav", "member.aif", "member.flac", "member.ogg", "member.mp3"};
    fuzz::Input bytes{data, size};
    const char* name = names[fuzz::takeMode(bytes) % names.size()];
    const auto audio = ui::community::readMemberAudio(fuzz::fileOf(bytes, name));
    if (!audio)
        return 0;
    fuzz::expect(audio->channels == 1 || audio->channels == 2, "one or two channels");
    fuzz::expect(audio->bitsPerSample == 16 || audio->bitsPerSample == 24 || audio->bitsPerSample == 32,
                 "16, 24 or 32 bits");
    fuzz::expect(lib::isImportableRate(audio->sampleRate), "a rate that the importer takes");
    fuzz::expect(audio->frames >= 1 && audio->frames <= static_cast<std::uint64_t>(audio->sampleRate) * 120,
                 "at least one frame and at most two minutes");
    fuzz::expect(audio->bytes.size() == audio->frames * static_cast<std::uint64_t>(audio->channels) *
                                            static_cast<std::uint64_t>(audio->bitsPerSample / 8),
                 "as many bytes as the frames need");
    return 0;
}
