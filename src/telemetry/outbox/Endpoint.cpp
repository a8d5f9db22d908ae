#include "telemetry/outbox/Endpoint.h"

#include "library/settings/UiSettings.h"

namespace bt6::telem {

Endpoint Endpoint::fromSettings()
{
    const ui::UiSettings settings;
    const auto text = [&settings](const char* key) {
        return juce::String::fromUTF8(settings.getString(key).c_str()).trim();
    };
    Endpoint endpoint;
    endpoint.host = text("telemetry.host");
    endpoint.projectId = text("telemetry.project");
    endpoint.publicKey = text("telemetry.key");
    endpoint.baseOverride = text("telemetry.endpoint");
    return endpoint;
}

bool Endpoint::isComplete() const
{
    return (host.isNotEmpty() || baseOverride.isNotEmpty()) && projectId.isNotEmpty() && publicKey.isNotEmpty();
}

juce::String Endpoint::ingestUrl() const
{
    if (!uploadOn || !isComplete())
        return {};
    const auto base = baseOverride.isNotEmpty() ? baseOverride : "https://" + host;
    return base + "/api/" + projectId + "/envelope/";
}

juce::String Endpoint::dsn() const
{
    if (host.isEmpty() || projectId.isEmpty() || publicKey.isEmpty())
        return {};
    return "https://" + publicKey + "@" + host + "/" + projectId;
}

} // namespace bt6::telem
