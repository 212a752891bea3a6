// The program icon, drawn once in code: a white quill with a gold shaft
// across a dark blue tile framed in bright cyan, with a bright green text
// cursor beside the nib (the text-mode screen it configures).
#include "setup/core/setup_icon.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kSamples = 4; // per axis: 16 samples per pixel smooth the edges

struct rgba_t {
    float r, g, b, a;
};

// Paints colour over dst with the given coverage (0-1).
void Blend(rgba_t &dst, const rgba_t &src, float coverage) {
    float a = src.a * coverage;
    dst.r = dst.r * (1 - a) + src.r * a;
    dst.g = dst.g * (1 - a) + src.g * a;
    dst.b = dst.b * (1 - a) + src.b * a;
    dst.a = dst.a * (1 - a) + a;
}

// Rounded square of the whole tile: distance inside is negative.
float TileDistance(float x, float y) {
    constexpr float kHalf = 62.0f;
    constexpr float kRadius = 22.0f;
    float qx = std::fabs(x - 64.0f) - (kHalf - kRadius);
    float qy = std::fabs(y - 64.0f) - (kHalf - kRadius);
    // hypot of a length and 0 is that length, exactly; only the corners
    // need the root (the icon is drawn at start-up, 16 samples a pixel).
    float outside =
        qx > 0.0f && qy > 0.0f ? std::hypot(qx, qy) : std::max(qx, 0.0f) + std::max(qy, 0.0f);
    return outside + std::min(std::max(qx, qy), 0.0f) - kRadius;
}

// The quill lies along the line from the nib (lower left) to the tip of the
// feather (upper right). Returns the colour at a sample, alpha 0 outside.
rgba_t QuillAt(float x, float y) {
    constexpr float kNibX = 30.0f, kNibY = 100.0f;
    constexpr float kTipX = 104.0f, kTipY = 22.0f;
    constexpr float dx = kTipX - kNibX, dy = kTipY - kNibY;
    static const float length = std::hypot(dx, dy);
    const float ux = dx / length, uy = dy / length;

    // t along the shaft (0 nib, 1 tip), s across it (positive: upper left).
    float px = x - kNibX, py = y - kNibY;
    float t = (px * ux + py * uy) / length;
    float s = px * uy - py * ux;

    rgba_t none{0, 0, 0, 0};
    if (t < 0.0f || t > 1.0f) {
        return none;
    }

    // The shaft, gold, thinning toward the tip and running through the vane.
    float shaft = 2.2f * (1.0f - 0.6f * t);
    if (std::fabs(s) < shaft && t < 0.97f) {
        return {1.0f, 0.86f, 0.33f, 1.0f};
    }

    // The vane: widest two thirds of the way up, the upper side wider.
    constexpr float kVaneStart = 0.22f;
    constexpr float kUpperVane = 19.0f, kLowerVane = 11.0f;
    // The profile is at most 1, so a sample beyond the widest vane is
    // outside it whatever the profile (which costs two powers and a sine).
    const float widest = s > 0 ? kUpperVane : kLowerVane;
    if (t > kVaneStart && std::fabs(s) < widest) {
        float u = (t - kVaneStart) / (1.0f - kVaneStart);
        float profile = std::pow(std::sin(3.14159265f * std::pow(u, 0.75f)), 0.7f);
        float width = widest * profile;
        if (std::fabs(s) < width) {
            // Barbs: thin darker lines slanting back toward the nib.
            float barb = std::fmod(t * length * 0.55f + std::fabs(s) * 0.45f, 4.0f);
            float shade = barb < 0.9f ? 0.78f : 1.0f;
            // A notch in the upper vane, as real feathers split.
            if (s > 0 && std::fabs(t - 0.58f) < 0.012f + s * 0.0015f) {
                return none;
            }
            float edge = std::fabs(s) / std::max(width, 1.0f);
            float light = shade * (1.0f - 0.18f * edge);
            return {light, light, std::min(1.0f, light + 0.04f), 1.0f};
        }
    }

    // The nib: a dark point at the lower end.
    if (t < 0.12f && std::fabs(s) < 3.2f * (t / 0.12f)) {
        return {0.1f, 0.1f, 0.16f, 1.0f};
    }
    return none;
}

rgba_t PixelSample(float x, float y) {
    rgba_t out{0, 0, 0, 0};
    float d = TileDistance(x, y);
    if (d > 0.0f) {
        return out;
    }
    // Tile: blue, lighter toward the top; a bright cyan frame.
    float lift = 1.0f - y / 128.0f;
    rgba_t tile{(4 + 20 * lift) / 255.0f, (20 + 40 * lift) / 255.0f, (64 + 100 * lift) / 255.0f,
                1.0f};
    Blend(out, tile, 1.0f);
    if (d > -4.0f) {
        Blend(out, {85 / 255.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
    }

    // A text cursor in bright green at the lower right, as on the screen.
    if (x >= 80.0f && x < 102.0f && y >= 96.0f && y < 103.0f) {
        Blend(out, {85 / 255.0f, 1.0f, 85 / 255.0f, 1.0f}, 1.0f);
    }

    rgba_t quill = QuillAt(x, y);
    if (quill.a > 0.0f) {
        Blend(out, quill, 1.0f);
    }
    return out;
}

std::array<uint32_t, SETUP_ICON_W * SETUP_ICON_H> DrawIcon() {
    std::array<uint32_t, SETUP_ICON_W * SETUP_ICON_H> pixels{};
    for (int y = 0; y < SETUP_ICON_H; ++y) {
        for (int x = 0; x < SETUP_ICON_W; ++x) {
            rgba_t sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    rgba_t c = PixelSample(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                    // Premultiplied, so transparent samples add no colour.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            constexpr float kCount = kSamples * kSamples;
            float a = sum.a / kCount;
            auto channel = [&](float premultiplied) {
                float value = a > 0.0f ? premultiplied / kCount / a : 0.0f;
                return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            uint32_t alpha = static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
            pixels[y * SETUP_ICON_W + x] =
                channel(sum.r) << 24 | channel(sum.g) << 16 | channel(sum.b) << 8 | alpha;
        }
    }
    return pixels;
}

} // namespace

const uint32_t *SetupIconPixels() {
    static const std::array<uint32_t, SETUP_ICON_W *SETUP_ICON_H> pixels = DrawIcon();
    return pixels.data();
}

void SetSetupWindowIcon(SDL_Window *window) {
    if (window == nullptr) {
        return;
    }
    // SDL only reads the pixels while it copies them into the window.
    SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(
        const_cast<uint32_t *>(SetupIconPixels()), SETUP_ICON_W, SETUP_ICON_H, 32, SETUP_ICON_PITCH,
        0xff000000u, 0x00ff0000u, 0x0000ff00u, 0x000000ffu);
    if (surface == nullptr) {
        return; // the window keeps the desktop's default icon
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
