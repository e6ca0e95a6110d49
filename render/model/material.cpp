/*
 * Decodes a material from its fixed-size record and applies it to the renderer before geometry is
 * drawn. loadBinary fills the fields, cache requests textures ahead of use, and select sets
 * textures, blending, clamping and the texture matrix. When an animation bit is set, select has
 * computeTransform evaluate the waveform channels at the shared currentTime, so materials with
 * equal channels move in step.
 */
#include "render/model/material.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "render/model/model_io.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/spline.h"

// The file record is kRecordSize bytes, decoded field by field (decodeRecord);
// the texture references in memory carry their cache generation besides.

float CMaterial::currentTime = 0.0f;
// With this at 0, select leaves texture, blending and alpha reference as the previous draw set
// them.
int gDiffuseMapFlag = 1;
int gSpecMapFlag = 0;
int gBumpMapFlag = 0;

CMaterial::CMaterial() { setDefaults(); }

// With flags at 0, select passes no texture matrix, so the channel values set here have no effect
// until an animation bit is set.
void CMaterial::setDefaults() {
    blendMode = 0;
    memset(&diffuseTexture, 0, sizeof diffuseTexture);
    memset(&secondTexture, 0, sizeof secondTexture);
    memset(&specularTexture, 0, sizeof specularTexture);
    clampMode = 0;
    flags = 0;
    CWaveformControl* channels[6] = {&frameChannel,  &rotateChannel,  &scaleUChannel,
                                     &scaleVChannel, &scrollUChannel, &scrollVChannel};
    // The reset comes first so that the individual values below are the ones that remain.
    for (CWaveformControl* c : channels) c->reset();
    frameColumns = 1;
    frameRows = 1;
    frameChannel.base = 0.0f;
    frameChannel.amplitude = 1.0f;
    rotateChannel.frequency = 1.0f;
    scaleUChannel.base = 1.0f;
    scaleUChannel.frequency = 1.0f;
    scaleVChannel.base = 1.0f;
    scaleVChannel.frequency = 1.0f;
    scrollUChannel.frequency = 1.0f;
    scrollVChannel.frequency = 1.0f;
}

namespace {

// A texture record is carried as the console stored it: its two words in the
// console's order (most significant byte first), its name as written.
void decodeTexture(const u8* p, textureStruct* t) {
    // Members of textureStruct other than mode, slot and name keep their values when a record is
    // decoded over an existing material.
    t->mode = int(byteorder::readBE32(p));
    t->slot = int(byteorder::readBE32(p + 4));
    memcpy(t->name, p + 8, sizeof t->name);
    // A name that fills its field would have no terminator; its last byte is given up for one.
    t->name[sizeof t->name - 1] = 0;
}

// A channel takes 20 bytes, all little-endian, unlike the texture words.
void decodeChannel(const u8* p, CWaveformControl* c) {
    c->type = int(byteorder::readLE32(p));
    c->base = byteorder::readLEFloat(p + 4);
    c->amplitude = byteorder::readLEFloat(p + 8);
    c->frequency = byteorder::readLEFloat(p + 12);
    c->phase = byteorder::readLEFloat(p + 16);
}

}  // namespace

// The caller must supply kRecordSize readable bytes, since nothing here checks the length. The
// last word starts at 0x160 and ends at 0x164, which is 356.
void CMaterial::decodeRecord(const u8* r) {
    blendMode = int(byteorder::readLE32(r + 0x000));
    decodeTexture(r + 0x004, &diffuseTexture);
    decodeTexture(r + 0x04C, &secondTexture);
    decodeTexture(r + 0x094, &specularTexture);
    clampMode = int(byteorder::readLE32(r + 0x0DC));
    flags = int(byteorder::readLE32(r + 0x0E0));
    decodeChannel(r + 0x0E4, &frameChannel);
    decodeChannel(r + 0x0F8, &rotateChannel);
    decodeChannel(r + 0x10C, &scaleUChannel);
    decodeChannel(r + 0x120, &scaleVChannel);
    decodeChannel(r + 0x134, &scrollUChannel);
    decodeChannel(r + 0x148, &scrollVChannel);
    // The grid words are stored in the console's order.
    frameColumns = int(byteorder::readBE32(r + 0x15C));
    frameRows = int(byteorder::readBE32(r + 0x160));
    // The slot stored for the diffuse texture is discarded; the other two textures keep theirs.
    diffuseTexture.slot = 0;
}

void CMaterial::loadBinary(CInStream& in) {
    int version = modelio::readS32LE(in, "CMaterial::loadBinary");
    if (version != kVersion) GTFO("CMaterial::loadBinary - Wrong version %d", version);
    u8 record[kRecordSize];
    modelio::readExact(in, record, kRecordSize, "CMaterial::loadBinary");
    decodeRecord(record);
}

