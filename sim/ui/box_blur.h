// The soft edge of a shadow: an 8-bit alpha plane blurred by three box blurs,
// which approximate a Gaussian. Pure functions; any thread.
#pragma once

namespace tollwick::sim {

// Three box blurs of `radius` pixels over the whole plane; outside it counts
// as transparent.
void boxBlur(unsigned char* data, int width, int height, int stride, int radius);

// The same result as boxBlur, computed only where it can be other than
// transparent: the box around every inked byte, grown by the blur's reach of
// three radii. A shadow is mostly empty plane.
void blurInk(unsigned char* data, int width, int height, int stride, int radius);

}  // namespace tollwick::sim
