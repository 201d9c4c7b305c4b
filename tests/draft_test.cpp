// The draft of a sheet below the frames: how its file reads, which draft a
// start takes among several, and the thread that writes it.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "draft/draft.h"
#include "draft/keeper.h"
#include "tests/test_files.h"

namespace {

using draft::Draft;
using draft::Reading;
using numora_test::ReadBytes;
using numora_test::TempDir;
using numora_test::WriteBytes;
namespace fs = std::filesystem;

// Ages in these tests are counted back from this fixed second, not from the machine's clock. A
// draft saved at kNow - 6 * kDay is therefore exactly six days old whenever the tests run.
constexpr std::int64_t kNow = 1'799'000'000;  // some day in 2027
constexpr std::int64_t kDay = 24 * 60 * 60;
const std::u16string kFolder = u"/srv/cassa";
const std::u16string kEdition = u"Numora";
const archive::Moment kMoment{2027, 1, 3, 18, 32};

Draft Sample(std::int64_t saved = kNow - 60)
{
    // One field with a value, one left empty and one whose text holds spaces, a percent sign and a
    // letter outside ASCII, so the ordinary sample already needs the encoding's special cases.
    return {kFolder, kEdition, saved, {2027, 1, 3, 18, 32}, {{1010, u"3"}, {1011, u""}, {1043, u"resto 5% a Zoë"}}};
}

// A body signed as a draft file is, so that only what follows is at fault.
std::string Signed(std::string body)
{
    // Eight hex digits and the closing zero take 9 of the 16 bytes. The checksum covers the whole
    // body, its last newline included.
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", unsigned(draft::Crc32(body)));
    return body + "crc " + crc + "\n";
}

std::string Body(const std::string& file)
{
    // Searched from the end, since the checksum line is the last one and a field's text could hold
    // the same letters. The body keeps its final newline, so Signed(Body(file)) gives back the
    // same layout.
    return file.substr(0, file.rfind("crc "));
}

std::string Replaced(std::string text, std::string_view from, std::string_view to)
{
    // Changes the first match alone. A missing `from` fails the test, yet the text comes back
    // unchanged, because replace would throw on npos; without that failure a case could pass on a
    // body that was never altered.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// --- How a draft file reads -------------------------------------------------

TEST(DraftReading, Table)
{
    const std::string good = draft::Encode(Sample());
    const std::string body = Body(good);
    struct Case {
        const char* what;
        std::string bytes;
        Reading reading;
    };
    // Rows built from `good` break the checksum, while those through Signed carry a matching one
    // and have to be refused by the parser itself. Their added lines use field 1012, which Sample
    // lacks, except where a repeated 1010 is the point. The foreign rows are saved at kNow, so age
    // cannot be what rejects them. Six days reads as good and eight as expired: the limit lies
    // between, and no row pins it closer.
    const Case cases[] = {
        {"whole", good, Reading::Good},
        {"six days old", draft::Encode(Sample(kNow - 6 * kDay)), Reading::Good},
        {"saved later than now (the clock went back)", draft::Encode(Sample(kNow + kDay)), Reading::Good},
        // Cut in the middle of its write, or altered after.
        {"empty", "", Reading::Damaged},
        {"cut in the middle", good.substr(0, good.size() / 2), Reading::Damaged},
        {"its last byte missing", good.substr(0, good.size() - 1), Reading::Damaged},
        {"the checksum alone", good.substr(body.size()), Reading::Damaged},
        {"a count changed", Replaced(good, "1010 3", "1010 4"), Reading::Damaged},
        {"zero bytes where data was", std::string(good.size(), '\0'), Reading::Damaged},
        {"a line added after the checksum", good + "field 1012 1\n", Reading::Damaged},
        // Whole, but not a draft this program writes.
        {"another version", Signed(Replaced(body, "numora-draft 1", "numora-draft 2")), Reading::Damaged},
        {"a line it does not know", Signed(body + "colour blue\n"), Reading::Damaged},
        {"a field twice", Signed(body + "field 1010 9\n"), Reading::Damaged},
        {"a field without its text", Signed(body + "field 1012\n"), Reading::Damaged},
        {"a text with a space", Signed(body + "field 1012 1 2\n"), Reading::Damaged},
        {"an escape cut short", Signed(body + "field 1012 %00\n"), Reading::Damaged},
        {"a minute of 60", Signed(Replaced(body, " 18 32\n", " 18 60\n")), Reading::Damaged},
        {"a time of \"+5\"", Signed(Replaced(body, "saved 17", "saved +17")), Reading::Damaged},
        // Another program's.
        {"another folder", draft::Encode({u"/srv/cassa2", kEdition, kNow, {2027, 1, 3, 18, 32}, Sample().fields}),
         Reading::Foreign},
        {"the folder in another case",
         draft::Encode({u"/srv/Cassa", kEdition, kNow, {2027, 1, 3, 18, 32}, Sample().fields}), Reading::Foreign},
        {"another edition", draft::Encode({kFolder, u"Orvanta", kNow, {2027, 1, 3, 18, 32}, {}}), Reading::Foreign},
        // Ours, but old.
        {"eight days old", draft::Encode(Sample(kNow - 8 * kDay)), Reading::Expired},
    };
    for (const Case& c : cases) {
        // The folder, edition and time are the same for each row, so a differing result can come
        // from the bytes alone.
        const draft::Read read = draft::Decode(c.bytes, kFolder, kEdition, kNow);
        EXPECT_EQ(read.reading, c.reading) << c.what;
    }
}

TEST(DraftReading, EveryTextComesBackExactly)
{
    Draft d = Sample();
    // Each text could be lost in a line of words split by spaces: nothing at all, outer spaces, a
    // percent sign that would decode to "A" if it were not escaped itself, a character of two
    // UTF-16 units, half of such a pair, and a very long run.
    d.fields = {{1010, u""},
                {1011, u" lead and trail "},
                {1012, u"%0041 is not A"},
                {1043, u"caff\u00e8 \u20ac 2,50 \U0001F4B6"},
                {1044, std::u16string(1, char16_t(0xD800))},  // a lone surrogate, as a field may hold one
                {1045, std::u16string(3000, u'9')}};
    // The header's values need the same care as the fields: a folder with a space and a backslash,
    // and below it an edition of two words.
    d.folder = u"C:\\Cassa 1\\Numora\u00e8";
    d.edition = u"Num ora";
    const draft::Read read = draft::Decode(draft::Encode(d), d.folder, d.edition, kNow);
    ASSERT_EQ(read.reading, Reading::Good);
    EXPECT_EQ(read.draft, d);
}

#ifndef _WIN32
TEST(DraftReading, AFolderNameThatIsNoTextComesBackByteForByte)
{
    Draft d = Sample();
    // The bytes ff and fe occur in no valid UTF-8, so a conversion to text and back would change
    // or refuse this path.
    d.folder = std::string("/srv/cassa\xff\xfe\x01");
    const std::string bytes = draft::Encode(d);
    const draft::Read read = draft::Decode(bytes, d.folder, kEdition, kNow);
    ASSERT_EQ(read.reading, Reading::Good);
    EXPECT_EQ(read.draft, d);
    // One byte shorter is another folder. A reading that replaced or dropped the odd bytes could
    // take the two for the same.
    EXPECT_EQ(draft::Decode(bytes, std::string("/srv/cassa\xff\xfe"), kEdition, kNow).reading, Reading::Foreign);
}
#endif

// --- Which draft a start takes ----------------------------------------------

class DraftClaim : public testing::Test {
protected:
    TempDir state;
    fs::path folder = state / "bozze";  // made by the first claim

    // Plays the start of one instance. The slot is held as long as the returned value lives, so a
    // test keeps an instance "running" by keeping it in a variable.
    draft::Claimed Claim() { return draft::Claim(folder, kFolder, kEdition, kNow); }
    // A file name of this folder's and edition's slots.
    std::string Named(const std::string& token)
    {
        // The prefix is learnt from a real slot: everything up to the last dash of its file name,
        // to which a test adds its own token, as "a.draft". This first claim also makes the folder
        // that WriteBytes needs, so Named has to run before any file is put there.
        if (prefix.empty()) {
            const draft::Claimed first = Claim();
            EXPECT_TRUE(first.slot);
            const std::string name = first.slot->path().filename().string();
            prefix = name.substr(0, name.rfind('-') + 1);
            // Removed at once, so the probing slot's files do not count among those the test sets
            // up.
            first.slot->Remove();
        }
        return prefix + token;
    }
    std::size_t Files() const
    {
        return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

private:
    std::string prefix;
};

TEST_F(DraftClaim, NoneFoundGivesAFreshSlotThatWritesWhole)
{
    draft::Claimed claimed = Claim();
    ASSERT_TRUE(claimed.slot);
    EXPECT_FALSE(claimed.draft);
    const std::string bytes = draft::Encode(Sample());
    // A true result from Write or Clear means an error, hence the inverted checks.
    ASSERT_FALSE(claimed.slot->Write(bytes));
    EXPECT_EQ(ReadBytes(claimed.slot->path()), bytes);
    EXPECT_EQ(Files(), 2u) << "the draft and its lock, no temporary file";
    // Clear takes the draft away and leaves the slot usable; Remove gives up the slot too, after
    // which the folder is empty.
    ASSERT_FALSE(claimed.slot->Clear());
    EXPECT_FALSE(fs::exists(claimed.slot->path()));
    claimed.slot->Remove();
    EXPECT_EQ(Files(), 0u);
}

TEST_F(DraftClaim, TheNewestFreeDraftFirstThenTheNextThenNone)
{
    // Ages of 300, 100 and 200 seconds under a, b and c: neither the names nor the order of
    // writing matches the age, so the expected order b, c, a can come from the saved time alone.
    WriteBytes(folder / Named("a.draft"), draft::Encode(Sample(kNow - 300)));
    WriteBytes(folder / Named("b.draft"), draft::Encode(Sample(kNow - 100)));
    WriteBytes(folder / Named("c.draft"), draft::Encode(Sample(kNow - 200)));
    const draft::Claimed first = Claim();
    const draft::Claimed second = Claim();  // a second instance while the first runs
    const draft::Claimed third = Claim();
    const draft::Claimed fourth = Claim();
    ASSERT_TRUE(first.draft && second.draft && third.draft);
    EXPECT_EQ(first.draft->saved, kNow - 100);
    EXPECT_EQ(second.draft->saved, kNow - 200);
    EXPECT_EQ(third.draft->saved, kNow - 300);
    EXPECT_EQ(first.slot->path(), folder / Named("b.draft"));
    // With the three drafts held, a further start still gets a slot of its own and begins with an
    // empty sheet.
    ASSERT_TRUE(fourth.slot);
    EXPECT_FALSE(fourth.draft);
}

TEST_F(DraftClaim, AnInstanceThatEndedLetsItsDraftGo)
{
    WriteBytes(folder / Named("a.draft"), draft::Encode(Sample()));
    {
        // The inner block ends this instance: its slot is released without Clear or Remove, so the
        // file is still there for the next claim.
        const draft::Claimed running = Claim();
        ASSERT_TRUE(running.draft);
        EXPECT_FALSE(Claim().draft) << "held by the running instance";
    }
    // Its slot released as the system releases a killed process's: the draft stays.
    const draft::Claimed next = Claim();
    ASSERT_TRUE(next.draft);
    EXPECT_EQ(*next.draft, Sample());
}

TEST_F(DraftClaim, DamagedAndForeignAreLeftAloneExpiredRemoved)
{
    const std::string cut = draft::Encode(Sample()).substr(0, 40);
    const std::string foreign = draft::Encode({u"/srv/other", kEdition, kNow, {2027, 1, 3, 18, 32}, {}});
    const std::string old = draft::Encode(Sample(kNow - 8 * kDay));
    WriteBytes(folder / Named("cut.draft"), cut);
    WriteBytes(folder / Named("foreign.draft"), foreign);
    WriteBytes(folder / Named("old.draft"), old);
    // Its content is this folder's and expired, just as old.draft's is. Were files picked by
    // content and not by name, this one would be removed as well.
    WriteBytes(folder / "Orvanta-0000000000000000-x.draft", old);  // never even opened
    const draft::Claimed claimed = Claim();
    ASSERT_TRUE(claimed.slot);
    EXPECT_FALSE(claimed.draft);
    EXPECT_EQ(ReadBytes(folder / Named("cut.draft")), cut);
    EXPECT_EQ(ReadBytes(folder / Named("foreign.draft")), foreign);
    EXPECT_FALSE(fs::exists(folder / Named("old.draft")));
    // The lock goes with the expired draft, so old slots leave nothing behind.
    EXPECT_FALSE(fs::exists(folder / Named("old.lock")));
    EXPECT_TRUE(fs::exists(folder / "Orvanta-0000000000000000-x.draft"));
}

TEST_F(DraftClaim, AWriteCutShortIsNoDraft)
{
    // Its instance ended between the temporary file and the rename: the
    // draft before it stands, the temporary file goes.
    WriteBytes(folder / Named("a.draft"), draft::Encode(Sample(kNow - 500)));
    WriteBytes(folder / Named("a.tmp"), draft::Encode(Sample()).substr(0, 30));
    // Whole, and newer than a.draft (60 seconds old against 500), with no draft beside it. The
    // check for kNow - 500 below would fail if a start took temporary files by their content.
    WriteBytes(folder / Named("b.tmp"), draft::Encode(Sample()));
    const draft::Claimed claimed = Claim();
    ASSERT_TRUE(claimed.draft);
    EXPECT_EQ(claimed.draft->saved, kNow - 500);
    EXPECT_FALSE(fs::exists(folder / Named("a.tmp")));
    EXPECT_FALSE(fs::exists(folder / Named("b.tmp")));
    // The first claim still holds a.draft here, so a draft found now could come only from a
    // leftover temporary file.
    EXPECT_FALSE(Claim().draft) << "a temporary file alone is never restored";
}

TEST_F(DraftClaim, NoFolderNoSlot)
{
    // A plain file where a parent folder should be: making "bozze" under it fails whatever rights
    // the test runs with.
    WriteBytes(state / "file", "x");
    EXPECT_FALSE(draft::Claim(state / "file" / "bozze", kFolder, kEdition, kNow).slot);
    EXPECT_FALSE(draft::Claim({}, kFolder, kEdition, kNow).slot);
}

// --- The thread that writes it ----------------------------------------------

class DraftKeeper : public testing::Test {
protected:
    TempDir state;
    // Members are built in the order they are declared: the path is read from the slot before the
    // keeper takes the slot over. In reverse, the keeper is destroyed before the folder it writes
    // to.
    draft::Claimed claimed = draft::Claim(state.path(), kFolder, kEdition, kNow);
    fs::path path = claimed.slot ? claimed.slot->path() : fs::path();
    // Optional, so that a test can end the keeper midway with reset() and look at what it left on
    // the disk.
    std::optional<draft::Keeper> keeper{std::in_place, std::move(claimed.slot), Draft{kFolder, kEdition, 0, {}, {}}};

    static std::vector<draft::Field> Counts(int n)
    {
        // The digits are ASCII, so each char widens to one UTF-16 unit: 40 becomes u"40".
        const std::string digits = std::to_string(n);
        return {{1010, std::u16string(digits.begin(), digits.end())}};
    }
    // What the file holds now, when it reads as a good draft.
    std::optional<Draft> OnDisk() const
    {
        std::error_code error;
        if (!fs::exists(path, error))
            return std::nullopt;
        // Judged against the real clock, not kNow, because the keeper stamps its drafts with the
        // real time.
        draft::Read read = draft::Decode(ReadBytes(path), kFolder, kEdition, draft::SecondsNow());
        return read.reading == Reading::Good ? std::optional(read.draft) : std::nullopt;
    }
    // Waits up to `limit` for the thread to have done `count` writes.
    bool DoneWithin(int count, std::chrono::milliseconds limit) const
    {
        // The steady clock, so that a change of the system's time neither cuts the wait short nor
        // stretches it.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (keeper->Done() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asked once more after the loop, so a write finished right at the limit still counts.
        return keeper->Done() >= count;
    }
};

TEST_F(DraftKeeper, ABurstOfKeysIsOneWriteOfTheLast)
{
    ASSERT_FALSE(path.empty());
    for (int key = 1; key <= 40; ++key)
        keeper->Keep(Counts(key), kMoment, false);
    // Holds because the loop does not sleep: the 40 keys are over well before the quiet time has
    // passed.
    EXPECT_EQ(keeper->Done(), 0) << "nothing written at the keys themselves";
    ASSERT_TRUE(DoneWithin(1, std::chrono::seconds(5)));
    // Waits out the longest delay a change may have, so a second write still pending would show in
    // the count.
    std::this_thread::sleep_for(draft::Keeper::kLongest);
    EXPECT_EQ(keeper->Done(), 1);
    const std::optional<Draft> written = OnDisk();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->fields, Counts(40));
    EXPECT_EQ(written->moment.minute, 32);
    EXPECT_NEAR(double(written->saved), double(draft::SecondsNow()), 5.0);
}

TEST_F(DraftKeeper, TypingThatNeverPausesIsStillWritten)
{
    const auto until = std::chrono::steady_clock::now() + 3 * draft::Keeper::kLongest;
    for (int key = 0; std::chrono::steady_clock::now() < until; ++key) {
        keeper->Keep(Counts(key), kMoment, false);
        // Keys come at a quarter of the quiet time, so a pause long enough to trigger a write
        // should not occur, and kLongest has to force it. Three such spans ask for two writes,
        // which leaves room for a slow machine.
        std::this_thread::sleep_for(draft::Keeper::kQuiet / 4);
    }
    EXPECT_GE(keeper->Done(), 2);
    // The last keys' write may be under way: the file is read once it is
    // done, since Windows refuses to open a name while it is being replaced.
    keeper->Flush();
    EXPECT_TRUE(OnDisk());
}

TEST_F(DraftKeeper, AnEmptiedSheetRemovesTheDraftAndKeepsTheSlot)
{
    keeper->Keep(Counts(3), kMoment, false);
    keeper->Flush();
    ASSERT_TRUE(OnDisk()) << "written by the time Flush returns";
    keeper->Keep({}, kMoment, true);
    // The removal counts as a write: the flushed draft was the first, this is the second.
    ASSERT_TRUE(DoneWithin(2, std::chrono::seconds(5)));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(fs::path(path).replace_extension(".lock")));
}

TEST_F(DraftKeeper, ARecordRemovesTheDraftBeforeItReturnsFromAnyThread)
{
    keeper->Keep(Counts(3), kMoment, false);
    keeper->Flush();
    ASSERT_TRUE(OnDisk());
    keeper->Keep(Counts(4), kMoment, false);  // typed, and pending
    // Called from a second thread, as work beside the window would do it. The join makes sure
    // Recorded has returned before the file is looked for.
    std::thread([&] { keeper->Recorded(); }).join();
    EXPECT_FALSE(fs::exists(path)) << "gone by the time the record's work goes on";
    // Ending the keeper writes what is pending, so this shows that Recorded dropped the typed 4 as
    // well as the file.
    keeper.reset();
    EXPECT_FALSE(fs::exists(path)) << "the change before the record came back";
}

TEST_F(DraftKeeper, AnyEndButAClosingLeavesTheLastChange)
{
    keeper->Keep(Counts(1), kMoment, false);
    keeper->Keep(Counts(7), kMoment, false);
    keeper.reset();  // the window went without a closing: what was pending is written
    const std::optional<Draft> left = OnDisk();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->fields, Counts(7));
}

TEST_F(DraftKeeper, AClosingRemovesDraftAndSlot)
{
    keeper->Keep(Counts(1), kMoment, false);
    keeper->Flush();
    // Left pending on purpose: Close has to discard this change as well as remove the draft
    // already on the disk.
    keeper->Keep(Counts(2), kMoment, false);
    keeper->Close();
    keeper->Keep(Counts(3), kMoment, false);  // too late: nothing comes back
    keeper.reset();
    // An empty folder means that draft, lock and temporary file are all gone, and that neither the
    // late Keep nor the keeper's end made them again.
    EXPECT_TRUE(fs::is_empty(state.path()));
}

}  // namespace
