#include "converter/startup/ConversionOptions.h"

const char* f_output_extension(int32_t output_versions) {
  return output_versions == kOutputVersion8Only ? "qxj3" : "tavo";
}
