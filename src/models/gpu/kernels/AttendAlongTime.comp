#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (band, head): each new frame attends to itself, the new frames before it and the newest past frames of the
// ring, within a window of C frames, with rotary positions.
layout(local_size_x = 256) in;
layout(std430, binding = 0) buffer U0 { float attended[]; };
layout(std430, binding = 1) buffer U1 { float qkv[]; };
layout(std430, binding = 2) buffer U2 { float ringKeys[]; };
layout(std430, binding = 3) buffer U3 { float ringValues[]; };

const float hidden = -1e38;

uint keyIndex(uint m, uint b, uint h)
{
    uint width = run.c[1], bands = run.c[3], hd = run.c[5], past = run.c[7], capacity = run.c[9], start = run.c[10];
    if (m < past)
        return (b * capacity + (start + m) % capacity) * width + h * hd;
    return ((m - past) * bands + b) * 3 * width + width + h * hd;
}

float keyValue(uint m, uint index, uint i)
{
    return m < run.c[7] ? ringKeys[index + i] : qkv[index + i];
}

float valueOf(uint m, uint index, uint i)
{
    return m < run.c[7] ? ringValues[index + i] : qkv[index + run.c[1] + i];
}

void rotate(inout float x[32], uint hd, uint row)
{
    uint half_ = hd / 2;
    for (uint k = 0; k < half_; ++k) {
        float low = x[k], high = x[k + half_];
        x[k] = low * weight(0, row * hd + k) - high * weight(1, row * hd + k);
        x[k + half_] = high * weight(0, row * hd + k + half_) + low * weight(1, row * hd + k + half_);
    }
}

void main()
{
    uint b = gl_WorkGroupID.x, h = gl_WorkGroupID.y;
    uint width = run.c[1], frames = run.c[2], bands = run.c[3], hd = run.c[5], total = run.c[6], past = run.c[7];
    uint context = run.c[8];
    uint j = gl_LocalInvocationID.x;
    if (j >= frames)
        return;

    float query[32];
    uint queryAt = (j * bands + b) * 3 * width + h * hd;
    for (uint i = 0; i < hd; ++i)
        query[i] = qkv[queryAt + i];
    rotate(query, hd, past + j);

    float scale = uintBitsToFloat(run.c[11]);
    float scores[48];
    float largest = hidden;
    for (uint m = 0; m < total; ++m) {
        int distance = int(past + j) - int(m);
        if (distance < 0 || distance >= int(context)) {
            scores[m] = hidden;
            continue;
        }
        float key[32];
        uint index = keyIndex(m, b, h);
        for (uint i = 0; i < hd; ++i)
            key[i] = keyValue(m, index, i);
        rotate(key, hd, m);
        float dot = 0.0;
        for (uint i = 0; i < hd; ++i)
            dot += query[i] * key[i];
        scores[m] = dot * scale;
        largest = max(largest, scores[m]);
    }
    float sum = 0.0;
    for (uint m = 0; m < total; ++m) {
        scores[m] = scores[m] == hidden ? 0.0 : exp2((scores[m] - largest) * 1.4426950408889634);
        sum += scores[m];
    }
    uint out0 = (j * bands + b) * width + h * hd;
    for (uint i = 0; i < hd; ++i) {
        float acc = 0.0;
        for (uint m = 0; m < total; ++m)
            if (scores[m] != 0.0)
                acc += scores[m] * valueOf(m, keyIndex(m, b, h), i);
        attended[out0 + i] = acc / sum;
    }
}
