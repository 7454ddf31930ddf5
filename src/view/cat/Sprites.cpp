// SPDX-License-Identifier: MIT
#include "view/cat/Sprites.h"

#include <algorithm>

namespace wumble {

namespace {

// The nine sprites, top row first. The painter relies on these layout facts,
// checked below at compile time: rows 0, 1, 30 and 31 are empty; each eye is
// a 2 by 2 block of "EE" over "ee" on rows 10 and 11, one eye in each half.

// "classic", frame 0: idle pose A
constexpr Sprite CLASSIC_0{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    "..KKOOeeOOOOOOOOeeOoKK..........",
    "..KKoOOOOOPPPPOOOOOoKK..........",
    "...KKoOOOOPPPPOOOOoKK...........",
    "....KKOOOOOOOOOOOoKK............",
    "....KKOOOOOOOOOOOoKK............",
    "...KKhOOOWWWWWWOOOhKK...........",
    "..KKhOOWWWWWWWWWWOOhKK..........",
    "..KKOOOWWWWWWWWWWOOoKK....KK....",
    "..KKOOWWWWWWWWWWWWOoKK...KKKK...",
    "..KKOOWWWWWWWWWWWWOoKK...KhhKK..",
    "..KKOOWWWWWWWWWWWWOoKK..KhOoKK..",
    "..KKOOWWWWWWWWWWWWOoKKKKhOoKK...",
    "..KKOOOWWWWWWWWWWOOoKKKhOoK.....",
    "..KKoOOWWWWWWWWWWOOoKKhOoKK.....",
    "...KKOOOOWWWWWWOOOoKKKOoK.......",
    "...KKooOOOOOOOOOOooKKK..........",
    "....KKKoOOooooOOoKKKK...........",
    "....KKKK..KKKK..KKKKK...........",
    ".....KK....KK....KK.............",
    "................................",
    "................................",
}};

// "classic", frame 1: idle pose B
constexpr Sprite CLASSIC_1{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    "..KKOOeeOOOOOOOOeeOoKK..........",
    "..KKoOOOOOPPPPOOOOOoKK..........",
    "...KKoOOOOPPPPOOOOoKK...........",
    "....KKOOOOOOOOOOOoKK.....KK.....",
    "....KKOOOOOOOOOOOoKK....KKKKK...",
    "...KKhOOOWWWWWWOOOhKK...KKhhK...",
    "..KKhOOWWWWWWWWWWOOhKK..KKOoKK..",
    "..KKOOOWWWWWWWWWWOOoKK..KKOoKK..",
    "..KKOOWWWWWWWWWWWWOoKK..KKOoKK..",
    "..KKOOWWWWWWWWWWWWOoKK..KKOoKK..",
    "..KKOOWWWWWWWWWWWWOoKK..KhOoK...",
    "..KKOOWWWWWWWWWWWWOoKKKKhOoKK...",
    "..KKOOOWWWWWWWWWWOOoKKKhOoK.....",
    "..KKoOOWWWWWWWWWWOOoKKhOoKK.....",
    "...KKOOOOWWWWWWOOOoKKKOoK.......",
    "...KKooOOOOOOOOOOooKKK..........",
    "....KKKoOOooooOOoKKKK...........",
    "....KKKK..KKKK..KKKKK...........",
    ".....KK....KK....KK.............",
    "................................",
    "................................",
}};

// "classic", frame 2: carried
constexpr Sprite CLASSIC_2{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    "..KKOOeeOOOOOOOOeeOoKK..........",
    "..KKoOOOOOPPPPOOOOOoKK..........",
    "...KKOOOOOPPPPOOOOoKK...........",
    "...KKoOOOOOOOOOOOOoKK...........",
    "....KKOOOOOOOOOOOoKK............",
    "....KKOOOWWWWWWOOoKK............",
    "....KKOOWWWWWWWWOoKKK...........",
    "....KKOOWWWWWWWWOoKKKKOoK.......",
    "....KKOOWWWWWWWWOoKKKKOoKK......",
    "....KKOOWWWWWWWWOoKKKKOoKK......",
    "....KKOOWWWWWWWWOoKKKKOoKK......",
    "....KKOOWWWWWWWWOoKKKKOoKK......",
    "....KKOOOWWWWWWOOoKKKKOoKK......",
    "....KKOOOOOOOOOOOoKKKKOoKK......",
    "....KKOOOoOOOOoOOoKKKKooK.......",
    "....KKOOoK....KoOoKKKKKKK.......",
    "....KKooK.....KKooKKKKK.........",
    "....KKKKK.....KKKKK.............",
    ".....KK........KK...............",
    "................................",
    "................................",
}};

