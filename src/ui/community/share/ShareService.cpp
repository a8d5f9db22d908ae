#include "ui/community/share/ShareService.h"

#include "core/Paths.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/ShareCheck.h"
#include "store/community/StoreSamples.h"
#include "ui/widgets/services/WebAddress.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::SheetProblem;
using logic::SheetStage;

constexpr int periodMs = 250;
constexpr std::int64_t copyLifetimeMs = 3600000;

std::string parentName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    const auto parent = path.substr(0, slash);
    const auto above = parent.find_last_of("/\\");
    return above == std::string::npos ? parent : parent.substr(above + 1);
}

/// "<id>-v<version>.qub": the upload copy that the share pipeline writes.
bool isUploadCopyName(const std::string& name)
{
    const auto dash = name.rfind("-v");
    if (dash == std::string::npos || !name.ends_with(".qub"))
        return false;
    const auto digits = name.substr(dash + 2, name.size() - dash - 2 - 4);
    return cs::isCommunityId(name.substr(0, dash)) && !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

bool isWithoutCopyName(const std::string& name)
{
    return name.starts_with("without-") && name.ends_with(".qub");
}

} // namespace

ShareService::ShareService(Env environment, std::string folder)
    : env(std::move(environment)),
      dataFolder(folder.empty() ? paths::appDataFolder().getFullPathName().toStdString() : std::move(folder)),
      ledger(dataFolder + "/shared-community.txt"),
      pool(juce::ThreadPoolOptions{}.withThreadName("bt6-t31").withNumberOfThreads(2))
{
    if (env.layer != nullptr)
        env.layer->setOnClosed([this] {
            shownSession = nullptr;
            folderShown = false;
            if (env.relayoutPane)
                env.relayoutPane();
        });
    folders = std::make_unique<FolderShareRun>(folderEnv(), dataFolder, pool, closing);
    startTimer(periodMs);
}

ShareService::~ShareService()
{
    stopTimer();
    if (env.layer != nullptr)
        env.layer->setOnClosed({});
    closing = true;
    alive.reset();
    // A copy that is being written cannot be stopped, and it uses what the members hold: wait for every job.
    pool.removeAllJobs(true, -1);
    folders.reset(); // frees the folder-share lock; a saved run stays for the next service
    if (env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing)
        env.layer->close();
}

cs::CommunityHost* ShareService::host() const
{
    return env.host ? env.host() : nullptr;
}

bool ShareService::passesGate() const
{
    const auto* community = host();
    return community != nullptr && community->signedIn();
}

bool ShareService::ready() const
{
    return passesGate();
}

bool ShareService::isKnown(const Session* session) const
{
    return std::ranges::any_of(sessions, [session](const auto& held) { return held.get() == session; });
}

std::string ShareService::uploadsFolder() const
{
    return dataFolder + "/Community Uploads";
}

std::uint64_t ShareService::nowMs() const
{
    return env.clock ? env.clock() : static_cast<std::uint64_t>(juce::Time::getMillisecondCounter());
}

