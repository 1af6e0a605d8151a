#pragma once
/* The image decoder (stb_image, built in StbImage.c), behind three calls. */

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the header: 1 with the width, height and channel count, 0 when the
   bytes are no image it knows. Decodes nothing. */
int LarkImageInfo(const unsigned char* bytes, int length, int* width, int* height, int* channels);
/* Decodes with the image's own channel count; null when it cannot. Free the
   pixels with LarkImageFree. */
unsigned char* LarkImageDecode(const unsigned char* bytes, int length, int* width, int* height,
                               int* channels);
void LarkImageFree(void* pixels);

#ifdef __cplusplus
}
#endif
