/*
 * Exercises the folder queue that holds envelopes until they are posted, and the address they are
 * posted to. A queued envelope is a file whose name carries its time, id and number of attempts,
 * so the queue's state can be read from the names alone. Each pass cleans up the folder, posts
 * what is due through a callback and reports each outcome as a log line. The tests drive it with a
 * manual clock and scripted statuses, then look at the posts, the lines and the names left behind.
 */
#include "telemetry/outbox/Outbox.h"

#include "support/ManualClock.h"
#include "telemetry/outbox/Endpoint.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

constexpr char eventId[] = "0123456789abcdef0123456789abcdef";

// Pads the number on the left with the hex digit a to the 32 characters an envelope id must have,
// so idNumber(12) is thirty times a and then 12.
std::string idNumber(int n)
{
    auto id = std::to_string(n);
    return std::string(32 - id.size(), 'a') + id;
}

// Holds an outbox on a scratch folder together with everything a pass produces. The clock and the
// folder are declared before the outbox because members are initialised in order and the outbox is
// built from both.
class OutboxPasses : public testing::Test {
protected:
    /// Answers each post with the next status, then with the last one.
    void answer(std::vector<int> statuses) { answers = std::move(statuses); }

    void pass()
    {
        outbox.sendOutbox(limits, {"http://127.0.0.1:9/api/1/envelope/", "key", [this](auto&, auto& headers, auto& body) {
                                       posts.push_back(body.toString().toStdString());
                                       lastHeaders = headers;
                                       // The body was stored just before, so posts.size() is at
                                       // least 1. With four statuses the first post takes index 0
                                       // and a sixth would take index 3 again. The list must not
                                       // be empty: the subtraction would wrap around and at()
                                       // would throw.
                                       const int status = answers.at(std::min(posts.size(), answers.size()) - 1);
                                       return status;
                                   }},
                          {}, [this](const juce::String& line) { lines.add(line); });
    }

    juce::StringArray outboxNames() const
    {
        juce::StringArray names;
        for (const auto& file : outbox.outboxFolder().findChildFiles(juce::File::findFiles, false))
            names.add(file.getFileName());
        // The order in which a folder lists its files is not fixed, so the names are sorted to
        // make comparisons repeatable.
        names.sort(false);
        return names;
    }

    test::ManualClock clock;
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("telemetry");
    Outbox outbox{folder, clock};
    ScheduleLimits limits;
    std::vector<int> answers{200};
    std::vector<std::string> posts;
    juce::String lastHeaders;
    juce::StringArray lines;
};

} // namespace

TEST(OutboxNames, ParseOnlyTheirOwnForm)
{
    const auto parsed = parseEnvelopeFileName("1797466219000-" + std::string(eventId) + ".7.env");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->timeMs, 1797466219000);
    EXPECT_EQ(parsed->name, eventId);
    EXPECT_EQ(parsed->attempt, 7);
    EXPECT_EQ(envelopeFileName(*parsed), "1797466219000-" + std::string(eventId) + ".7.env");

    // In turn: an attempt number of five digits, capitals in the id, an id of 31 characters, no
    // time, and a time with a letter in it.
    for (const auto& bad : {"1797466219000-" + std::string(eventId) + ".12345.env",
                            std::string("1797466219000-0123456789ABCDEF0123456789abcdef.0.env"),
                            "1797466219000-" + std::string(eventId).substr(1) + ".0.env",
                            "-" + std::string(eventId) + ".0.env", "17x-" + std::string(eventId) + ".0.env"})
        EXPECT_FALSE(parseEnvelopeFileName(bad)) << bad;
}

TEST(OutboxNames, ALockedRenameNeverReplacesAndLosesToAHeldLock)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto a = folder.getChildFile("a"), b = folder.getChildFile("b");
    a.replaceWithText("a");
    b.replaceWithText("b");
    // An existing target refuses the rename and keeps its content.
    EXPECT_FALSE(lockedRename(a, b));
    EXPECT_EQ(b.loadFileAsString(), "b");

    b.deleteFile();
    // The target is gone now, so the lock file alone makes the next rename fail. After a
    // successful rename no lock file is left.
    folder.getChildFile("b.lock").replaceWithText("");
    EXPECT_FALSE(lockedRename(a, b));
    folder.getChildFile("b.lock").deleteFile();
    EXPECT_TRUE(lockedRename(a, b));
    EXPECT_FALSE(a.exists());
    EXPECT_FALSE(folder.getChildFile("b.lock").exists());
}

TEST_F(OutboxPasses, ServerErrorsAreRetriedAfterGrowingDelays)
{
    answer({503, 503, 503, 201});
    ASSERT_TRUE(outbox.queueEnvelope(eventId, juce::MemoryBlock("envelope", 8)));
    pass();
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], "envelope");
    EXPECT_TRUE(lastHeaders.contains("sentry_key=key\r\n"));
    // The numbers after the code are the outcome, the HTTP status and the attempts made. Across
    // these tests outcome 0 is sent, 1 kept for a retry, 2 refused by the server, 3 expired and 4
    // dropped because the queue was too long.
    EXPECT_TRUE(lines[0].startsWith("D 0x0A41 1 503 1 | "));

    // The wait doubles with each failed attempt. Each round checks one second before the due time
    // and again exactly on it, and the next wait counts from that second pass.
    for (const int delayMs : {60000, 120000, 240000}) {
        const auto before = posts.size();
        clock.advanceMs(delayMs - 1000);
        pass();
        EXPECT_EQ(posts.size(), before) << "not yet due after " << delayMs - 1000 << " ms";
        clock.advanceMs(1000);
        pass();
        EXPECT_EQ(posts.size(), before + 1) << "due after " << delayMs << " ms";
    }
    EXPECT_EQ(posts.size(), 4u);
    EXPECT_TRUE(lines[lines.size() - 1].startsWith("D 0x0A41 0 201 4 | "));
    EXPECT_TRUE(outboxNames().isEmpty());
}

