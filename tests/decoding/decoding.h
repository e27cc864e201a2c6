#pragma once
// Test support: the device's decoders for what the host sends (H.264 frames in the wire layout,
// JPEG frames), and image comparison by PSNR.
#include "device/viewer/frame_decoder.h"

namespace tidewell::testing {

using device::decodeJpeg;
using device::H264Decoder;
using device::H264Parts;
using device::Image;
using device::splitH264Frame;

// PSNR of the colour channels in dB over the common size; 99 for identical images.
double psnr(const Image& a, const Image& b);

}  // namespace tidewell::testing
