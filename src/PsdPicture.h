#pragma once
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "src/PsdPictureLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quib {

class Graphics;
struct IniFileText;

// A picture cut into named layers, each an image file with a position and
// a z, as <folder>layers.ini describes them:
//   [any section]
//   name = x y p3 p4 p5 p6 z
// The file is read lower-cased; the keys of its last section are the
// layers (numbers 3 to 6 are ignored).
class PsdPicture {
public:
    // Limits past which a layers.ini is refused as damaged.
    static constexpr int32_t kMaxLayers = 10000;
    static constexpr int32_t kMaxNumber = 1 << 20; // any number's magnitude
    static constexpr int32_t kMaxFileSize = 4 << 20;

    PsdPicture() = default;
    PsdPicture(const std::string& directory, bool loadImages);
    PsdPicture(const PsdPicture&) = delete;
    PsdPicture& operator=(const PsdPicture&) = delete;
    ~PsdPicture();

    // Reads directory + "/layers.ini" in place of the layers held, sorted
    // by z (equal z in file order). A missing file gives no layers; a file
    // with an absurd number, too many layers or too many bytes gives no
    // layers; a file with lines no layer list holds, or cut short, gives
    // the layers as they read. Each is logged naming the file and kept in
    // problem.
    void Load(const std::string& directory, bool loadImages);
    // The layers.ini read, as messages name it.
    std::string FilePath() const;
    // What is wrong with a layers.ini as ReadIniFile read it (up to
    // kMaxFileSize bytes): empty when it reads whole. A refused file (too
    // large, an absurd number, too many layers) is not to be used at all;
    // the others give the layers as they read.
    static std::string CheckLayersFile(const IniFileText& file, bool& refused);
    // Said after the reason a file is refused for.
    static constexpr const char* kNoneUsed = "; none of its layers is used";
    // Tells the player in a box that the layers.ini of a picture (what:
    // "scene picture", ...) cannot be read as it should, and why.
    static void TellProblem(std::string_view what, const std::string& file, const std::string& problem);

    // The layer of that name (any case), or null.
    PsdPictureLayer* FindLayer(const std::string& name) const;
    // The layer's position and image size; false (and an empty rectangle)
    // when there is no such layer. With clearDrawn the layer is hidden.
    bool GetLayerRect(Rect& rect, const std::string& name, bool clearDrawn);
    void SetLayerDrawFlag(const std::string& name, bool value);
    // Every layer whose name contains the text (any case); all for "".
    void SetLayerFlag(const std::string& text, bool value);
    // Moves the position and the home position of every layer.
    void Offset(int32_t dx, int32_t dy);

    void LoadFlaggedImages();
    // Layers still flagged for loading.
    int CountImagesToLoad() const;
    // Loads the first layer still flagged and clears its flag; false when
    // none is left.
    bool LoadNextFlaggedImage();
    // directory + name through the application's image loader. A layer that
    // has its image keeps it. A failure is logged once per layer and leaves
    // no image, which draws as nothing.
    void LoadLayerImage(PsdPictureLayer* layer);
    void UpdateFlagged();

    void DrawLayer(PsdPictureLayer* layer, Graphics& g, const Point& origin);
    void DrawAll(Graphics& g);

    void Clear();
    static void Delete(std::unique_ptr<PsdPicture> picture);
    // A copy of the layers as they stand, showing this picture's images
    // (which must outlive it); nothing is left to load.
    std::unique_ptr<PsdPicture> CopySharingImages() const;

    // The layers of a layers.ini text that CheckLayersFile does not refuse,
    // in file order (not sorted).
    static void ParseLayers(std::string_view text, std::vector<std::unique_ptr<PsdPictureLayer>>& layers);

    std::string directory;
    // What was wrong with the file at the last Load; empty when it read whole.
    std::string problem;
    std::vector<std::unique_ptr<PsdPictureLayer>> layers; // ascending z after Load
};

} // namespace Quib
