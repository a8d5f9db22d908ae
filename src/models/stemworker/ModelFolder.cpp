/*
 * Lists the folders that may hold the model and finds the weights file in the first that has one,
 * so the user's copy wins over the shipped one.
 */
#include "models/stemworker/ModelFolder.h"

#include "core/Paths.h"
#include "models/ModelFormat.h"
#include "platform/Files.h"
#include "platform/ShippedData.h"

namespace bt6::kitsense {

std::vector<std::string> modelFolderCandidates()
{
    const std::string name = '/' + std::string(format::container::folderName);
    return {paths::appDataFolder().getFullPathName().toStdString() + name, paths::shippedDataFolder() + name};
}

std::string findWeightsFile(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::string path = folder + '/' + std::string(format::container::fileName);
        // A directory of that name is passed over; the file's contents are not checked.
        if (const auto status = fs::stat(path); status.exists && !status.isDirectory)
            return path;
    }
    return {};
}

} // namespace bt6::kitsense
