// Colour conversion of the graphics module: the job's rotation buffer and the
// quarter turn of images whose rows are to run along the device's rows.
#pragma once

#include <windows.h>

#include "icc.h"
#include "itm.h"
#include "lum_library.h"
#include "utl.h"

// ---- image rotation (clr_rotate.cpp) ----

// The job's rotation buffer: it only grows, and holds the last rotated image
// until the next rotation. The data block is zero-filled global memory owned by
// the buffer (null while the size is 0).
typedef struct RotateBuffer {
    DWORD size;
    BYTE *data;
} RotateBuffer;

// The largest block a rotation may take (1 GB); a larger image goes out unturned.
#define CLR_MAX_ROTATE_BYTES 0x40000000ull

// Answers of clr_RotateImage.
#define CLR_ROTATED 0
#define CLR_NOT_ROTATED 1

// A new empty buffer (size 0, no data) owned by the caller, or null when memory
// runs out; freed with clr_FreeRotateBuffer (null ignored).
RotateBuffer *clr_NewRotateBuffer();
void clr_FreeRotateBuffer(RotateBuffer *buffer);

// Turns an image of width x height pixels (8, 16, 24 or 32 bits, rows of
// sourceRowBytes) by 90 degrees clockwise into the buffer: width rows of height
// pixels, each row rounded up to a multiple of rowAlignment (0 taken as 1).
// CLR_ROTATED with *out set to the buffer's data, else CLR_NOT_ROTATED (no
// buffer or pixels, another depth, rows shorter than the width, a block above
// CLR_MAX_ROTATE_BYTES or no memory for it).
INT clr_RotateImage(RotateBuffer *buffer, DWORD width, DWORD height, DWORD sourceRowBytes, DWORD bitsPerPixel,
                    const BYTE *pixels, DWORD rowAlignment, BYTE **out);

// ---- classification (clr_classify.cpp) ----

// Results of the classifiers, also kept in the job's last-classification word.
#define CLR_CLASS_COLOUR 1
#define CLR_CLASS_EXACT_GRAY 2
#define CLR_CLASS_NEAR_GRAY 3
#define CLR_CLASS_NOT_EXAMINED 4

// Classifier modes: exact grey only, or near grey accepted.
#define CLR_MODE_EXACT 1
#define CLR_MODE_NEAR 2

// Colour kinds of drawing data: RGB triples and palette indices.
#define CLR_KIND_RGB 4
#define CLR_KIND_INDEXED 11

// 1 when the three bytes are equal or lie within the tolerance of their mean
// (5 for means below 192, 2 above), else 0.
INT clr_IsNearGray(BYTE b0, BYTE b1, BYTE b2);
// Rows of width RGB triples (no padding). Mode 1: 2 all exact grey, else 1;
// mode 2: 3 all near grey, else 1; other modes 4.
INT clr_ClassifyRgbImage(const BYTE *pixels, DWORD width, DWORD height, INT mode);
// 1-, 4- and 8-bit images (rows of (bits x width + 7) / 8 bytes) through a
// palette of entries x 3 bytes; an index past the palette reads as black. The
// results of clr_ClassifyRgbImage; 4 for other depths or a missing palette.
INT clr_ClassifyPaletteImage(const BYTE *pixels, DWORD width, DWORD height, const BYTE *palette, DWORD entries,
                             DWORD bitsPerPixel, INT mode);
// Whether RGB pixels are exact grey: a last classification of 2 answers grey,
// with useClassification one of 1 answers colour, else the pixels are looked
// at. CLR_CLASS_EXACT_GRAY, CLR_CLASS_COLOUR, or -1 without pixels or for data
// that are not 24-bit RGB.
INT clr_PixelsAreGray(const DWORD *lastClass, const BYTE *pixels, DWORD width, DWORD height, INT colourKind,
                      DWORD bitsPerPixel, BOOL useClassification);

// ---- census of drawing data (clr_census.cpp, part of the module) ----

typedef struct Pdev Pdev;
typedef struct ColourCensus ColourCensus;

