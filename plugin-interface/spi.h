/*
 * The image and archive plug-in interface of PIXA on Linux.
 *
 * A plug-in is a shared library whose file name ends in ".spi" and which
 * exports the five functions below with C linkage, under these names. The
 * host looks each one up by name when it needs it; a plug-in may leave out
 * the ones it does not implement (an image plug-in has no GetArchiveInfo or
 * GetFile, an archive plug-in may have no GetPicture).
 *
 * Every argument that carries an address or a length is intptr_t, integers
 * are int and flags are unsigned int. Texts are code page 932 bytes, as on
 * Windows; file names are the host's file names (bytes of the path).
 *
 * Memory that a plug-in hands back (a BITMAPINFO, pixel bits, member records,
 * a member's bytes) is one block allocated with malloc(); the host releases it
 * with free() when it is done with it.
 *
 * The host always passes a null progress callback and 0 as its data.
 */
#ifndef VESK_SPI_H
#define VESK_SPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Return values. */
enum {
    SPI_SUCCESS = 0,
    SPI_NOT_IMPLEMENTED = -1,
    SPI_UNKNOWN_FORMAT = 2,
    SPI_BROKEN_DATA = 3,
    SPI_NO_MEMORY = 4,
    SPI_READ_ERROR = 6
};

/* GetPicture flag: the source is the address of the bytes in memory and the
 * second argument their length (otherwise: a file path and a start offset). */
#define SPI_INPUT_MEMORY 1u
/* GetFile flag: dest is a void ** that receives a malloc'ed block holding the
 * member's bytes (otherwise: dest is a folder to write the member into). */
#define SPI_OUTPUT_MEMORY 256u

/* IsSupported's second argument: below this value it is an open read-only
 * file descriptor positioned at the file's start; otherwise it is the
 * address of a block of SPI_HEAD_SIZE bytes holding the file's first bytes,
 * zero-filled past the end of a shorter file. */
#define SPI_FD_LIMIT 65536
#define SPI_HEAD_SIZE 2048

/* One archive member as GetArchiveInfo reports it; records follow one another
 * and the list ends with a record whose first byte is 0. Integers are
 * little-endian. 428 bytes. */
typedef struct SpiFileInfo {
    unsigned char method[8];   /* compression method text; method[0] != 0 for a member */
    uint32_t position;         /* what GetFile needs to find the member again */
    uint32_t compsize;         /* packed size */
    uint32_t filesize;         /* unpacked size */
    int32_t timestamp;         /* seconds since 1970 (UTC) */
    char path[200];            /* folder inside the archive, NUL-terminated */
    char filename[200];        /* member name, code page 932, NUL-terminated */
    uint32_t crc;
} SpiFileInfo;

#ifdef __cplusplus
static_assert(sizeof(SpiFileInfo) == 428, "member records are 428 bytes");
#else
_Static_assert(sizeof(SpiFileInfo) == 428, "member records are 428 bytes");
#endif

/* The BITMAPINFOHEADER that GetPicture's header block starts with: 40 bytes,
 * little-endian, positive height (rows bottom-up, each padded to 4 bytes),
 * 1, 4, 8, 16, 24 or 32 bits per pixel, compression 0. The colour table
 * follows as B, G, R, 0 quads. A 32-bit picture carries straight (not
 * premultiplied) alpha in the fourth byte of each pixel. */
typedef struct SpiBitmapInfoHeader {
    uint32_t biSize;           /* 40 */
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;         /* 1 */
    uint16_t biBitCount;
    uint32_t biCompression;    /* 0 */
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;        /* 0: 1 << biBitCount colours for 1, 4 and 8 bits */
    uint32_t biClrImportant;
} SpiBitmapInfoHeader;

#ifdef __cplusplus
static_assert(sizeof(SpiBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");
#else
_Static_assert(sizeof(SpiBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");
#endif

typedef int (*SpiProgressCallback)(int num, int denom, intptr_t data);

/* infono 0: the interface version text ("00IN" for an image plug-in, "00AM"
 * for an archive plug-in); 1: a description of the plug-in; 2n+2: the file
 * name patterns of the n-th format, separated by ";"; 2n+3: the description
 * of the n-th format. Returns the number of bytes placed in buf (without the
 * terminating NUL, which is written when there is room), 0 when there is no
 * such information. */
typedef int (*SpiGetPluginInfo)(int infono, char *buf, int buflen);

/* Nonzero when the plug-in handles the file. See SPI_FD_LIMIT for dw. An
 * archive format that can only be recognised from the whole file may accept
 * through the descriptor only. */
typedef int (*SpiIsSupported)(const char *filename, intptr_t dw);

/* Decodes a picture. flag & SPI_INPUT_MEMORY: buf is the address of len
 * bytes; otherwise buf is a path and len the offset in the file at which
 * the picture starts. On success *pHBInfo receives a malloc'ed BITMAPINFO
 * (header and colour table) and *pHBm a malloc'ed block of pixel bits. */
typedef int (*SpiGetPicture)(const char *buf, intptr_t len, unsigned int flag,
                             void **pHBInfo, void **pHBm,
                             SpiProgressCallback progress, intptr_t lData);

/* Lists an archive (buf is its path, len the offset of the archive in the
 * file, flag 0). *lphInf receives a malloc'ed array of SpiFileInfo records
 * ending with one whose first byte is 0. */
typedef int (*SpiGetArchiveInfo)(const char *buf, intptr_t len, unsigned int flag,
                                 void **lphInf);

/* Extracts the member at position len (as listed) of the archive at path
 * src. flag & SPI_OUTPUT_MEMORY: dest is a void ** that receives a malloc'ed
 * block holding the member's bytes (its size is the listed filesize). */
typedef int (*SpiGetFile)(const char *src, intptr_t len, char *dest, unsigned int flag,
                          SpiProgressCallback progress, intptr_t lData);

/* Declarations for plug-in authors: define these in the plug-in. They are
 * exported even when the plug-in is built with hidden visibility. */
#define SPI_EXPORT __attribute__((visibility("default")))
SPI_EXPORT int GetPluginInfo(int infono, char *buf, int buflen);
SPI_EXPORT int IsSupported(const char *filename, intptr_t dw);
SPI_EXPORT int GetPicture(const char *buf, intptr_t len, unsigned int flag,
                          void **pHBInfo, void **pHBm,
                          SpiProgressCallback progress, intptr_t lData);
SPI_EXPORT int GetArchiveInfo(const char *buf, intptr_t len, unsigned int flag, void **lphInf);
SPI_EXPORT int GetFile(const char *src, intptr_t len, char *dest, unsigned int flag,
                       SpiProgressCallback progress, intptr_t lData);

#ifdef __cplusplus
}
#endif

#endif
