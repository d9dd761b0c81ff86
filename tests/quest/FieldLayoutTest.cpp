/*
 * Unit tests for how QstField sets itself up and lays itself out. They cover the frame measures
 * and the two controls taken from the shared layout, bounds grown from the union of the layers,
 * reloading on a second Layout, hidden layers left unloaded, and closing by Escape or
 * DisableClose. Further tests bind scene picture layers into fields through BindPsdLayers and an
 * SLoadLayerDataCont. Others read the Field element with DoInitFromXML and its exact error
 * messages, and exercise the mini-game type table and maker registration.
 */
#include "tests/quest/FieldTestSupport.h"

#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstMinigameFactory.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace Quib::QfieldsTest {
namespace {

class FieldLayout : public ::testing::Test {
protected:
    FrameLayoutScope frame;
};

TEST_F(FieldLayout, FrameMeasuresAndControlsComeFromTheSharedLayout)
{
    QstField field(nullptr);
    // The frame measures, 30 at the top and 24 at the bottom, feed the bounds arithmetic in the
    // next test.
    EXPECT_EQ(field.frameTop, 30);
    EXPECT_EQ(field.frameBottom, 24);
    // Index 0 is the close control and index 1 the skip control, the same indices hoveredControl
    // reports.
    ASSERT_EQ(field.controls.size(), 2u);
    const QstFieldControl& close = *field.GetCloseControl();
    EXPECT_EQ(close.id, 325);
    EXPECT_EQ(close.width, 60);
    EXPECT_EQ(close.height, 40);
    EXPECT_EQ(close.chargeOffsetX, 10);
    EXPECT_EQ(close.chargeOffsetY, 5);
    EXPECT_EQ(field.GetSkipControl()->id, 326);
    // A new field starts transparent with a target of 1, so it fades in once updated.
    EXPECT_FLOAT_EQ(field.alpha, 0.0f);
    EXPECT_FLOAT_EQ(field.targetAlpha, 1.0f);
}

TEST_F(FieldLayout, BoundsGrowTheLayersUnionByMarginsAndFrameAndLayersMoveIntoTheField)
{
    QstField field(nullptr);
    field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
    field.layers.emplace_back(new QstFieldLayer(MakeLayer(2, 250, 320, 10, 10)));
    field.Layout();
    // The union is (200,300) 100 x 50, since the second layer lies inside the first. Then 180 =
    // 200 - 20 and 245 = 300 - 55, where 55 = frameTop 30 + 25. Width 141 = 20 + 101 + 20, and
    // height 155 = 55 + 51 + 49, where 49 = frameBottom 24 + 25.
    EXPECT_EQ(field.GetBounds(), Rect(180, 245, 141, 155));
    // Layers shift by the bounds origin: 200 - 180 = 20 and 300 - 245 = 55.
    EXPECT_FLOAT_EQ(field.layers[0]->GetLayer()->x, 20.0f);
    EXPECT_FLOAT_EQ(field.layers[0]->GetLayer()->y, 55.0f);
    EXPECT_EQ(field.layers[0]->GetField(), &field);
    // The inner area is the union one pixel wider and taller, 101 x 51, at the layers' new
    // position.
    EXPECT_EQ(field.GetInnerArea(), Rect(20, 55, 101, 51));
    // Close at the bottom centre, skip at the top centre.
    EXPECT_EQ(field.GetCloseControl()->x, 40);
    // Close x 40 = (141 - 60) / 2 rounded down, and y 115 = 155 - 40 puts it on the bottom edge.
    EXPECT_EQ(field.GetCloseControl()->y, 115);
    EXPECT_EQ(field.GetSkipControl()->x, 40);
    EXPECT_EQ(field.GetSkipControl()->y, 0);
}

TEST_F(FieldLayout, SecondLayoutLoadsAgainButKeepsBoundsAndPositions)
{
    QstField field(nullptr);
    field.layers.emplace_back(new QstFieldLayer(MakeLayer(1, 200, 300, 100, 50)));
    field.Layout();
    EXPECT_EQ(DataOf(field.layers[0].get())->loads, 1);
    // UnloadLayers counts one unload per layer, and the next Layout loads each layer again.
    field.UnloadLayers();
    EXPECT_EQ(DataOf(field.layers[0].get())->unloads, 1);
    field.Layout();
    EXPECT_EQ(DataOf(field.layers[0].get())->loads, 2);
    // The second pass does not move layers already in field coordinates: x stays 20 instead of
    // shifting again by the bounds origin.
    EXPECT_EQ(field.GetBounds(), Rect(180, 245, 141, 155));
    EXPECT_FLOAT_EQ(field.layers[0]->GetLayer()->x, 20.0f);
}

TEST_F(FieldLayout, LayersOutsideTheBoundsDoNotWidenThem)
{
    QstItemState ignored(nullptr, "s");
    ignored.ignoreBoundingRect = true;
    QstField field(nullptr);
    field.layers.emplace_back(new QstFieldItemLayer(MakeLayer(1, 500, 500, 10, 10), &ignored));
    field.Layout();
    // With no counted layer the union acts as one pixel at the origin: the margins give -20 and
    // -55, with 41 = 20 + 1 + 20 and 105 = 55 + 1 + 49.
    EXPECT_EQ(field.GetBounds(), Rect(-20, -55, 41, 105));

    QstField mixed(nullptr);
    mixed.layers.emplace_back(new QstFieldItemLayer(MakeLayer(1, 900, 900, 10, 10), &ignored));
    mixed.layers.emplace_back(new QstFieldLayer(MakeLayer(2, 200, 300, 100, 50)));
    mixed.Layout();
    // The ignored layer at (900,900) adds nothing, so the bounds equal those of the (200,300)
    // layer alone.
    EXPECT_EQ(mixed.GetBounds(), Rect(180, 245, 141, 155));
}

TEST_F(FieldLayout, HiddenLayerIsNotLoadedButLoadsAutomaticallyLater)
{
    QstField field(nullptr);
    auto* layer = new QstFieldLayer(MakeLayer(1, 0, 0, 10, 10));
    // Not shown and fully transparent, so Layout skips loading it.
    layer->GetLayer()->data->shown = false;
    layer->GetLayer()->alpha = 0.0f;
    field.layers.emplace_back(layer);
    field.Layout();
    EXPECT_EQ(DataOf(layer)->loads, 0);
    // The skipped layer is instead marked to load on its own later.
    EXPECT_TRUE(layer->GetLayer()->data->autoLoad);
    // forceLoad makes the next Layout load it once.
    layer->GetLayer()->data->forceLoad = true;
    field.Layout();
    EXPECT_EQ(DataOf(layer)->loads, 1);
}

TEST_F(FieldLayout, EscapeClosesOnlyAClosableField)
{
    struct Case {
        bool closable;
        bool disabled;
        float targetAfter;
    };
    for (const Case& c : {Case{true, false, 0.0f}, Case{false, false, 1.0f}, Case{true, true, 1.0f}}) {
        QstField field(nullptr);
        field.closable = c.closable;
        if (c.disabled)
            field.DisableClose();
        field.Open();
        field.OnKeyDown(27);
        // Escape (27) closes only when closable is set and DisableClose has not run; DisableClose
        // also clears closable, as the next test checks.
        EXPECT_FLOAT_EQ(field.targetAlpha, c.targetAfter) << c.closable << c.disabled;
        field.OnKeyDown(13); // other keys are swallowed
    }
}

TEST_F(FieldLayout, DisableCloseFadesTheCloseControlAndIsRemembered)
{
    QstField field(nullptr);
    field.Open();
    EXPECT_FLOAT_EQ(field.GetCloseControl()->alpha, 1.0f);
    field.DisableClose();
    // closeHidden is the flag the scene test later saves and restores through the profile.
    EXPECT_TRUE(field.closeHidden);
    EXPECT_FALSE(field.closable);
    EXPECT_FALSE(field.GetCloseControl()->visible);
    // Hiding takes effect over time: alpha stays 1 until an update runs.
    EXPECT_FLOAT_EQ(field.GetCloseControl()->alpha, 1.0f);
    field.Update(0.25f);
    // Update(0.25f) lowers alpha by 0.25, from 1 to 0.75.
    EXPECT_FLOAT_EQ(field.GetCloseControl()->alpha, 0.75f);
}

// --- Binding the scene picture's layers ---

class FieldBinding : public ::testing::Test {
protected:
    // Appends a picture layer at (10,20). It returns a reference into context.layers, which stays
    // valid only until the vector reallocates; tests that add many entries reserve room first.
    PsdLayerInfo& AddInfo(const std::string& name, int32_t z, bool used)
    {
        PsdLayerInfo info;
        info.name = name;
        info.baseZ = z;
        info.x = 10.0f;
        info.y = 20.0f;
        info.used = used;
        context.layers.emplace_back(info);
        return context.layers.back();
    }

