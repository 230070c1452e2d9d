/* A 5 x 5 box blur filter plug-in, plus a `bench` export that makes a sample
 * image of BENCH_SIZE x BENCH_SIZE RGBA pixels and blurs it, so that the same
 * work can be run by any WebAssembly runner that calls argument-less exports. */
#include <stdint.h>

#ifndef BENCH_SIZE
#define BENCH_SIZE 512
#endif

static const char manifest[] = "{\"id\":\"test.box-blur\",\"name\":\"Box blur\",\"kind\":\"filter\",\"overlap\":2}";
static unsigned char heap[(BENCH_SIZE + 4) * (BENCH_SIZE + 4) * 4 * 4 * 2 + 65536];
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

/* Blurs the interior (two pixels in from every edge) through a scratch copy. */
int bl_filter(int pixels, int length, int width, int height, int channels, int format, int params, int params_len) {
    float* p = (float*)(uintptr_t)pixels;
    (void)format; (void)params; (void)params_len;
    float* tmp = (float*)(uintptr_t)bl_alloc(length);
    if (!tmp) return 1;
    for (int i = 0; i < width * height * channels; ++i) tmp[i] = p[i];
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x)
            for (int c = 0; c < channels; ++c) {
                float sum = 0.0f;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) sum += tmp[((y + dy) * width + (x + dx)) * channels + c];
                p[(y * width + x) * channels + c] = sum * (1.0f / 25.0f);
            }
    heap_top = (unsigned)((uintptr_t)tmp - (uintptr_t)heap);
    return 0;
}

/* Returns a checksum of the blurred samples so that no runner can skip the work. */
int bench(void) {
    const int w = BENCH_SIZE + 4, h = BENCH_SIZE + 4, ch = 4;
    int bytes = w * h * ch * 4;
    float* p = (float*)(uintptr_t)bl_alloc(bytes);
    for (int i = 0; i < w * h * ch; ++i) p[i] = (float)(((unsigned)i * 7919u) % 255u) / 255.0f;
    bl_filter((int)(uintptr_t)p, bytes, w, h, ch, (3 << 16) | (1 << 8) | 32, 0, 0);
    unsigned check = 0;
    for (int i = 0; i < w * h * ch; ++i) check = check * 31u + (unsigned)(p[i] * 1000.0f);
    heap_top = 16;
    return (int)check;
}
