// Images: an input's first byte picks the reader ('t' TGA, 'f' TIFF, 'r'
// raw; anything else lets the name's extension choose among all), the rest
// is the file. TGA and TIFF are read from memory; a raw image is three parts
// split at "\n--\n" (pixels, ".act" palette, ".opa" opacity) put on the
// scratch disc, as its reader finds its side files by name. A loaded image
// is sampled and checked for transparency.
#include <cstdint>

#include "fuzz/support/fuzz_support.h"
#include "render/image/imagefile.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
CImageFile* imageFile;

void sample(CImageFile& image) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    u32 sum = 0;
    for (int i = 0; i < 8; ++i) sum += image.getARGB(i * 7919 % image.width, i * 104729 % image.height);
    sum += u32(image.hasTransparentPixels());
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    imageFile = new CImageFile;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const char kind = char(data[0]);
    ++data;
    --size;
    if (kind == 'r') {
        std::vector<std::vector<uint8_t>> parts = fuzz::split(data, size, 3);
        fuzz::clearDisc();
        fuzz::putFile("image\\fuzz.raw", parts[0]);
        if (!parts[1].empty()) fuzz::putFile("image\\fuzz.act", parts[1]);
        if (!parts[2].empty()) fuzz::putFile("image\\fuzz.opa", parts[2]);
        fuzz::run([] {
            char error[kImageErrorSize];
            imageFile->prepareToLoad("image", "fuzz.raw");
            if (imageFile->load(error)) sample(*imageFile);
        });
    } else {
        const char* name = kind == 't' ? "fuzz.tga" : kind == 'f' ? "fuzz.tif" : "fuzz.tiff";
        fuzz::run([&] {
            char error[kImageErrorSize];
            imageFile->prepareToLoad(name);
            CInStreamMemory in(data, int(size));
            if (imageFile->load(in, error)) sample(*imageFile);
        });
    }
    imageFile->clear();
    return 0;
}