TEST_F(OutboxPasses, ClientErrorsDropTheEnvelope)
{
    answer({400});
    ASSERT_TRUE(outbox.queueEnvelope(eventId, juce::MemoryBlock("x", 1)));
    pass();
    EXPECT_TRUE(lines[0].startsWith("D 0x0A41 2 400 1 | "));
    EXPECT_TRUE(outboxNames().isEmpty());
    // An empty envelope is refused when it is queued and leaves no file.
    EXPECT_FALSE(outbox.queueEnvelope(eventId, {}));
    EXPECT_TRUE(outboxNames().isEmpty());
}

TEST_F(OutboxPasses, KeepsTheNewestThirtyTwoAndSendsFourAPass)
{
    for (int i = 0; i < 40; ++i) {
        // Each envelope gets its own millisecond, which gives the queue a definite order from
        // oldest to newest.
        clock.advanceMs(1);
        ASSERT_TRUE(outbox.queueEnvelope(idNumber(i), juce::MemoryBlock("x", 1)));
    }
    pass();
    // Of 40 envelopes the oldest eight, 0 to 7, are dropped to get down to 32. The pass then sends
    // the next four, 8 to 11, which leaves 28 with number 12 as the oldest.
    EXPECT_EQ(lines.size(), 8 + 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].startsWith("D 0x0A41 4 0 0 | ")) << lines[i];
    EXPECT_EQ(posts.size(), 4u);
    EXPECT_EQ(outboxNames().size(), 28);
    EXPECT_FALSE(outboxNames().joinIntoString(" ").contains(idNumber(11)));
    EXPECT_TRUE(outboxNames().joinIntoString(" ").contains(idNumber(12)));
}

TEST_F(OutboxPasses, AnAbandonedUploadReturnsAfterAnHour)
{
    folder.getChildFile("outbox").createDirectory();
    const auto sending = folder.getChildFile("outbox").getChildFile("1797466219000-" + std::string(eventId) + ".3.sending");
    sending.replaceWithText("x");
    const auto setAge = [&](double minutes) {
        // The age of an upload is taken from the file's modification time, since the time in its
        // name does not change between the two passes.
        touchFile(sending, clock.wallMillis() - static_cast<std::int64_t>(minutes * 60000));
    };
    setAge(59);
    // The endpoint is empty, so nothing can be posted, yet the pass still looks after abandoned
    // uploads.
    outbox.sendOutbox(limits, {}, {}, {});
    EXPECT_TRUE(sending.existsAsFile());
    setAge(61);
    outbox.sendOutbox(limits, {}, {}, {});
    // The attempt number 3 survives the return to the queue.
    EXPECT_EQ(outboxNames(), juce::StringArray("1797466219000-" + juce::String(eventId) + ".3.env"));
}

TEST_F(OutboxPasses, OldOrOftenTriedEnvelopesExpire)
{
    const auto outboxFolder = folder.getChildFile("outbox");
    outboxFolder.createDirectory();
    // The LL suffix matters: 31 days are 2,678,400,000 ms, more than a 32-bit int can hold.
    const auto old = clock.wallMillis() - 31LL * 24 * 3600 * 1000;
    outboxFolder.getChildFile(envelopeFileName({old, idNumber(1), 0})).replaceWithText("x");
    outboxFolder.getChildFile(envelopeFileName({clock.wallMillis(), idNumber(2), 24})).replaceWithText("x");
    // A name that does not parse is removed as well, but without a log line, so only two lines are
    // expected.
    outboxFolder.getChildFile("not-an-envelope.env").replaceWithText("x");
    pass();
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("D 0x0A41 3 0 0 | "));
    EXPECT_TRUE(lines[1].startsWith("D 0x0A41 3 0 24 | "));
    EXPECT_TRUE(outboxNames().isEmpty());
}

TEST(Endpoints, NoAddressUntilEveryPartIsSet)
{
    EXPECT_EQ(Endpoint{}.ingestUrl(), "");
    EXPECT_EQ((Endpoint{.projectId = "7", .publicKey = "k"}).ingestUrl(), "");
    EXPECT_EQ((Endpoint{.host = "h", .publicKey = "k"}).ingestUrl(), "");
    EXPECT_EQ((Endpoint{.host = "ingest.example", .projectId = "7", .publicKey = "k"}).ingestUrl(),
              "https://ingest.example/api/7/envelope/");
    // The override stands in for the scheme and the host, so no host is needed here. The project
    // id is still added to the path.
    EXPECT_EQ((Endpoint{.projectId = "7", .publicKey = "k", .baseOverride = "http://127.0.0.1:5"}).ingestUrl(),
              "http://127.0.0.1:5/api/7/envelope/");
    // All parts are set, but switching uploads off still leaves the address empty.
    EXPECT_EQ((Endpoint{.host = "h", .projectId = "7", .publicKey = "k", .uploadOn = false}).ingestUrl(), "");
    EXPECT_EQ((Endpoint{.host = "h", .projectId = "7", .publicKey = "k"}).dsn(), "https://k@h/7");
    EXPECT_EQ((Endpoint{.projectId = "7", .publicKey = "k"}).dsn(), "");
}

} // namespace bt6::telem