// Classifies the pixels of an image or a solid colour for the sheet being
// drawn and counts them in the census. Colour kind 4 with 24 bits (width x
// height triples) or kind 11 with 1, 4 or 8 bits and a palette of entries x 3
// bytes (rows of (bits x width + 7) / 8 bytes; an index past the palette reads
// as black and gives the census up). *lastClass gets the result
// (CLR_CLASS_NOT_EXAMINED while the sheet's colour is decided or no page is
// open); colour marks the sheet as colour. While the census is on (enabled 1)
// the rows are counted whether or not they were classified, so that a colour
// sheet keeps its colour count. 0, or -1 without a word, device record, census
// or pixels, for other data, or when marking or counting fails.
INT clr_CensusImage(DWORD *lastClass, ColourCensus *census, Pdev *pdev, const BYTE *pixels, DWORD width,
                    DWORD height, const BYTE *palette, DWORD entries, INT colourKind, DWORD bitsPerPixel);

// ---- conversion chains (clr_chain.cpp) ----

// Chain bits of the text and graphics chains (and of the image chain where noted).
#define CLR_CHAIN_GRAY 0x1u      // RGB to one grey byte, then inverted to an amount of ink
#define CLR_CHAIN_ADJUST 0x2u    // the class's (or the images') adjustment
#define CLR_CHAIN_GAIN 0x4u      // grey gain and offset, between the grey step and the inversion
#define CLR_CHAIN_MONITOR 0x8u   // monitor transform
#define CLR_CHAIN_PROFILE 0x10u  // graphics (or image) profile transform
#define CLR_CHAIN_BLACK 0x20u    // text and graphics: black output; images: grey output
#define CLR_CHAIN_HOLD 0x100u    // images: held for the colour engine

// Results of the chains.
#define CLR_OUT_RGB 1
#define CLR_OUT_GRAY 2
#define CLR_BAD_ARGUMENT (-1)
#define CLR_TOO_LARGE (-5)

// The longest side the chains take, and the largest work buffer (256 MB).
#define CLR_MAX_SIDE 65535u
#define CLR_MAX_WORK_BYTES 0x10000000ull

// What one text or graphics conversion runs with.
typedef struct ChainDescriptor {
    INT colourMode;      // setting 270 (1 monochrome)
    BOOL grayTreatment;  // 1326 or 1327 on
    BOOL blackOutput;    // 454 names the class or both
    WORD *chainFlags;    // the class's chain word in the context
    const IccTransform *monitor;
    const IccTransform *profile;
    const ColorAdjust *adjust;
    const GrayGainOffset *gain;
} ChainDescriptor;

// Sets the descriptor's chain word: nothing while stamps are drawn; with grey
// treatment and exact-grey pixels (clr_PixelsAreGray) the grey bits; the colour
// bits of the records that exist in monochrome without black output, or in
// colour when the grey step is off; black output. The word, or 0 without one.
WORD clr_BuildPixelChain(ChainDescriptor *chain, const DWORD *lastClass, const BYTE *pixels, DWORD width, DWORD height,
                         BOOL useClassification, BOOL stampPass);
// Runs the chain word over width x height pixels (blue, green, red) into out
// (width x height x 3 bytes, or one byte a pixel for grey output) through a work
// buffer: grey, gain, inversion, then (without the grey step) monitor, profile,
// adjustment, and black output. CLR_OUT_RGB or CLR_OUT_GRAY; CLR_TOO_LARGE for a
// side above 65,535 or a work buffer that does not fit or cannot be had (the
// pixels copied unchanged when the sides fit); CLR_BAD_ARGUMENT without buffers.
INT clr_ConvertRgbRows(const ChainDescriptor *chain, const BYTE *pixels, BYTE *out, DWORD width, DWORD height);

// Row operations over width x height pixels (in may be out).
// White (all three bytes 255) stays white, every other pixel becomes 0, 0, 0.
void clr_WhiteMaskRows(const BYTE *in, BYTE *out, DWORD width, DWORD height);
// Grey bytes inverted: 255 - v.
void clr_InvertRows(const BYTE *in, BYTE *out, DWORD width, DWORD height);
// Grey bytes v to offset + (v x 257 x (gain >> 2)) >> 22, clamped to 0..255.
void clr_GrayGainOffset(const GrayGainOffset *gain, const BYTE *in, BYTE *out, DWORD width, DWORD height);
// RGB to one grey byte of inverted luminance: 255 - ((28 b0 + 151 b1 + 77 b2) >> 8).
void clr_InvertedLuminanceRows(const BYTE *in, BYTE *out, DWORD width, DWORD height);

