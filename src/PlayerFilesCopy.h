#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quib {

// The player's files (settings.ini and every profiles\*.prf of a user data
// folder) as one block of bytes, so that a recorded demo carries the files
// its run began with and a played-back run starts from them, in a folder
// of its own, never touching the player's.
//
// Block: per file a 16-bit length and the name ("settings.ini" or
// "profiles\<name>.prf"), a 32-bit size and the bytes; little-endian.

// The files of the folder; empty when it has none. Files too large to be
// profiles are left out (logged).
std::vector<uint8_t> PackPlayerFiles(std::u16string_view userDataFolder);

// Makes the folder hold exactly the files of the block: the player files
// it had are removed first. False (with a log line) when the block is
// damaged or a file cannot be written; what was written stays.
bool UnpackPlayerFiles(const std::vector<uint8_t>& block, std::u16string_view userDataFolder);

// The folder a played-back run keeps its player files in, inside the
// player's user data folder.
std::u16string PlaybackFolderOf(std::u16string_view userDataFolder);

} // namespace Quib
