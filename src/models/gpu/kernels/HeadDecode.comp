#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (32 bins, frame, 16 outputs): each bin's filter values and gains from its bin values.
// INDEXED computes output j from decode row z[j].
layout(local_size_x = 32, local_size_y = 1, local_size_z = 4) in;
layout(std430, binding = 0) buffer U0 { float decoded[]; };
layout(std430, binding = 1) buffer U1 { float projected[]; };

void main()
{
    uint bins = run.c[0], binValues = run.c[1], decodeWidth = run.c[4];
    uint e = gl_GlobalInvocationID.x, n = gl_GlobalInvocationID.y;
    if (e >= bins)
        return;
    uint input0 = (n * bins + e) * binValues;
    for (uint j = gl_GlobalInvocationID.z * 4; j < min(gl_GlobalInvocationID.z * 4 + 4, decodeWidth); ++j) {
#ifdef INDEXED
        uint row = uint(entry(3, j));
#else
        uint row = j;
#endif
        float sum = weight(1, row);
        for (uint v = 0; v < binValues; ++v)
            sum += weight(0, row * binValues + v) * projected[input0 + v];
        decoded[(n * bins + e) * decodeWidth + j] = sum;
    }
}
