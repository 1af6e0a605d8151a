/* stb_image, built once here from Debian's header (its implementation is in
   the header), so the sanitizers see into it. Decoding reads only from
   memory, and pictures over 4096 pixels a side are refused inside it too. */
#define STB_IMAGE_IMPLEMENTATION 1
#define STB_IMAGE_STATIC 1
#define STBI_NO_STDIO 1
#define STBI_MAX_DIMENSIONS 4096
/* Only what the game's pictures come as; the other decoders are not built. */
#define STBI_ONLY_PNG 1
#define STBI_ONLY_JPEG 1
#define STBI_ONLY_TGA 1
#include "game/core/graphics/StbImage.h"

#include <stb/stb_image.h>

int LarkImageInfo(const unsigned char* bytes, int length, int* width, int* height, int* channels) {
    return stbi_info_from_memory(bytes, length, width, height, channels);
}

unsigned char* LarkImageDecode(const unsigned char* bytes, int length, int* width, int* height,
                               int* channels) {
    return stbi_load_from_memory(bytes, length, width, height, channels, 0);
}

void LarkImageFree(void* pixels) {
    stbi_image_free(pixels);
}
