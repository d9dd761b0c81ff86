// The shared operations of the mini-games: angle turns, picture taking,
// the factory's kinds, the base's saved state.
#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldMusicBox.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "src/game/minigames/QstMinigameMakers.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstMinigameFactory.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>

namespace Quib::MinigameBaseTests {
namespace {

// The float closest to 2 pi. Every wrapped angle below must be at least 0 and strictly less than
// this.
constexpr float kTwoPiF = 6.2831855f;

// NormalizeAngle moves the angle by whole turns into [0, 2 pi). For example, -0.5 becomes 2 pi -
// 0.5 ≈ 5.783, and 3·2 pi + 0.25 becomes 0.25. Exact multiples of a turn, positive or negative,
// end at 0, never at 2 pi.
TEST(MinigameAngles, NormalizeAngleWraps)
{
    const struct {
        float in, out;
    } cases[] = {{-0.5f, kTwoPiF - 0.5f}, {kTwoPiF, 0.0f}, {1.0f, 1.0f}, {3 * kTwoPiF + 0.25f, 0.25f},
                 {-2 * kTwoPiF, 0.0f}};
    for (const auto& c : cases) {
        float a = c.in;
        NormalizeAngle(a);
        // Streaming the input names the failing case in the test output.
        EXPECT_NEAR(a, c.out, 1e-4f) << c.in;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, kTwoPiF);
    }
}

// RotateAngleTowards moves the angle by at most the step along the shorter arc. It returns true
// once the angle sits on the target.
TEST(MinigameAngles, RotateTakesTheShortWay)
{
    float a = 3.0f;
    // The angle already equals the target, so the first call reports arrival.
    EXPECT_TRUE(RotateAngleTowards(a, 0.1f, 3.0f));
    // From 0.1 toward 6.2: down through 0, wrapping to just below 2 pi.
    a = 0.1f;
    // One step down from 0.1 gives -0.05, which wraps to about 6.233. That is past 6.2 on the far
    // side, so this call is not yet done.
    EXPECT_FALSE(RotateAngleTowards(a, 0.15f, 6.2f));
    EXPECT_GT(a, 6.2f);
    // The remaining gap of about 0.033 is less than one step, so the next call should land. The
    // guard of 100 stops a loop that never arrives.
    int steps = 0;
    while (!RotateAngleTowards(a, 0.15f, 6.2f) && steps < 100)
        ++steps;
    EXPECT_LT(steps, 5);
    // The tight tolerance shows the last step lands on the target instead of overshooting.
    EXPECT_NEAR(a, 6.2f, 1e-5f);
    // A target outside [0, 2 pi) is reached as the same direction.
    a = 0.2f;
    // The loop body is empty because the call in the condition does the work. Going down from 0.2
    // to -0.3 is the short way, 0.5 in steps of 0.05, so about 10 calls.
    for (steps = 0; steps < 100 && !RotateAngleTowards(a, 0.05f, -0.3f); ++steps) {
    }
    EXPECT_LT(steps, 20);
    EXPECT_NEAR(a, kTwoPiF - 0.3f, 1e-4f);
}

// The factory matches the type attribute exactly. An empty type gives no field and no report. An
// unknown type, even one differing from "safe" only in case, gives null and exactly one message
// quoting it.
TEST(MinigameFactory, BuildsTheKindsByTheirExactType)
{
    // The kinds are registered before any CreateMinigameField call so the factory has them to
    // build.
    RegisterMinigameKinds();
    std::vector<std::string> errors;
    QstXmlErrorHandler handler{[&errors](const std::string& text, TiXmlElement*) {
                                   errors.push_back(text);
                                   return false;
                               }};
    // Each call parses a lone Field element with the given type and builds it with a null parent.
    // The document lives only inside the lambda.
    auto make = [&](const char* type) {
        TiXmlDocument doc;
        doc.Parse((std::string("<Field name=\"f\" mask=\"m/\" type=\"") + type + "\"/>").c_str());
        QstXmlElement element(doc.RootElement(), handler);
        return CreateMinigameField(nullptr, element);
    };
    // dynamic_cast to the exact class gives null for any other kind, so each line checks which
    // class was built.
    EXPECT_NE(dynamic_cast<QstFieldSeif*>(make("safe").get()), nullptr);
    EXPECT_NE(dynamic_cast<QstFieldBuro*>(make("buro").get()), nullptr);
    EXPECT_NE(dynamic_cast<QstFieldDoorLock*>(make("door_lock").get()), nullptr);
    EXPECT_NE(dynamic_cast<QstFieldLock15*>(make("lock15").get()), nullptr);
    auto box = make("musicbox");
    auto* music = dynamic_cast<QstFieldMusicBox*>(box.get());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetTypeName(), "musicbox");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(make("").get(), nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(make("Safe").get(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Can't create minigame of type \"Safe\"");
}

// Four layers share position (10, 20) and depth 300. "m/r" and "r" let a lookup with the mask
// prefix be told apart from one without it.
class MinigameBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image path is this directory followed by the layer name, as in
        // "data\\scenes\\x\\m/r".
        context.directory = "data\\scenes\\x\\";
        for (const char* name : {"m/r", "m/00_ac", "r", "m/other"}) {
            PsdLayerInfo info;
            info.name = name;
            info.x = 10.0f;
            info.y = 20.0f;
            info.baseZ = 300;
            context.layers.emplace_back(info);
        }
    }
    // The document is kept in the fixture and replaced on each call. Reports are appended to
    // `reported` without clearing, so later checks count every read so far.
    std::unique_ptr<QstFieldBuro> ReadBuro(const std::string& xml)
    {
        doc = std::make_unique<TiXmlDocument>();
        doc->Parse(xml.c_str());
        QstXmlElement element(doc->RootElement(), {[this](const std::string& text, TiXmlElement*) {
                                                      reported.push_back(text);
                                                      return false;
                                                  }});
        auto field = std::make_unique<QstFieldBuro>(nullptr, "buro");
        field->DoInitFromXML(element, context);
        return field;
    }

    SLoadLayerDataCont context;
    std::unique_ptr<TiXmlDocument> doc;
    std::vector<std::string> reported;
};

// With the prefix flag set, the lookup name is mask + name ("m/" + "r" = "m/r"). The picture
// copies that layer's position and depth and marks only that layer used. Without the flag, the
// bare name is looked up. A name absent in exact case gives null and adds no picture.
TEST_F(MinigameBase, LoadFieldPictureTakesTheExactLayerOnce)
{
    QstFieldSeif field(nullptr, "safe");
    field.mask = "m/";
    MinigamePicture* dial = LoadFieldPicture(context, "r", &field, true);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->name, "m/r");
    EXPECT_EQ(dial->imagePath, "data\\scenes\\x\\m/r");
    EXPECT_EQ(dial->x, 10.0f);
    EXPECT_EQ(dial->z, 300);
    EXPECT_TRUE(context.layers[0].used);
    EXPECT_FALSE(context.layers[2].used);
    MinigamePicture* plain = LoadFieldPicture(context, "r", &field, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, "r");
    EXPECT_EQ(LoadFieldPicture(context, "R", &field, true), nullptr) << "names compare exactly";
    EXPECT_EQ(LoadFieldPicture(context, "missing", &field, true), nullptr);
    EXPECT_EQ(field.pictures.size(), 2u);
    // Two successful lookups leave two pictures. The first returned pointer still equals the front
    // element after the second append.
    EXPECT_EQ(&field.pictures.front(), dial) << "pictures keep their addresses";
}

