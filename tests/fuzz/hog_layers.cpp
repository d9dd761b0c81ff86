// Any bytes as the files of a hidden-object level: the text before a line
// "====" is data/hog/<level>/layers.ini, the text after it pic.ini. The
// level is named by the first section of layers.ini. The picture loads as
// a level loads it; then its object entries are written into pic.ini as
// the loader writes them when the file does not match the layers. What is
// written must load to the same picture and write the same file again.
// The target works in a folder of its own: give it absolute paths.
#include "FuzzSupport.h"
#include "ProfileFuzz.h"
#include "framework/files/IniData.h"
#include "platform/FileNames.h"
#include "platform/headless/CapturingSink.h"
#include "src/game/ispy/ElementImageQueue.h"
#include "src/game/ispy/ElementSprite.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Quib;

// The level's name: the first section of layers.ini when it is a plain
// name, else "fuzz".
std::string LevelName(const std::string& layers)
{
    const size_t open = layers.find('[');
    const size_t close = open == std::string::npos ? open : layers.find(']', open);
    if (close == std::string::npos || close == open + 1 || close - open > 33)
        return "fuzz";
    std::string name = layers.substr(open + 1, close - open - 1);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return "fuzz";
    }
    return name;
}

using Frame = std::tuple<std::string, float, float>;
using Element = std::tuple<int, std::string, std::vector<Frame>, int32_t, uint32_t, std::vector<std::string>, float,
                           int32_t, float, bool, bool>;

// What the picture holds, element by element.
std::vector<Element> Summary(const TPicture& picture)
{
    std::vector<Element> out;
    int kind = 0;
    for (const auto* list : {&picture.scenery, &picture.items, &picture.spheres}) {
        for (const auto& e : *list) {
            std::vector<Frame> frames;
            for (const TPaintElement::Frame& f : e->frames)
                frames.emplace_back(f.path, f.sprite->x, f.sprite->y);
            out.emplace_back(kind, e->name, frames, e->z, e->colour, e->names, e->period, e->mode, e->pause, e->sphere,
                             e->isEffect);
        }
        ++kind;
    }
    return out;
}

// pic.ini with the picture's object entries, as the loader rewrites it.
void WriteEntries(const TPicture& picture, const std::string& path)
{
    IniData pic;
    pic.LoadFile(path);
    picture.WriteItemEntries(pic);
    if (!pic.WriteFile(path))
        Fuzz::Fail("pic.ini not written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ScratchFolder folder;
    static CapturingSink quiet; // damaged files are logged and told; nobody needs to see it
    static const bool moved = (std::filesystem::current_path(folder.Path()), true);
    (void)moved;
    quiet.debugLines.clear();
    quiet.boxes.clear();
    folder.Clear();

    const std::string bytes(Fuzz::Text(data, size));
    const size_t split = bytes.find("\n====\n");
    const std::string layers = bytes.substr(0, split);
    const std::string level = LevelName(layers);
    const std::string dir = "data/hog/" + level + "/";
    std::filesystem::create_directories(dir);
    folder.Write(dir + "layers.ini", layers);
    folder.Write(dir + "pic.ini", split == std::string::npos ? std::string() : bytes.substr(split + 6));
    const std::string picPath = dir + "pic.ini";

    std::vector<Element> written;
    {
        ClearDirectoryCache();
        TPicture picture(level, nullptr, false);
        WriteEntries(picture, picPath);
    }
    std::string file;
    {
        ClearDirectoryCache();
        TPicture picture(level, nullptr, false);
        written = Summary(picture);
        file = Fuzz::ReadBack(picPath);
        WriteEntries(picture, picPath);
    }
    if (Fuzz::ReadBack(picPath) != file)
        Fuzz::Fail("pic.ini written again differently");
    ClearDirectoryCache();
    TPicture picture(level, nullptr, false);
    if (Summary(picture) != written)
        Fuzz::Fail("the written pic.ini loads a different picture");
    ElementImageQueue::Clear();
    return 0;
}
