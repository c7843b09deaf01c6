// The supported media files: extension, type number, MIME type and a second
// accepted MIME name, in lookup order (the first matching row wins).

#include "TavoFormat/MediaTypes.h"

// A lookup by "image/jpg" or "image/jpeg" stops at the jpg row and gives EOT_IMAGE_JPG;
// EOT_IMAGE_JPEG comes only from the extension "jpeg". Swapping the two rows would change that
// result.
const SMediaType image_types[num_image_types] = {
    {"gif", EOT_IMAGE_GIF, "image/gif", nullptr},
    {"jpg", EOT_IMAGE_JPG, "image/jpg", "image/jpeg"},
    {"jpeg", EOT_IMAGE_JPEG, "image/jpg", "image/jpeg"},
    {"bmp", EOT_IMAGE_BMP, "image/bmp", nullptr},
    {"png", EOT_IMAGE_PNG, "image/png", nullptr},
};

// The mp3 row must stay first, because its extension is the answer for an unknown audio type.
const SMediaType audio_types[num_audio_types] = {
    {"mp3", EOT_AUDIO_MP3, "audio/mpeg", nullptr}, {"aac", EOT_AUDIO_AAC, "audio/aac", nullptr},
    {"m4a", EOT_AUDIO_M4A, "audio/m4a", nullptr},  {"m4b", EOT_AUDIO_M4B, "audio/m4b", nullptr},
    {"m4p", EOT_AUDIO_M4P, "audio/m4p", nullptr},  {"m4r", EOT_AUDIO_M4R, "audio/m4r", nullptr},
};

// The mp4 row supplies the default video extension, and "video/mpeg" resolves to the mpg row, so
// EOT_VIDEO_MPEG is found by extension alone.
const SMediaType video_types[num_video_types] = {
    {"mp4", EOT_VIDEO_MP4, "video/mp4", nullptr},  {"m4v", EOT_VIDEO_M4V, "video/h264", nullptr},
    {"mpg", EOT_VIDEO_MPG, "video/mpeg", nullptr}, {"ps", EOT_VIDEO_PS, "video/mp2p", nullptr},
    {"ts", EOT_VIDEO_TS, "video/mp2t", nullptr},   {"mpeg", EOT_VIDEO_MPEG, "video/mpeg", nullptr},
};

// All rows share one MIME text, so only the extension tells fonts apart.
const SMediaType font_types[num_font_types] = {
    {"woff", EOT_FONT_WOFF, "font", nullptr},
    {"ttf", EOT_FONT_TTF, "font", nullptr},
    {"otf", EOT_FONT_OTF, "font", nullptr},
    {"eot", EOT_FONT_EOT, "font", nullptr},
};