// "loaf", frame 0: idle pose A
constexpr Sprite LOAF_0{{
    "................................",
    "................................",
    ".......KK..........KK...........",
    "......KKKKK......KKKKK..........",
    "......KKPPK......KPPKK..........",
    "......KKPPKKK..KKKPPKK..........",
    "......KKOoKKKKKKKKOoKK..........",
    ".....KKhOOhKKKKKKhOOhKK.........",
    ".....KKOOOOhhhhhhOOOoKK.........",
    "....KKhOOOOOOOOOOOOOOhKK........",
    "....KKOOEEOOOOOOOOEEOoKK........",
    "....KKOOeeOOOOOOOOeeOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOOOOOOOOOOoKK........",
    "...KKhOOOOOOOOOOOOOOOOhKK.......",
    "...KKOOOOOOOOOOOOOOOOOoKK.......",
    ".KKhhOOOOOOOOOOOOOOOOOOhhKK.....",
    ".KKOOOOOOWWWWWWWWWWOOOOOoKK.....",
    "KKhOOOOWWWWWWWWWWWWWWOOOOhhKK...",
    "KKOOOOOWWWWWWWWWWWWWWOOOOOoKK...",
    "KKOOOOWWWWWWWWWWWWWWWWOOOOOhKK..",
    "KKOOOOWWWWWWWWWWWWWWWWOOOOOoKK..",
    "KKOOOOOWWWWWWWWWWWWWWWWOOOOoKK..",
    "KKOOOOOWWWWWWWWWWWWWWWWWOOOoKK..",
    "KKOOOOOOOWWWWWWWWWWWWWWWOOOoKK..",
    "KKoOOOOOOOOOOOOOOOOOOOOOOOOoKK..",
    ".KKooooooooooooooooooooooooKK...",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKK...",
    "...KKKKKKKKKKKKKKKKKKKKKKKK.....",
    "................................",
    "................................",
}};

// "loaf", frame 1: idle pose B
constexpr Sprite LOAF_1{{
    "................................",
    "................................",
    ".....KK............KK...........",
    "....KKKKK........KKKKK..........",
    "....KKPPK........KPPKK..........",
    ".....KPPKKK....KKKPPKK..........",
    "......KKhhKKKKKKKKOoKK..........",
    "......KhOOhKKKKKKhOOhKK.........",
    ".....KKOOOOhhhhhhOOOoKK.........",
    "....KKhOOOOOOOOOOOOOOhKK........",
    "....KKOOEEOOOOOOOOEEOoKK........",
    "....KKOOeeOOOOOOOOeeOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOOOOOOOOOOoKK........",
    "...KKhOOOOOOOOOOOOOOOOhKK.......",
    "...KKOOOOOOOOOOOOOOOOOoKK.......",
    ".KKhhOOOOOOOOOOOOOOOOOOhhKK.....",
    ".KKOOOOOOWWWWWWWWWWOOOOOoKK.....",
    "KKhOOOOWWWWWWWWWWWWWWOOOOhhKK...",
    "KKOOOOOWWWWWWWWWWWWWWOOOOOoKK...",
    "KKOOOOWWWWWWWWWWWWWWWWOOOOOhKK..",
    "KKOOOOWWWWWWWWWWWWWWWWOOOOOoKK..",
    "KKOOOOOWWWWWWWWWWWWWWWWOOOOoKK..",
    "KKOOOOOWWWWWWWWWWWWWWWWWOOOoKK..",
    "KKOOOOOOOWWWWWWWWWWWWWWWOOOoKK..",
    "KKoOOOOOOOOOOOOOOOOOOOOOOOOoKK..",
    ".KKooooooooooooooooooooooooKK...",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKK...",
    "...KKKKKKKKKKKKKKKKKKKKKKKK.....",
    "................................",
    "................................",
}};

