/*
 * Test doubles and fixtures for the quest field tests. TestLayer wraps a TestLayerData: the data
 * counts loads and unloads and answers group visibility from its resource name. The layer
 * hit-tests in local coordinates and, when drawn, only records what the field handed it.
 * FrameLayoutScope installs a frame picture as the shared PICTURE_RAMKA for the life of one test,
 * so fields laid out meanwhile find their frame and control pictures. ErrorLog gives an XML error
 * handler that stores each message.
 */
#pragma once
// Small stand-ins for the close-up field tests: a layer data of a given
// size and resource name, a rectangular layer that records how it is drawn,
// and the shared frame layout built from solid pictures.

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/GameControllerCommon.h"
#include "src/PsdPicture.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldControl.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include <memory>
#include <string>
#include <vector>

namespace Quib::QfieldsTest {

// The group counts as visible only when the group name is not empty and the resource name starts
// with the mask. With res "layer", mask "lay" matches and mask "x" does not. An empty mask matches
// any resource.
class TestLayerData : public QstLayerData {
public:
    // The base gets only the depth, so width and height are set afterwards in the body.
    TestLayerData(int32_t depth, float w, float h, std::string resource) : QstLayerData(depth), res(std::move(resource))
    {
        width = w;
        height = h;
    }
    void DoLoad() override { ++loads; }
    void DoUnload() override { ++unloads; }
    bool DoIsInVisibleGroup(const std::string& groupName, const std::string& groupMask) override
    {
        return !groupName.empty() && res.compare(0, groupMask.size(), groupMask) == 0;
    }
    std::string GetResName() const override { return res; }

    std::string res;
    int loads = 0;
    int unloads = 0;
};

// Hits inside its rectangle; draws by recording the colour and origin.
class TestLayer : public QstLayer {
public:
    // Alpha starts at 1 so a new layer is drawn; a test hides it by setting alpha to 0.
    TestLayer(std::unique_ptr<TestLayerData> d, float px, float py) : QstLayer(std::move(d))
    {
        x = px;
        y = py;
        alpha = 1.0f;
    }
    // Coordinates are relative to the layer, and width and height are cut to int, so a 10.9 wide
    // layer hits for px 0 to 9.
    bool HitTest(int px, int py) const override
    {
        return px >= 0 && py >= 0 && px < int(data->width) && py < int(data->height);
    }
    // Nothing is painted, so pixel checks never see a TestLayer. The origin is the sum of the pre
    // and post offsets; FieldDraw expects 9, 16 for a 10 x 20 layer at (4, 6).
    void Draw(Graphics& g, DrawTransform& transform, QstSceneDistortion*) override
    {
        ++draws;
        drawnColor = g.color;
        originX = transform.preX + transform.postX;
        originY = transform.preY + transform.postY;
        drawnScale = transform.scaleX;
    }

    int draws = 0;
    Color drawnColor;
    float originX = 0.0f;
    float originY = 0.0f;
    float drawnScale = 1.0f;
};

// The resource defaults to "layer", which the group mask in DoIsInVisibleGroup is compared
// against.
inline std::unique_ptr<TestLayer> MakeLayer(int32_t depth, float px, float py, float w, float h,
                                            const std::string& res = "layer")
{
    return std::make_unique<TestLayer>(std::make_unique<TestLayerData>(depth, w, h, res), px, py);
}

// The static_cast holds only for field layers whose layer came from MakeLayer; any other data type
// would be misread.
inline TestLayerData* DataOf(QstFieldLayer* layer) { return static_cast<TestLayerData*>(layer->GetLayer()->data); }

// The caller owns the returned image; Add hands it to a unique_ptr. The pixel vector is a
// temporary passed to AssignPixels.
inline MemoryImage* SolidPicture(int w, int h, uint32_t word)
{
    std::vector<uint32_t> words(size_t(w) * size_t(h), word);
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(words.data(), w, h, true);
    return image;
}

// The frame layout: "frame" at (100, 30) 96 x 96, the plates "up" at
// (80, 0) and "bottom" at (80, 110), 60 x 40 each, and the control pictures
// 40 x 30 placed 10, 5 into their plates. Frame top 30, frame bottom 24.
class FrameLayoutScope {
public:
    // The three skip pictures and the three close pictures share one position each, so each
    // control looks the same in every state.
    FrameLayoutScope()
    {
        auto picture = std::make_unique<PsdPicture>();
        Add(*picture, "frame", 100, 30, SolidPicture(96, 96, 0xFF806040u));
        Add(*picture, "up", 80, 0, SolidPicture(60, 40, 0xFF404040u));
        Add(*picture, "bottom", 80, 110, SolidPicture(60, 40, 0xFF404040u));
        for (const char* name : {"skip/skip_in", "skip/skip_ac", "skip/skip_dn"})
            Add(*picture, name, 90, 5, SolidPicture(40, 30, 0xFFFFFFFFu));
        for (const char* name : {"close/close_in", "close/close_ac", "close/close_dn"})
            Add(*picture, name, 90, 115, SolidPicture(40, 30, 0xFFFFFFFFu));
        // The destructor puts nullptr back, and copying is deleted so the picture is cleared
        // exactly once.
        GameControllerCommon::Instance().SetSharedPicture(GameControllerCommon::PICTURE_RAMKA, std::move(picture));
    }
    ~FrameLayoutScope()
    {
        GameControllerCommon::Instance().SetSharedPicture(GameControllerCommon::PICTURE_RAMKA, nullptr);
    }
    FrameLayoutScope(const FrameLayoutScope&) = delete;
    FrameLayoutScope& operator=(const FrameLayoutScope&) = delete;

private:
    // Home and current positions are set equal, so the layer starts at its home. The image becomes
    // owned by the layer.
    static void Add(PsdPicture& picture, const char* name, int px, int py, Image* image)
    {
        auto layer = std::make_unique<PsdPictureLayer>();
        layer->name = name;
        layer->x = layer->homeX = px;
        layer->y = layer->homeY = py;
        layer->TakeImage(std::unique_ptr<Image>(image));
        picture.layers.push_back(std::move(layer));
    }
};

// Collects the texts reported through an XML error handler.
struct ErrorLog {
    std::vector<std::string> messages;

    // The lambda captures this, so the ErrorLog must outlive every element that uses the handler.
    // It answers false for each error.
    QstXmlErrorHandler Handler()
    {
        return {[this](const std::string& error, TiXmlElement*) {
                    messages.push_back(error);
                    return false;
                }};
    }
};

} // namespace Quib::QfieldsTest