// ---- the job's colour context (clr_setup.cpp, clr_convert.cpp) ----

// Setup flags: what the colour settings ask for.
#define CLR_SETUP_TEXT_ADJUST 0x1u
#define CLR_SETUP_TEXT_GAIN 0x2u
#define CLR_SETUP_GRAPHICS_ADJUST 0x4u
#define CLR_SETUP_GRAPHICS_GAIN 0x8u
#define CLR_SETUP_IMAGE_ADJUST 0x10u
#define CLR_SETUP_ALL_ADJUST 0x20u
#define CLR_SETUP_ALL_GAIN 0x40u
#define CLR_SETUP_MONITOR 0x80u
#define CLR_SETUP_GRAPHICS_PROFILE 0x100u
#define CLR_SETUP_IMAGE_PROFILE 0x200u
#define CLR_SETUP_ENGINE 0x400u

// Results of the setup.
#define CLR_NO_MEMORY (-2)
#define CLR_GRAPHICS_PROFILE_FAILED (-3)
#define CLR_IMAGE_PROFILE_FAILED (-4)

// Bytes of an ANSI profile path with its terminator.
#define CLR_PROFILE_PATH_BYTES 258

// The colour state of one job: zero-filled global memory from clr_SetupColour
// to clr_FreeColourContext. The pointers point into the context's own storage;
// several may share one record.
typedef struct ColourContext {
    WORD setupFlags;
    WORD textChain;
    WORD graphicsChain;
    WORD imageChain;
    IccTransform *monitor;
    IccTransform *graphicsProfile;
    IccTransform *imageProfile;
    ColorAdjust *textAdjust;
    ColorAdjust *graphicsAdjust;
    ColorAdjust *imageAdjust;
    GrayGainOffset *textGain;
    GrayGainOffset *graphicsGain;
    ULONG_PTR engineHandle;         // the colour engine's handle, 0 while it is not in use
    IccTransform transform1;        // the monitor profile or the graphics profile
    IccTransform transform2;        // an image profile of its own
    ColorAdjust adjustStorage[3];   // text or all, graphics, images
    GrayGainOffset gainStorage[2];  // text or all, graphics
    HMODULE engineModule;                    // the colour engine's module, null while it is not bound
    FARPROC engineEntry[CLR_LUM_ENTRY_COUNT];  // its entry points, in the CLR_LUM_ order
    BYTE engineMode;                         // setting 291
} ColourContext;

// Builds the job's context from the settings into *slot: the setup flags, the
// adjustments, grey gains and profiles they ask for, and the colour engine of
// the printer's model (none without a printer). A profile that cannot be used
// raises the profile warning (OK goes on without it). 0; CLR_BAD_ARGUMENT;
// CLR_NO_MEMORY; -3 or -4 when the user cancelled (the context freed, *slot null).
// Settings that cannot be read leave the setup flags 0.
INT clr_SetupColour(ColourContext **slot, DocumentSettings *document, DeviceSettings *device, HMODULE resources,
                    HANDLE printer);
// Prepares what the context's setup flags ask for, the engine from the
// printer's model; 0, or -3 / -4 for the profile that failed, with its path
// (UTF-16, or empty) in failedPath of chars characters.
INT clr_LoadProfiles(ColourContext *context, DocumentSettings *document, DeviceSettings *device, HANDLE printer,
                     LPWSTR failedPath, DWORD chars);
// The OK/Cancel warning about a profile (resource string 1 with the path, or the
// built-in text), owned by the active window, right to left for languages 1037
// and 1025; 0 for OK, code for Cancel.
INT clr_ShowProfileWarning(INT code, LPCWSTR path, HMODULE resources);
// Releases each record once, the context and the slot (null); 0, -1 for no slot.
INT clr_FreeColourContext(ColourContext **slot);

// Text (class 0) and graphics (class 1) conversion: reads 270, the class's grey
// treatment and 454 from the settings, builds the class's chain and runs it.
// stampPass is the job's stamp state. CLR_OUT_RGB, CLR_OUT_GRAY, CLR_BAD_ARGUMENT
// (also for a setting that cannot be read), CLR_TOO_LARGE.
INT clr_ConvertPixels(ColourContext *context, const DWORD *lastClass, DocumentSettings *document,
                      DeviceSettings *device, BOOL stampPass, const BYTE *pixels, BYTE *out, DWORD width, DWORD height,
                      INT objectClass, BOOL useClassification);
