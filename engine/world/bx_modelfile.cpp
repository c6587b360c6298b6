// Model file reader: BX_LoadModel, the file chunk and its top-level chunks
// (name, shade-table and texture lists, material list, cameras), the three
// maps and the scratch material. The geometry chunk is read by
// bx_modelreadgeom.cpp, the bytes by bx_modelread.cpp.
//
// Adds to the engine's tables (textures, shade tables, materials, camera
// list) and never removes from them; the Model it returns belongs to the
// caller. Process-wide state: BX_ModelLoad and the scratch material, reset at
// the start of each load and of each material list respectively.
//
// Choices for files that break the format's limits (each is also named in the
// engine's log, see bx_modelread.h):
//  - a file chunk longer than the file is read up to the end of the file;
//  - list counts beyond the maps (32 shade tables, 256 textures) load only
//    the first 32 or 256 names; a 513th stored material is ignored;
//  - a material's texture or shade-table index outside its map gives map
//    entry 0's default, id 0; a texture map entry that holds a failed load's
//    status gives the material texture 0, never a negative slot;
//  - a render method outside 0..255 (the method table's range) becomes 0;
//  - a material whose entry cannot be stored (table full) maps to material 0;
//  - names longer than their fields are cut (material names to 18 characters),
//    strings without a NUL end at 79 characters or at their chunk's end;
//  - a first chunk that is not the file chunk is reported as a bad header
//    (the null result is the same as for a missing file);
//  - a camera chunk too short for its 113-byte image makes no camera, and its
//    key count is cut to the keys the chunk holds.
#include "world/bx_modelfile.h"

#include <cstdlib>
#include <cstring>

#include "device/bx_device.h"
#include "texture/bx_shade.h"
#include "texture/bx_texture.h"
#include "world/bx_camera.h"
#include "world/bx_material.h"
#include "world/bx_model.h"
#include "world/bx_modelread.h"
#include "world/bx_status.h"

ModelLoadState BX_ModelLoad;
int32_t BX_FloatTexCoords = 0;

