/*
 * Chain layer data loads nothing, exports no pool image and has no resource name, properties or
 * visible group. It only carries the link picture and the anchor that the chain field sets.
 */
#include "src/game/minigames/QstChainLayerData.h"

namespace Quib {

QstChainLayerData::QstChainLayerData(int32_t zOrder) : QstLayerData(zOrder) {}

QstChainLayerData::~QstChainLayerData() = default;

void QstChainLayerData::DoAddProperties(QstPropertySink*, std::string&) {}

// The link image belongs to the field's pictures.
void QstChainLayerData::DoLoad() {}
void QstChainLayerData::DoUnload() {}

bool QstChainLayerData::DoIsInVisibleGroup(const std::string&, const std::string&) { return false; }

std::string QstChainLayerData::GetResName() const { return std::string(); }

std::string QstChainLayerData::ExportPoolImage(int&, int&) { return std::string(); }

} // namespace Quib
