/*
 * Tests the global particle registry and the widget that plays one effect. A fixture writes
 * own-kind effect files into a scratch folder and clears the registry's effects and templates
 * before and after each test, so every count starts at zero. NewEffect returns handles whose
 * effect pointer the registry empties when the effect ends or is cleared. The widget tests attach
 * each widget both to a test app's manager and to an owner that counts ForgetParticlesWidget
 * calls. They check that an ending widget leaves its owner once and is queued for deferred
 * deletion once.
 */
#include "src/particles/cGlobalParticles.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/particles/Particles.h"
#include "src/particles/ParticlesRef.h"
#include "src/particles/ParticlesWidget.h"
#include "src/particles/ParticlesWidgetOwner.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/TestWidgetApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Quib {
namespace GlobalParticlesTest {

using Testing::ParticleFolder;
using Testing::RecordingImage;
using Testing::TestWidgetApp;

// An own-kind block: one particle per update while emitting, each living
// the given time.
ParticleParams Block(float duration, float life)
{
    ParticleParams p;
    p.blend = 6;
    p.rate = 100;
    // The "long" effect passes -1 here, and the tests rely on it emitting on every update without
    // ever ending on its own.
    p.duration = duration;
    // Equal minimum and maximum life gives every particle exactly the given time, which keeps the
    // per-update live counts predictable.
    p.lifeMin = p.lifeMax = life;
    p.scaleStart = p.scaleEnd = 1;
    return p;
}

// Returns -1 for an empty handle, so a missing effect fails a live-count expectation instead of
// dereferencing null. The cast assumes the own kind, which is the only kind this file creates.
int Live(ParticlesCommon* e)
{
    return e ? static_cast<Particles*>(e)->LiveCount() : -1;
}

class GlobalParticles : public ::testing::Test {
protected:
    // The effect files are written before the registry is cleared. Clearing drops any templates
    // cached by an earlier test, so each test reads its own files.
    void SetUp() override
    {
        folder.OwnEffect("short", Block(0.05f, 0.02f));
        folder.OwnEffect("long", Block(-1.0f, 10.0f));
        registry = cGlobalParticles::Instance();
        registry->ClearEffects();
        registry->ClearTemplates();
    }
    void TearDown() override
    {
        registry->ClearEffects();
        registry->ClearTemplates();
    }

