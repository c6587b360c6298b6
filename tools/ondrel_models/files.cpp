// files.cpp: the texture and shade-table files the two models name, by file
// name (the names the models' texture and shade-table lists carry).
#include "models.h"
#include "textures.h"

namespace models {

std::vector<TextureFile> BuildTextures() {
    return {{"chrome.pcx", ChromeTexture()},   {"lattice.pcx", LatticeTexture()}, {"tunnel.pcx", TunnelTexture()},
            {"portal.bmp", PortalTexture()}, {"halo.bmp", HaloTexture()}};
}

std::vector<ShadeTableFile> BuildShadeTables() { return {{"ondrel.tab", 32, ShadeRows()}}; }

}  // namespace models