// "loaf", frame 2: carried
constexpr Sprite LOAF_2{{
    "................................",
    "................................",
    ".......KK..........KK...........",
    "......KKKKK......KKKKK..........",
    "......KKPPK......KPPKK..........",
    "......KKPPKKK..KKKPPKK..........",
    "......KKOoKKKKKKKKOoKK..........",
    ".....KKhOOhKKKKKKhOOhKK.........",
    ".....KKOOOOhhhhhhOOOoKK.........",
    "....KKhOOOOOOOOOOOOOOhKK........",
    "....KKOOEEOOOOOOOOEEOoKK........",
    "....KKOOeeOOOOOOOOeeOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOPPPPOOOOOoKK........",
    "....KKOOOOOOOOOOOOOOOoKK........",
    "....KKOOOOOOOOOOOOOOOoKK........",
    "....KKOOOWWWWWWWWWWOOoKK........",
    "....KKOOWWWWWWWWWWWWOoKKK.......",
    "....KKOOWWWWWWWWWWWWOoKKKKOoK...",
    "....KKOOWWWWWWWWWWWWOoKKKKOoKK..",
    "....KKOOWWWWWWWWWWWWOoKKKKOoKK..",
    "....KKOOWWWWWWWWWWWWOoKKKKOoKK..",
    "....KKOOWWWWWWWWWWWWOoKKKKOoKK..",
    "....KKOOOWWWWWWWWWWOOoKKKKOoKK..",
    "....KKOOOOOOOOOOOOOOOoKKKKOoKK..",
    "....KKOOOoOOOOOOoOOOoKKKKKooK...",
    "....KKOOoK......KoOOoK..KKKKK...",
    "....KKooK.......KKooK....KK.....",
    "....KKKKK.......KKKKK...........",
    ".....KK..........KK.............",
    "................................",
    "................................",
}};

// "longhair", frame 0: idle pose A
constexpr Sprite LONGHAIR_0{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    ".KKKOOeeOOOOOOOOeeOoKKK.........",
    "KKKKoOOOOOPPPPOOOOOoKKKK........",
    "KKKKKoOOOOPPPPOOOOoKKKKK........",
    ".KKKKKOOOOOOOOOOOoKKKKK.........",
    "..KKKKOOOOOOOOOOOoKKKK..........",
    "..KKKhOOOWWWWWWOOOhKKK...KK.....",
    ".KKKhOOWWWWWWWWWWOOhKK..KKKKK...",
    "KKKKOOOWWWWWWWWWWOOoKKKKKhhKK...",
    "KKKKOOWWWWWWWWWWWWOoKKKKhOOhKK..",
    "..KKOOWWWWWWWWWWWWOoKKKKOOOoKK..",
    "..KKOOWWWWWWWWWWWWOoKKKKOOOoKK..",
    "KKKKOOWWWWWWWWWWWWOoKKKKOOOoKK..",
    "KKKKOOOWWWWWWWWWWOOoKKKKOOoKK...",
    ".KKKoOOWWWWWWWWWWOOoKKKKOOoKK...",
    "..KKKOOOOWWWWWWOOOoKKKKKOoK.....",
    "..KKKooOOOOOOOOOOooKKKK.........",
    "...KKKKoOOooooOOoKKKK...........",
    "...KKKKK..KKKK..KKKKK...........",
    ".....KK....KK....KK.............",
    "................................",
    "................................",
}};

// "longhair", frame 1: idle pose B
constexpr Sprite LONGHAIR_1{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    ".KKKOOeeOOOOOOOOeeOoKKK.........",
    "KKKKoOOOOOPPPPOOOOOoKKKK........",
    "KKKKKoOOOOPPPPOOOOoKKKKK........",
    ".KKKKKOOOOOOOOOOOoKKKKK.........",
    "..KKKKOOOOOOOOOOOoKKKK..........",
    "..KKKhOOOWWWWWWOOOhKKK...KKKK...",
    ".KKKhOOWWWWWWWWWWOOhKK..KKKKKKK.",
    "KKKKOOOWWWWWWWWWWOOoKKKKKhhKKKK.",
    "KKKKOOWWWWWWWWWWWWOoKKKKhOOhKKKK",
    "..KKOOWWWWWWWWWWWWOoKKKKOOOoKKKK",
    "..KKOOWWWWWWWWWWWWOoKKKKOOOoKKK.",
    "KKKKOOWWWWWWWWWWWWOoKKKKOOOoKKK.",
    "KKKKOOOWWWWWWWWWWOOoKKKKOOoKK...",
    ".KKKoOOWWWWWWWWWWOOoKKKKOOoKK...",
    "..KKKOOOOWWWWWWOOOoKKKKKOoK.....",
    "..KKKooOOOOOOOOOOooKKKK.........",
    "...KKKKoOOooooOOoKKKK...........",
    "...KKKKK..KKKK..KKKKK...........",
    ".....KK....KK....KK.............",
    "................................",
    "................................",
}};

