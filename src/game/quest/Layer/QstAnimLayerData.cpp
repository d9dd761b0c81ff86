/*
 * Builds animation data from the layered picture. DoInitFromXML takes every layer in the context
 * whose name starts with the anim_mask attribute as a frame, in list order, claims those layers
 * and makes their offsets relative to the frames' common corner. DoLoad then loads each frame
 * image and measures the box all frames cover; DoUnload drops the images again. The first frame
 * stands for the whole animation when it is exported to the image pool.
 */
#include "src/game/quest/Layer/QstAnimLayerData.h"

#include "framework/files/ProcessLog.h"
#include "framework/graphics/Image.h"
#include "src/game/quest/Layer/QstLayerImages.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"

#include <algorithm>

namespace Quib {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix never matches, since its shorter substring compares unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

QstAnimLayerData::QstAnimLayerData(int32_t zOrder) : QstLayerData(zOrder) {}

QstAnimLayerData::~QstAnimLayerData()
{
    Release();
    for (QstAnimFrame& frame : frames)
        frame.image.reset();
}

bool QstAnimLayerData::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context, const std::string&,
                                     TPoint<float>& position, QstFieldLayer* fieldLayer)
{
    ReadCommonAttributes(element);
    // A missing anim_mask fails the load; an empty one returns whatever ReportError gives.
    if (!element.GetAttr("anim_mask", animMask))
        return false;
    if (animMask.empty())
        return element.ReportError("Mask can't by empty");
    // A trailing slash is dropped only for the naming rules; the mask keeps it for matching.
    std::string ruleName = animMask;
    if (!ruleName.empty() && ruleName.back() == '/')
        ruleName.pop_back();
    ApplyNamingRules(ruleName);
    directory = context.directory;
    name = animMask;

    frames.clear();
    bool first = true;
    // Each matching layer is marked used; the first one also fixes z (its base z plus the count of
    // earlier users), records this field layer as a user and seeds the position.
    for (PsdLayerInfo& info : context.layers) {
        if (!StartsWith(info.name, animMask))
            continue;
        if (first) {
            z = info.baseZ + int32_t(info.users.size());
            info.users.push_back(fieldLayer);
            position = TPoint<float>(info.x, info.y);
            first = false;
        }
        info.used = true;
        QstAnimFrame frame;
        frame.name = info.name;
        frame.x = info.x;
        frame.y = info.y;
        frames.push_back(std::move(frame));
        // position ends as the smallest x and y over all matched frames.
        position.x = std::min(position.x, info.x);
        position.y = std::min(position.y, info.y);
    }
    if (frames.empty()) {
        QUIB_LOG_ERROR("No one layer match mask: \"%s\"", animMask.c_str());
        return false;
    }
    // Offsets become relative to that corner: frames at (300,200) and (310,190) give position
    // (300,190) and offsets (0,10) and (10,0).
    for (QstAnimFrame& frame : frames) {
        frame.x -= position.x;
        frame.y -= position.y;
    }
    loop = element.GetAttrBool("loop", false);
    pingPong = element.GetAttrBool("ping_pong", false);
    // The default of 0.05 s per frame plays 20 frames a second.
    frameTime = element.GetAttrFloat("anim_frame_time", 0.05f);
    return true;
}

void QstAnimLayerData::DoLoad()
{
    if (frames.empty())
        return;
    // The box starts at the first frame and grows; a frame whose image did not load counts as zero
    // size at its offset.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool firstFrame = true;
    for (QstAnimFrame& frame : frames) {
        frame.image = LoadQstLayerImage(directory + frame.name);
        const float w = frame.image ? float(frame.image->width) : 0.0f;
        const float h = frame.image ? float(frame.image->height) : 0.0f;
        if (firstFrame) {
            left = frame.x;
            top = frame.y;
            right = frame.x + w;
            bottom = frame.y + h;
            firstFrame = false;
        } else {
            left = std::min(left, frame.x);
            top = std::min(top, frame.y);
            right = std::max(right, frame.x + w);
            bottom = std::max(bottom, frame.y + h);
        }
    }
    // As offsets were made relative to the corner, left and top are normally 0, so the size
    // reaches from that corner.
    width = right - left;
    height = bottom - top;
}

void QstAnimLayerData::DoUnload()
{
    for (QstAnimFrame& frame : frames)
        frame.image.reset();
}

bool QstAnimLayerData::DoIsInVisibleGroup(const std::string& groupName, const std::string& mask)
{
    if (frames.empty())
        return false;
    // The animation belongs to the group only if every frame name starts with the mask; a partial
    // match is logged and counts as not belonging.
    int matching = 0;
    for (const QstAnimFrame& frame : frames) {
        if (StartsWith(frame.name, mask))
            ++matching;
    }
    if (matching == int(frames.size()))
        return true;
    if (matching != 0)
        QUIB_LOG_ERROR("DoIsInVisibleGroup(theGroupName=\"%s\", theMask=\"%s\") match %d/%d layers for Anim layer "
                       "(\"%s\")",
                       groupName.c_str(), mask.c_str(), matching, int(frames.size()), frames.front().name.c_str());
    return false;
}

std::string QstAnimLayerData::GetResName() const
{
    return animMask;
}

std::string QstAnimLayerData::ExportPoolImage(int& outWidth, int& outHeight)
{
    if (frames.empty())
        return std::string();
    // Load runs first so that the first frame's image can be present; the out size is set only
    // when an export path comes back.
    Load();
    Image* image = frames.front().image.get();
    if (!image)
        return std::string();
    const std::string path = ExportQstPoolImage(image, directory + frames.front().name);
    if (!path.empty()) {
        outWidth = image->width;
        outHeight = image->height;
    }
    return path;
}

} // namespace Quib
