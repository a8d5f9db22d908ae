#include "telemetry/records/RecordSources.h"

#include "platform/PathText.h"
#include "platform/UserFolders.h"
#include "telemetry/FileStamp.h"
#include "telemetry/records/Minidump.h"
#include "telemetry/sweep/SentRecords.h"

#include <cstdlib>

namespace bt6::telem {
namespace {

constexpr juce::int64 smallestDump = 33;
constexpr juce::int64 largestHostDumpFile = 67108864;
constexpr int longestFolderPrefixUnits = 16;
constexpr std::uint32_t sdkMetadataMagic = 0x43504144;
constexpr std::uint32_t largestSdkRecordCount = 100000;
constexpr std::size_t sdkHeaderBytes = 16, sdkRecordBytes = 56;
constexpr std::int32_t sdkCompleted = 2;

enum class Base { LocalAppData, Documents, RoamingAppData };

struct HostDumpRow {
    const char* hostPrefix;
    Base base;
    const char* path;
    bool eachChildWithCrash;
};

constexpr HostDumpRow hostDumpRows[] = {
    {"Pro Tools", Base::LocalAppData, "Avid/Logs/Crashlog/ProTools", false},
    {"ProTools", Base::LocalAppData, "Avid/Logs/Crashlog/ProTools", false},
    {"Cubase", Base::Documents, "Steinberg/CrashDumps", false},
    {"Nuendo", Base::Documents, "Steinberg/CrashDumps", false},
    {"Studio One", Base::RoamingAppData, "PreSonus", false},
    {"Studio Pro", Base::RoamingAppData, "Fender", false},
    {"Sequoia", Base::RoamingAppData, "MAGIX", true},
    {"Sam", Base::RoamingAppData, "MAGIX", true},
};

const juce::File& baseFolder(const CrashFolders& folders, Base base)
{
    switch (base) {
    case Base::LocalAppData: return folders.localAppData;
    case Base::Documents: return folders.documents;
    case Base::RoamingAppData: break;
    }
    return folders.roamingAppData;
}

bool readBytes(const juce::File& file, std::string& bytes)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
        return false;
    bytes.assign(static_cast<const char*>(block.getData()), block.getSize());
    return true;
}

std::uint32_t u32(std::string_view bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::int64_t i64(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int64_t>(std::uint64_t{u32(bytes, at)} | std::uint64_t{u32(bytes, at + 4)} << 32);
}

juce::String lowerAscii(const juce::String& text)
{
    const auto lower = fs::asciiLower(text.toStdString());
    return juce::String::fromUTF8(lower.data(), static_cast<int>(lower.size()));
}

/// The longest start of the name of at most 16 UTF-16 units.
juce::String folderPrefixOf(const juce::String& programName)
{
    int units = 0;
    int characters = 0;
    for (auto p = programName.getCharPointer(); !p.isEmpty(); ++p) {
        const int width = *p >= 0x10000 ? 2 : 1;
        if (units + width > longestFolderPrefixUnits)
            break;
        units += width;
        ++characters;
    }
    return programName.substring(0, characters);
}

bool isSmallestSoFar(juce::int64 size, juce::int64 smallest)
{
    return smallest < 0 || size < smallest;
}

} // namespace

CrashFolders CrashFolders::ofUser()
{
    const juce::File data(juce::String::fromUTF8(platform::userDataFolder().c_str()));
    const char* programData = std::getenv("ProgramData");
    return {data, data, juce::File(juce::String::fromUTF8(platform::documentsFolder().c_str())),
            programData != nullptr ? juce::String::fromUTF8(programData) : juce::String()};
}

juce::Array<juce::File> hostDumpFolders(const CrashFolders& folders, const juce::String& programName)
{
    juce::Array<juce::File> result;
    for (const auto& row : hostDumpRows) {
        if (!programName.startsWith(row.hostPrefix))
            continue;
        const auto& base = baseFolder(folders, row.base);
        if (base.getFullPathName().isEmpty())
            continue;
        const auto folder = base.getChildFile(row.path);
        if (!row.eachChildWithCrash) {
            result.add(folder);
        } else if (folder.isDirectory()) {
            for (const auto& child : folder.findChildFiles(juce::File::findDirectories, false)) {
                result.add(child);
                result.add(child.getChildFile("Crash"));
            }
        }
    }
    return result;
}

bool findMinidumps(const juce::Array<juce::File>& folders, std::int64_t startMs, std::int64_t endMs,
                   const std::string& sentList, FoundRecord& record, const RecordIdentity& session)
{
    bool taken = false;
    for (const auto& folder : folders) {
        if (!folder.isDirectory())
            continue;
        for (const char* pattern : {"*.crash", "*.dmp", "*.mdmp"})
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, pattern)) {
                const auto size = file.getSize();
                if (size < smallestDump || size > largestHostDumpFile || lastWriteMs(file) < startMs)
                    continue;
                std::string bytes;
                if (!readBytes(file, bytes))
                    continue;
                FormFields fields;
                std::string minidump;
                if (bytes.size() >= 4 && bytes.compare(0, 4, "MDMP") == 0) {
                    minidump = std::move(bytes);
                } else {
                    auto body = extractMinidump(bytes);
                    if (!body.ok)
                        continue;
                    minidump = std::move(body.minidump);
                    fields = std::move(body.fields);
                }
                const auto summary = readMinidumpSummary(minidump);
                if (!summary.ok || !listsProductModule(summary)
                    || minidump.size() > static_cast<std::size_t>(largestMinidump))
                    continue;
                const std::int64_t t = std::int64_t{summary.timeStamp} * 1000;
                if (t < startMs || t > endMs || (taken && t <= record.timeMs))
                    continue;
                const int grade = matchRecordToSession(
                    {summary.processId, std::int64_t{summary.processCreateTime} * 1000, t}, session);
                if (grade == NoMatch)
                    continue;
                auto key = recordKey(file.getFileName().toStdString(), t);
                if (sentListContains(sentList, key))
                    continue;
                record = FoundRecord{};
                record.kind = HostMinidump;
                record.match = grade;
                record.file = file.getFileNameWithoutExtension() + ".dmp";
                record.minidump = std::move(minidump);
                record.maskTexts = maskTextsOf(fields);
                record.blame = readBlameTexts(fields);
                record.timeMs = t;
                record.key = std::move(key);
                taken = true;
            }
    }
    return taken;
}

