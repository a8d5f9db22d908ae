/*
 * These tests fix how the community service's JSON answers become typed values, and above all how
 * much damage each reader tolerates. A bad field may be dropped, may cost its row, which the page
 * then counts as skipped, or may fail the whole answer with a message naming the fault. Texts are
 * built by hand, parsed and given to one reader, so nothing touches the network. Several tests
 * reuse an output object across reads, which relies on each reader replacing what was there.
 */
#include "store/community/ShareAnswers.h"

#include "store/json/JsonParser.h"

#include <gtest/gtest.h>

namespace bt6::core::store::community {
namespace {

// Preview addresses may start with either of these two prefixes.
const ObjectHosts hosts{"https://objects.example/", "https://cdn.example/"};

json::Value parsed(const std::string& text)
{
    json::Value value;
    // A text that doesn't parse is reported here, so a mistake in a test's own JSON isn't taken
    // for a refusal by the reader.
    EXPECT_TRUE(json::parseDocument(text, value)) << text;
    return value;
}

bool qubReads(const std::string& members)
{
    // The id is always good, so the verdict rests on the added members. The comma is left out when
    // there are none, or the text would not parse.
    QubSummary row;
    return readQubSummary(hosts, parsed("{\"id\":\"abc1\"" + (members.empty() ? "" : "," + members) + "}"), row);
}

TEST(QubSummaryReader, FailsTheRowOnlyForWhatTheClientReliesOn)
{
    // Counts, rating, names and ids must be right when present, and null is not the same as
    // absent: "stats":null fails, while "me":null reads. Tags, wave and preview are decoration, so
    // a wrong type there leaves the row readable. The sample count 4294967296 is 2^32, one more
    // than 32 bits hold.
    const struct {
        std::string members;
        bool reads;
    } cases[] = {
        {"", true},
        {"\"likes\":-1", false},
        {"\"likes\":1.5", false},
        {"\"likes\":\"3\"", false},
        {"\"likes\":null", false},
        {"\"stats\":null", false},
        {"\"stats\":{\"samples\":4294967296}", false},
        {"\"rating\":{\"avg\":5}", true},
        {"\"rating\":{\"avg\":5.01}", false},
        {"\"rating\":{\"avg\":null}", false},
        {"\"me\":null", true},
        {"\"me\":{\"stars\":6}", false},
        {"\"me\":{\"liked\":1}", false},
        {"\"name\":\"" + std::string(513, 'n') + "\"", false},
        {"\"collection_id\":\"a-b\"", false},
        {"\"collection_id\":\"\"", true},
        {"\"tags\":7", true},
        {"\"preview\":{\"art\":0,\"level\":\"\",\"url\":\"https://cdn.example/community-preview/a/b/c.flac\"}", true},
        {"\"wave\":12", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qubReads(c.members), c.reads) << c.members;
    QubSummary row;
    // A hyphen isn't allowed in an id, and a root that isn't an object is no row.
    EXPECT_FALSE(readQubSummary(hosts, parsed(R"({"id":"a-b"})"), row));
    EXPECT_FALSE(readQubSummary(hosts, parsed("[1]"), row));
}

TEST(QubSummaryReader, KeepsDecorationWithinItsLimits)
{
    std::string tags = "\"tags\":[";
    // Of the 20 good tags the first 16 are kept, t0 to t15; the rest are dropped without failing
    // the row.
    for (int i = 0; i < 20; ++i)
        tags += "\"t" + std::to_string(i) + "\",";
    tags += "\"" + std::string(97, 'x') + "\",5]";
    // Four characters carry three bytes, so 684 / 4 * 3 = 513 bytes. That is too long for a wave,
    // which is then left empty.
    const std::string wave513 = "\"wave\":\"" + std::string(684, 'A') + "\""; // 513 bytes
    QubSummary row;
    ASSERT_TRUE(readQubSummary(hosts,
        parsed("{\"id\":\"abc1\"," + tags + "," + wave513 + R"(,"me":{"liked":true,"stars":5},
            "preview":{"art":2,"level":"ff","url":"https://cdn.example/community-preview/a/b/c.flac?x=1"}})"),
        row));
    ASSERT_EQ(row.tags.size(), 16u);
    EXPECT_EQ(row.tags[15], "t15");
    EXPECT_TRUE(row.wave.empty());
    EXPECT_FALSE(row.preview);
    ASSERT_TRUE(row.me);
    EXPECT_TRUE(row.me->liked);

    // "AAEC" decodes to the bytes 0, 1, 2. The same row object is filled again, now with both wave
    // and preview.
    ASSERT_TRUE(readQubSummary(hosts, parsed(R"({"id":"abc1","wave":"AAEC",
        "preview":{"art":2,"level":"ff","url":"https://cdn.example/community-preview/a/b/c.flac"}})"), row));
    EXPECT_EQ(row.wave, (std::vector<std::uint8_t>{0, 1, 2}));
    ASSERT_TRUE(row.preview);
    EXPECT_EQ(row.preview->art, 2u);
}

TEST(CatalogPageReader, SkipsAndCountsRowsThatDoNotRead)
{
    CatalogPage page;
    // Four of the eight entries read: a missing or null kind is accepted, as in a2 and a3. The
    // other four are skipped: a kind in the wrong case, a kind that is a number, broken stats, and
    // an entry that isn't an object.
    ASSERT_TRUE(readCatalogPage(hosts, parsed(R"({"total":9,"items":[
        {"id":"a1","kind":"qub"}, {"id":"a2"}, {"id":"a3","kind":null}, {"id":"c1","kind":"collection"},
        {"id":"a4","kind":"Collection"}, {"id":"a5","kind":3}, {"id":"a6","stats":null}, 7]})"), page)
            .ok());
    ASSERT_EQ(page.items.size(), 4u);
    EXPECT_EQ(page.items[3].kind, CatalogItem::Kind::Collection);
    EXPECT_EQ(page.items[3].collection.id, "c1");
    EXPECT_EQ(page.skipped, 4u);
    // A page number that is absent reads as 0, but one that is present and not whole fails the
    // page, as the next check shows.
    EXPECT_EQ(page.page, 0u);

    EXPECT_EQ(readCatalogPage(hosts, parsed(R"({"page":2.5,"items":[]})"), page).message, "catalog paging");
    EXPECT_EQ(readCatalogPage(hosts, parsed(R"({"items":{}})"), page).message, "catalog carried no items array");
}

TEST(QubDetailReader, NamesTheFaultOfTheDetail)
{
    // An empty message means success. In the detail a bad articulation row fails the whole answer,
    // unlike a bad row in a catalog page.
    const struct {
        const char* qub;
        const char* message;
    } cases[] = {
        {R"({"id":"a1","articulations":null})", "qub articulations"},
        {R"({"id":"a1","description":5})", "qub description"},
        {R"({"id":"a1","articulations":[{"name":"x"}]})", "qub articulation row"},
        {R"({"id":"a-1"})", "qub answer shape"},
        {R"({"id":"a1"})", ""},
    };
    for (const auto& c : cases) {
        QubDetail detail;
        EXPECT_EQ(readQubDetail(hosts, parsed(std::string("{\"qub\":") + c.qub + "}"), detail).message, c.message)
            << c.qub;
    }
    QubDetail detail;
    ASSERT_TRUE(readQubDetail(hosts, parsed(R"({"qub":{"id":"a1","articulations":[{"index":3,"previews":[
        {"art":9,"level":"p","url":"https://objects.example/community-preview/a/b/c.flac"},
        {"art":9,"level":"","url":"https://objects.example/community-preview/a/b/c.flac"}]}]}})"), detail).ok());
    ASSERT_EQ(detail.articulations.size(), 1u);
    ASSERT_EQ(detail.articulations[0].previews.size(), 1u);
    // The preview says art 9, but the index of its articulation, 3, takes its place. The preview
    // with an empty level is dropped.
    EXPECT_EQ(detail.articulations[0].previews[0].art, 3u);
}