    ParticleFolder folder;
    cGlobalParticles* registry = nullptr;
};

TEST_F(GlobalParticles, OneInstanceMadeAtStartUp)
{
    // The global pointer and Instance are expected to give the same object.
    EXPECT_EQ(gGlobalParticles, registry);
    EXPECT_FALSE(registry->mouseVisible);
    EXPECT_EQ(registry->zOrder, 1);
}

// A name's file is read once; every effect is a copy of its own.
TEST_F(GlobalParticles, TemplatesAreReadOnceAndCopiesAreIndependent)
{
    auto a = registry->NewEffect("long", false);
    folder.OwnEffect("long", Block(-1.0f, 0.0f)); // changed after the first read
    auto b = registry->NewEffect("long", false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(registry->TemplateCount(), 1u);
    EXPECT_EQ(registry->EffectCount(), 2u);
    // Distinct effect pointers, and b still reporting life 10, show that the second NewEffect
    // copied the cached template and did not read the rewritten file.
    EXPECT_NE(a->effect, b->effect);
    EXPECT_EQ(static_cast<Particles*>(b->effect)->Params().lifeMax, 10.0f);
    a->Emit({1.0f, 2.0f});
    registry->Update();
    registry->Update();
    // One emit followed by two updates gives one particle per update, and each lives 10 s, so both
    // are still alive.
    EXPECT_EQ(Live(a->effect), 2);
    EXPECT_EQ(Live(b->effect), 0); // never emitted: idle
    EXPECT_FALSE(b->IsFinished());
}

// The holder's handle stays safe after its effect has ended, whatever the
// flag: it answers finished and does nothing.
TEST_F(GlobalParticles, HandleOfAnEndedEffectIsEmpty)
{
    for (bool deleteWith : {false, true}) {
        auto ref = registry->NewEffect("short", deleteWith);
        ASSERT_TRUE(ref);
        EXPECT_EQ(ref->deleteWithEffect, deleteWith);
        ref->Emit({0.0f, 0.0f});
        // The loop is bounded: emission stops after 0.05 and particles live 0.02, so the effect
        // should end well within 20 updates.
        for (int i = 0; i < 20 && ref->effect; ++i)
            registry->Update();
        EXPECT_EQ(ref->effect, nullptr);
        EXPECT_TRUE(ref->IsFinished());
        EXPECT_EQ(registry->EffectCount(), 0u);
        // Every call on the emptied handle must do nothing; the null Graphics passed to Draw is
        // only harmless if the call returns before drawing.
        ref->Emit({5.0f, 5.0f});
        ref->Stop();
        ref->SetLooping(true);
        ref->Update(0.01f);
        ref->Draw(nullptr);
    }
}

TEST_F(GlobalParticles, DroppedHandleLeavesTheEffectRunning)
{
    {
        auto ref = registry->NewEffect("short", true);
        ref->Emit({0.0f, 0.0f});
    }
    // The handle went out of scope at the closing brace, yet the effect stays registered while its
    // slot's ref reads null.
    ASSERT_EQ(registry->EffectCount(), 1u);
    EXPECT_EQ(registry->RefAt(0), nullptr);
    registry->Update();
    EXPECT_EQ(Live(registry->EffectAt(0)), 1);
    for (int i = 0; i < 20 && registry->EffectCount(); ++i)
        registry->Update();
    EXPECT_EQ(registry->EffectCount(), 0u);
}

// Last to first: an entry ending in the pass skips nobody.
TEST_F(GlobalParticles, EveryEntryIsAdvancedOncePerUpdate)
{
    auto first = registry->NewEffect("long", false);
    auto middle = registry->NewEffect("short", false);
    auto last = registry->NewEffect("long", false);
    for (auto* r : {&first, &middle, &last})
        (*r)->Emit({0.0f, 0.0f});
    int updates = 0;
    // The middle effect ends during these passes. The long ones gain one particle per Update, so
    // their live counts equal the number of updates only if no entry was skipped when the middle
    // one was removed.
    while (middle->effect && updates < 50) {
        registry->Update();
        ++updates;
    }
    // One more pass after the middle effect is gone shows its removal did not put the others out
    // of step.
    registry->Update();
    ++updates;
    EXPECT_EQ(registry->EffectCount(), 2u);
    EXPECT_EQ(Live(first->effect), updates);
    EXPECT_EQ(Live(last->effect), updates);
}

TEST_F(GlobalParticles, PausedIsDrawnHiddenIsAdvanced)
{
    Image sheet;
    sheet.width = sheet.height = 8;
    // The sheet is set only while the effects are created, and the test relies on them taking it
    // then; an 8x8 sheet is enough for a drawable frame.
    Particles::SetSpriteSheet(&sheet);
    auto paused = registry->NewEffect("long", false);
    auto hidden = registry->NewEffect("long", false);
    Particles::SetSpriteSheet(nullptr);
    paused->Emit({0.0f, 0.0f});
    hidden->Emit({0.0f, 0.0f});
    registry->Update();
    paused->paused = true;
    hidden->hidden = true;
    // Both have one particle after the first update. This second update advances only the hidden
    // effect, so paused stays at 1 and hidden reaches 2.
    registry->Update();
    EXPECT_EQ(Live(paused->effect), 1);
    EXPECT_EQ(Live(hidden->effect), 2);
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // Draw must skip the hidden effect while still drawing the paused one.
    registry->Draw(g);
    ASSERT_EQ(dest.calls.size(), 1u); // the paused effect's one particle
}

TEST_F(GlobalParticles, UnknownNameStillGivesAHandle)
{
    folder.Load();
    // Captures the log output that the unknown name produces.
    Testing::LogCapture log;
    auto ref = registry->NewEffect("no such effect", true);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->IsFinished());
    registry->Update();
    // The first Update drops the finished handle's entry.
    EXPECT_EQ(ref->effect, nullptr);
    EXPECT_EQ(registry->EffectCount(), 0u);
}

TEST_F(GlobalParticles, ClearingEmptiesTheHandles)
{
    auto ref = registry->NewEffect("long", false);
    ref->Emit({0.0f, 0.0f});
    registry->ClearEffects();
    EXPECT_EQ(ref->effect, nullptr);
    EXPECT_EQ(registry->EffectCount(), 0u);
    registry->ClearTemplates();
    EXPECT_EQ(registry->TemplateCount(), 0u);
}

TEST_F(GlobalParticles, UpdateMarksTheWidgetForRedraw)
{
    TestWidgetApp app(320, 240);
    app.manager->AttachChild(registry);
    // Clearing dirty first shows that Update itself sets it while the registry is attached to the
    // manager.
    registry->dirty = false;
    registry->Update();
    EXPECT_TRUE(registry->dirty);
    app.manager->DetachChild(registry);
}

// The widget's owner: records what the widget asks of it and deletes the
// widgets still in its list when it closes.
class Owner : public ParticlesWidgetOwner {
public:
    // Closing in the destructor deletes any widget still in the list.
    ~Owner() override { Close(); }
    Color GetParticlesColor() const override { return Color(10, 20, 30, 40); }
    void ForgetParticlesWidget(ParticlesWidget* w) override
    {
        ++forgotten;
        widgets.erase(std::remove(widgets.begin(), widgets.end(), w), widgets.end());
    }
    void Close()
    {
        // The list is moved out before deleting because each widget's destructor calls
        // ForgetParticlesWidget, which erases from widgets. Clearing afterwards leaves the
        // moved-from vector in a known, empty state.
        const std::vector<ParticlesWidget*> list = std::move(widgets);
        widgets.clear();
        for (ParticlesWidget* w : list)
            delete w;
    }
    std::vector<ParticlesWidget*> widgets;
    int forgotten = 0;
};

class ParticleWidgets : public GlobalParticles {
protected:
    // Starts the effect at (3, 4), gives it to a widget owned by this owner, lists the widget and
    // attaches it to the manager, so both can reach it.
    ParticlesWidget* Make(const std::string& name)
    {
        auto effect = CreateParticlesByName(name);
        effect->StartAt({3.0f, 4.0f});
        auto* w = new ParticlesWidget(std::move(effect), &owner);
        owner.widgets.push_back(w);
        app.manager->AttachChild(w);
        return w;
    }