juce::Array<juce::File> werReportRoots(const CrashFolders& folders)
{
    juce::Array<juce::File> roots;
    const auto addBelow = [&roots](const juce::File& base) {
        const auto wer = base.getChildFile("Microsoft").getChildFile("Windows").getChildFile("WER");
        roots.add(wer.getChildFile("ReportArchive"));
        roots.add(wer.getChildFile("ReportQueue"));
    };
    if (juce::File::isAbsolutePath(folders.programData))
        addBelow(juce::File(folders.programData));
    if (folders.localAppData.getFullPathName().isNotEmpty())
        addBelow(folders.localAppData);
    return roots;
}

bool isAppCrashFolderName(const juce::String& folderName, const juce::String& programName)
{
    const auto prefix = folderPrefixOf(programName);
    const auto folder = folderName.toStdString();
    const auto expected = prefix.toStdString();
    if (folder.size() <= 9 + expected.size())
        return false;
    return lowerAscii(folderName).startsWith("appcrash_" + lowerAscii(prefix)) && folder[9 + expected.size()] == '_';
}

juce::String reportValue(const juce::String& text, const juce::String& key)
{
    juce::StringArray lines;
    lines.addTokens(text, "\n", {});
    for (auto line : lines) {
        if (line.endsWithChar('\r'))
            line = line.dropLastCharacters(1);
        if (line.length() > key.length() && line.startsWith(key) && line[key.length()] == '=')
            return line.substring(key.length() + 1);
    }
    return {};
}

bool werReportMatchesHost(const juce::String& folderName, const juce::String& text, const juce::String& programName)
{
    if (!isAppCrashFolderName(folderName, programName))
        return false;
    auto name = reportValue(text, "AppPath");
    name = name.substring(std::max(name.lastIndexOfChar('/'), name.lastIndexOfChar('\\')) + 1);
    if (name.isEmpty())
        name = reportValue(text, "NsAppName");
    if (name.isEmpty())
        name = reportValue(text, "Sig[0].Value");
    if (name.isNotEmpty())
        return lowerAscii(name).toStdString() == lowerAscii(programName).toStdString();
    return folderPrefixOf(programName) == programName;
}

