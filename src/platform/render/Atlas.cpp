/*
 * Bakes shapes and font glyphs into one square texture of distance values, then lays text out from
 * it. The constructor does all the baking: BakeSprites samples distance functions, BakeFont
 * rasterises the embedded font, and both store their bitmaps through Place. TextWidth and LayOut
 * read the glyph and kerning tables filled by BakeFont, work in baking pixels and scale to the
 * wanted line height at the end.
 */
#include "platform/render/Atlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/core/Math.h"

namespace platform {

extern const unsigned char EmbeddedFontData[];
extern const size_t EmbeddedFontDataSize;

namespace {

constexpr int Padding = 2;  // empty atlas pixels around each region

using DistanceField = std::function<float(float x, float y)>;  // signed, negative inside, y down

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Finds the nearest point at fraction t from a to b, clamped so that the ends are round. The two
// ends must differ, or the division is by zero.
float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay, wx = px - ax, wy = py - ay;
    const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    return Length(wx - ex * t, wy - ey * t);
}

// Measures to a box shrunk by r, then takes r off, which rounds the corners. With half sizes 10, r
// = 2 and a point 15 right of the centre, qx is 7 and the result 5.
float RoundBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(px - cx) - hw + r, qy = std::fabs(py - cy) - hh + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Polygon(float px, float py, const std::vector<Vector2>& v) {
    // Holds the squared distance to the nearest edge so far, which leaves a single square root for
    // the end.
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float s = 1;
    // j trails i by one, so the first pass handles the closing edge from the last corner to the
    // first.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = px - v[i].x, wy = py - v[i].y;
        const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        const bool c1 = py >= v[i].y, c2 = py<v[j].y, c3 = ex * wy> ey * wx;
        // Each edge that a horizontal line from the point crosses on one side flips the sign; an
        // odd number means inside. Since one y test includes its end and the other does not, a
        // corner shared by two edges is not counted twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

uint8_t Encode(float distance) {
    // The outline maps to 0.5, stored as 128; Spread pixels inside gives 255 and Spread pixels
    // outside gives 0.
    const float v = 0.5f - distance / (2 * Atlas::Spread);
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255));
}

std::vector<uint8_t> Render(int width, int height, const DistanceField& distance) {
    // Samples are taken at pixel centres, hence the added halves.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = Encode(distance(x + 0.5f, y + 0.5f));
    return pixels;
}

}  // namespace

// Zero reads as far outside a shape, so the gaps between regions stay empty.
Atlas::Atlas() : _pixels(static_cast<size_t>(Size) * Size, 0) {
    BakeSprites();
    BakeFont();
}

// Fills a shelf from left to right and opens a new one below when the row is full. Regions go in
// call order and are never moved, so the texture coordinates returned stay valid.
AtlasRegion Atlas::Place(int width, int height, const uint8_t* pixels) {
    if (_shelfX + width + Padding > Size) {
        _shelfX = 0;
        _shelfY += _shelfHeight + Padding;
        _shelfHeight = 0;
    }
    // Stops the copy below from writing past the last row.
    if (_shelfY + height > Size) throw std::runtime_error("the texture atlas is full");
    const int x = _shelfX, y = _shelfY;
    for (int row = 0; row < height; ++row)
        std::copy(pixels + static_cast<size_t>(row) * width,
                  pixels + static_cast<size_t>(row + 1) * width,
                  _pixels.begin() + static_cast<size_t>(y + row) * Size + x);
    _shelfX += width + Padding;
    // The tallest region on the shelf decides where the next shelf starts.
    _shelfHeight = std::max(_shelfHeight, height);
    AtlasRegion r;
    r.u0 = static_cast<float>(x) / Size;
    r.v0 = static_cast<float>(y) / Size;
    r.u1 = static_cast<float>(x + width) / Size;
    r.v1 = static_cast<float>(y + height) / Size;
    r.width = static_cast<float>(width);
    r.height = static_cast<float>(height);
    return r;
}

