/*
 * Hands the file's full path, as a std::string, to the platform layer, which reads or sets the
 * stamp.
 */
#include "telemetry/FileStamp.h"

#include "platform/FileClaims.h"

namespace bt6::telem {

std::int64_t lastWriteMs(const juce::File& file)
{
    return platform::lastWriteMs(file.getFullPathName().toStdString());
}

bool touchFile(const juce::File& file, std::int64_t wallMillis)
{
    return platform::setLastWriteMs(file.getFullPathName().toStdString(), wallMillis);
}

} // namespace bt6::telem