bool findWerReports(const juce::Array<juce::File>& roots, const juce::String& programFileName, std::int64_t startMs,
                    std::int64_t endMs, juce::String& reportText, juce::String& reportFileName,
                    std::int64_t& reportTimeMs, juce::String& minidumpPath, const RecordAcceptTest& accept)
{
    std::int64_t bestTime = 0;
    bool taken = false;
    juce::String takenText, takenDump;
    for (const auto& root : roots) {
        if (!root.isDirectory())
            continue;
        for (const auto& folder : root.findChildFiles(juce::File::findDirectories, false)) {
            const auto folderName = folder.getFileName();
            if (!isAppCrashFolderName(folderName, programFileName))
                continue;
            const auto folderTime = lastWriteMs(folder);
            if (folderTime < startMs || folderTime > endMs || folderTime <= bestTime)
                continue;
            const auto report = folder.getChildFile("Report.wer");
            if (!report.existsAsFile() || report.getSize() > largestHostDumpFile)
                continue;
            const auto text = report.loadFileAsString();
            if (!werReportMatchesHost(folderName, text, programFileName) || (accept && !accept(report, text)))
                continue;
            taken = true;
            takenText = text;
            bestTime = folderTime;
            takenDump = {};
            for (const char* pattern : {"*.mdmp", "*.dmp", "*.hdmp"}) {
                juce::int64 smallest = -1;
                for (const auto& dump : folder.findChildFiles(juce::File::findFiles, false, pattern))
                    if (isSmallestSoFar(dump.getSize(), smallest)) {
                        smallest = dump.getSize();
                        takenDump = dump.getFullPathName();
                    }
                if (takenDump.isNotEmpty())
                    break;
            }
        }
    }
    if (!taken)
        return false;
    reportText = takenText;
    reportFileName = "Report.wer";
    reportTimeMs = bestTime;
    minidumpPath = takenDump;
    return takenText.isNotEmpty();
}

std::vector<SdkReportEntry> readSdkMetadata(std::string_view bytes)
{
    const auto count = u32(bytes, 8);
    if (u32(bytes, 0) != sdkMetadataMagic || u32(bytes, 4) != 1 || count > largestSdkRecordCount
        || bytes.size() < sdkHeaderBytes + sdkRecordBytes * count)
        return {};
    const auto strings = bytes.substr(sdkHeaderBytes + sdkRecordBytes * count);
    std::vector<SdkReportEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto at = sdkHeaderBytes + sdkRecordBytes * i;
        SdkReportEntry entry;
        entry.uuid.assign(bytes.substr(at, 16));
        if (const auto index = u32(bytes, at + 16); index < strings.size()) {
            const auto rest = strings.substr(index);
            entry.path.assign(rest.substr(0, rest.find('\0')));
        }
        entry.creationTime = i64(bytes, at + 24);
        entry.state = static_cast<std::int32_t>(u32(bytes, at + 44));
        entry.uploaded = (static_cast<unsigned char>(bytes[at + 48]) & 1) != 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

/// A database dump that lies in the window and matches the session; its time through `timeMs`.
bool readSdkDump(const juce::File& file, std::int64_t startMs, std::int64_t endMs, const RecordIdentity& session,
                 std::string& bytes, std::int64_t& timeMs, int& grade)
{
    const auto size = file.getSize();
    if (size < smallestDump || size > largestMinidump || !readBytes(file, bytes))
        return false;
    const auto summary = readMinidumpSummary(bytes);
    if (!summary.ok)
        return false;
    timeMs = std::int64_t{summary.timeStamp} * 1000;
    if (timeMs < startMs || timeMs > endMs)
        return false;
    grade = matchRecordToSession({summary.processId, std::int64_t{summary.processCreateTime} * 1000, timeMs}, session);
    return grade != NoMatch;
}

} // namespace

bool findSdkReports(const juce::File& database, std::int64_t startMs, std::int64_t endMs, const std::string& sentList,
                    FoundRecord& record, const RecordIdentity& session)
{
    if (!database.isDirectory())
        return false;
    std::string metadata;
    juce::Array<juce::File> candidates;
    if (readBytes(database.getChildFile("metadata"), metadata))
        for (const auto& entry : readSdkMetadata(metadata))
            if (entry.state == sdkCompleted && !entry.uploaded)
                candidates.add(database.getChildFile("reports").getChildFile(juce::String::fromUTF8(entry.path.c_str())));

    bool taken = false;
    for (const auto& file : candidates) {
        std::string bytes;
        std::int64_t t = 0;
        int grade = NoMatch;
        if (!readSdkDump(file, startMs, endMs, session, bytes, t, grade) || (taken && t <= record.timeMs))
            continue;
        auto key = recordKey(file.getFileName().toStdString(), t);
        if (sentListContains(sentList, key))
            continue;
        record = FoundRecord{};
        record.kind = StandaloneSdkMinidump;
        record.match = grade;
        record.file = file.getFileName();
        record.minidump = std::move(bytes);
        record.timeMs = t;
        record.key = std::move(key);
        taken = true;
    }
    return taken;
}

bool hasSdkDumpInWindow(const juce::File& database, std::int64_t startMs, std::int64_t endMs,
                        const RecordIdentity& session)
{
    for (const auto& file : database.getChildFile("reports").findChildFiles(juce::File::findFiles, false, "*.dmp")) {
        std::string bytes;
        std::int64_t t = 0;
        int grade = NoMatch;
        if (readSdkDump(file, startMs, endMs, session, bytes, t, grade))
            return true;
    }
    return false;
}

} // namespace bt6::telem
