// The server's image utilities: grey conversion, tone mapping, dithering,
// the grey BMP page image, PNG and JPEG encoding, size probing, sharpening
// and block copies. Each header states its own contract.
#pragma once

#include "server/imaging/BlockCopy.h"
#include "server/imaging/ErrorDiffusion.h"
#include "server/imaging/GreyBmp.h"
#include "server/imaging/GreyEncoders.h"
#include "server/imaging/GreyTables.h"
#include "server/imaging/ImageSizeProbe.h"
#include "server/imaging/OrderedDither.h"
#include "server/imaging/Sharpen.h"
