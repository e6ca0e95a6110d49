// Materials: how a surface is drawn (textures, blend mode with its alpha
// reference, texture addressing, and a texture transform animated by six
// waveform channels: flip-book frames, rotation, scale and scroll).
#pragma once
#include "platform/os/types.h"
#include "render/texture/texture.h"
#include "runtime/files/stream.h"
#include "runtime/math/spline.h"

class CMaterial {
public:
    // Bits of `flags`.
    static constexpr int kUnlit = 0x01;
    static constexpr int kMultiTexture = 0x02;
    static constexpr int kRotate = 0x04;
    static constexpr int kScroll = 0x08;
    static constexpr int kFlipBook = 0x10;
    static constexpr int kScale = 0x20;
    static constexpr int kAnimationBits = 0x7C;

    static constexpr int kVersion = 7;
    static constexpr int kRecordSize = 356;  // after the version word

    int blendMode;
    textureStruct diffuseTexture;
    textureStruct secondTexture;
    textureStruct specularTexture;
    int clampMode;
    int flags;
    CWaveformControl frameChannel;
    CWaveformControl rotateChannel;
    CWaveformControl scaleUChannel;
    CWaveformControl scaleVChannel;
    CWaveformControl scrollUChannel;
    CWaveformControl scrollVChannel;
    int frameColumns;
    int frameRows;

    // Clock of every texture animation, in seconds; the game loop advances it.
    static float currentTime;

    CMaterial();
    void setDefaults();
    // Reads one record with its version word.
    void loadBinary(CInStream& in);
    // Decodes one 356-byte record (the bytes after the version word).
    void decodeRecord(const u8* record);
    void cache();
    void select();
    // The 2 x 4 texture matrix at `time`: m00, m01, 0, tu, m10, m11, 0, tv.
    void computeTransform(float time, float* out) const;
};

extern int gDiffuseMapFlag;
extern int gSpecMapFlag;
extern int gBumpMapFlag;
