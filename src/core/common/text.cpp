/*
 * Counts, cuts, searches and replaces in UTF-8 text by character instead of by byte. CharSize
 * decides where a character ends, and the other position functions step with it from the start of
 * the text, so their cost grows with its length. Positions count from 1. A byte that begins no
 * valid sequence counts as a character of its own, so malformed text is walked to its end and its
 * bytes are kept.
 */
#include "common/text.h"

#include <algorithm>

namespace kamiba {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Byte offset just after count characters counted from byte offset from; s.size() when s ends first.
std::size_t SkipChars(std::string_view s, std::size_t from, std::size_t count) {
    std::size_t off = from;
    for (std::size_t i = 0; i < count && off < s.size(); ++i) off += CharSize(s, off);
    return off;
}

}  // namespace

std::size_t CharSize(std::string_view s, std::size_t offset) {
    if (offset >= s.size()) return 0;
    const auto b0 = static_cast<unsigned char>(s[offset]);
    if (b0 < 0x80) return 1;
    std::size_t need = 0;
    // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF, so every
    // sequence accepted here is one that a UTF-8 decoder accepts too.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text falls apart into single bytes: E3 81 counts as two
    // characters.
    if (offset + need >= s.size()) return 1;
    const auto b1 = static_cast<unsigned char>(s[offset + 1]);
    if (b1 < lo || b1 > hi) return 1;
    for (std::size_t i = 2; i <= need; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[offset + i]))) return 1;
    }
    return need + 1;
}

std::size_t CharLength(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t off = 0; off < s.size(); off += CharSize(s, off)) ++n;
    return n;
}

// Position 0 is taken as 1, and a position past the end gives s.size(), which substr still
// accepts.
std::size_t ByteOffsetOfChar(std::string_view s, std::size_t pos) {
    if (pos <= 1) return 0;
    return SkipChars(s, 0, pos - 1);
}

std::string CharMid(std::string_view s, std::size_t start, std::size_t count) {
    const std::size_t begin = ByteOffsetOfChar(s, start);
    const std::size_t end = SkipChars(s, begin, count);
    return std::string(s.substr(begin, end - begin));
}

std::string CharLeft(std::string_view s, std::size_t count) {
    return std::string(s.substr(0, SkipChars(s, 0, count)));
}

std::string CharRight(std::string_view s, std::size_t count) {
    const std::size_t length = CharLength(s);
    if (count >= length) return std::string(s);
    // With 5 characters and a count of 2 the cut is at character 4; a count of 0 gives the
    // position past the end and so an empty text.
    return std::string(s.substr(ByteOffsetOfChar(s, length - count + 1)));
}

std::size_t CharFind(std::string_view s, std::string_view needle, std::size_t start) {
    if (start == 0) start = 1;
    std::size_t off = ByteOffsetOfChar(s, start);
    std::size_t pos = start;
    // An empty needle is found at start itself, up to just past the last character: in "abc" start
    // 4 gives 4, start 5 gives 0.
    if (needle.empty()) return CharLength(s) + 1 >= start ? start : 0;
    // Byte matches are only taken where a character begins: a needle that starts with a stray
    // continuation byte must not match inside a character.
    while (off < s.size()) {
        const std::size_t hit = s.find(needle, off);
        if (hit == std::string_view::npos) return 0;
        // Steps to the hit by whole characters to keep pos in line with off. If off passes the
        // hit, the match began inside a character, and the search goes on from the next boundary.
        while (off < hit) {
            off += CharSize(s, off);
            ++pos;
        }
        if (off == hit) return pos;
    }
    return 0;
}

std::string CharAt(std::string_view s, std::size_t pos) {
    if (pos == 0) return {};
    const std::size_t off = ByteOffsetOfChar(s, pos);
    // Past the end CharSize gives 0, so the result is empty.
    return std::string(s.substr(off, CharSize(s, off)));
}

std::string ReplaceCharAt(std::string_view s, std::size_t pos, std::string_view ch) {
    if (pos == 0 || ch.empty()) return std::string(s);
    const std::size_t off = ByteOffsetOfChar(s, pos);
    if (off >= s.size()) return std::string(s);
    std::string out;
    out.reserve(s.size() + 4);
    out.append(s.substr(0, off));
    // Takes just the first character of ch, which may differ in byte length from the one it
    // replaces.
    out.append(ch.substr(0, CharSize(ch, 0)));
    out.append(s.substr(off + CharSize(s, off)));
    return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t off = 0;
    for (std::size_t hit = s.find(from); hit != std::string_view::npos; hit = s.find(from, off)) {
        out.append(s.substr(off, hit - off));
        out.append(to);
        // Goes on after the match and never reads the inserted text again, so a to that contains
        // from cannot loop. "aaa" with "aa" replaced by "b" gives "ba".
        off = hit + from.size();
    }
    out.append(s.substr(off));
    return out;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return out;
}

}  // namespace kamiba
