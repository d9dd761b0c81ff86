/*
 * Looks up picture layers by name for the layer readers and logs the missing ones.
 */
#include "src/game/quest/Layer/SLoadLayerDataCont.h"

#include "framework/files/ProcessLog.h"

namespace Quib {

PsdLayerInfo* SLoadLayerDataCont::Find(const std::string& name)
{
    for (PsdLayerInfo& info : layers) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

void SLoadLayerDataCont::LogMissingLayer(const std::string& name) const
{
    // Names the folder when no picture file is recorded.
    QUIB_LOG_ERROR("Layered picture \"%s\" has no layer \"%s\"", pictureFile.empty() ? directory : pictureFile,
                   name);
}

} // namespace Quib
