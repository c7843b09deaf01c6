// The check of the "original-resolution" metadata value, shared by the
// package reader and the pipeline.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

// True for every name but "original-resolution" (ASCII case ignored), and
// for that name when f_is_valid_resolution accepts the value; otherwise
// *fatal := true, code := 34002 and false.
bool f_check_original_resolution(const String& name, const String& value, bool* fatal,
                                 int32_t& code);
// Two non-empty decimal numbers joined by "x" or "X"; blanks around each
// number are ignored.
bool f_is_valid_resolution(const String& value);
