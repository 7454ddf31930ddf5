// SPDX-License-Identifier: MIT
#pragma once
// Fill colours in their text forms ("#rrggbb", "#rgb", "rgba(r,g,b,a)"),
// parsed at compile time so the drawing code can keep the text a designer
// wrote while paying nothing for it at run time.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wumble {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    double a = 1.0;  // 0..1

    constexpr bool operator==(const Color&) const = default;
    constexpr bool opaque() const { return a >= 1.0; }
};

namespace detail {

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr void skipSpaces(std::string_view s, std::size_t& i)
{
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// A decimal number such as "255", ".6", "0.55" or "1".
constexpr std::optional<double> number(std::string_view s, std::size_t& i)
{
    skipSpaces(s, i);
    double v = 0;
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        // Digits as one integer divided once, so ".6" is the same double as 0.6.
        double frac = 0, scale = 1;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            frac = frac * 10 + (s[i] - '0');
            scale *= 10;
            ++i;
            any = true;
        }
        v += frac / scale;
    }
    skipSpaces(s, i);
    if (!any)
        return std::nullopt;
    return v;
}

}  // namespace detail

constexpr std::optional<Color> parseColor(std::string_view s)
{
    using namespace detail;
    if (s.size() == 7 && s[0] == '#') {
        int d[6] = {};
        for (int k = 0; k < 6; ++k) {
            d[k] = hexDigit(s[1 + k]);
            if (d[k] < 0)
                return std::nullopt;
        }
        return Color{std::uint8_t(d[0] * 16 + d[1]), std::uint8_t(d[2] * 16 + d[3]),
                     std::uint8_t(d[4] * 16 + d[5]), 1.0};
    }
    if (s.size() == 4 && s[0] == '#') {
        int d[3] = {};
        for (int k = 0; k < 3; ++k) {
            d[k] = hexDigit(s[1 + k]);
            if (d[k] < 0)
                return std::nullopt;
        }
        return Color{std::uint8_t(d[0] * 17), std::uint8_t(d[1] * 17), std::uint8_t(d[2] * 17), 1.0};
    }
    if (s.starts_with("rgba(") && s.ends_with(")")) {
        std::size_t i = 5;
        double v[4] = {};
        for (int k = 0; k < 4; ++k) {
            auto n = number(s, i);
            if (!n)
                return std::nullopt;
            v[k] = *n;
            const char sep = k < 3 ? ',' : ')';
            if (i >= s.size() || s[i] != sep)
                return std::nullopt;
            ++i;
        }
        if (i != s.size())
            return std::nullopt;
        for (int k = 0; k < 3; ++k)
            if (v[k] > 255 || v[k] != static_cast<double>(static_cast<int>(v[k])))
                return std::nullopt;
        if (v[3] > 1)
            return std::nullopt;
        return Color{std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]), v[3]};
    }
    return std::nullopt;
}

// C("#c39a76"): a colour literal checked by the compiler.
consteval Color C(std::string_view s)
{
    const auto c = parseColor(s);
    if (!c)
        throw "not a colour";  // a compile-time error in a consteval call
    return *c;
}

}  // namespace wumble
