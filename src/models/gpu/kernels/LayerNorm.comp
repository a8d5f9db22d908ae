#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// One group per row: zero mean and unit variance over D values, then scale and shift.
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer U0 { float normed[]; };
layout(std430, binding = 1) buffer U1 { float residual[]; };
shared float partial[64];

float groupSum(float value)
{
    uint i = gl_LocalInvocationID.x;
    partial[i] = value;
    barrier();
    for (uint step = 32; step > 0; step >>= 1) {
        if (i < step)
            partial[i] += partial[i + step];
        barrier();
    }
    float total = partial[0];
    barrier();
    return total;
}

void main()
{
    uint width = run.c[1];
    uint base = gl_WorkGroupID.x * width;
    uint i = gl_LocalInvocationID.x;
    float sum = 0.0;
    for (uint d = i; d < width; d += 64)
        sum += residual[base + d];
    float mean = groupSum(sum) / float(width);
    float squares = 0.0;
    for (uint d = i; d < width; d += 64) {
        float x = residual[base + d] - mean;
        squares += x * x;
    }
    float scale = 1.0 / sqrt(groupSum(squares) / float(width) + 1e-5);
    for (uint d = i; d < width; d += 64)
        normed[base + d] = (residual[base + d] - mean) * scale * weight(0, d) + weight(1, d);
}