// Image conversion by the image chain word: an RGB image (kind 4, 24 bits)
// whole, an indexed image (kind 11; 1, 4 or 8 bits) by its palette only (black
// and white images set the grey-output bit). CLR_OUT_RGB, CLR_OUT_GRAY,
// CLR_BAD_ARGUMENT, CLR_TOO_LARGE (a side above 65,535).
INT clr_ConvertImage(ColourContext *context, const BYTE *pixels, BYTE *out, DWORD width, DWORD height,
                     const BYTE *palette, BYTE *paletteOut, DWORD entries, INT colourKind, DWORD bitsPerPixel,
                     BOOL blackAndWhite);
// 4 while images are held for the colour engine, 3 otherwise, -1 without a context.
INT clr_ImageChainMode(const ColourContext *context);

// ---- colour-engine passes (clr_engine_bind.cpp, clr_engine_series.cpp, clr_engine_pass.cpp) ----

typedef struct ImageQueue ImageQueue;

// Binds the engine into a context that has none: the module of model string 4
// in the driver directory, all seven entry points, and the handle that
// LUM_LoadLUM32 gives for the data file of model string 1. Anything missing
// (no printer, path, module, entry point, data file or handle) leaves the
// context without an engine (module null, handle 0), which is no error.
void clr_BindEngine(ColourContext *context, HANDLE printer);
// Releases a bound engine: LUM_DeleteParam32 and LUM_FreeLUM32 with a handle,
// then the module is unloaded and the entry points cleared.
void clr_ReleaseEngine(ColourContext *context);

// The series mode that image blits pass.
#define CLR_SERIES_IMAGE_BLIT 3
// Answers of clr_SeriesTest.
#define CLR_SERIES_NEW 6        // a new series begins with this image
#define CLR_SERIES_CONTINUES 7  // the image continues the series
#define CLR_SERIES_NOT_HELD 8   // the image cannot be held (the series record is cleared)
// An engine error in a page pass.
#define CLR_ENGINE_ERROR (-6)

// Whether an image of width x height joins the queue's series: a 16, 24 or
// 32-bit plain source copy (ROP kind 2, value 0xCC) of positive sides is a
// candidate; it continues when mode and depth match and the sides fit the
// stored ones (a stored 0 takes any value; when both are stored and one
// differs, that one becomes 0). CLR_SERIES_NEW (stored as the new series),
// CLR_SERIES_CONTINUES, CLR_SERIES_NOT_HELD, or -1 without a queue.
INT clr_SeriesTest(ImageQueue *queue, INT width, INT height, INT bitsPerPixel, INT ropKind, DWORD ropValue,
                   INT seriesMode);
// Before every image blit: reads the colour mode (270) and the engine mode
// (291, kept in the context), rebuilds the image chain word (the hold bit and
// the image records that exist), runs the series test while the engine is in
// use and flushes the queue (drw_FlushImageQueue, restart flag 1) on a new
// series or an image that cannot be held, and sets the grey bit in monochrome.
// While the engine is not in use the hold bit is cleared, after a flush of
// anything held. 0; -1 without context, queue or record, for a setting that
// cannot be read, or when a flush failed (the held images are then lost and
// the blit must fail).
INT clr_CheckImageIdentity(ColourContext *context, ImageQueue *queue, DeviceSettings *device, Pdev *pdev,
                           const void *sourceBits, INT width, INT height, INT bitsPerPixel, INT ropKind,
                           DWORD ropValue, INT seriesMode);
// The two passes of a flush over every held image, in order: the first applies
// the monitor and image profile transforms and, with the hold bit, hands each
// image to the engine to examine; the second converts each with the engine
// (unless it declined the series) and applies the image adjustment. The bits
// are converted in place. Restart flag 0 (a flush to free memory) clears the
// hold bit first, so the engine takes no part. 0 (also for an empty queue or
// an empty chain word); -1 without context or queue, or for a held entry whose
// header or bits are not a 24-bit RGB image of its sides; CLR_NO_MEMORY for a
// work buffer; CLR_ENGINE_ERROR when the engine answers an error. A pass that
// fails after the engine began it drops the engine's series (LUM_DeleteParam32).
INT clr_EnginePagePass(ColourContext *context, ImageQueue *queue, INT restart);