TEST(MatchSetReader, TakesOnlyFiftySevenFiniteValues)
{
    const auto descriptor = [](std::size_t count, bool infinite) {
        // Each value is a four-byte float, so 57 of them take 228 bytes.
        std::vector<std::uint8_t> bytes(count * 4, 0);
        if (infinite) {
            // Bytes 00 00 80 7f are 0x7f800000 in little-endian order, which is infinity as a
            // 32-bit float.
            bytes[2] = 0x80;
            bytes[3] = 0x7f;
        }
        return base64Encode(bytes);
    };
    MatchSet set;
    ASSERT_TRUE(readMatchSet(parsed("{\"drum\":\"kick\",\"items\":[{\"id\":\"a1\",\"d\":\"" + descriptor(57, false)
                                     + "\"},{\"id\":\"a2\",\"d\":\"" + descriptor(56, false) + "\"},{\"id\":\"a3\",\"d\":\""
                                     + descriptor(57, true) + "\"}]}"),
        set).ok());
    // The row with 56 values and the one with infinity are skipped and counted; the set itself
    // still reads.
    ASSERT_EQ(set.items.size(), 1u);
    EXPECT_EQ(set.items[0].descriptor.size(), 57u);
    EXPECT_EQ(set.skipped, 2u);
    EXPECT_EQ(readMatchSet(parsed(R"({"items":[],"drum":5})"), set).message, "match-set shape");
}