void ShareService::shareQub(const std::string& path)
{
    if (host() == nullptr)
        return;
    if (!passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    withTerms([this, path] { openShare(path, {}); });
}

void ShareService::withTerms(std::function<void()> action)
{
    if (!env.showTerms)
        return;
    Weak token = alive;
    env.showTerms([token, action = std::move(action)] {
        if (!token.expired())
            action();
    });
}

ShareService::Session* ShareService::openShare(const std::string& path, const std::string& id)
{
    if (host() == nullptr || env.layer == nullptr || path.empty() || !passesGate())
        return nullptr;
    auto owned = std::make_unique<Session>();
    auto& session = *owned;
    session.number = ++lastSessionNumber;
    session.model.reset(path, parentName(path));
    if (!id.empty()) {
        session.model.setQubId(id);
        session.startedWithoutId = false;
    }
    sessions.push_back(std::move(owned));
    showSession(session);

    auto record = env.indexRecord ? env.indexRecord(path) : std::nullopt;
    onPool<cs::SharePreparation>(
        [this, path, record] { return cs::prepareShare(path, record ? &*record : nullptr, &closing); },
        [this, target = &session](cs::SharePreparation prepared) {
            if (!isKnown(target))
                return;
            target->model.load(std::move(prepared));
            if (target->pendingOutcome && target->model.stage == SheetStage::ready) {
                target->model.startSending(nowMs());
                auto outcome = std::move(*target->pendingOutcome);
                target->pendingOutcome.reset();
                finish(*target, std::move(outcome));
                return;
            }
            refresh();
        });
    learnHandle(&session);
    return &session;
}

void ShareService::learnHandle(Session* session)
{
    auto* community = host();
    if (community == nullptr)
        return;
    Weak token = alive;
    community->fetchMine([this, token, session](cs::CommunityStatus status, cs::MineAnswer mine) {
        if (token.expired() || !status.ok())
            return;
        if (isKnown(session)) {
            session->model.handle.setKnown(mine.handle);
            const auto stage = session->model.stage;
            if (stage == SheetStage::preparing || stage == SheetStage::ready)
                adoptLedgerId(*session, mine);
        }
        refresh();
    });
}

void ShareService::adoptLedgerId(Session& session, const cs::MineAnswer& mine)
{
    if (!session.startedWithoutId)
        return;
    for (const auto& id : ledger.idsOf(session.model.path))
        for (const auto& row : mine.rows) {
            if (row.id != id)
                continue;
            const bool standing = row.state != cs::ShareState::Removed && !row.removal && !row.refusal;
            const bool onlyStoreSamples = row.refusal && row.refusal->code == "store_samples";
            if (standing || onlyStoreSamples) {
                session.model.setQubId(id);
                return;
            }
        }
}

void ShareService::saveHandle(Session* session, const std::string& handle)
{
    auto* community = host();
    if (community == nullptr)
        return;
    Weak token = alive;
    community->setHandle(handle, [this, token, session](cs::CommunityStatus status, std::string stored) {
        if (token.expired())
            return;
        if (isKnown(session))
            session->model.handle.applySaveAnswer(status, stored);
        refresh();
    });
}

ShareSheetHooks ShareService::hooksFor(Session& session)
{
    auto* target = &session;
    ShareSheetHooks hooks;
    hooks.send = [this, target] {
        if (isKnown(target))
            send(*target);
    };
    hooks.dismiss = [this] { env.layer->closeLater(); };
    hooks.saveHandle = [this, target](const std::string& handle) { saveHandle(target, handle); };
    hooks.previewArticulation = [this, target](unsigned articulation) {
        if (isKnown(target) && env.previewSample)
            env.previewSample(target->model.path, static_cast<std::int32_t>(articulation));
    };
    hooks.tryAgain = [this, target] {
        if (isKnown(target))
            target->model.retry();
        refresh();
    };
    hooks.signIn = [this] {
        env.layer->closeLater();
        if (env.askSignIn)
            env.askSignIn();
    };
    hooks.viewQub = [this](const std::string& id) {
        env.layer->closeLater();
        if (cs::isCommunityId(id) && env.openInCommunity)
            env.openInCommunity(id);
    };
    hooks.shareWithoutStoreSamples = [this, target] {
        if (isKnown(target))
            shareWithout(*target);
    };
    hooks.openInEditor = [this, target] {
        if (isKnown(target))
            openEditorFromSheet(*target);
    };
    hooks.loadAndEdit = [this, target] {
        if (!isKnown(target))
            return;
        target->model.notice.clear();
        openEditorFor(*target, true);
    };
    if (env.supportAddress && !env.supportAddress().empty())
        hooks.contactSupport = [this, target] {
            if (!isKnown(target) || !env.supportAddress)
                return;
            const auto link = target->model.reportMailLink(env.supportAddress());
            if (link.empty())
                return;
            if (env.openLink)
                env.openLink(link);
            else
                widgets::openWebAddress(juce::String::fromUTF8(link.c_str()));
        };
    hooks.nowMs = [this] { return nowMs(); };
    if (env.showMyShares)
        hooks.viewMyShares = [this] {
            env.layer->closeLater();
            env.showMyShares();
        };
    return hooks;
}

void ShareService::showSession(Session& session)
{
    if (env.layer == nullptr)
        return;
    if (logic::isFinished(session.model.stage))
        session.outcomeSeen = true;
    auto hooks = hooksFor(session);
    shownSession = &session;
    folderShown = false;
    env.layer->showSheet(session.model, std::move(hooks));
    if (env.relayoutPane)
        env.relayoutPane();
}

void ShareService::send(Session& session)
{
    auto* community = host();
    if (community == nullptr || session.model.problem() != SheetProblem::none)
        return;
    auto job = session.model.job();
    session.model.startSending(nowMs());
    session.outcomeSeen = false;
    Weak token = alive;
    auto* target = &session;
    community->share(
        std::move(job),
        [this, token, target](cs::ShareProgress progress) {
            if (token.expired() || !isKnown(target))
                return;
            target->model.applyProgress(progress, nowMs());
            refresh();
        },
        [this, token, target](cs::ShareOutcome outcome) {
            if (!token.expired() && isKnown(target))
                finish(*target, std::move(outcome));
        });
    refresh();
}

void ShareService::finish(Session& session, cs::ShareOutcome outcome)
{
    auto& model = session.model;
    if (cs::isCommunityId(outcome.qubId) && !model.path.empty())
        ledger.setPaths(outcome.qubId, {model.path});
    auto copy = std::exchange(session.copyPath, std::string());
    model.setUploadPath({});
    model.applyOutcome(outcome);
    session.outcomeSeen =
        shownSession == &session && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing;
    noteSession(session);

    if (model.stage == SheetStage::storeSamples && model.outcome && model.outcome->serverRefusal)
        scanForStoreMatch(session, *model.outcome->serverRefusal, std::move(copy));
    else if (!copy.empty())
        juce::File(juce::String::fromUTF8(copy.c_str())).deleteFile();

    if (model.stage == SheetStage::duplicate && !model.duplicateOfId().empty())
        if (auto* community = host()) {
            Weak token = alive;
            community->fetchQub(model.duplicateOfId(),
                                [this, token, target = &session](cs::CommunityStatus status, cs::QubDetail detail) {
                                    if (token.expired() || !isKnown(target) || !status.ok())
                                        return;
                                    target->model.duplicateName = detail.name;
                                    refresh();
                                });
        }
    refresh();
}

void ShareService::scanForStoreMatch(Session& session, const cs::Refusal& refusal, std::string copy)
{
    const auto scanned = copy.empty() ? session.model.path : copy;
    onPool<std::optional<cs::StoreSampleMatch>>(
        [scanned, refusal, copy] {
            auto match = cs::scanStoreSamples(scanned, refusal);
            if (!copy.empty())
                juce::File(juce::String::fromUTF8(copy.c_str())).deleteFile();
            return match ? std::optional(std::move(*match)) : std::nullopt;
        },
        [this, target = &session](std::optional<cs::StoreSampleMatch> match) {
            if (!isKnown(target))
                return;
            if (match) {
                for (const auto uid : target->removedSamples)
                    if (std::ranges::find(match->sampleUids, uid) == match->sampleUids.end())
                        match->sampleUids.push_back(uid);
                target->model.storeMatch = std::move(*match);
            } else {
                target->model.storeMatch = cs::StoreSampleMatch{};
            }
            refresh();
        });
}

void ShareService::refresh()
{
    if (env.layer != nullptr && env.layer->shown() == SharePresenter::Shown::sheet && shownSession != nullptr) {
        if (logic::isFinished(shownSession->model.stage))
            shownSession->outcomeSeen = true;
        env.layer->refreshSheet();
    } else if (env.layer != nullptr && env.layer->shown() == SharePresenter::Shown::folderSheet) {
        if (auto* run = folders->run(); run != nullptr && run->model.allFinished())
            run->outcomeSeen = true;
        env.layer->refreshSheet();
    }
    if (env.relayoutPane)
        env.relayoutPane();
}

void ShareService::tick()
{
    if (!cleanedUp) {
        cleanedUp = true;
        sweepOldCopies();
    }
    folders->tick();
}

void ShareService::sweepOldCopies()
{
    const auto cutOff = juce::Time::currentTimeMillis() - copyLifetimeMs;
    const juce::File folder(juce::String::fromUTF8(uploadsFolder().c_str()));
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.qub")) {
        const auto name = file.getFileName().toStdString();
        if (!isWithoutCopyName(name) && !isUploadCopyName(name))
            continue;
        const auto written = file.getLastModificationTime().toMilliseconds();
        if (written <= 0 || written < cutOff)
            file.deleteFile();
    }
}

} // namespace bt6::ui::community