void Atlas::BakeSprites() {
    // The solid square is sampled only in its middle, where every texel is fully inside.
    {
        const std::vector<uint8_t> solid(16 * 16, 255);
        AtlasRegion r = Place(16, 16, solid.data());
        // Four pixels off each side of 16 leaves the middle 8 by 8.
        const float inset = 4.0f / Size;
        r.u0 += inset, r.v0 += inset, r.u1 -= inset, r.v1 -= inset;
        _solid = r;
    }
    // The drawing functions use pixel coordinates, so their numbers fit only the width and height
    // passed with them.
    auto add = [this](const std::string& name, int w, int h, const DistanceField& d) {
        const std::vector<uint8_t> pixels = Render(w, h, d);
        _sprites[name] = Place(w, h, pixels.data());
    };
    // A ring 6 to either side of radius 54, so from 48 to 60.
    add("Circle", 128, 128,
        [](float x, float y) { return std::fabs(Length(x - 64, y - 64) - 54) - 6; });
    // A toothed ring round food too big to eat: its shape says so where its colour cannot.
    add("WarningCircle", 128, 128, [](float x, float y) {
        // Twelve teeth go round the full turn. The added 12.5 keeps the fmod argument positive,
        // since atan2 goes down to minus half a turn, which gives -6 + 12.5 = 6.5. The tooth value
        // runs from 0 to 1 and moves the ring's middle between radius 46 and 58.
        const float angle = std::atan2(y - 64, x - 64);
        const float tooth = std::fabs(std::fmod(angle * 12 / 6.2831853f + 12.5f, 1.0f) - 0.5f) * 2;
        return std::fabs(Length(x - 64, y - 64) - (46 + 12 * tooth)) - 5;
    });
    add("Dot", 64, 64, [](float x, float y) { return Length(x - 32, y - 32) - 26; });
    add("CrownIcon", 128, 128, [](float x, float y) {
        static const std::vector<Vector2> outline = {{16, 104}, {112, 104}, {116, 36}, {88, 66},
                                                     {64, 22},  {40, 66},   {12, 36}};
        // Taking the smaller of two distances joins the shapes: here the crown's body and a ball
        // on each tip.
        float d = Polygon(x, y, outline);
        for (const Vector2& tip : {Vector2(12, 34), Vector2(64, 20), Vector2(116, 34)})
            d = std::min(d, Length(x - tip.x, y - tip.y) - 9);
        return d;
    });
    add("Hand", 128, 128, [](float x, float y) {
        float d = RoundBox(x, y, 66, 86, 26, 24, 12);
        d = std::min(d, Segment(x, y, 56, 70, 56, 16) - 10);  // the pointing finger
        d = std::min(d, Segment(x, y, 76, 66, 78, 56) - 9);
        d = std::min(d, Segment(x, y, 92, 70, 93, 62) - 8);
        d = std::min(d, Segment(x, y, 42, 88, 28, 70) - 9);  // the thumb
        return d;
    });
    add("Arc", 256, 136, [](float x, float y) {
        const float ring = std::fabs(Length(x - 128, y - 132) - 108) - 14;
        // Taking the larger distance keeps only what lies in both shapes, which cuts the ring off
        // below y = 132 and leaves the upper arch.
        return std::max(ring, y - 132);
    });
}

