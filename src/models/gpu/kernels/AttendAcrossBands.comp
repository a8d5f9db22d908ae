#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (frame, head): every band's query attends to the keys of all bands of its frame.
layout(local_size_x = 256) in;
layout(std430, binding = 0) buffer U0 { float attended[]; };
layout(std430, binding = 1) buffer U1 { float qkv[]; };

void main()
{
    uint n = gl_WorkGroupID.x, h = gl_WorkGroupID.y;
    uint width = run.c[1], bands = run.c[3], hd = run.c[5];
    float scale = uintBitsToFloat(run.c[11]);
    uint q = gl_LocalInvocationID.x;
    if (q >= bands)
        return;
    uint query = (n * bands + q) * 3 * width + h * hd;
    float scores[64];
    float largest = -3.4e38;
    for (uint k = 0; k < bands; ++k) {
        uint key = (n * bands + k) * 3 * width + width + h * hd;
        float dot = 0.0;
        for (uint i = 0; i < hd; ++i)
            dot += qkv[query + i] * qkv[key + i];
        scores[k] = dot * scale;
        largest = max(largest, scores[k]);
    }
    float total = 0.0;
    for (uint k = 0; k < bands; ++k) {
        scores[k] = exp(scores[k] - largest);
        total += scores[k];
    }
    uint out0 = (n * bands + q) * width + h * hd;
    for (uint i = 0; i < hd; ++i) {
        float sum = 0.0;
        for (uint k = 0; k < bands; ++k)
            sum += scores[k] * qkv[(n * bands + k) * 3 * width + 2 * width + h * hd + i];
        attended[out0 + i] = sum / total;
    }
}