// "longhair", frame 2: carried
constexpr Sprite LONGHAIR_2{{
    "................................",
    "................................",
    ".....KK..........KK.............",
    "....KKKKK......KKKKK............",
    "....KKPPK......KPPKK............",
    "....KKPPKKK..KKKPPKK............",
    "....KKOoKKKKKKKKOoKK............",
    "...KKhOOhKKKKKKhOOhKK...........",
    "...KKOOOOhhhhhhOOOoKK...........",
    "..KKhOOOOOOOOOOOOOOhKK..........",
    "..KKOOEEOOOOOOOOEEOoKK..........",
    ".KKKOOeeOOOOOOOOeeOoKKK.........",
    "KKKKoOOOOOPPPPOOOOOoKKKK........",
    "KKKKKOOOOOPPPPOOOOoKKKKK........",
    ".KKKKoOOOOOOOOOOOOoKKKK.........",
    "...KKKOOOOOOOOOOOoKKK...........",
    "...KKKOOOWWWWWWOOoKK............",
    "....KKOOWWWWWWWWOoKK............",
    "....KKOOWWWWWWWWOoKKKKOOOoK.....",
    "...KKKOOWWWWWWWWOoKKKKOOOoKK....",
    "..KKKKOOWWWWWWWWOoKKKKOOOoKK....",
    "..KKKKOOWWWWWWWWOoKKKKOOOoKK....",
    "...KKKOOWWWWWWWWOoKKKKOOOoKK....",
    "....KKOOOWWWWWWOOoKKKKOOOoKK....",
    "....KKOOOOOOOOOOOoKKKKoOOoKK....",
    "....KKOOOoOOOOoOOoKKKKKOOoKK....",
    "....KKOOoK....KoOoKK..KoOoKK....",
    "....KKooK.....KKooK...KKooK.....",
    "....KKKKK.....KKKKK...KKKKK.....",
    ".....KK........KK......KK.......",
    "................................",
    "................................",
}};
// Gate for the other checks: true only when the 32 rows are each exactly 32 symbols long and hold
// nothing but '.' and symbols with a base colour. It has to come first, because the later checks
// index columns up to 31 and take the row lengths as given.
constexpr bool onlyKnownSymbols(const Sprite& s)
{
    for (std::string_view row : s.rows) {
        // Catches a slip of one symbol, which would shift the rest of that row sideways. It also
        // catches a missing row, since an array element without an initialiser is an empty view of
        // size 0.
        if (row.size() != std::size_t(SPRITE_SIZE))
            return false;
        // The transparent '.' needs its own exemption, since baseColor returns nullopt for it just
        // as for an unknown symbol. The test asks whether a colour exists, not which one. Case
        // counts: 'O' and 'o' both pass, while 'k' or the digit '0' has no entry in CAT_COLORS and
        // fails the sprite. A new symbol therefore needs its entry there before a sprite can use
        // it.
        for (char c : row)
            if (c != '.' && !baseColor(c))
                return false;
    }
    return true;
}

// True when row `y`, 0 to 31, is fully transparent. A zero-length row would pass too, so the
// answer means something only after the row lengths have been checked.
constexpr bool emptyRow(const Sprite& s, int y)
{
    // npos means the search met nothing but dots. Row 2 of CLASSIC_0 starts with five dots and
    // then 'K', so there the search returns 5 and the row counts as painted.
    return s.rows[std::size_t(y)].find_first_not_of('.') == std::string_view::npos;
}

