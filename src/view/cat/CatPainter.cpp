// SPDX-License-Identifier: MIT
#include "view/cat/CatPainter.h"

#include "view/stage/Fonts.h"
#include "view/stage/Stage.h"

#include <algorithm>

namespace wumble {

namespace {

constexpr Color AIR_SHADOW = C("rgba(58,45,38,.12)");
constexpr Color GROUND_SHADOW = C("rgba(58,45,38,.2)");
constexpr Color PUPIL = C("#1e2f4d");
constexpr Color HAPPY_EYE = C("#3a2d26");  // the outline colour
constexpr Color BLUSH = C("#ef9db0");
constexpr Color HEART = C("#e0567a");
constexpr Color PLATE = C("#3a2d26");
constexpr Color PLATE_TEXT = C("#fff8ec");

constexpr int LAND_MS = 320;  // the landing squash fades over this time
constexpr int SCRUFF_ROW = 8; // the row the carried cat hangs from
constexpr int FEET_ROW = 29;  // the row the cat stands on

// The modes of one redraw, decided afresh from the state and the clock.
struct Pose {
    bool inAir = false;
    bool landing = false;
    bool petting = false;
    int petPhase = 0;  // 250 ms beat while petting
};

Pose poseOf(const ViewState& s, qint64 now)
{
    Pose p;
    p.inAir = s.carried || s.falling;
    p.landing = !p.inAir && now < s.landUntil;
    p.petting = !p.inAir && now < s.petUntil;
    if (p.petting) {
        const qint64 beat = now / 250;  // the clock is never negative
        p.petPhase = int(beat % 2);
    }
    return p;
}

// Keeps every row within one cat pixel of the row above, as already limited.
void limitToNeighbour(std::array<int, SPRITE_SIZE>& v)
{
    for (int y = 1; y < SPRITE_SIZE; ++y)
        v[std::size_t(y)] = std::max(v[std::size_t(y) - 1] - CS, std::min(v[std::size_t(y) - 1] + CS, v[std::size_t(y)]));
}

RowOffsets offsetsFor(const ViewState& s, const Pose& p, qint64 now)
{
    RowOffsets o;
    if (p.inAir) {
        std::array<int, SPRITE_SIZE> dx{}, dy{};
        for (int y = 0; y < SPRITE_SIZE; ++y) {
            // 0 down to the scruff, growing below it toward 23/24 at row 31.
            const double f = std::max(0, y - SCRUFF_ROW) / 24.0;
            const double bend = s.theta * 15 * f * f;
            const double ripple = s.wobAmp * std::sin(0.22 * y - s.wobPhase) * f * 1.6;
            dx[std::size_t(y)] = CS * int(roundHalfUp(bend + ripple));
            dy[std::size_t(y)] = CS * int(roundHalfUp(s.stretch * (y - SCRUFF_ROW) / 3));
        }
        limitToNeighbour(dx);
        limitToNeighbour(dy);
        o.dx = dx;
        o.dy = dy;
    } else if (p.landing) {
        std::array<int, SPRITE_SIZE> dy{};
        const double sq = s.landSq * double(s.landUntil - now) / LAND_MS;
        for (int y = 0; y < SPRITE_SIZE; ++y)
            dy[std::size_t(y)] = CS * int(roundHalfUp(sq * (FEET_ROW - y) / 3));
        o.dy = dy;
    }
    return o;
}

const Sprite& spriteFor(const ViewState& s, const Pose& p)
{
    if (p.inAir)
        return catSprite(s.design, FRAME_CARRIED);
    if (p.petting)
        return catSprite(s.design, FRAME_IDLE_B);
    return catSprite(s.design, s.frame == 1 ? FRAME_IDLE_B : FRAME_IDLE_A);
}

std::vector<EyeBox> findEyeBoxes(const Sprite& sprite)
{
    std::vector<EyeBox> boxes;
    for (const int half0 : {0, SPRITE_SIZE / 2}) {
        std::optional<EyeBox> box;
        for (int y = 0; y < SPRITE_SIZE; ++y)
            for (int x = half0; x < half0 + SPRITE_SIZE / 2; ++x) {
                const char c = sprite.at(x, y);
                if (c != 'E' && c != 'e')
                    continue;
                if (!box) {
                    box = EyeBox{x, x, y, y};
                } else {
                    box->minX = std::min(box->minX, x);
                    box->maxX = std::max(box->maxX, x);
                    box->minY = std::min(box->minY, y);
                    box->maxY = std::max(box->maxY, y);
                }
            }
        if (box)
            boxes.push_back(*box);
    }
    return boxes;
}

void paintShadow(Canvas& canvas, bool inAir)
{
    if (inAir) {
        px(canvas, CAT_X + 10, 102, 18, 2, AIR_SHADOW);
    } else {
        px(canvas, CAT_X + 7, 101, 24, 1, GROUND_SHADOW);
        px(canvas, CAT_X + 4, 102, 30, 3, GROUND_SHADOW);
    }
}

void paintBody(Canvas& canvas, const ViewState& s, const Pose& p, const Sprite& sprite,
                    const RowOffsets& o, int x0, int y0)
{
    // The colour of every symbol under the chosen palette, looked up once.
    std::array<Color, 128> colors{};
    for (const SymbolColor& sc : CAT_COLORS)
        colors[std::size_t(sc.symbol)] = *symbolColor(sc.symbol, s.cat);
    // Blinking shuts each eye into an outline-coloured block; petting closes
    // it into the fur, where the happy eyes are drawn over it.
    if (s.blink == 1 || p.petting) {
        const Color shut = colors[std::size_t(p.petting ? 'O' : 'K')];
        colors[std::size_t('E')] = shut;
        colors[std::size_t('e')] = shut;
    }

    for (int y = 0; y < SPRITE_SIZE; ++y) {
        const std::string_view row = sprite.rows[std::size_t(y)];
        const int rowDX = o.dxAt(y);
        const int rowDY = o.dyAt(y);
        // A row pulled away from the next by a stretch grows down to meet it.
        const int hh = (o.dy && y < SPRITE_SIZE - 1) ? CS + std::max(0, o.dyAt(y + 1) - rowDY) : CS;

        // Petting pose: the head (rows 0 to 13) leans toward the hand and bobs
        // on every other beat; the paws (rows 27 on) knead left, then right.
        int headDX = 0, headDY = 0;
        const bool head = p.petting && y <= 13;
        const bool paws = p.petting && y >= 27;
        if (head) {
            headDX = s.petLean;
            headDY = p.petPhase == 1 ? -1 : 0;
        }

        // The paws' lift of the cell in column x.
        const auto liftAt = [&](int x) { return paws && ((x < 16) == (p.petPhase == 0)) ? -1 : headDY; };
        for (int x = 0; x < SPRITE_SIZE;) {
            const char sym = row[std::size_t(x)];
            if (sym == '.') {
                ++x;
                continue;
            }
            const int dy = liftAt(x);
            const Color c = colors[std::size_t(sym)];
            // Neighbouring cells of one colour and lift are one fill: the
            // same pixels, fewer fills.
            int end = x + 1;
            while (end < SPRITE_SIZE && row[std::size_t(end)] != '.' && colors[std::size_t(row[std::size_t(end)])] == c
                   && liftAt(end) == dy)
                ++end;
            const int run = (end - x) * CS;
            canvas.fillRect(x0 + (x + headDX) * CS + rowDX, y0 + (y + dy) * CS + rowDY, run, hh, c);
            // The raised head's last row also stays in its own place, so the
            // neck never opens while the head bobs.
            if (head && y == 13 && dy == -1)
                canvas.fillRect(x0 + (x + headDX) * CS, y0 + 13 * CS, run, CS, c);
            x = end;
        }
    }
}

void paintPupils(Canvas& canvas, const ViewState& s, const std::vector<EyeBox>& boxes, const RowOffsets& o,
                 int x0, int y0)
{
    for (const EyeBox& b : boxes) {
        const int col = s.pupil.x > 0 ? b.maxX : b.minX;
        const int row = s.pupil.y < 0 ? b.minY : b.maxY;
        canvas.fillRect(x0 + col * CS + o.dxAt(row), y0 + row * CS + o.dyAt(row), CS, CS, PUPIL);
    }
}

// Closed eyes as upturned arcs and a blush bar under each, placed by the
// head's pose alone: a fading landing squash does not move them.
void paintHappyEyes(Canvas& canvas, const ViewState& s, const Pose& p, const std::vector<EyeBox>& boxes,
                    int x0, int y0)
{
    const int ex = s.petLean;
    const int ey = p.petPhase == 1 ? -1 : 0;
    const auto cell = [&](int a, int b, Color c) {
        canvas.fillRect(x0 + (a + ex) * CS, y0 + (b + ey) * CS, CS, CS, c);
    };
    for (const EyeBox& b : boxes) {
        cell(b.minX, b.minY, HAPPY_EYE);
        cell(b.maxX, b.minY, HAPPY_EYE);
        cell(b.minX - 1, b.maxY, HAPPY_EYE);
        cell(b.maxX + 1, b.maxY, HAPPY_EYE);
    }
    for (const EyeBox& b : boxes)
        canvas.fillRect(x0 + (b.minX + ex) * CS, y0 + (b.maxY + 2 + ey) * CS, (b.maxX - b.minX + 1) * CS, CS,
                         BLUSH);
}

void paintHearts(Canvas& canvas, const std::vector<Heart>& hearts)
{
    // A 6 by 6 heart of 2 by 2 squares, top-left 3 pixels up and left of its centre.
    static constexpr int SHAPE[6][2] = {{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
    for (const Heart& h : hearts) {
        // Opaque while 20 or more frames remain, then fading out linearly.
        canvas.setGlobalAlpha(std::min(1.0, h.life / 20.0));
        for (const auto& [a, b] : SHAPE)
            canvas.fillRect(h.x + 2 * a - 3, h.y + 2 * b - 3, 2, 2, HEART);
        canvas.setGlobalAlpha(1.0);
    }
}

void paintNameplate(Canvas& canvas, const QString& name)
{
    canvas.setFont(monoFont(10, true));
    const double nw = canvas.measureText(name);
    canvas.fillRect(4, 222, nw + 10, 14, PLATE);
    canvas.drawText(9, 232, name, PLATE_TEXT);
}

}  // namespace

RowOffsets rowOffsets(const ViewState& s, qint64 now)
{
    return offsetsFor(s, poseOf(s, now), now);
}

const std::vector<EyeBox>& eyeBoxes(const ViewState& s, const Sprite& sprite)
{
    const void* key = &sprite;
    auto it = s.eyeCache.find(key);
    if (it == s.eyeCache.end())
        it = s.eyeCache.emplace(key, findEyeBoxes(sprite)).first;
    return it->second;
}

void paintCat(Canvas& canvas, const ViewState& s, qint64 now)
{
    const Pose p = poseOf(s, now);
    const Sprite& sprite = spriteFor(s, p);
    const RowOffsets o = offsetsFor(s, p, now);
    const int x0 = CAT_X * PX;
    const int y0 = CAT_Y * PX + int(roundHalfUp(s.liftY));

    paintShadow(canvas, p.inAir);
    paintBody(canvas, s, p, sprite, o, x0, y0);
    const std::vector<EyeBox>& boxes = eyeBoxes(s, sprite);
    if (s.blink == 0 && !p.petting && s.mouseIn)
        paintPupils(canvas, s, boxes, o, x0, y0);
    if (p.petting)
        paintHappyEyes(canvas, s, p, boxes, x0, y0);
    paintHearts(canvas, s.hearts);
    paintNameplate(canvas, s.CAT_NAME);
}

}  // namespace wumble