void CMaterial::cache() {
    CMini3D::texture(&diffuseTexture, 0);
    if (gSpecMapFlag && specularTexture.name[0]) CMini3D::texture(&specularTexture, 0);
}

void CMaterial::select() {
    if (gDiffuseMapFlag) {
        CMini3D::texture(&diffuseTexture, 0);
        if (blendMode == 1) {
            CMini3D::enableBlend();
            CMini3D::setAlphaRef(248);
        } else if (blendMode == 8) {
            // The reference is set again even when it is 0, because a material with mode 1 drawn
            // before leaves it at 248.
            CMini3D::enableBlend();
            CMini3D::setAlphaRef(0);
        } else {
            // Blending is neither enabled nor disabled here, so the state from before the call
            // carries on.
            CMini3D::setAlphaRef(0);
        }
    }
    gBumpMapFlag = 0;
    if (gSpecMapFlag) CMini3D::texture(&specularTexture, 4);
    CMini3D::setTextureClamp(clampMode, 0);
    if (flags & kAnimationBits) {
        float matrix[8];
        computeTransform(currentTime, matrix);
        CMini3D::setTextureTransform(matrix);
    } else {
        // The call is made without animation too, so that a matrix from an earlier material
        // doesn't carry over.
        CMini3D::setTextureTransform(nullptr);
    }
}

// Builds the matrix in the order rotate, scale, flip-book cell, scroll. Rotation and scale turn
// about the texture's centre, not its corner.
void CMaterial::computeTransform(float time, float* out) const {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    if (flags & kRotate) {
        // The channel gives degrees; the factor is pi / 180.
        double a = double(rotateChannel.compute(time)) * 0.017453292;
        m00 = float(std::cos(a));
        m01 = float(-std::sin(a));
        m10 = float(std::sin(a));
        m11 = float(std::cos(a));
    }
    if (flags & kScale) {
        float su = scaleUChannel.compute(time), sv = scaleVChannel.compute(time);
        m00 *= su;
        m01 *= su;
        m10 *= sv;
        m11 *= sv;
    }
    // This offset brings the centre (0.5, 0.5) to the origin; 0.5 or the cell's centre is added
    // later. With a scale of 2, tu becomes -1 + 0.5 = -0.5, so u from 0 to 1 maps to -0.5 to 1.5
    // and 0.5 stays put.
    float tu = -0.5f * (m00 + m01);
    float tv = -0.5f * (m10 + m11);
    if (flags & kFlipBook) {
        // A grid of no columns or rows is taken as one: the divisions below
        // would trap on it.
        const int columns = frameColumns < 1 ? 1 : frameColumns;
        const int rows = frameRows < 1 ? 1 : frameRows;
        // The whole transform shrinks to one cell. On a 4 by 2 grid a channel value of 0.7 gives
        // floor(5.6) = 5, so row 1 and column 1: u covers 0.25 to 0.5 and v covers 0.5 to 1.
        const float cw = 1.0f / float(columns), ch = 1.0f / float(rows);
        m00 *= cw;
        m01 *= cw;
        tu *= cw;
        m10 *= ch;
        m11 *= ch;
        tv *= ch;
        // Frames past the grid are kept (the addressing mode decides what
        // shows); the value is only held inside the integer range.
        double f = std::floor(double(frameChannel.compute(time)) * columns * rows);
        if (!(f >= double(INT_MIN))) f = INT_MIN;  // also NaN
        if (f > double(INT_MAX)) f = INT_MAX;
        const int frame = int(f);
        // Division truncates toward zero, so with 4 columns frame -1 gives row 0 and column -1.
        const int row = frame / columns;
        const int column = frame - row * columns;
        tu += (float(column) + 0.5f) * cw;
        tv += (float(row) + 0.5f) * ch;
        if (flags & kScroll) {
            // Scroll is measured in cells here, so a value of 1 moves one frame along; without the
            // flip-book it moves one whole texture.
            tu += cw * scrollUChannel.compute(time);
            tv += ch * scrollVChannel.compute(time);
        }
    } else {
        tu += 0.5f;
        tv += 0.5f;
        if (flags & kScroll) {
            tu += scrollUChannel.compute(time);
            tv += scrollVChannel.compute(time);
        }
    }
    out[0] = m00;
    out[1] = m01;
    out[2] = 0;
    out[3] = tu;
    out[4] = m10;
    out[5] = m11;
    out[6] = 0;
    out[7] = tv;
}