namespace {

// The material a material list assembles; fields a material does not give
// keep the previous material's value within the list.
Material scratch;
int32_t storedInList = 0; // k: 0x2199 chunks of the current list stored so far

void ReadModelName(ModelReader& r, Model* model) {
    char name[BX_FILE_STRING_MAX];
    if (model->name || !r.String(name, sizeof name)) return;
    const size_t n = std::strlen(name) + 1;
    model->name = static_cast<char*>(std::malloc(n));
    if (model->name) std::memcpy(model->name, name, n);
}

// Shade-table list 0x2000 and texture list 0x2010: load each named file and
// record its id (or failure status) in the map.
struct NameList {
    int32_t* map;
    int32_t mapsize;
    StatusCode (*load)(const char* name);
    StatusCode (*find)(const char* name);
    StatusCode alreadyloaded;
};

StatusCode LoadTextureThroughDevice(const char* name) {
    return BX_Device.loadTexture(name);
}

void ReadNameList(ModelReader& r, const NameList& list) {
    int16_t count;
    if (!r.I16(count)) return;
    const int32_t n = count < list.mapsize ? count : list.mapsize;
    for (int32_t i = 0; i < n; i++) {
        char name[BX_FILE_STRING_MAX];
        if (!r.String(name, sizeof name)) return;
        StatusCode id = list.load(name);
        if (id == list.alreadyloaded) {
            list.map[i] = list.find(name);
        } else if (id >= 0) {
            list.map[i] = id;
        } else if (BX_DebugFlags & BX_DEBUG_MODEL_LOADS) {
            BX_LogStatus(id, name);
        } else {
            list.map[i] = id;
        }
    }
}

int32_t MapEntry(const int32_t* map, int32_t size, int32_t index) {
    return index >= 0 && index < size ? map[index] : 0;
}

// 0x2199: store the scratch material (or use the entry of the same name) and
// record its index as file material number k.
void StoreMaterial() {
    if (storedInList >= BX_MAP_MATERIALS) return;
    int32_t index = BX_FindMaterial(scratch.name);
    if (index == BX_ERROR_MATERIAL_NOT_FOUND) {
        // The scratch record keeps the file's list indices, so a following
        // material that gives no texture names the same file texture.
        Material m = scratch;
        const int32_t texture = MapEntry(BX_ModelLoad.texturemap, BX_MAP_TEXTURES, scratch.texture);
        m.texture = texture >= 0 ? texture : 0;
        m.shadetable = static_cast<uint8_t>(MapEntry(BX_ModelLoad.shadetablemap, BX_MAP_SHADETABLES, scratch.shadetable));
        index = BX_AddMaterial(&m);
        if (index < 0) index = 0;
    }
    BX_ModelLoad.materialmap[storedInList++] = index;
}

void ReadMaterialChunk(ModelReader& r, const ChunkHeader& c) {
    Material& m = scratch;
    switch (c.id) {
    case BX_CHUNK_MATNAME: {
        char name[BX_FILE_STRING_MAX];
        if (!r.String(name, sizeof name)) return;
        const size_t n = std::strlen(name);
        const size_t kept = n < sizeof m.name - 1 ? n : sizeof m.name - 1;
        std::memset(m.name, 0, sizeof m.name);
        std::memcpy(m.name, name, kept);
        return;
    }
    case BX_CHUNK_MATMETHOD: {
        int32_t method;
        if (r.I32(method)) m.rendermethod = method >= 0 && method <= 255 ? method : 0;
        return;
    }
    case BX_CHUNK_MATTEXTURE: {
        int32_t texture;
        if (r.I32(texture)) m.texture = texture;
        return;
    }
    case BX_CHUNK_MATBASESHADE: {
        uint8_t v;
        if (r.U8(v)) m.baseshade = v;
        return;
    }
    case BX_CHUNK_MATSHADERANGE: {
        int32_t v;
        if (r.I32(v)) m.shaderange = v;
        return;
    }
    case BX_CHUNK_MATSHADETABLE: {
        uint8_t v;
        if (r.U8(v)) m.shadetable = v;
        return;
    }
    case BX_CHUNK_MATENVMAP: {
        uint8_t rec[2];
        if (!r.Bytes(rec, 2)) return;
        m.envmapping = rec[0];
        m.envmapmode = rec[1];
        return;
    }
    case BX_CHUNK_MATLEVELS: {
        uint8_t rec[13];
        if (!r.Bytes(rec, 13)) return;
        m.distanceswitch = rec[0];
        for (int32_t k = 0; k < 4; k++) m.levelmaterials[k] = BX_FileU16(rec + 1 + 2 * k);
        for (int32_t k = 0; k < 4; k++) m.levelvalues[k] = rec[9 + k];
        return;
    }
    case BX_CHUNK_MATCOLOUR: {
        uint8_t rec[16];
        if (!r.Bytes(rec, 16)) return;
        for (int32_t k = 0; k < 3; k++) m.colour[k] = BX_FileF32(rec + 4 * k);
        m.alpha = BX_FileF32(rec + 12);
        return;
    }
    case BX_CHUNK_MATSTORE:
        StoreMaterial();
        return;
    default:
        return;
    }
}

void ReadMaterialList(ModelReader& r, const ChunkHeader& c) {
    std::memset(&scratch, 0, sizeof scratch);
    scratch.colour[0] = scratch.colour[1] = scratch.colour[2] = 255.0f;
    scratch.alpha = 255.0f;
    storedInList = 0;
    BX_ReadChunks(r, r.pos, c.end, [&](const ChunkHeader& child) { ReadMaterialChunk(r, child); });
    BX_ModelLoad.storedmaterials = storedInList;
}

// 0x3000: a camera image (113 bytes) and its 58-byte keys, linked into the
// engine's camera list.
void ReadCamera(ModelReader& r) {
    uint8_t rec[BX_FILE_CAMERA];
    if (!r.Bytes(rec, BX_FILE_CAMERA)) return;
    Camera* cam = BX_NewCamera();
    if (!cam) return;
    BX_ResetCamera(cam);
    auto vec = [&](int32_t at) { return Vector3{BX_FileF32(rec + at), BX_FileF32(rec + at + 4), BX_FileF32(rec + at + 8)}; };
    cam->position = vec(4);
    cam->target = vec(16);
    cam->roll = BX_FileF32(rec + 28);
    cam->distance = BX_FileF32(rec + 32);
    cam->up = vec(36);
    cam->direction = vec(48);
    for (int32_t k = 0; k < 3; k++) cam->orbitangles[k] = BX_FileF32(rec + 60 + 4 * k);
    cam->modeflags = rec[72];
    cam->next = nullptr;
    cam->aspectratio = BX_FileF32(rec + 77);
    cam->fieldofview = BX_FileF32(rec + 81);
    cam->neardistance = BX_FileF32(rec + 85);
    cam->fardistance = BX_FileF32(rec + 89);
    int32_t n = BX_FileI32(rec + 105);
    const int64_t fit = r.Left() / BX_FILE_CAMERAKEY;
    if (n < 0) n = 0;
    if (n > fit) n = static_cast<int32_t>(fit);
    cam->lastkeyframe = 0;
    cam->keycount = 0;
    cam->keys = nullptr;
    if (n > 0) {
        cam->keys = static_cast<CameraKey*>(std::calloc(n, sizeof(CameraKey)));
        if (cam->keys) {
            cam->keycount = n;
            for (int32_t i = 0; i < n; i++) {
                uint8_t key[BX_FILE_CAMERAKEY];
                r.Bytes(key, BX_FILE_CAMERAKEY);
                cam->keys[i].frame = BX_FileI32(key);
                std::memcpy(cam->keys[i].data, key + 4, sizeof cam->keys[i].data);
                if (cam->keys[i].frame > cam->lastkeyframe) cam->lastkeyframe = cam->keys[i].frame;
            }
        }
    }
    BX_LinkCamera(cam);
}

void ReadTopLevelChunk(ModelReader& r, Model* model, const ChunkHeader& c) {
    const int32_t flags = BX_ModelLoad.flags;
    switch (c.id) {
    case BX_CHUNK_VERSION:
    case BX_CHUNK_MODELINFO:
        return; // read and ignored
    case BX_CHUNK_MODELNAME:
        ReadModelName(r, model);
        return;
    case BX_CHUNK_GEOMETRY:
        BX_ReadGeometry(r, model, c);
        return;
    case BX_CHUNK_SHADETABLES:
        if (!(flags & BX_LOAD_NO_SHADETABLES))
            ReadNameList(r, NameList{BX_ModelLoad.shadetablemap, BX_MAP_SHADETABLES, BX_LoadShadeTable,
                                     BX_FindShadeTable, BX_ERROR_SHADETABLE_LOADED});
        return;
    case BX_CHUNK_TEXTURES:
        if (!(flags & BX_LOAD_NO_TEXTURES))
            ReadNameList(r, NameList{BX_ModelLoad.texturemap, BX_MAP_TEXTURES, LoadTextureThroughDevice,
                                     BX_FindTexture, BX_ERROR_TEXTURE_LOADED});
        return;
    case BX_CHUNK_MATERIALS:
        if (!(flags & BX_LOAD_NO_MATERIALS)) ReadMaterialList(r, c);
        return;
    case BX_CHUNK_CAMERA:
        ReadCamera(r);
        return;
    default:
        return;
    }
}

} // namespace

