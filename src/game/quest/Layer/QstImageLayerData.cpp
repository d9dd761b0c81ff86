/*
 * Turns an Image or SeaBack element into image layer data. ReadImageAttributes finds the element's
 * image name among the layers of the scene's layered picture, takes that layer's position and
 * stacks the new layer by how many field layers already use it. DoLoad reads directory + name and
 * takes the picture's size, and DoUnload drops it. ExportPoolImage loads on demand before writing
 * the picture as an inventory icon.
 */
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstPropertySink.h"

#include "framework/graphics/Image.h"
#include "src/game/quest/Layer/QstLayerImages.h"
#include "src/game/quest/Layer/SLoadLayerDataCont.h"
#include "src/game/quest/QstXmlElement.h"

namespace Quib {

QstImageLayerData::QstImageLayerData(int32_t zOrder) : QstLayerData(zOrder) {}

QstImageLayerData::~QstImageLayerData()
{
    Release();
    image.reset(); // an image set by hand without Load
}

bool QstImageLayerData::ReadImageAttributes(QstXmlElement& element, SLoadLayerDataCont& context,
                                            TPoint<float>& position, QstFieldLayer* fieldLayer)
{
    directory = context.directory;
    ReadCommonAttributes(element);
    if (!element.GetAttr("image", name))
        return false;
    PsdLayerInfo* info = context.Find(name);
    if (!info) {
        context.LogMissingLayer(name);
        return element.ReportError("Image \"" + name + "\"not found in psd");
    }
    // Each user of the same picture layer stacks one above the last. With baseZ 10 and two users
    // already recorded, this layer gets z 12 and then becomes the third user.
    z = info->baseZ + int32_t(info->users.size());
    position = TPoint<float>(info->x, info->y);
    info->used = true;
    info->users.push_back(fieldLayer);
    return true;
}

bool QstImageLayerData::DoInitFromXML(QstXmlElement& element, SLoadLayerDataCont& context, const std::string&,
                                      TPoint<float>& position, QstFieldLayer* fieldLayer)
{
    return ReadImageAttributes(element, context, position, fieldLayer);
}

void QstImageLayerData::DoAddProperties(QstPropertySink* page, std::string& title)
{
    if (!page)
        return;
    page->AddText(std::u16string(name.begin(), name.end()));
    QstLayerData::DoAddProperties(page, title);
    page->AddSceneLayerList();
}

void QstImageLayerData::DoLoad()
{
    // A reload never keeps the earlier picture alive.
    image = LoadQstLayerImage(directory + name);
    // When the picture cannot be read, width and height keep their earlier values.
    if (image) {
        width = float(image->width);
        height = float(image->height);
    }
}

void QstImageLayerData::DoUnload()
{
    image.reset();
}

bool QstImageLayerData::DoIsInVisibleGroup(const std::string&, const std::string& mask)
{
    // Visible when the mask is a prefix of the name, so an empty mask matches every name.
    return name.compare(0, mask.size(), mask) == 0;
}

std::string QstImageLayerData::GetResName() const
{
    return name;
}

std::string QstImageLayerData::ExportPoolImage(int& outWidth, int& outHeight)
{
    Load();
    if (!image)
        return std::string();
    const std::string path = ExportQstPoolImage(image.get(), directory + name);
    // The size is reported only when a file was written; on failure the outputs stay as the caller
    // passed them.
    if (!path.empty()) {
        outWidth = image->width;
        outHeight = image->height;
    }
    return path;
}

} // namespace Quib
