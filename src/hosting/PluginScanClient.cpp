/*
 * Finds instrument plug-ins by running a separate scanner program on each VST3 bundle, so that a
 * plug-in which crashes takes down the scanner and not this process. startScan claims the scanning
 * flag and starts the worker; scan gathers its results in a local Found, writes them to an XML
 * file and then moves them into the lists that the getters copy under the mutex. refreshState
 * loads the same file when no scan runs. The worker posts onChange as it advances and when it
 * finishes.
 */
#include "hosting/PluginScanClient.h"

#include "core/Paths.h"
#include "core/log/Log.h"
#include "platform/ProgramOutput.h"

namespace bt6 {
namespace {

constexpr const char* scannerName = "bt6scan";
constexpr const char* resultName = "knownplugins.xml";
constexpr const char* ownBundle = "Brontal 6.vst3";
constexpr const char* ownName = "Brontal 6";
constexpr const char* ownMaker = "Brontal";

using Reason = PluginScanClient::FailedBundle::Reason;

// These words are stored in the result file: if one is changed, entries written with the old word
// read back as crashed.
const std::array<std::pair<Reason, const char*>, 4> reasonWords{
    {{Reason::Crashed, "crashed"}, {Reason::TimedOut, "timedout"}, {Reason::NoPlugins, "empty"},
     {Reason::NotStarted, "notstarted"}}};

const char* wordOf(Reason reason)
{
    for (const auto& [known, word] : reasonWords)
        if (known == reason)
            return word;
    return "crashed";
}

Reason reasonOf(const juce::String& word)
{
    for (const auto& [known, text] : reasonWords)
        if (word == text)
            return known;
    return Reason::Crashed;
}

void sortByName(std::vector<juce::PluginDescription>& list)
{
    std::ranges::sort(list, [](const auto& a, const auto& b) { return a.name.compareNatural(b.name) < 0; });
}

} // namespace

bool isOwnPlugin(const juce::PluginDescription& description)
{
    return description.name == ownName && description.manufacturerName == ownMaker;
}

namespace {

/// Beside the code that runs: the plug-in's library in its bundle, or the program, wherever a link to it points from.
juce::File scannerBesideThisCode()
{
    const auto module = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // The module is tried where it stands and then where a link to it leads; /proc/self/exe, a
    // link that Linux provides, adds the folder of the running program, which matters when the
    // module is a library loaded from elsewhere.
    for (const auto& place : {module, module.getLinkedTarget(), juce::File("/proc/self/exe").getLinkedTarget()})
        if (const auto scanner = place.getSiblingFile(scannerName); scanner.existsAsFile())
            return scanner;
    // Nothing was found, so the path returned names the expected place, although no scanner is
    // there.
    return module.getSiblingFile(scannerName);
}

} // namespace

PluginScanClient::Setup PluginScanClient::defaultSetup()
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return {.folders = {home.getChildFile(".vst3"), juce::File("/usr/lib/vst3"), juce::File("/usr/local/lib/vst3")},
            .scanner = scannerBesideThisCode(),
            .resultFile = paths::appDataFolder().getChildFile(resultName)};
}

PluginScanClient::PluginScanClient(std::string name, Setup given) : threadName(std::move(name)), setup(std::move(given))
{
    refreshState();
}

PluginScanClient::~PluginScanClient()
{
    // The worker's scan uses this object's members, so it is stopped here, while they still exist.
    lifetime.end();
    worker.stop();
}

// Reads the file before taking the mutex, so that the getters do not wait for the disk. A running
// scan is left alone, as it replaces the lists itself when it completes. Without a file the lists
// become empty and hasScanned returns false.
void PluginScanClient::refreshState()
{
    if (scanning)
        return;
    Found read{.scanned = setup.resultFile.existsAsFile()};
    knownplugins::read(setup.resultFile, read.instruments, read.failed);
    std::erase_if(read.instruments, isOwnPlugin);
    sortByName(read.instruments);
    const std::scoped_lock lock(mutex);
    known = std::move(read);
}

std::vector<juce::PluginDescription> PluginScanClient::instruments() const
{
    const std::scoped_lock lock(mutex);
    return known.instruments;
}

std::vector<PluginScanClient::FailedBundle> PluginScanClient::failedBundles() const
{
    const std::scoped_lock lock(mutex);
    return known.failed;
}

bool PluginScanClient::hasScanned() const
{
    const std::scoped_lock lock(mutex);
    return known.scanned;
}

PluginScanClient::Position PluginScanClient::position() const
{
    const std::scoped_lock lock(mutex);
    return current;
}

juce::String PluginScanClient::describe(FailedBundle::Reason reason, int timeoutMs)
{
    switch (reason) {
    case Reason::Crashed:
        return "crashed while scanned";
    case Reason::TimedOut:
        return "gave no answer within " + juce::String(juce::roundToInt(timeoutMs / 1000.0)) + " s, so it was skipped";
    case Reason::NoPlugins:
        return "holds no plug-in that loads";
    case Reason::NotStarted:
        return "the scanner could not be started";
    }
    return {};
}

void PluginScanClient::startScan()
{
    // The exchange tests and sets in one step, so of two simultaneous calls only one starts the
    // worker.
    if (scanning.exchange(true))
        return;
    scanProgress = 0.0f;
    worker.start(threadName, [this] { scan(); });
}