    TestWidgetApp app{320, 240};
    Owner owner;
};

TEST_F(ParticleWidgets, EndsByLeavingItsOwnerAndDeletingItselfOnce)
{
    ParticlesWidget* w = Make("short");
    // The widget covers the whole 320x240 app.
    EXPECT_EQ(w->GetBounds(), Rect(0, 0, 320, 240));
    EXPECT_FALSE(w->mouseVisible);
    int updates = 0;
    while (!w->IsRemoved() && updates < 50) {
        w->Update();
        ++updates;
    }
    ASSERT_TRUE(w->IsRemoved());
    // More than two updates shows that the widget ran its effect before ending.
    EXPECT_GT(updates, 2);
    EXPECT_TRUE(owner.widgets.empty());
    EXPECT_EQ(owner.forgotten, 1);
    EXPECT_EQ(w->parent, nullptr);
    EXPECT_TRUE(app.deferredDeletes.Contains(w));
    w->Update(); // once only
    EXPECT_EQ(app.deferredDeletes.Size(), 1u);
    owner.Close(); // the field closes: the widget is no longer its to delete
    app.FlushDeferredDeletes();
    // Flushing the deferred delete must not call the owner again, because the widget has already
    // left it.
    EXPECT_EQ(owner.forgotten, 1);
}

TEST_F(ParticleWidgets, OwnerClosingDeletesARunningWidget)
{
    ParticlesWidget* w = Make("long");
    w->Update();
    EXPECT_EQ(Live(w->Effect()), 1);
    // Closing deletes the running widget directly: it is detached from the manager and nothing is
    // queued for deferred deletion.
    owner.Close();
    EXPECT_EQ(owner.forgotten, 1); // the destructor leaves the list
    EXPECT_TRUE(app.manager->children.empty());
    EXPECT_TRUE(app.deferredDeletes.Empty());
}

TEST_F(ParticleWidgets, DrawsInTheOwnersColourAtTheOrigin)
{
    Image sheet;
    sheet.width = sheet.height = 8;
    Particles::SetSpriteSheet(&sheet);
    ParticlesWidget* w = Make("long");
    Particles::SetSpriteSheet(nullptr);
    w->Update();
    RecordingImage dest(320, 240);
    Graphics g(&dest);
    // transX is 50 before drawing, and the widget is expected to reset it to 0. The particle is
    // then drawn at the origin with fx 0, and the owner's colour is left on the Graphics.
    g.transX = 50;
    w->Draw(g);
    EXPECT_EQ(g.color, Color(10, 20, 30, 40));
    EXPECT_EQ(g.transX, 0.0f);
    ASSERT_EQ(dest.calls.size(), 1u);
    EXPECT_EQ(dest.calls[0].fx, 0.0f);
}

} // namespace GlobalParticlesTest
} // namespace Quib
