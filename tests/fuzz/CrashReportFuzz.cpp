// The texts of crash reports and the outbox's file names. Mode 0 reads an ".ips" report with the lenient JSON
// scanner and builds all that is sent of it; mode 1 reads one JSON value; any other mode an outbox file name.

#include "fuzz/FuzzInput.h"
#include "telemetry/outbox/Outbox.h"
#include "telemetry/records/IpsJson.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    if (mode == 0) {
        const auto report = telem::parseIpsReport(text);
        (void)telem::readRecordIdentity("x.ips", text, 1);
        if (!report.valid)
            return 0;
        (void)telem::buildIpsException(report).toJson();
        (void)telem::buildIpsDebugMeta(report).toJson();
        fuzz::expect(telem::reducedIpsText(report).ends_with("\n"), "the reduced report ends with a line feed");
        (void)telem::findBlamedModule(report);
        (void)telem::classifyThreadName(telem::crashedThreadInfo(report), {}, {});
        (void)telem::countOwnLastExceptionFrames(report);
    } else if (mode == 1) {
        std::size_t position = 0;
        if (const auto value = telem::parseJsonValue(text, position)) {
            fuzz::expect(position <= text.size(), "the scan ends inside its input");
            const auto written = value->toJson();
            std::size_t again = 0;
            fuzz::expect(telem::parseJsonValue(written, again).has_value(), "what the writer writes, the scanner reads");
        }
    } else if (const auto name = telem::parseEnvelopeFileName(text)) {
        fuzz::expect(telem::parseEnvelopeFileName(telem::envelopeFileName(*name)).has_value(),
                     "a name that parses is written back in a form that parses");
    }
    return 0;
}
