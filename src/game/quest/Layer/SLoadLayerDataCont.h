#pragma once
#include "src/game/quest/Layer/PsdLayerInfo.h"

#include <string>
#include <vector>

namespace Quib {

// What a scene hands its layer readers while it loads: its picture layers
// in the picture's z order and the picture's folder.
struct SLoadLayerDataCont {
    std::vector<PsdLayerInfo> layers;
    std::string directory;   // image paths are this plus a layer name
    std::string pictureFile; // the layers.ini the layers came from

    // The first entry with exactly that name (case-sensitive), or null.
    PsdLayerInfo* Find(const std::string& name);
    // Logs that the picture file lacks a layer a reader asked for, beside
    // the reader's own report (which names the scene's document).
    void LogMissingLayer(const std::string& name) const;
};

} // namespace Quib
