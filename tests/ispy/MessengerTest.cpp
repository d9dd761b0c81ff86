// The level's message bus, the text keys, the return record and the safe
// count formatting.
#include "src/game/ispy/HexKey.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TMessenger.h"
#include "src/ui/GameAppHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quib::IspyTesting {

namespace {

// Message ids no part of the game uses.
constexpr int32_t kIdA = 9001;
constexpr int32_t kIdB = 9002;

// Appends one entry per delivery to the shared log as name:id:value, with -1 when no data comes
// and a ":self" suffix when the sender is this listener; the expected vectors below are written in
// this form.
class Listener : public TMessenger {
public:
    // The log is held by reference, so it must outlive every listener. Listeners built on one
    // vector share it, so its order is the delivery order across all of them.
    Listener(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void OnMessage(int32_t id, TMessenger* sender, TMessageData* data) override
    {
        log.push_back(name + ":" + std::to_string(id) + ":" + std::to_string(data ? data->intValue : -1) +
                      (sender == this ? ":self" : ""));
    }
    std::vector<std::string>& log;
    std::string name;
};

// A party that ends another when a message reaches it.
class Ender : public Listener {
public:
    using Listener::Listener;
    void OnMessage(int32_t id, TMessenger* sender, TMessageData* data) override
    {
        Listener::OnMessage(id, sender, data);
        // On a later delivery the victim is already empty, and reset does nothing; only the log
        // entry is added.
        victim.reset();
    }
    std::unique_ptr<TMessenger> victim;
};

} // namespace

// The second listener is subscribed twice but is reached once, and its subscribedIds holds kIdA
// once. The order follows first subscription: second before first. The sender is first, so only
// first's entry carries ":self".
TEST(HogMessenger, DeliversInSubscriptionOrderOncePerSubscriber)
{
    std::vector<std::string> log;
    Listener first(log, "first"), second(log, "second");
    TMessenger::Subscribe(&second, kIdA);
    TMessenger::Subscribe(&first, kIdA);
    TMessenger::Subscribe(&second, kIdA);
    TMessageData data(int32_t(7));
    TMessenger::Send(&first, kIdA, &data);
    EXPECT_EQ(log, (std::vector<std::string>{"second:9001:7", "first:9001:7:self"}));
    EXPECT_EQ(second.subscribedIds, std::vector<int32_t>{kIdA});
}

TEST(HogMessenger, SendWithoutSubscribersMakesAnEmptyEntry)
{
    const int32_t unused = 9077;
    TMessenger sender;
    // Sending to an id that has no subscribers must leave its subscriber list empty.
    TMessenger::SendNoData(&sender, unused);
    EXPECT_TRUE(TMessenger::GetSubscribers(unused).empty());
}

TEST(HogMessenger, DestroyedAndCopiedParties)
{
    std::vector<std::string> log;
    Listener stays(log, "stays");
    auto goes = std::make_unique<Listener>(log, "goes");
    TMessenger::Subscribe(goes.get(), kIdB);
    TMessenger::Subscribe(&stays, kIdB);
    {
        // A copy carries the ids but is not subscribed; its end unsubscribes nothing.
        Listener copy(*goes);
        EXPECT_EQ(copy.subscribedIds, std::vector<int32_t>{kIdB});
        // While the copy exists, only goes and stays log an entry, so the copy is not reached.
        // Each entry ends in ":0", not ":-1", so SendNoData hands receivers data whose intValue is
        // 0.
        TMessenger::SendNoData(nullptr, kIdB);
    }
    // Destroying the copy removed nothing: goes is still reached.
    TMessenger::SendNoData(nullptr, kIdB);
    goes.reset();
    TMessenger::SendNoData(nullptr, kIdB);
    EXPECT_EQ(log, (std::vector<std::string>{"goes:9002:0", "stays:9002:0", "goes:9002:0", "stays:9002:0",
                                             "stays:9002:0"}));
}

TEST(HogMessenger, APartyEndedDuringASendMakesItSkipNoOther)
{
    std::vector<std::string> log;
    // Raw new, because ownership passes to ender.victim, which deletes early during the first
    // send.
    auto* early = new Listener(log, "early");
    Ender ender(log, "ender");
    Listener late(log, "late");
    TMessenger::Subscribe(early, kIdA);
    TMessenger::Subscribe(&ender, kIdA);
    TMessenger::Subscribe(&late, kIdA);
    // Early is reached before ender deletes it, and late comes after. Late's entry in the first
    // send shows the list walk skips no one when an earlier entry goes.
    ender.victim.reset(early); // reached, the ender ends one reached before it
    TMessenger::SendNoData(nullptr, kIdA);
    TMessenger::SendNoData(nullptr, kIdA);
    EXPECT_EQ(log, (std::vector<std::string>{"early:9001:0", "ender:9001:0", "late:9001:0", "ender:9001:0",
                                             "late:9001:0"}));
    EXPECT_EQ(TMessenger::GetSubscribers(kIdA), (std::vector<TMessenger*>{&ender, &late}));
}

TEST(HogMessenger, ManyPartiesLeavingInAnyOrderKeepTheOthersInOrder)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Listener>> parties;
    for (int i = 0; i < 200; ++i) {
        parties.push_back(std::make_unique<Listener>(log, std::to_string(i)));
        TMessenger::Subscribe(parties.back().get(), kIdB);
        TMessenger::Subscribe(parties.back().get(), kIdA);
    }
    // Every third from the front, then every other one from the back.
    for (size_t i = 0; i < parties.size(); i += 3)
        parties[i].reset();
    // Counting down with i-- > 0 stops after index 0 without a size_t wrap. It resets the odd
    // indices that are still alive.
    for (size_t i = parties.size(); i-- > 0;)
        if (i % 2 && parties[i])
            parties[i].reset();
    // Survivors are the even indices that are not multiples of 3 (2, 4, 8, 10, …): 100 even minus
    // 34 multiples of 6 leaves 66, in index order.
    std::vector<std::string> expected;
    for (size_t i = 0; i < parties.size(); ++i)
        if (parties[i])
            expected.push_back(std::to_string(i) + ":9002:0");
    TMessenger::SendNoData(nullptr, kIdB);
    EXPECT_EQ(log, expected);
    // Only kIdB was sent, yet kIdA's list also lost every departed party, leaving 66.
    EXPECT_EQ(TMessenger::GetSubscribers(kIdA).size(), expected.size());
}

