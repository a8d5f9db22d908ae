/*
 * Runs a Python service as a child process and exchanges files with it through a state folder. The
 * constructor starts the process and waits for origins.json, from which it takes the addresses and
 * the certificate file. After that, tests put faults, store contents, objects and a catalog into
 * the folder and read the request logs back from it. Published rows are kept in memory, and the
 * whole catalog is written anew with each one. The destructor ends the process.
 */
#include "support/LoopbackService.h"

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace bt6::test {
namespace {

namespace files = std::filesystem;

// A file that does not exist reads as an empty string, so a log that was not yet written yields no
// requests.
std::string readFile(const files::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFileAtomically(const files::path& path, const std::string& text)
{
    const auto draft = path.string() + ".part";
    // The unnamed stream is closed at the end of this statement, so the draft is complete before
    // the rename. A reader then finds either the old file or the whole new one.
    std::ofstream(draft, std::ios::binary) << text;
    files::rename(draft, path);
}

/// The string member of a flat JSON object that the service wrote itself.
std::string member(const std::string& json, const std::string& key)
{
    const auto at = json.find("\"" + key + "\": \"");
    if (at == std::string::npos)
        return {};
    // Skips the two quotes around the key, the colon, the space and the opening quote: for "api"
    // that is 3 + 5 = 8 characters. The value ends at the next quote, so escaped quotes are not
    // supported.
    const auto start = at + key.size() + 5;
    return json.substr(start, json.find('"', start) - start);
}

std::string stateFolderForTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "service";
    if (const char* keep = std::getenv("BT6_KEEP_SERVICE"); keep != nullptr && *keep != '\0') {
        const auto folder = files::path(keep) / name;
        // Emptied first, because an origins.json from an earlier run would end the constructor's
        // wait at once with old addresses.
        files::remove_all(folder);
        files::create_directories(folder);
        return folder;
    }
    // A folder of its own, so that no service reads the state that an earlier one left.
    static int started = 0;
    const auto folder = files::path(scratchPath("community-service-" + std::to_string(++started) + "/x")).parent_path();
    files::remove_all(folder);
    files::create_directories(folder);
    return folder;
}

} // namespace

LoopbackService::LoopbackService() : folder(stateFolderForTest())
{
    const std::string script = sourcePath("tests/support/community/service.py");
    const std::string parent = std::to_string(getpid());
    std::vector<std::string> args{"python3", script, "--state", folder, "--parent", parent};
    std::vector<char*> argv;
    // These pointers refer into the strings of args, which must stay unchanged until the process
    // is spawned. The list has to end with a null pointer.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start the loopback service");

    // Generous: under a sanitizer or a loaded machine the interpreter takes its time to start.
    const auto originsFile = files::path(folder) / "origins.json";
    for (int waited = 0; !files::exists(originsFile); ++waited) {
        int status = 0;
        // Gives up after about 600 * 50 ms = 30 seconds, or at once when the child has already
        // exited; waitpid returns 0 while it still runs.
        if (waited > 600 || waitpid(pid, &status, WNOHANG) == pid)
            throw std::runtime_error("the loopback service did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto origins = readFile(originsFile);
    apiOrigin = member(origins, "api");
    objectsOrigin = member(origins, "objects");
    deliveryOrigin = member(origins, "delivery");
    untrustedOrigin = member(origins, "untrusted");
    caFile = member(origins, "ca");
}

LoopbackService::~LoopbackService()
{
    // A pid of 0 or -1 would make kill signal a group of processes instead of one.
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        // Blocks until the child has exited and collects it, so no zombie remains.
        waitpid(pid, &status, 0);
    }
}

void LoopbackService::setFaults(const std::string& json) const
{
    writeFileAtomically(files::path(folder) / "faults.json", json);
}

void LoopbackService::setStore(const std::string& json) const
{
    writeFileAtomically(files::path(folder) / "store.json", json);
}

void LoopbackService::putObject(const std::string& objectPath, const std::vector<std::uint8_t>& bytes) const
{
    const auto path = files::path(folder) / "objects" / objectPath;
    files::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
        static_cast<std::streamsize>(bytes.size()));
}

// The object is stored before the catalog names it. The texts go into the JSON unescaped, and
// members must be finished pairs without a leading comma, such as "name":"Kit".
void LoopbackService::publish(const std::string& id, int version, const std::string& file,
    const std::vector<std::uint8_t>& bytes, const std::string& members)
{
    putObject("community/live/" + id + "/v" + std::to_string(version) + "/" + file, bytes);
    std::string row = "{\"id\":\"" + id + "\",\"version\":" + std::to_string(version) + ",\"file\":\"" + file + "\"";
    if (!members.empty())
        row += "," + members;
    row += "}";
    catalogRows.push_back(row);
    writeCatalog();
}

// The parameter hides the member of the same name here; it serves as both the name and the folder
// of the collection.
void LoopbackService::publishCollection(const std::string& id, const std::string& folder,
    const std::vector<std::string>& qubIds)
{
    std::string row = "{\"id\":\"" + id + "\",\"name\":\"" + folder + "\",\"folder\":\"" + folder + "\",\"items\":[";
    for (std::size_t i = 0; i < qubIds.size(); ++i)
        row += (i > 0 ? ",\"" : "\"") + qubIds[i] + "\"";
    row += "]}";
    collectionRows.push_back(row);
    writeCatalog();
}

void LoopbackService::writeCatalog() const
{
    std::string json = "{\"qubs\":[";
    for (std::size_t i = 0; i < catalogRows.size(); ++i)
        json += (i > 0 ? "," : "") + catalogRows[i];
    json += "],\"collections\":[";
    for (std::size_t i = 0; i < collectionRows.size(); ++i)
        json += (i > 0 ? "," : "") + collectionRows[i];
    json += "]}";
    writeFileAtomically(files::path(folder) / "catalog.json", json);
}

std::vector<std::string> LoopbackService::requests(const std::string& origin) const
{
    std::vector<std::string> lines;
    std::istringstream in(logText(origin));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Takes the short name of a log, such as "objects" for objects.log, not the address held in
// objectsOrigin.
std::string LoopbackService::logText(const std::string& origin) const
{
    return readFile(files::path(folder) / (origin + ".log"));
}

} // namespace bt6::test