TEST(DownloadItemReader, RefusesUnsafeNamesAndSizes)
{
    // The size is passed as text and goes into the JSON without quotes, so it is read as a number.
    const auto item = [](const std::string& file, const std::string& size, const std::string& sha) {
        return "{\"id\":\"a1\",\"url\":\"u\",\"sha256\":\"" + sha + "\",\"size\":" + size + ",\"file\":\"" + file
            + "\"}";
    };
    const std::string sha(64, 'A');
    // The largest size taken is 2147483648, which is 2^31, and 0 is refused. The name must be a
    // single file name with something before its .qub ending, which may be in upper case.
    const struct {
        std::string text;
        bool reads;
    } cases[] = {
        {item("kit.QUB", "10", sha), true},
        {item(".kit.qub", "10", sha), false},
        {item("a/b.qub", "10", sha), false},
        {item("c:x.qub", "10", sha), false},
        {item("CON.qub", "10", sha), false},
        {item(".qub", "10", sha), false},
        {item("kit.wav", "10", sha), false},
        {item("kit.qub", "0", sha), false},
        {item("kit.qub", "2147483649", sha), false},
        {item("kit.qub", "2147483648", sha), true},
        {item("kit.qub", "10", std::string(63, 'a')), false},
    };
    for (const auto& c : cases) {
        DownloadItem out;
        EXPECT_EQ(readDownloadItem(parsed(c.text), out, "a1"), c.reads) << c.text;
        if (c.reads) {
            // The hash was sent in upper case and comes out in lower case, so later comparisons
            // need one form.
            EXPECT_EQ(out.sha256, std::string(64, 'a'));
        }
    }
    DownloadItem out;
    // The last argument is the id that was asked for, and an answer for another id is refused. An
    // empty string skips that comparison.
    EXPECT_FALSE(readDownloadItem(parsed(item("kit.qub", "10", sha)), out, "a2"));
    EXPECT_TRUE(readDownloadItem(parsed(item("kit.qub", "10", sha)), out, ""));
}