// A child OnWin tag gives the name field name + "_OnWin". With skip_time 0, both charge time and
// ratio stay 0 even while visible through 50 s of updates.
TEST_F(MinigameBase, OnWinAndSkipTimeComeFromTheElement)
{
    auto buro = ReadBuro("<Field name=\"b\" mask=\"m/\" skip_time=\"0\"><OnWin/></Field>");
    EXPECT_EQ(buro->GetOnWinName(), "b_OnWin");
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(buro->GetSkipControl()->chargeTime, 0.0f);
    EXPECT_EQ(buro->GetSkipControl()->chargeRatio, 0.0f);
    // A skip time of 0 never charges.
    buro->GetSkipControl()->SetVisible(true, true);
    for (int i = 0; i < 50; ++i)
        buro->Update(1.0f);
    EXPECT_EQ(buro->GetSkipControl()->chargeRatio, 0.0f);

    // The first read reported nothing, so the single report comes from this field without OnWin.
    // Its OnWin name is empty.
    auto plain = ReadBuro("<Field name=\"c\" mask=\"m/\"/>");
    EXPECT_TRUE(plain->GetOnWinName().empty());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Tag \"OnWin\" not found");
}

// `save` returns "skip_time/tutor", with "-" for an absent attribute. Puzzle state is written only
// between Open and Win. Loading it back gives charge ratio = elapsed / skip time = 12.5 / 60 ≈
// 0.208, and restores the opened and help-shown flags.
TEST_F(MinigameBase, PuzzleStateIsSavedOnlyWhileOpened)
{
    auto buro = ReadBuro("<Field name=\"b\" mask=\"m/\" skip_time=\"60\"><OnWin/></Field>");
    auto save = [&](QstFieldMinigame& field) {
        TiXmlElement out("Field");
        QstXmlElement element(&out, QstXmlErrorHandler());
        EXPECT_TRUE(field.SaveState(element));
        return std::string(out.Attribute("skip_time") ? out.Attribute("skip_time") : "-") + "/" +
               (out.Attribute("tutor") ? out.Attribute("tutor") : "-");
    };
    EXPECT_EQ(save(*buro), "-/-");
    buro->Open();
    buro->GetSkipControl()->chargeElapsed = 12.5f;
    EXPECT_EQ(save(*buro), "12.5/1");
    // Loaded into a new field: the time and the opened flag come back.
    auto again = ReadBuro("<Field name=\"b\" mask=\"m/\" skip_time=\"60\"><OnWin/></Field>");
    TiXmlElement in("Field");
    in.SetAttribute("skip_time", "12.5");
    in.SetAttribute("tutor", "1");
    QstXmlElement element(&in, QstXmlErrorHandler());
    EXPECT_TRUE(again->LoadState(element));
    EXPECT_TRUE(again->IsOpened());
    EXPECT_TRUE(again->WasTutorShown());
    EXPECT_FLOAT_EQ(again->GetSkipControl()->chargeRatio, 12.5f / 60.0f);
    EXPECT_EQ(save(*again), "12.5/1");
    again->Win();
    EXPECT_EQ(save(*again), "-/-") << "a won puzzle writes no puzzle state";
}

} // namespace
} // namespace Quib::MinigameBaseTests