Model* BX_LoadModel(const char* filename, int32_t flags) {
    std::memset(&BX_ModelLoad, 0, sizeof BX_ModelLoad);
    BX_ModelLoad.flags = flags;
    BX_ModelLoad.lastkeyframe = -1;
    ModelReader r;
    if (!r.Open(filename)) return nullptr;
    uint16_t id;
    int32_t length;
    r.chunkid = BX_CHUNK_FILE;
    if (!r.U16(id) || !r.I32(length) || id != BX_CHUNK_FILE) {
        if (r.size >= BX_FILE_CHUNKHEADER)
            r.Damage("bad header: the first chunk's id is 0x%04X, not 0x%04X", id, BX_CHUNK_FILE);
        r.Close();
        return nullptr;
    }
    if (length > r.size)
        r.Damage("truncated at byte %lld of the %d bytes its file chunk gives", static_cast<long long>(r.size), length);
    Model* model = BX_NewModel();
    if (!model) {
        r.Close();
        return nullptr;
    }
    const int64_t end = length < r.size ? length : r.size;
    BX_ReadChunks(r, BX_FILE_CHUNKHEADER, end, [&](const ChunkHeader& c) { ReadTopLevelChunk(r, model, c); });
    r.Close();
    model->lastkeyframe = BX_ModelLoad.lastkeyframe;
    BX_ComputeModelBounds(model);
    return model;
}
