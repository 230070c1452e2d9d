/* A filter plug-in that inverts the colour channels of a block, leaving alpha. */
#include <stdint.h>

static const char manifest[] = "{\"id\":\"test.invert\",\"name\":\"Invert\",\"kind\":\"filter\",\"version\":\"1\"}";
static unsigned char heap[1 << 24];
static unsigned heap_top = 16;

int bl_abi_version(void) { return 1; }

long long bl_manifest(void) {
    return ((long long)(sizeof manifest - 1) << 32) | (unsigned)(uintptr_t)manifest;
}

int bl_alloc(int n) {
    unsigned at = (heap_top + 15u) & ~15u;
    if (n < 0 || at + (unsigned)n > sizeof heap) return 0;
    heap_top = at + (unsigned)n;
    return (int)(uintptr_t)(heap + at);
}

int bl_filter(int pixels, int length, int width, int height, int channels, int format, int params, int params_len) {
    float* p = (float*)(uintptr_t)pixels;
    int alpha = (format >> 8) & 1;
    int colour = alpha ? channels - 1 : channels;
    (void)length; (void)params; (void)params_len;
    if (channels <= 0) return 3;
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < colour; ++c) p[i * channels + c] = 1.0f - p[i * channels + c];
    return 0;
}