TEST(RefusalReader, FailsOnlyAPresentMalformedRefusal)
{
    std::optional<Refusal> refusal;
    // True here means that the answer could be read, not that a refusal was found; the optional
    // tells the two apart.
    EXPECT_TRUE(readRefusal(parsed(R"({"refusal":null})"), refusal));
    EXPECT_FALSE(refusal);
    EXPECT_TRUE(readRefusal(parsed(R"({})"), refusal));
    EXPECT_FALSE(readRefusal(parsed(R"({"refusal":{}})"), refusal));
    EXPECT_FALSE(readRefusal(parsed(R"({"refusal":"x"})"), refusal));

    std::string samples = "[{\"art\":-1}";
    // With more than 300 samples sent, the list is cut at 256 and the refusal still reads.
    for (int i = 0; i < 300; ++i)
        samples += ",{\"art\":1,\"group\":2,\"rr\":3}";
    samples += "]";
    ASSERT_TRUE(readRefusal(parsed("{\"refusal\":{\"code\":\"store_samples\",\"truncated\":\"yes\",\"samples\":"
                                   + samples + ",\"original\":{\"id\":\"o1\",\"handle\":\"h\"}}}"),
        refusal));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->samples.size(), 256u);
    // The word "yes" isn't a JSON boolean, so the flag stays false instead of failing the refusal.
    EXPECT_FALSE(refusal->truncated);
    EXPECT_EQ(refusal->original_id, "o1");

    Removal removal;
    removal.code = "copyright";
    removal.library = "Lib";
    EXPECT_EQ(refusalFromRemoval(removal).code, "removed");
    EXPECT_EQ(refusalFromRemoval(removal).library, "Lib");
    removal.code = "store_samples";
    EXPECT_EQ(refusalFromRemoval(removal).code, "store_samples");
}

TEST(ShareStatusReaders, NeedAKnownStateExceptInTheMineAnswer)
{
    ShareStatusItem item;
    EXPECT_TRUE(readShareStatusItem(parsed(R"({"qub_id":"a1","state":"live"})"), item));
    // States are compared with their case, so "Live" isn't "live". Here that fails the item; in
    // the mine answer below the row stays and its state is Unknown.
    EXPECT_FALSE(readShareStatusItem(parsed(R"({"qub_id":"a1","state":"Live"})"), item));
    EXPECT_FALSE(readShareStatusItem(parsed(R"({"qub_id":"a1"})"), item));

    // The list has 43 entries and is cut to 30. The fraction of 2.9 is dropped, giving 2, and the
    // negative and oversized entries don't fail the row.
    std::string gets = "[2.9,-1,5000000000";
    for (int i = 0; i < 40; ++i)
        gets += ",1";
    gets += "]";
    MineAnswer mine;
    ASSERT_TRUE(readMineAnswer(hosts, parsed("{\"handle\":\"h\",\"items\":[{\"id\":\"a1\",\"state\":\"Live\","
                                             "\"gets_30d\":" + gets + "},{\"id\":\"a-\"}]}"),
        mine).ok());
    ASSERT_EQ(mine.rows.size(), 1u);
    EXPECT_EQ(mine.rows[0].state, ShareState::Unknown);
    ASSERT_EQ(mine.rows[0].gets_30d.size(), 30u);
    EXPECT_EQ(mine.rows[0].gets_30d[0], 2u);
    // The row whose id ends in a hyphen is skipped.
    EXPECT_EQ(mine.skipped, 1u);
}

