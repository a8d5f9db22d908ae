/*
 * Puts one process-wide log behind free functions. Each line is stamped, kept in memory, offered
 * to the opt-in file and then shown to the observer, all under one lock; trace events are
 * formatted first and take the same path. The functions that read recent lines skip that lock and
 * rely on the synchronisation inside `RecentLog`.
 */
#include "core/log/Log.h"

#include "core/Paths.h"
#include "core/log/DiagLog.h"
#include "core/log/RecentLog.h"
#include "platform/UserFolders.h"

#include <mutex>

namespace bt6::log {
namespace {

struct ProcessLog {
    // Recursive, so an observer may call `isEnabled`, which locks again on the same thread,
    // without a deadlock.
    std::recursive_mutex lock;
    RecentLog recent;
    DiagLog file{platform::desktopFolder, core::systemClock()};
    std::function<void(std::string_view)> lineObserver;
};

/// Never destroyed, because other static objects log from their destructors.
ProcessLog& processLog()
{
    static auto& instance = *new ProcessLog;
    return instance;
}

} // namespace

void write(Text text)
{
    auto& log = processLog();
    const std::scoped_lock locked(log.lock);
    // Stamped under the lock, so lines are stored in the order in which they were stamped.
    const auto line = stampLine(core::systemClock().wallMillis(), text.view);
    log.recent.remember(line);
    log.file.append(line);
    if (log.lineObserver)
        log.lineObserver(line);
}

void trace(std::uint16_t code, const diag::TraceArgs& args, Text note)
{
    write(core::formatTraceLine(code, args, note.view));
}

bool isEnabled()
{
    auto& log = processLog();
    const std::scoped_lock locked(log.lock);
    return log.file.isEnabled();
}

std::string recentText()
{
    return processLog().recent.recentText();
}

std::uint64_t notableLineCount()
{
    return processLog().recent.notableLineCount();
}

void setLineObserver(std::function<void(std::string_view)> observer)
{
    auto& log = processLog();
    const std::scoped_lock locked(log.lock);
    log.lineObserver = std::move(observer);
}

void removeLegacyLogs()
{
    static std::atomic<bool> removed{false};
    // `exchange` returns the old value, so of several threads arriving together just one goes on
    // to delete.
    if (removed.exchange(true))
        return;
    for (const auto* name : {"ui.log", "ui.log.old"})
        paths::appDataFolder().getChildFile(name).deleteFile();
}

} // namespace bt6::log
