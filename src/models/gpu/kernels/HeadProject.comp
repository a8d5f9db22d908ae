#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// One group per work item {band, first output, end of the band's outputs}: GELU of each band's projection to bin
// values. INDEXED reads column x[c] of the stored projection for output c.
layout(local_size_x = 128) in;
layout(std430, binding = 0) buffer U0 { float projected[]; };
layout(std430, binding = 1) buffer U1 { float normed[]; };

void main()
{
    uint bins = run.c[0], binValues = run.c[1], frames = run.c[2], width = run.c[3];
    uint item = gl_WorkGroupID.x * 4;
    uint b = uint(entry(2, item)), first = uint(entry(2, item + 1)), end = uint(entry(2, item + 2));
    uint c = first + gl_LocalInvocationID.x;
    if (c >= end)
        return;
    uint columns = bins * binValues;
#ifdef INDEXED
    uint stored = uint(entry(3, c));
#else
    uint stored = c;
#endif
    uint bands = run.c[5];
    for (uint n = 0; n < frames; ++n) {
        uint token = (n * bands + b) * width;
        float sum = 0.0;
        for (uint d = 0; d < width; ++d)
            sum += normed[token + d] * weight(0, d * columns + stored);
        projected[n * columns + c] = gelu(sum + weight(1, stored));
    }
}