TEST(HogKeys, HexKeysRoundTripAndDropStrayDigits)
{
    // Each UTF-16 unit is written as four lowercase hex digits. Decoding accepts uppercase and
    // drops a trailing group shorter than four digits ("0041004" gives "A"). A non-hex digit
    // counts as 0, so "00zz" gives one zero unit.
    EXPECT_EQ(EncodeHexKey(u"A\u00e9\u4e2d"), "004100e94e2d");
    EXPECT_EQ(DecodeHexKey("004100e94E2D"), u"A\u00e9\u4e2d");
    EXPECT_EQ(DecodeHexKey("0041004"), u"A");
    EXPECT_EQ(DecodeHexKey("00zz"), std::u16string(1, char16_t(0)));
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), 0);
}

TEST(HogReturnRecord, ContinueTextWithABadCountIsRefused)
{
    // The continue path reads the record from the profile, which a player
    // can edit: a count that is not what follows is no record.
    for (const char* text : {"s,w,,0,l,2000000000,a", "s,w,,0,l,-5", "s,w,,0,l,x,a", "s,w"}) {
        SBackFromHOGData data;
        data.foundItems = {"kept"};
        // A refused text must leave foundItems as it was.
        EXPECT_FALSE(data.Deserialize(text)) << text;
        EXPECT_EQ(data.foundItems, std::vector<std::string>{"kept"}) << text;
    }
    // 99999999999 is past the int32 maximum of 2147483647, so no level is returned.
    EXPECT_EQ(ContinueHogLevel("market", "s,w,,0,l,99999999999,a"), nullptr);
}

TEST(HogEntry, WithoutAnApplicationNoBoardIsMade)
{
    // A board nobody would show or delete is not made.
    ASSERT_EQ(GetGameAppHost(), nullptr);
    SBackFromHOGData data;
    data.sceneName = "harbour";
    EXPECT_EQ(EnterHogLevel("market", data), nullptr);
}

TEST(HogBoardText, TranslatedCountTextIsNeverAFormat)
{
    // Only %d takes the count, and %% turns into one %. %s, %n and a lone trailing % stay as
    // written.
    EXPECT_EQ(FormatCount(u"Left to find: %d", 4), u"Left to find: 4");
    EXPECT_EQ(FormatCount(u"%s %n %d%% %", 12), u"%s %n 12% %");
    EXPECT_EQ(FormatCount(u"", 3), u"");
}

} // namespace Quib::IspyTesting
