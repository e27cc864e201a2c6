/*
 * Compares two BGRA images by PSNR over the area both share from the top left corner.
 */
#include "decoding/decoding.h"

#include <algorithm>
#include <cmath>

namespace tidewell::testing {

double psnr(const Image& a, const Image& b) {
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    if (w <= 0 || h <= 0) return 0;
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Leaves out the fourth byte, alpha.
            for (int c = 0; c < 3; ++c) {
                const double d = double(a.bgra[(std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4 + std::size_t(c)]) -
                                 double(b.bgra[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4 + std::size_t(c)]);
                sum += d * d;
            }
        }
    }
    const double mse = sum / (double(w) * double(h) * 3);
    // Identical images would divide by zero below, so the result is capped. A mean squared error
    // of 1 gives about 48.1 dB.
    if (mse <= 1e-10) return 99;
    return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace tidewell::testing
