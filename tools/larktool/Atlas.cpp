#include "tools/larktool/Atlas.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "master_libs/Kesto/video/PvrFile.h"

namespace larktool {

namespace {

constexpr std::uint32_t kGap = 1;

// Shelf placement into a `side` wide atlas; the used height, or 0 when a
// picture is wider than the atlas.
std::uint32_t Place(std::vector<AtlasPicture>& pictures, const std::vector<std::size_t>& order,
                    std::uint32_t side) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t shelf = 0;
    for (std::size_t i : order) {
        AtlasPicture& p = pictures[i];
        if (p.width > side) return 0;
        if (x + p.width > side) {
            y += shelf + kGap;
            x = 0;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += p.width + kGap;
        shelf = std::max(shelf, p.height);
    }
    return y + shelf;
}

// The columns the placed pictures reach, at least 1.
std::uint32_t UsedColumns(const std::vector<AtlasPicture>& pictures) {
    std::uint32_t columns = 1;
    for (const AtlasPicture& p : pictures) columns = std::max(columns, p.x + p.width);
    return columns;
}

std::uint32_t NextPowerOfTwo(std::uint32_t n) {
    std::uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

bool PackAtlas(std::vector<AtlasPicture>& pictures, kesto::video::PvrImage& atlas, std::string& error) {
    for (const AtlasPicture& p : pictures) {
        if (p.rgba.size() != std::size_t(p.width) * p.height * 4) {
            error = "a picture's pixels do not match its size";
            return false;
        }
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!PlaceAtlas(pictures, width, height, error)) return false;
    atlas.width = width;
    atlas.height = height;
    atlas.rgba.assign(std::size_t(width) * height * 4, 0);
    for (const AtlasPicture& p : pictures) {
        for (std::uint32_t row = 0; row < p.height; ++row) {
            std::memcpy(&atlas.rgba[(std::size_t(p.y + row) * width + p.x) * 4],
                        &p.rgba[std::size_t(row) * p.width * 4], std::size_t(p.width) * 4);
        }
    }
    return true;
}

bool PlaceAtlas(std::vector<AtlasPicture>& pictures, std::uint32_t& width, std::uint32_t& height,
                std::string& error, bool fit) {
    // Tallest first, so each shelf wastes little; equal heights keep their order.
    std::vector<std::size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return pictures[a].height > pictures[b].height; });

    // The smallest atlas that holds them all, its height at most twice its width.
    width = 0;
    height = 0;
    std::uint32_t chosen = 0;  // the shelf width the pictures were placed in
    for (std::uint32_t side = 64; side <= kMaxAtlasSide; side <<= 1) {
        const std::uint32_t used = Place(pictures, order, side);
        if (used == 0 && !pictures.empty()) continue;
        const std::uint32_t rows = std::max<std::uint32_t>(used, 1);
        const std::uint32_t h = fit ? rows : NextPowerOfTwo(rows);
        if (h > side * 2 || h > kMaxAtlasSide) continue;
        const std::uint32_t w = fit ? UsedColumns(pictures) : side;
        if (chosen == 0 || std::uint64_t(w) * h < std::uint64_t(width) * height) {
            chosen = side;
            width = w;
            height = h;
        }
    }
    if (chosen == 0) {
        error = "the pictures do not fit one " + std::to_string(kMaxAtlasSide) + " x " +
                std::to_string(kMaxAtlasSide) + " texture";
        return false;
    }
    // Placement is redone for the chosen width (later tries moved the pictures).
    Place(pictures, order, chosen);
    return true;
}

}  // namespace larktool
