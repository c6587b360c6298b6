// bx_frame.h: the frame, the render list of deferred triangles and its depth
// sort.
//
// Owns: BX_RenderList (capacity, entries, keys, order, the two scratch orders,
// length, sortMode, frameNumber, depth2D). The dispatcher and the clipper
// append to it; BX_FlushRenderList sorts it farthest first with a byte-wise
// radix sort (two passes over the low 16 bits of the keys while the current
// camera's far distance is below 65536, four passes otherwise) and draws it.
// Keys are the entry's depth truncated towards zero, chosen by sortMode
// (BX_SORT_*). Entries are never moved; only index arrays are permuted.
//
// Capacity: BX_InitRenderList allocates keys, order and the scratch arrays;
// the device start-up allocates the entries with BX_AllocRenderListEntries.
// An append that finds the list full flushes it early (drawing what it holds,
// farthest first) and starts it again, so no entry is written past the
// arrays and no triangle of the frame is lost; only the back-to-front order
// between the flushed part and the rest is given up. Without entries (no
// device, allocation failure) deferred triangles are dropped.
// Everything runs on the visualisation thread.
#pragma once

#include <cstdint>

#include "render/bx_screenvertex.h"

struct Material;

struct RenderListEntry {
    ScreenVertex vertex[3];  // copied by value, polygon order
    Material* material;      // the polygon's material
};

// Which depth becomes the key.
constexpr std::uint8_t BX_SORT_FARTHEST = 1;  // largest z of the three vertices
constexpr std::uint8_t BX_SORT_NEAREST = 2;   // smallest z
constexpr std::uint8_t BX_SORT_AVERAGE = 3;   // (z0 + z1 + z2) * 0.33333f

struct RenderList {
    std::int32_t capacity;       // entries the arrays can hold (the plug-in: 3000)
    RenderListEntry* entries;    // capacity entries, allocated by the device start-up
    std::int32_t* keys;          // depth key per entry
    std::int32_t* order;         // entry indices in drawing order (result of the sort)
    std::int32_t* scratchA;      // intermediate orders of the radix passes
    std::int32_t* scratchB;
    std::int32_t length;         // entries appended this frame
    std::uint8_t sortMode;       // BX_SORT_*
    std::int32_t frameNumber;    // counts frames; textures record their last frame
    float depth2D;               // 1/z given to 2D drawing (BX_Set2DDepth)
};

extern RenderList BX_RenderList;

// Stores capacity (negative counts as 0), allocates keys, order, scratchA and
// scratchB with capacity elements each (a failed allocation leaves that array
// null), selects BX_SORT_FARTHEST and switches on the copying of image
// palettes into the engine palette when textures load. Earlier arrays are
// released first.
void BX_InitRenderList(std::int32_t capacity);

// Allocates capacity entries (zeroed) when capacity > 0; failure leaves them
// null. The device start-up calls it; an earlier entry array is released.
void BX_AllocRenderListEntries();

// Releases keys, order, the scratch arrays and the entries; length and
// capacity become 0.
void BX_FreeRenderList();

// Once per frame before anything is drawn: frameNumber + 1 (after 2147483647
// it restarts at 0 and every texture slot's last-used frame becomes 0), handed
// to the texture memory as BX_TextureFrame, the render list and the frame light list are emptied, and
// BX_Context.lastStateMaterial is cleared.
void BX_BeginFrame();

// Truncates towards zero to int32; values beyond the int32 range saturate and
// NaN gives 0 (a plain conversion would be undefined for those).
std::int32_t BX_TruncateFloat(float value);

// The depth key of a triangle with these three depths by the current sortMode
// (an unknown mode uses BX_SORT_FARTHEST), truncated by BX_TruncateFloat.
std::int32_t BX_DepthKey(float z0, float z1, float z2);

// Appends a triangle: the three vertices by value, the material pointer and
// the key of the vertices' depths. Full list: flushes early and starts again
// (see above); without usable arrays the triangle is dropped.
void BX_AppendRenderList(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2,
                         Material* material);

// Sorts entries 0 .. length - 1 into order[], largest key first, equal keys
// in append order, with passes byte passes (2: the low 16 bits; 4: all 32).
void BX_SortRenderList(std::int32_t passes);

// Sorts (by the current camera's far distance) and draws the list; empty list:
// returns at once. Does not reset length. The device's flush operation.
void BX_FlushRenderList();

// depth2D = 1 / z: the oow of 2D drawing, drawn without depth test when 1.0.
void BX_Set2DDepth(float z);
