// bx_device.h: the device layer's public contract, which every layer calls
// through.
//
// Every device call of the engine is an indirect call through a slot of the
// process-wide DeviceTable BX_Device or through one of the seven hooks in
// BX_Hooks. Callers that need an operation "through the table" write
// BX_Device.setClipWindow(...), BX_Hooks.bindTexture(slot) and so on. The
// Glide device that fills them is declared in bx_glide_start.h (start-up),
// bx_glide_mode.h and bx_glide_screen.h (its own operations, which bypass
// the table when called directly).
//
// Before BX_StartDevice has filled it, every slot holds a stand-in that calls
// BX_NoDevice (the process ends with exit code 1, no message) and every hook
// is null. The start-up fills all 26 slots and the seven hooks when a Glide
// accelerator answers, and nothing ever resets them.
//
// Colour word: 32 bits in Glide's RGBA order, red in bits 24-31, green 16-23,
// blue 8-15, alpha 0-7. The accelerator is opened with that colour format, so
// colour words go to Glide unchanged.
//
// Frame-buffer access is bracketed: BX_BeginScreen locks the buffer that is
// the render buffer at that moment and records pointer, stride and pixel size
// in BX_DeviceRecord; BX_EndScreen unlocks the buffer that is the render
// buffer at its own moment. The record's frame-buffer fields are valid only
// in between, and the render buffer must not change in between.
//
// This header is backend-independent: it names no Glide type. Visualisation
// thread only; nothing here is locked.
#pragma once

#include <cstdint>

struct IndexedImage;
struct Palette;
struct Polygon;
struct Vertex;
struct ScreenVertex;

// A colour word (layout above).
typedef std::uint32_t ColourWord;

// The 26 operation slots, in slot order. Coordinates are screen pixels,
// rectangle corners inclusive.
struct DeviceTable {
    // 0: 1 done, 0 accelerator refused, -1 unsupported size, -2 unsupported refresh.
    std::int32_t (*setVideoMode)(std::int32_t width, std::int32_t height, std::int32_t refresh);
    void (*beginScreen)();                                                     // 1
    void (*endScreen)();                                                       // 2
    void (*flushRenderList)();                                                 // 3
    void (*setClipWindow)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2); // 4
    void (*setColour)(ColourWord colour);                                      // 5
    void (*fillRect)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);   // 6
    void (*drawBox)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);    // 7
    void (*drawLine)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);   // 8
    void (*drawVLine)(std::int32_t x, std::int32_t y1, std::int32_t y2);       // 9
    void (*drawHLine)(std::int32_t x1, std::int32_t x2, std::int32_t y);       // 10
    // 11: font = address of a proportional font, or null for the built-in 8x8 font.
    void (*drawText)(std::int32_t x, std::int32_t y, const std::uint8_t* font, const char* text);
    ColourWord (*makeColour)(std::int32_t r, std::int32_t g, std::int32_t b);  // 12
    // 13: a new block of 16-bit 5-6-5 pixels owned by the caller (std::free), or null.
    std::uint16_t* (*readRegion)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void (*writeRegion)(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        const std::uint16_t* pixels);                          // 14
    void (*drawImage)(std::int32_t x, std::int32_t y, const IndexedImage* image,
                      const Palette* palette, std::int32_t transparency);      // 15
    void (*clearScreen)();                                                     // 16
    void (*setRenderBuffer)(std::int32_t buffer);                              // 17: 0 front, 1 back
    void (*swapBuffers)(std::int32_t interval);                                // 18
    std::int32_t (*addTexture)(const char* name, IndexedImage* image);         // 19: slot or StatusCode
    void (*setTextureCount)(std::int32_t n);                                   // 20
    void (*freeTextures)();                                                    // 21
    std::int32_t (*loadTexture)(const char* fileName);                         // 22: slot or StatusCode
    void (*drawSprite)(std::int32_t x, std::int32_t y, std::int32_t texture, std::int32_t keyed); // 23
    void (*drawScaledSprite)(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int32_t texture, std::int32_t keyed);        // 24
    void (*drawPolygons)(Polygon* polygons, Vertex* modelVertices, ScreenVertex* screenVertices,
                         std::int32_t count);                                  // 25
};