// An eye of two columns from `x`: "EE" on row 10 over "ee" on row 11, and no
// other eye symbol anywhere in that half of the sprite.
constexpr bool eyeAt(const Sprite& s, int x)
{
    // The scan covers only the half that holds `x`: 6 gives columns 0 to 15 and 16 gives columns
    // 16 to 31, so the other eye is not taken for a stray. Both columns of the eye must lie in
    // that half; with `x` at 15 the second one, column 16, would not be visited.
    const int half0 = x < 16 ? 0 : 16;
    // Visits all 512 cells of the half, not just the four of the eye, so that an 'E' or 'e' drawn
    // by mistake elsewhere is found as well.
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int c = half0; c < half0 + 16; ++c) {
            const char sym = s.at(c, y);
            // For `x` 6 these are the cells (6,10), (7,10), (6,11) and (7,11), column first. The
            // rows are fixed for every design, so moving one sprite's eyes up or down means
            // changing this rule, not just its grid.
            const bool inEye = (c == x || c == x + 1) && (y == 10 || y == 11);
            // '-' means that no eye symbol is wanted. It has no base colour, so onlyKnownSymbols
            // has already kept it out of the grid and no cell can match it by chance.
            const char want = !inEye ? '-' : y == 10 ? 'E' : 'e';
            // Compares only cells in the eye and cells holding an eye symbol. Fur 'O' at (6,10)
            // fails because 'E' is wanted, an 'E' at (9,10) fails against '-', and the outline 'K'
            // at (2,10) is passed over. The `inEye` term is what notices a missing eye; without it
            // a sprite with no eyes would pass.
            if ((sym == 'E' || sym == 'e' || inEye) && sym != want)
                return false;
        }
    return true;
}

// `leftEye` and `rightEye` are the first columns of the two eyes. Give one below 16 and one from
// 16 up: each is checked against its own half only, and together they then cover the whole grid.
constexpr bool wellFormed(const Sprite& s, int leftEye, int rightEye)
{
    // The order matters: && stops at the first failure, so a row of the wrong length ends the
    // check before emptyRow or eyeAt reads it. The empty rows confine the artwork to rows 2 to 29.
    return onlyKnownSymbols(s) && emptyRow(s, 0) && emptyRow(s, 1) && emptyRow(s, 30) && emptyRow(s, 31)
        && eyeAt(s, leftEye) && eyeAt(s, rightEye);
}

// Evaluated by the compiler, so a malformed grid stops the build and nothing is checked at run
// time. The numbers can be read off row 10: after "..KKOO" the first 'E' is at column 6, and eight
// more fur symbols put the second pair at 16. The three frames share them, so the eyes keep their
// place in the grid when the frame changes.
static_assert(wellFormed(CLASSIC_0, 6, 16) && wellFormed(CLASSIC_1, 6, 16) && wellFormed(CLASSIC_2, 6, 16));
// The loaf's eyes sit two columns further right, at 8 and 18. Frame 1 moves the left ear but must
// leave the eyes where they are to pass with the same numbers.
static_assert(wellFormed(LOAF_0, 8, 18) && wellFormed(LOAF_1, 8, 18) && wellFormed(LOAF_2, 8, 18));
// The extra 'K' symbols widen rows 11 to 13 outward, as far as column 0 on rows 12 and 13, without
// shifting the face, so the columns are the same as for classic.
static_assert(wellFormed(LONGHAIR_0, 6, 16) && wellFormed(LONGHAIR_1, 6, 16) && wellFormed(LONGHAIR_2, 6, 16));

}  // namespace

// The position in this list is the design index, and the order inside each entry must follow
// FRAME_IDLE_A, FRAME_IDLE_B, FRAME_CARRIED. constexpr implies const, which alone would mean
// internal linkage; `extern` agrees with the header and keeps one shared array. The sprites here
// are copies of the constants above, and it is these copies whose addresses callers see.
extern constexpr std::array<CatDesign, 3> CAT_DESIGNS = {{
    {"classic", {CLASSIC_0, CLASSIC_1, CLASSIC_2}},
    {"loaf", {LOAF_0, LOAF_1, LOAF_2}},
    {"longhair", {LONGHAIR_0, LONGHAIR_1, LONGHAIR_2}},
}};

const CatDesign& catDesign(int design)
{
    // Clamping comes before the cast, since -1 turned into std::size_t would be a huge index. So
    // -1 gives classic and 7 gives longhair. The upper bound is written out, so a fourth design
    // needs it raised along with the array size.
    return CAT_DESIGNS[std::size_t(std::clamp(design, 0, 2))];
}

// Returns a reference into CAT_DESIGNS, so the same design and frame give the same address on each
// call. Results kept under a sprite's address depend on that: keep the reference, because a copied
// Sprite has an address of its own.
const Sprite& catSprite(int design, int frame)
{
    // The design is clamped by catDesign and the frame here, each on its own: design 1 with frame
    // 5 gives the loaf's carried frame.
    return catDesign(design).frames[std::size_t(std::clamp(frame, 0, 2))];
}

}  // namespace wumble