    FrameLayoutScope frame;
    SLoadLayerDataCont context;
};

TEST_F(FieldBinding, ClaimedPicturesGiveOnlyTheirUsersAndUnclaimedOnesAPlainLayer)
{
    context.directory = "data/scenes/harbour/";
    context.layers.reserve(8);
    AddInfo("desk/back", 100, false);
    auto* itemLayer = new QstFieldLayer(MakeLayer(200, 0, 0, 5, 5, "desk/key"));
    // A used picture with a user: only the user joins the field.
    AddInfo("desk/key", 200, true).users.push_back(itemLayer);
    auto* glow = new QstFieldLayer(MakeLayer(300, 0, 0, 5, 5, "fx"));
    // An unused picture with a user: the field gets a plain layer for the picture and then the
    // user.
    AddInfo("desk/lamp", 300, false).users.push_back(glow);
    // Fails the desk/ mask, so it is left out.
    AddInfo("main/sky", 50, false);
    AddInfo("desk/spent", 400, true); // claimed, no users: nothing

    QstField desk(nullptr);
    desk.mask = "desk/";
    desk.BindPsdLayers(context);
    // The four layers are back, key's user, lamp's plain layer and glow; desk/spent has nothing to
    // give.
    ASSERT_EQ(desk.layers.size(), 4u);
    // Layers are ordered by depth 100, 200, 300, 300, and the plain lamp layer comes ahead of its
    // user at the same depth.
    EXPECT_EQ(desk.layers[0]->GetDepth(), 100);
    EXPECT_EQ(desk.layers[1].get(), itemLayer);
    EXPECT_EQ(desk.layers[2]->GetDepth(), 300); // the plain picture of the lamp
    EXPECT_NE(desk.layers[2].get(), glow);
    EXPECT_EQ(desk.layers[3].get(), glow);
    // Plain layers take the picture's position (10,20).
    EXPECT_FLOAT_EQ(desk.layers[0]->GetRect().x, 10.0f);
    EXPECT_FLOAT_EQ(desk.layers[0]->GetRect().y, 20.0f);
    // Binding moves the users out of the picture entry, so a later field cannot take them again.
    EXPECT_TRUE(context.layers[1].users.empty());
    // Binding does not mark an unclaimed picture as used, which lets other fields share it.
    EXPECT_FALSE(context.layers[0].used);
}

TEST_F(FieldBinding, TwoFieldsShareUnclaimedPicturesButUsersGoToTheFirst)
{
    auto* user = new QstFieldLayer(MakeLayer(100, 0, 0, 5, 5));
    AddInfo("room/chair", 100, false).users.push_back(user);
    QstField first(nullptr);
    QstField second(nullptr);
    first.BindPsdLayers(context); // empty masks match every name
    second.BindPsdLayers(context);
    // first gets the plain chair layer and its user. second finds the user already taken and gets
    // only the plain layer.
    ASSERT_EQ(first.layers.size(), 2u);
    ASSERT_EQ(second.layers.size(), 1u);
    EXPECT_EQ(first.layers[1].get(), user);
    EXPECT_NE(second.layers[0].get(), user);
}

TEST_F(FieldBinding, EqualDepthsKeepThePictureOrderOnEveryRun)
{
    context.layers.reserve(12);
    std::vector<QstFieldLayer*> users;
    for (int i = 0; i < 12; ++i) {
        // Even i gets depth 400 and odd i gets 500, while every picture's base depth is 0.
        auto* user = new QstFieldLayer(MakeLayer(i % 2 ? 500 : 400, 0, 0, 5, 5));
        users.push_back(user);
        AddInfo("l" + std::to_string(i), 0, true).users.push_back(user);
    }
    QstField field(nullptr);
    field.BindPsdLayers(context);
    // Sorting by depth keeps picture order among equals: the six users at 400 come first (0, 2, …,
    // 10), then those at 500 (1, 3, …, 11).
    ASSERT_EQ(field.layers.size(), 12u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(field.layers[size_t(i)].get(), users[size_t(2 * i)]);
        EXPECT_EQ(field.layers[size_t(6 + i)].get(), users[size_t(2 * i + 1)]);
    }
}

// --- Reading the Field element ---

TEST_F(FieldLayout, ReadingStopsAtTheFirstMissingAttributeAndReadsGroupsInOrder)
{
    struct Case {
        const char* xml;
        bool ok;
        const char* message;
        size_t groups;
    };
    // name is checked before mask. A VisibleGroup with an empty name stops reading but keeps the
    // groups already read, and a group missing its mask is not added.
    const Case cases[] = {
        {"<Field mask='m'/>", false, "Attribute \"name\" not found", 0},
        {"<Field name='desk'/>", false, "Attribute \"mask\" not found", 0},
        {"<Field name='desk' mask='desk/'><VisibleGroup name='a' mask='x'/><VisibleGroup name='b' mask='y'/></Field>",
         true, "", 2},
        {"<Field name='desk' mask='desk/'><VisibleGroup name='a' mask='x'/><VisibleGroup name='' mask='y'/></Field>",
         false, "Name must not be empty", 1},
        {"<Field name='desk' mask='desk/'><VisibleGroup name='a'/></Field>", false, "Attribute \"mask\" not found",
         0},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        doc.Parse(c.xml);
        ErrorLog log;
        // Errors go to log through the element's handler, so each case can check the exact
        // message.
        QstXmlElement element(doc.RootElement(), log.Handler());
        SLoadLayerDataCont context;
        QstField field(nullptr);
        EXPECT_EQ(field.DoInitFromXML(element, context), c.ok) << c.xml;
        EXPECT_EQ(field.visibleGroups.size(), c.groups) << c.xml;
        // A successful read logs nothing; a failed one logs exactly one message.
        if (c.ok)
            EXPECT_TRUE(log.messages.empty()) << c.xml;
        else
            EXPECT_EQ(log.messages, std::vector<std::string>{c.message}) << c.xml;
    }
}

// --- Mini-game kinds ---

TEST(MinigameFactory, TypeNamesAreExactAndUnknownOnesAreReported)
{
    struct Case {
        const char* xml;
        size_t messages;
    };
    // Type names match exactly. A missing or empty type, or a known lowercase name, logs nothing;
    // a wrong case or unknown name logs once.
    const Case cases[] = {
        {"<Field name='a' mask='a'/>", 0},
        {"<Field name='a' mask='a' type=''/>", 0},
        {"<Field name='a' mask='a' type='safe'/>", 0},
        {"<Field name='a' mask='a' type='mummy'/>", 0},
        {"<Field name='a' mask='a' type='Safe'/>", 1},
        {"<Field name='a' mask='a' type='teapot'/>", 1},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        doc.Parse(c.xml);
        ErrorLog log;
        QstXmlElement element(doc.RootElement(), log.Handler());
        EXPECT_EQ(CreateMinigameField(nullptr, element), nullptr) << c.xml; // no kind is built in yet: a plain field follows
        ASSERT_EQ(log.messages.size(), c.messages) << c.xml;
    }
    TiXmlDocument doc;
    // Without name and mask the type is still checked and reported.
    doc.Parse("<Field type='Safe'/>");
    ErrorLog log;
    QstXmlElement element(doc.RootElement(), log.Handler());
    CreateMinigameField(nullptr, element);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Can't create minigame of type \"Safe\""});
    // The table holds 10 kinds, from safe first to mummy last.
    EXPECT_EQ(MinigameTypeTable().size(), 10u);
    EXPECT_STREQ(MinigameTypeTable().front().type, "safe");
    EXPECT_STREQ(MinigameTypeTable().back().type, "mummy");
}

TEST(MinigameFactory, ARegisteredMakerBuildsItsKindWithTheTypeName)
{
    // static, so the captureless lambda can record the type it was built with.
    static std::string madeType;
    QstMinigameMaker maker = [](QstScene* owner, const std::string& type) -> std::unique_ptr<QstField> {
        madeType = type;
        return std::make_unique<QstField>(owner);
    };
    // chain is a table name and registers; the differently cased Chain is refused.
    ASSERT_TRUE(RegisterMinigameMaker("chain", maker));
    EXPECT_FALSE(RegisterMinigameMaker("Chain", maker));
    TiXmlDocument doc;
    doc.Parse("<Field name='a' mask='a' type='chain'/>");
    ErrorLog log;
    QstXmlElement element(doc.RootElement(), log.Handler());
    ASSERT_NE(CreateMinigameField(nullptr, element), nullptr);
    EXPECT_EQ(madeType, "chain");
    // Registering nullptr removes the maker, so the factory returns nullptr again; chain stays a
    // known type, so nothing is logged.
    RegisterMinigameMaker("chain", nullptr);
    EXPECT_EQ(CreateMinigameField(nullptr, element), nullptr);
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
} // namespace Quib::QfieldsTest