void Atlas::BakeFont() {
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, EmbeddedFontData, stbtt_GetFontOffsetForIndex(EmbeddedFontData, 0)))
        throw std::runtime_error("the embedded font cannot be read");
    const float scale = stbtt_ScaleForPixelHeight(&font, FontPixels);
    const int pad = static_cast<int>(Spread);
    const float distanceScale = 128.0f / (2 * Spread);
    std::vector<int> codepoints;
    for (int c = 32; c < 127; ++c) codepoints.push_back(c);
    codepoints.push_back(0xD7);  // the multiplication sign
    for (int c : codepoints) {
        Glyph g;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
        g.advance = advance * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetCodepointSDF(&font, scale, c, pad, 128, distanceScale, &w, &h, &xoff, &yoff);
        // A space has no outline and so no bitmap, but its glyph is still stored below because
        // text needs its advance.
        if (sdf && w > 0 && h > 0) {
            g.region = Place(w, h, sdf);
            g.xOffset = static_cast<float>(xoff);
            g.yOffset = static_cast<float>(yoff);
            g.hasBitmap = true;
        }
        // Place has copied the pixels by now, so the font library's buffer can go.
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
        _glyphs[c] = g;
    }
    for (int a : codepoints)
        for (int b : codepoints) {
            const int k = stbtt_GetCodepointKernAdvance(&font, a, b);
            // Only pairs that shift are stored; Kerning answers 0 for the others.
            if (k != 0) _kerning[{a, b}] = k * scale;
        }
    // yOffset runs downwards from the baseline to the bitmap's top and includes the padding. An
    // offset of -40 with a pad of 8 gives a capital height of 32.
    _capHeight = -(_glyphs['H'].yOffset + pad);
}

const AtlasRegion* Atlas::Sprite(const std::string& name) const {
    const auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

float Atlas::Kerning(int a, int b) const {
    const auto it = _kerning.find({a, b});
    return it == _kerning.end() ? 0 : it->second;
}

namespace {

// UTF-8 to code points; anything the font lacks shows as a question mark.
std::vector<int> Decode(const std::string& text) {
    std::vector<int> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int cp = c, extra = 0;
        if (c >= 0xF0)
            cp = c & 0x07, extra = 3;
        else if (c >= 0xE0)
            cp = c & 0x0F, extra = 2;
        else if (c >= 0xC0)
            cp = c & 0x1F, extra = 1;
        ++i;
        // The bytes C3 97 give 3, then 3 * 64 + 0x17 = 0xD7, the multiplication sign. The length
        // check ends a sequence cut short by the end of the text.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

}  // namespace

float Atlas::TextWidth(const std::string& text, float lineHeight) const {
    float pen = 0;
    int previous = 0;
    for (int c : Decode(text)) {
        const auto it = _glyphs.count(c) ? _glyphs.find(c) : _glyphs.find('?');
        // Kerning uses the glyph really shown, so a replaced character kerns as a question mark.
        // Zero in previous marks the start of the text.
        if (previous) pen += Kerning(previous, it->first);
        pen += it->second.advance;
        previous = it->first;
    }
    return pen * lineHeight / FontPixels;
}

std::vector<GlyphQuad> Atlas::LayOut(const std::string& text, float lineHeight) const {
    const float s = lineHeight / FontPixels;
    // Measured at the baking size, because pen moves in baking pixels and s is applied only to the
    // finished quads.
    const float width = TextWidth(text, FontPixels);
    // Capitals are centred on y = 0, which is where the eye puts the middle of a line.
    const float baseline = -_capHeight * 0.5f;
    std::vector<GlyphQuad> quads;
    // Starting half the width to the left centres the text on x = 0. This holds only while the
    // loop below advances and kerns just as TextWidth does.
    float pen = -width * 0.5f;
    int previous = 0;
    for (int c : Decode(text)) {
        const auto it = _glyphs.count(c) ? _glyphs.find(c) : _glyphs.find('?');
        const Glyph& g = it->second;
        if (previous) pen += Kerning(previous, it->first);
        // Glyphs without a bitmap add no quad but still move the pen.
        if (g.hasBitmap) {
            const float x0 = pen + g.xOffset;
            const float top = baseline - g.yOffset;  // y up: the bitmap's top edge
            GlyphQuad q{x0 * s, (top - g.region.height) * s, (x0 + g.region.width) * s, top * s,
                        g.region};
            quads.push_back(q);
        }
        pen += g.advance;
        previous = it->first;
    }
    return quads;
}

}  // namespace platform
