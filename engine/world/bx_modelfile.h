// Model file reader (".bxo"): the public contract.
//
// BX_LoadModel reads one little-endian chunk file into a new Model, loads the
// textures and shade tables the file names, adds its materials to the engine's
// material table, links its cameras into the camera list and computes the
// Model's bounds. The file is opened by name relative to the current directory.
//
// File layout (all numbers little-endian, packed): every chunk is a 6-byte
// header (uint16 id, int32 length counting the header itself) followed by its
// payload; container payloads are sequences of child chunks up to the
// container's end. The record sizes and chunk ids below are the format; the
// writer library in tools/bxo produces exactly this.
//
// Files come from users, so the reader never trusts them: lengths beyond the
// file or container end the container, counts beyond the maps or the bytes left
// are clamped, out-of-range vertex, link, texture and shade-table indices are
// replaced by safe values (see bx_modelfile.cpp for each rule). A file that is
// not a model at all yields null.
//
// The loader keeps its state for one load in BX_ModelLoad (process-wide,
// reset at the start of every load); loads do not nest and are not re-entrant.
#pragma once

#include <cstdint>

struct Model;

// Load flags, the second argument of BX_LoadModel (0 loads everything).
constexpr int32_t BX_LOAD_NO_MATERIALS = 0x1;   // skip the material list (0x2100)
constexpr int32_t BX_LOAD_NO_SHADETABLES = 0x2; // skip the shade-table list (0x2000)
constexpr int32_t BX_LOAD_NO_TEXTURES = 0x4;    // skip the texture list (0x2010)

// Chunk ids.
constexpr uint16_t BX_CHUNK_FILE = 0x0303;        // the whole file; payload = top-level chunks
constexpr uint16_t BX_CHUNK_VERSION = 0x0000;     // float32, ignored
constexpr uint16_t BX_CHUNK_MODELNAME = 0x0100;   // string: the model's name
constexpr uint16_t BX_CHUNK_MODELINFO = 0x0101;   // int32, ignored
constexpr uint16_t BX_CHUNK_GEOMETRY = 0x1000;    // int32 segment count, then geometry chunks
constexpr uint16_t BX_CHUNK_SEGMENT = 0x1010;     // string: starts the next segment
constexpr uint16_t BX_CHUNK_SEGFLAGS = 0x1020;    // int32 segment flags
constexpr uint16_t BX_CHUNK_VERTICES = 0x1030;    // int32 n, n vertex records
constexpr uint16_t BX_CHUNK_POLYGONS = 0x1040;    // int32 n, n polygon records
constexpr uint16_t BX_CHUNK_PIVOT = 0x1F00;       // float32 x, y, z
constexpr uint16_t BX_CHUNK_MATRIX = 0x1F10;      // float32 x 16, local matrix by rows
constexpr uint16_t BX_CHUNK_ROTKEYS = 0x1F20;     // int32 n, n rotation keys
constexpr uint16_t BX_CHUNK_POSKEYS = 0x1F30;     // int32 n, n vector keys
constexpr uint16_t BX_CHUNK_SCALEKEYS = 0x1F40;   // int32 n, n vector keys
constexpr uint16_t BX_CHUNK_LINKS = 0x1F50;       // int32 x 3: first child, next sibling, third link
constexpr uint16_t BX_CHUNK_SHADETABLES = 0x2000; // int16 count, count strings
constexpr uint16_t BX_CHUNK_TEXTURES = 0x2010;    // int16 count, count strings
constexpr uint16_t BX_CHUNK_MATERIALS = 0x2100;   // material chunks
constexpr uint16_t BX_CHUNK_MATNAME = 0x2101;     // string, at most 18 characters
constexpr uint16_t BX_CHUNK_MATMETHOD = 0x2102;   // int32 render method
constexpr uint16_t BX_CHUNK_MATTEXTURE = 0x2103;  // int32 index into the file's texture list
constexpr uint16_t BX_CHUNK_MATBASESHADE = 0x2104; // byte
constexpr uint16_t BX_CHUNK_MATSHADERANGE = 0x2105; // int32
constexpr uint16_t BX_CHUNK_MATSHADETABLE = 0x2106; // byte, index into the file's shade-table list
constexpr uint16_t BX_CHUNK_MATENVMAP = 0x2107;   // byte switch, byte mode
constexpr uint16_t BX_CHUNK_MATLEVELS = 0x2108;   // byte switch; uint16 x 4 materials; byte x 4 values
constexpr uint16_t BX_CHUNK_MATCOLOUR = 0x2109;   // float32 x 4: red, green, blue, alpha
constexpr uint16_t BX_CHUNK_MATSTORE = 0x2199;    // no payload: store the material assembled so far
constexpr uint16_t BX_CHUNK_CAMERA = 0x3000;      // camera image, then its keys

// Sizes of the file's fixed records, in bytes.
constexpr int32_t BX_FILE_CHUNKHEADER = 6;
constexpr int32_t BX_FILE_STRING_MAX = 80;        // including the NUL
constexpr int32_t BX_FILE_VERTEX = 18;
constexpr int32_t BX_FILE_POLYGON = 61;
constexpr int32_t BX_FILE_ROTKEY = 122;
constexpr int32_t BX_FILE_VECKEY = 102;
constexpr int32_t BX_FILE_CAMERA = 113;
constexpr int32_t BX_FILE_CAMERAKEY = 58;

// Sizes of the loader's maps.
constexpr int32_t BX_MAP_SHADETABLES = 32;
constexpr int32_t BX_MAP_TEXTURES = 256;
constexpr int32_t BX_MAP_MATERIALS = 512;

// Process-wide state of the load in progress (and, afterwards, of the last load).
struct ModelLoadState {
    int32_t flags;                              // load flags of this load
    int32_t lastkeyframe;                       // largest key frame seen, -1 before any
    int32_t shadetablemap[BX_MAP_SHADETABLES];  // file list index -> shade-table id or status
    int32_t texturemap[BX_MAP_TEXTURES];        // file list index -> texture id or status
    int32_t materialmap[BX_MAP_MATERIALS];      // file material number -> material table index
    int32_t storedmaterials;                    // materials the material list stored
};
extern ModelLoadState BX_ModelLoad;

// Setting: 1 converts loaded texture coordinates to the accelerator's float
// range (255 x slot scale), 0 to 16.16 fixed point. The Glide device start-up
// sets it to 1; default 0.
extern int32_t BX_FloatTexCoords;

// Reads the model file `filename`; returns the new Model (owned by the caller,
// released with BX_DeleteModel) or null when the file cannot be opened, does
// not start with the file chunk, or memory for the Model runs out.
Model* BX_LoadModel(const char* filename, int32_t flags);