TEST(UploadAnswerReaders, CheckTheReservationAndTicketShapes)
{
    const std::string uploadId(32, 'F');
    UploadReservation reservation;
    EXPECT_TRUE(readUploadReservation(parsed("{\"upload_id\":\"" + uploadId
                                             + "\",\"qub_id\":\"q1\",\"handle\":\"drummer\",\"version\":1,"
                                               "\"collection_id\":\"\"}"),
        reservation).ok());
    // The id is given in upper case and kept in lower case.
    EXPECT_EQ(reservation.upload_id, std::string(32, 'f'));
    // Versions start at 1, so a reservation with version 0 is refused whole.
    EXPECT_EQ(readUploadReservation(parsed("{\"upload_id\":\"" + uploadId
                                           + "\",\"qub_id\":\"q1\",\"handle\":\"drummer\",\"version\":0}"),
                  reservation).message, "upload reservation shape");

    // This returns the reader's message, which is empty when the ticket reads, so each check below
    // names the exact fault.
    const auto ticket = [&](const std::string& rest) {
        UploadTicket out;
        return readUploadTicket(parsed("{\"upload_id\":\"" + uploadId + "\",\"put_url\":\"https://x/\"" + rest + "}"),
            out).message;
    };
    EXPECT_EQ(ticket(",\"put_method\":\"post\",\"put_headers\":{}"), "upload ticket shape");
    // An empty method is accepted, while a method other than the expected one fails the ticket's
    // shape.
    EXPECT_EQ(ticket(",\"put_method\":\"\",\"put_headers\":{}"), "");
    // Names with an underscore and values with a control byte are refused while reading, before
    // any of them can reach a request.
    EXPECT_EQ(ticket(",\"put_headers\":{\"x_amz\":\"v\"}"), "upload ticket header name");
    EXPECT_EQ(ticket(",\"put_headers\":{\"x-amz\":\"v\\u0001\"}"), "upload ticket header value");
    EXPECT_EQ(ticket(",\"put_headers\":{\"x-amz\":5}"), "upload ticket header");
    std::string seventeen = ",\"put_headers\":{";
    // Each name is different, so the count of 17 is the fault and not a repeated header.
    for (int i = 0; i < 17; ++i)
        seventeen += (i ? ",\"h" : "\"h") + std::to_string(i) + "\":\"v\"";
    EXPECT_EQ(ticket(seventeen + "}"), "upload ticket headers");
}

TEST(UploadTicketHeaders, SendOnlyWhatFitsTheFile)
{
    const std::string sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // This is the same 32-byte hash as above in Base64: ba 78 16 becomes "ungW".
    const std::string checksum = "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=";
    UploadTicket ticket;
    ticket.headers = {{"content-length", "300"}, {"x-amz-checksum-sha256", checksum}, {"Content-Type", "a/b"},
        {"X-Amz-Meta-Note", "n"}};
    std::vector<std::pair<std::string, std::string>> out;
    ASSERT_TRUE(ticket.putHeaders(300, sha, out));
    // The content length is compared with the file's size and then left out of the result. The
    // other headers keep their order and the case of their names.
    EXPECT_EQ(out, (std::vector<std::pair<std::string, std::string>>{
                       {"x-amz-checksum-sha256", checksum}, {"Content-Type", "a/b"}, {"X-Amz-Meta-Note", "n"}}));
    EXPECT_FALSE(ticket.putHeaders(301, sha, out));
    // The checksum header is required: a matching length alone isn't enough.
    ticket.headers = {{"content-length", "300"}};
    EXPECT_FALSE(ticket.putHeaders(300, sha, out));
    // One header that isn't allowed refuses the whole set, even beside a correct checksum.
    ticket.headers = {{"x-amz-checksum-sha256", checksum}, {"authorization", "x"}};
    EXPECT_FALSE(ticket.putHeaders(300, sha, out));
}

TEST(AccountListReader, NeedsTheTimeOfEachRow)
{
    AccountListPage page;
    // The second row lacks "got_at", so it is skipped and counted while the page still reads.
    ASSERT_TRUE(readAccountListPage(hosts, parsed(R"({"total":2,"items":[
        {"id":"a1","got_version":2,"got_at":5}, {"id":"a2","got_version":1}]})"), AccountList::Got, page).ok());
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].got_version, 2u);
    EXPECT_EQ(page.rows[0].at, 5u);
    EXPECT_EQ(page.skipped, 1u);
    // The list that was asked for decides which field holds the time: "liked_at" here, "got_at"
    // above. Both end up in the same member of the row.
    ASSERT_TRUE(readAccountListPage(hosts, parsed(R"({"total":1,"items":[{"id":"a1","liked_at":4}]})"),
        AccountList::Liked, page).ok());
    EXPECT_EQ(page.rows.size(), 1u);
    // Without a total the answer fails even though its list is empty, and the message names the
    // list.
    EXPECT_EQ(readAccountListPage(hosts, parsed(R"({"items":[]})"), AccountList::Liked, page).message,
        "liked answer shape");
    EXPECT_EQ(readAccountListPage(hosts, parsed(R"({"items":[]})"), AccountList::Got, page).message,
        "got answer shape");
}

} // namespace
} // namespace bt6::core::store::community
