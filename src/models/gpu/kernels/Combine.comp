#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (32 bins, new frame, 4 outputs): each source's channel is the sum over the taps of a complex coefficient times
// the mixture that many frames back, times the source's gain. The mixture's past is the FIFO, oldest first, followed by
// the run's new frames. Spectra are ordered by frame, channel, bin; the output by frame, source, channel, bin; each
// bin is a real and an imaginary part.
layout(local_size_x = 32, local_size_y = 1, local_size_z = 4) in;
layout(std430, binding = 0) buffer U0 { vec2 separated[]; };
layout(std430, binding = 1) buffer U1 { float decoded[]; };
layout(std430, binding = 2) buffer U2 { vec2 past[]; };
layout(std430, binding = 4) buffer U4 { vec2 mixture[]; };

void main()
{
    uint bins = run.c[0], taps = run.c[1], sources = run.c[3], channels = run.c[4], depth = run.c[5];
    uint filterValues = run.c[6], gains = run.c[7];
    uint decodeWidth = filterValues + (gains != 0 ? sources : 0);
    uint e = gl_GlobalInvocationID.x, n = gl_GlobalInvocationID.y, target = gl_GlobalInvocationID.z;
    if (e >= bins || target >= sources * channels)
        return;
    uint s = target / channels, c = target % channels;
    uint row = (n * bins + e) * decodeWidth;
    vec2 sum = vec2(0.0);
    for (uint t = 0; t < taps; ++t) {
        uint i = n + taps - 1 - t;
        vec2 x = i < depth ? past[(i * channels + c) * bins + e] : mixture[((i - depth) * channels + c) * bins + e];
        uint k = row + ((t * sources + s) * channels + c) * 2;
        vec2 h = vec2(decoded[k], decoded[k + 1]);
        sum += vec2(h.x * x.x - h.y * x.y, h.x * x.y + h.y * x.x);
    }
    float gain = gains != 0 ? 1.0 / (1.0 + exp(-decoded[row + filterValues + s])) : 1.0;
    separated[((n * sources + s) * channels + c) * bins + e] = gain * sum;
}
