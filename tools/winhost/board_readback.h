// board_readback.h: the picture on the card's screen, read back through the
// host extension of whatever glide2x.dll the plug-in loaded (GH_CopyBuffer,
// found by name at run time), written as a binary PPM file with each 5- and
// 6-bit channel widened by bit replication, as vishost writes its pictures.
#pragma once

#include <string>

// Writes the front buffer to path. False with a reason when no glide2x.dll
// with the host extension is loaded, no screen is open, or the file fails.
bool WriteFrontBuffer(const std::string& path, std::string& error);
