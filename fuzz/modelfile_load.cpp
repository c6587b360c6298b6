// libFuzzer target for BX_LoadModel. Each input is put into this process's
// in-memory file (the loader reads files by name; see image_fuzz.h) and loaded; the last byte
// (bytes after the file chunk are never read) also chooses the load flags and the texture-coordinate setting so every
// path of the reader is reached. Texture loads go to a stand-in in the device
// slot that answers from a small fixed table, so no image file is read; shade
// tables go through the real loader (the names rarely exist). Every table the
// load fills is reset after each input, and the cameras a load links are
// released, so memory does not grow from run to run. The engine's log goes to
// /dev/null, so the damage lines are formatted on every damaged input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/bx_device.h"
#include "image_fuzz.h"
#include "texture/bx_shade.h"
#include "texture/bx_texture.h"
#include "world/bx_camera.h"
#include "world/bx_entity.h"
#include "world/bx_material.h"
#include "world/bx_model.h"
#include "world/bx_modelfile.h"
#include "world/bx_pose.h"
#include "world/bx_status.h"

namespace {

bool started = false;

// Answers by the name's first byte: already loaded, table full, or a slot of
// the fixed table (some named, some free).
std::int32_t StandInLoadTexture(const char* name) {
    switch (name[0] % 4) {
    case 0: return BX_ERROR_TEXTURE_LOADED;
    case 1: return BX_ERROR_TEXTURE_ARRAY_FULL;
    default: return static_cast<unsigned char>(name[0]) % 8;
    }
}

void SetUp() {
    started = true;
    BX_Device.loadTexture = StandInLoadTexture;
    BX_LogFileName = "/dev/null"; // the reader's damage lines are formatted too
    BX_SetTextureCount(8);
    static char names[4][8] = {"a.pcx", "b.pcx", "c.pcx", "d.pcx"};
    for (int i = 0; i < 4; i++) {
        TextureSlot& s = BX_Textures[2 * i];
        s.name = static_cast<char*>(std::malloc(8));
        std::memcpy(s.name, names[i], 8);
        s.width = 8 << i;
        s.height = 256 >> i;
        s.sscale = 1.0f / static_cast<float>(1 << i);
        s.tscale = 1.0f;
    }
}

void ReleaseCameras() {
    for (Camera* c = BX_CameraList; c;) {
        Camera* next = c->next;
        std::free(c->keys);
        std::free(c);
        c = next;
    }
    BX_CameraList = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFile file;
    if (!started) SetUp();
    const std::uint8_t control = size ? data[size - 1] : 0;
    const char* path = file.Hold(data, size);

    BX_InitMaterials(8 + (control & 0x18));
    BX_SetShadeTableCount(2);
    BX_FloatTexCoords = (control >> 5) & 1;
    BX_DebugFlags = (control >> 6) & 1;
    Model* m = BX_LoadModel(path, control & 7);
    if (m) {
        Entity* e = BX_MakeEntity(m, "fuzz");
        if (e) {
            BX_PoseEntity(e, control);
            BX_DeleteEntity(e);
        }
        BX_DeleteModel(m);
    }
    BX_FreeShadeTables();
    BX_FreeMaterials();
    ReleaseCameras();
    return 0;
}