std::vector<juce::File> PluginScanClient::bundles() const
{
    std::vector<juce::File> found;
    for (const auto& folder : setup.folders) {
        if (!folder.isDirectory())
            continue;
        // The search descends into subfolders and matches directories, the form that a VST3 bundle
        // has on Linux; a plain file with that ending is not found.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*.vst3", juce::File::findDirectories))
            if (entry.getFile().getFileName() != ownBundle)
                found.push_back(entry.getFile());
    }
    std::ranges::sort(found, [](const auto& a, const auto& b) { return a.getFullPathName() < b.getFullPathName(); });
    return found;
}

void PluginScanClient::scan()
{
    const auto all = bundles();
    Found found{.scanned = true};
    // A stop request is noticed here between bundles, and the flag handed to the scanner run in
    // scanBundle carries it into a bundle.
    for (std::size_t i = 0; i < all.size() && !worker.stopRequested(); ++i) {
        {
            const std::scoped_lock lock(mutex);
            // The position counts from 1 and the progress counts finished bundles: during the
            // second of 8, the position is 2 of 8 and the progress 0.125.
            current = {all[i].getFileNameWithoutExtension().toStdString(), i + 1, all.size()};
        }
        lifetime.post([this] { juce::NullCheckedInvocation::invoke(onChange); });
        scanBundle(all[i], found);
        scanProgress = static_cast<float>(i + 1) / static_cast<float>(all.size());
        lifetime.post([this] { juce::NullCheckedInvocation::invoke(onChange); });
    }
    // The results are partial after a stop, so the file and the lists keep what they held before
    // this scan.
    if (worker.stopRequested())
        return;

    sortByName(found.instruments);
    knownplugins::write(setup.resultFile, found.instruments, found.failed);
    {
        const std::scoped_lock lock(mutex);
        known = std::move(found);
        current = {};
    }
    scanProgress = 1.0f;
    // Cleared only after the file and the lists are both in place, because from here on another
    // scan may start and refreshState may replace the lists.
    scanning = false;
    lifetime.post([this] { juce::NullCheckedInvocation::invoke(onChange); });
}

// A bundle whose answer can be parsed but names no instrument, such as one that holds only
// effects, enters neither list.
void PluginScanClient::scanBundle(const juce::File& bundle, Found& into) const
{
    const auto path = bundle.getFullPathName().toStdString();
    const auto ran = platform::runProgramForOutput(setup.scanner.getFullPathName().toStdString(),
                                                   {"--scan-file", path}, setup.timeoutMs, &worker.stopFlag());
    const auto fail = [&](Reason reason) {
        log::write(std::string("plug-in scan: ") + path + " " + describe(reason, setup.timeoutMs).toStdString());
        into.failed.push_back({path, reason});
    };
    switch (ran.end) {
    case platform::ProgramEnd::NotStarted:
        return fail(Reason::NotStarted);
    case platform::ProgramEnd::TimedOut:
        return fail(Reason::TimedOut);
    case platform::ProgramEnd::Failed:
        // A scanner that fails without crashing counts as having found nothing that loads.
        return fail(ran.crashed ? Reason::Crashed : Reason::NoPlugins);
    case platform::ProgramEnd::Succeeded:
        break;
    }

    const auto xml = juce::parseXML(juce::String::fromUTF8(ran.output.data(), static_cast<int>(ran.output.size())));
    if (!xml)
        return fail(Reason::NoPlugins);
    for (const auto* child : xml->getChildIterator()) {
        juce::PluginDescription description;
        if (description.loadFromXml(*child) && description.isInstrument && !isOwnPlugin(description))
            into.instruments.push_back(description);
    }
}

namespace knownplugins {

void write(const juce::File& file, const std::vector<juce::PluginDescription>& instruments,
           const std::vector<PluginScanClient::FailedBundle>& failed)
{
    juce::XmlElement root("KNOWNPLUGINS");
    for (const auto& description : instruments)
        root.addChildElement(description.createXml().release());
    for (const auto& bundle : failed) {
        auto* element = root.createNewChildElement("FAILED");
        element->setAttribute("file", juce::String::fromUTF8(bundle.file.c_str()));
        element->setAttribute("reason", wordOf(bundle.reason));
    }
    file.getParentDirectory().createDirectory();
    // A failed write is only logged: scan still publishes its results, which then last in memory
    // until refreshState next reads the file.
    if (!root.writeTo(file))
        log::write("plug-in scan: could not write " + file.getFullPathName().toStdString());
}

// Appends to both lists, and leaves them as they are when the file is absent or cannot be parsed.
void read(const juce::File& file, std::vector<juce::PluginDescription>& instruments,
          std::vector<PluginScanClient::FailedBundle>& failed)
{
    const auto root = juce::parseXML(file);
    if (!root)
        return;
    for (const auto* child : root->getChildIterator()) {
        // Failed bundles sit beside the descriptions under one root, so the tag is checked before
        // the element is tried as a description.
        if (child->hasTagName("FAILED")) {
            failed.push_back({child->getStringAttribute("file").toStdString(),
                              reasonOf(child->getStringAttribute("reason"))});
            continue;
        }
        juce::PluginDescription description;
        if (description.loadFromXml(*child) && description.isInstrument)
            instruments.push_back(description);
    }
}

} // namespace knownplugins
} // namespace bt6
