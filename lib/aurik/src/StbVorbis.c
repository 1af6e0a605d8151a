/* stb_vorbis, built once here from Debian's header (its implementation is in
   the header). Decoding reads only from memory. */
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb/stb_vorbis.h>
