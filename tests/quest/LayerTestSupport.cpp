/*
 * In-memory test helpers: pictures filled pixel by pixel, picture layer records, an XML cursor
 * whose error handler stores messages in its owner, and a process log opened in the program's temp
 * directory whose caught debug lines are counted.
 */
#include "tests/quest/LayerTestSupport.h"

#include "framework/files/ProcessLog.h"
#include "tests/support/TempDir.h"

namespace Quib::Testing {

MemoryImage* NewLayerPicture(int width, int height, const std::function<uint32_t(int, int)>& pixelAt)
{
    // The size and index are computed in size_t so large sizes do not overflow int. Pixels are
    // stored row by row at y × width + x.
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[size_t(y) * size_t(width) + size_t(x)] = pixelAt(x, y);
    auto* image = new MemoryImage(nullptr);
    image->AssignPixels(px.data(), width, height, true);
    return image;
}

MemoryImage* NewSolidPicture(int width, int height, uint32_t argb)
{
    return NewLayerPicture(width, height, [argb](int, int) { return argb; });
}

PsdLayerInfo LayerInfo(const std::string& name, int32_t baseZ, float x, float y)
{
    PsdLayerInfo info;
    info.name = name;
    info.baseZ = baseZ;
    info.x = x;
    info.y = y;
    return info;
}

LayerXml::LayerXml(const std::string& text)
{
    document.Parse(text.c_str());
    // The handler points at this object, so errors land in this instance's list. The document is
    // declared before the cursor, so it outlives it.
    QstXmlErrorHandler handler{[this](const std::string& error, TiXmlElement*) {
        errors.push_back(error);
        return false;
    }};
    cursor = std::make_unique<QstXmlElement>(document.RootElement(), handler);
}

LayerLog::LayerLog()
{
    ProcessLog::GetInstance()->Open(TempDir::ForProgram() / "log.html");
}

// This counts lines, not occurrences: a line holding the text twice adds one.
int LayerLog::Count(std::string_view text) const
{
    int n = 0;
    for (const std::string& line : sink.debugLines)
        n += line.find(text) != std::string::npos;
    return n;
}

} // namespace Quib::Testing
