#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// A place in the atlas: texture coordinates and size in atlas pixels.
struct AtlasRegion {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float width = 0, height = 0;
};

// One glyph quad of laid-out text, in font pixels with y up, around the text's centre.
struct GlyphQuad {
    float x0, y0, x1, y1;
    AtlasRegion region;
};

// One single-channel texture holding the built-in sprites and the font's glyphs as signed
// distance fields (0.5 on the edge), so that one texture and one shader serve every size of
// text, sprite and plain rectangle.
class Atlas {
public:
    static constexpr int Size = 1024;
    static constexpr float FontPixels = 48;  // glyphs are baked for this line height
    static constexpr float Spread = 6;       // pixels of distance either side of an edge

    Atlas();

    const std::vector<uint8_t>& Pixels() const { return _pixels; }
    const AtlasRegion* Sprite(const std::string& name) const;  // null for an unknown name
    const AtlasRegion& Solid() const { return _solid; }        // a fully covered square
    // Quads for one line of text, scaled to the given line height and centred on the origin.
    std::vector<GlyphQuad> LayOut(const std::string& text, float lineHeight) const;
    float TextWidth(const std::string& text, float lineHeight) const;

private:
    struct Glyph {
        AtlasRegion region;
        float xOffset = 0, yOffset = 0;  // of the bitmap's top left from the pen, y down
        float advance = 0;
        bool hasBitmap = false;
    };

    void BakeFont();
    void BakeSprites();
    AtlasRegion Place(int width, int height, const uint8_t* pixels);  // shelf packing
    float Kerning(int a, int b) const;

    std::vector<uint8_t> _pixels;
    std::map<std::string, AtlasRegion> _sprites;
    std::map<int, Glyph> _glyphs;
    std::map<std::pair<int, int>, float> _kerning;
    AtlasRegion _solid;
    float _capHeight = 0;  // font pixels
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
};

}  // namespace platform