// The seven device hooks: null until the start-up installs them.
struct DeviceHooks {
    void (*setFogColour)(ColourWord colour);          // fog
    void (*setFogMode)(std::int32_t mode);            // 1 on, anything else off
    void (*setFogRange)(float nearDepth, float farDepth);
    std::uint32_t (*textureMemorySize)();             // texture memory
    void (*evictTexture)(std::int32_t slot);
    std::int32_t (*downloadTexture)(std::int32_t slot, std::int32_t mayEvict); // 1 or 0
    void (*bindTexture)(std::int32_t slot);
};

extern DeviceTable BX_Device;
extern DeviceHooks BX_Hooks;

// Device kinds (BX_DeviceKind, DeviceRecord::kind).
constexpr std::int32_t BX_DEVICE_DETECT = 0;
constexpr std::int32_t BX_DEVICE_GLIDE = 4;

// Requested device before BX_StartDevice (0 detect, 4 Glide; the plug-in sets
// 4); afterwards the detected kind. Default 0.
extern std::int32_t BX_DeviceKind;

// Device record (process-wide; zero at process start).
struct DeviceRecord {
    std::int32_t kind;             // 4 once a Glide accelerator was detected, else 0
    char drivername[16];           // "Voodoo" after detection
    char boardname[16];            // "VOODOO", "SST96", "AT3D" or empty
    std::int32_t renderbuffer;     // buffer drawing and frame-buffer access address: 0 front, 1 back
    ColourWord colour;             // current colour (BX_SetColour)
    void* framebuffer;             // lfbPtr of the last successful lock
    std::int32_t stride;           // pixels from one row to the next
    std::int32_t pixelsize;        // 4: 32-bit 8-8-8-8 writes, 2: 16-bit 5-6-5 writes
};
extern DeviceRecord BX_DeviceRecord;

// 2D target (the 2D operations clip to it).
struct Target2D {
    std::int16_t width;            // drawing surface: the screen mode after BX_SetVideoMode
    std::int16_t height;
    std::int32_t clipx1;           // clip rectangle, inclusive, as last given to BX_SetClipWindow
    std::int32_t clipy1;
    std::int32_t clipx2;
    std::int32_t clipy2;
    std::int16_t penx;             // text position while BX_DrawText runs
};
extern Target2D BX_Target2D;

// Video modes offered by the device: up to 255 followed by an end marker
// (number -1); an empty list is just the marker.
struct VideoMode {
    std::int32_t number;           // Glide resolution code; -1 ends the list
    std::int32_t width;
    std::int32_t height;
    std::int32_t bits;             // bits per pixel, low 8 bits kept
};
constexpr std::int32_t BX_MAX_VIDEO_MODES = 255;
extern VideoMode BX_VideoModes[BX_MAX_VIDEO_MODES + 1];

// ---- Called directly ----

// Ends the process with exit code 1 and writes nothing: the content of every
// slot before the start-up. BX_FatalHandler, when set, is called first
// ("No 3Dfx accelerator was found", "BX_NoDevice") and may unwind.
[[noreturn]] void BX_NoDevice();

// Appends a mode; does nothing when 255 are listed.
void BX_AddVideoMode(std::int32_t number, std::int32_t width, std::int32_t height, std::int32_t bits);

// ((((r * 256) + g) * 256) + b) * 1024 + 255 in 32-bit unsigned arithmetic:
// 4r, 4g, 4b in the red, green and blue bytes and 255 in alpha for components
// 0..63; larger components spill into the neighbouring byte (not clamped).
ColourWord BX_MakeColour(std::int32_t r, std::int32_t g, std::int32_t b);
