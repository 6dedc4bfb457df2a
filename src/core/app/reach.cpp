/*
 * Brings memos in from outside the editor and gives them out again as text. Incoming text is first
 * checked and normalised by CheckIncomingText; AddMemoFromText then finds a free place, fills a
 * slot, marks and saves the record, and only after that makes the window. It does not check the
 * text itself, so callers pass text that has been through the check. Listing, export and search
 * read the memos without changing them. Whether the editor is visible decides the place of a new
 * memo and whether menus and topmost flags are refreshed, so an edit in progress is left
 * undisturbed.
 */
#include "app/reach.h"

#include <algorithm>
#include <cstdlib>

#include "app/editor.h"
#include "common/cp932.h"
#include "common/text.h"
#include "common/title.h"
#include "model/memo_set.h"
#include "placement/placement.h"
#include "store/option_string.h"

namespace kamiba {

namespace {

// Line breaks of any kind as the memos keep them, CR LF.
std::string WithCrLf(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // CR LF, a lone CR and a lone LF each count as one break, so "a\rb\nc" gets two CR LF and text
    // that already has CR LF comes out unchanged.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// The memo's lines as separate strings, CR LF taken as one break.
std::vector<std::string_view> Lines(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop runs one past the end so that the last line is stored too. The result therefore has
    // at least one entry: empty text gives one empty line, and "a" with a break after it gives "a"
    // and an empty line. The views point into the argument and must not outlive it.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\r' || s[i] == '\n') {
            lines.push_back(s.substr(start, i - start));
            if (i < s.size() && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    return lines;
}

std::vector<std::string> SearchWords(std::string_view query) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < query.size();) {
        // At least one byte is taken, so the loop moves on even if the character size comes back
        // as 0.
        const std::size_t n = std::max<std::size_t>(1, CharSize(query, i));
        const std::string_view ch = query.substr(i, n);
        // The three-byte sequence is the full-width space U+3000, which separates words just as
        // the ASCII blanks do.
        if (ch == " " || ch == "\t" || ch == "\r" || ch == "\n" || ch == "\xE3\x80\x80") {
            if (!word.empty()) words.push_back(UpperAscii(word));
            word.clear();
        } else {
            word += ch;
        }
        i += n;
    }
    if (!word.empty()) words.push_back(UpperAscii(word));
    return words;
}

// Rectangles that only touch along an edge do not overlap.
bool Overlap(const TwipRect& a, const TwipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// Edges count as inside: a rectangle exactly as large as the area fits.
bool Inside(const TwipRect& r, const TwipRect& area) {
    return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.left + area.width &&
           r.top + r.height <= area.top + area.height;
}

// How many places of the cascade a memo from outside tries before it takes the first one.
constexpr int kCascadePlaces = 256;

}  // namespace

TwipRect PlaceFromOutside(Program& p) {
    const EditorWindow& editor = p.platform.Editor();
    const bool editing = editor.IsVisible();
    // While the editor is open its margins stay as its opening measured them: the edit goes on.
    const TwipRect first = editing ? PlaceBelowEditor(p) : NewMemoPlace(p);
    const TwipRect shown = editor.Geometry();
    const TwipRect area = p.platform.PrimaryAvailableRect();
    // A step of at least 1 keeps the cascade moving and the distance test below meaningful; with a
    // step of 0 no memo would ever block a place.
    const int stepX = std::max(1, p.NewMemoOffsetX);
    const int stepY = std::max(1, p.NewMemoOffsetY);
    const auto free = [&](const TwipRect& r) {
        if (!Inside(r, area) || (editing && Overlap(r, shown))) return false;
        return !AnyMemoInUse(p, [&](const Memo& m) {
            // A place is taken when a memo's corner is less than one step away in both directions.
            // With steps of 300 and a memo at 1000, 1000, the corner 1299, 1299 is taken and 1300,
            // 1300 is free.
            return std::abs(m.left - r.left) < stepX && std::abs(m.top - r.top) < stepY;
        });
    };
    TwipRect r = first;
    int column = 0;
    for (int i = 0; i < kCascadePlaces; ++i) {
        if (free(r)) return r;
        r.left += stepX;
        r.top += stepY;
        if (r.left + r.width > area.left + area.width || r.top + r.height > area.top + area.height) {
            // Past the bottom or the right edge the cascade starts again at the top, a step further right.
            ++column;
            // With the area's left at 0 and a step of 300, the first restart is at 300 and the
            // second at 600.
            r.left = area.left + column * stepX;
            r.top = area.top;
            // Further columns would lie even further right, so the search ends once one does not
            // fit in width.
            if (r.left + r.width > area.left + area.width) break;
        }
    }
    // Nothing was free: the first place is used even if it covers a memo or lies partly outside
    // the area.
    return first;
}

CheckedText CheckIncomingText(std::string_view bytes) {
    // A character is at most four bytes: anything longer is refused before it is looked at.
    if (bytes.size() > kMaxIncomingTextChars * 4) return {TextRefusal::TooLong, {}};
    if (!IsValidUtf8(bytes)) return {TextRefusal::InvalidUtf8, {}};
    if (bytes.find('\0') != std::string_view::npos) return {TextRefusal::NulCharacter, {}};
    // Characters are counted only once the bytes are known to be valid UTF-8. This catches texts
    // that pass the byte limit, such as ASCII one character over the maximum. The count precedes
    // the line break conversion, so a lone LF counts as one character though it is kept as two.
    if (CharLength(bytes) > kMaxIncomingTextChars) return {TextRefusal::TooLong, {}};
    return {TextRefusal::None, ReplaceDoubleQuotes(WithCrLf(bytes))};
}

std::string RefusalMessage(TextRefusal refusal) {
    switch (refusal) {
        case TextRefusal::None:
            return {};
        case TextRefusal::InvalidUtf8:
            return "the text is not valid UTF-8";
        case TextRefusal::NulCharacter:
            return "the text holds a NUL character";
        case TextRefusal::TooLong:
            return "the text is longer than a memo holds (" + std::to_string(kMaxIncomingTextChars) +
                   " characters)";
    }
    return {};
}

// CurrentMemo is left alone, unlike in PasteMemoCommand, so an open editor still applies to the
// memo it was opened on. The new memo takes the font and colours the editor holds at the moment.
int AddMemoFromText(Program& p, const std::string& text,
                    const std::function<void(int, const FileResult&)>& saved) {
    const TwipRect place = PlaceFromOutside(p);
    const int slot = FindFreeMemoSlot(p);
    Memo& m = SlotMemo(p, slot);
    m.tag = std::to_string(slot);
    SetMemoGeometry(m, place);
    m.label1.tag = std::string(kDefaultOptions);
    m.label1.caption = text;
    m.label1.font = EditorFont(p);
    m.label1.foreColor = p.Editor.foreColor;
    m.backColor = p.Editor.backColor;
    // The file needs only the fields, not the window; only the new record is new in it.
    MarkMemoChanged(p, slot);
    // The lambda holds its own copies of the callback and the slot, so it does not depend on this
    // call's locals. An empty callback is skipped, since calling an empty std::function throws.
    SaveMarkedMemos(p, [saved, slot](const FileResult& result) {
        if (saved) saved(slot, result);
    });
    SyncMemoWindow(p, slot);
    m.window->Show();
    // While the editor is open its commands keep the states its opening gave them, and no memo
    // stays above it.
    if (!p.platform.Editor().IsVisible()) {
        UpdateMemoMenus(p);
        ApplyTopmostFlags(p);
    }
    m.window->Repaint();
    return slot;
}

int AddMemoAtStart(Program& p, const std::string& text,
                   const std::function<void(int, const FileResult&)>& saved) {
    // The editor must be hidden before the memo is added: AddMemoFromText would otherwise take it
    // for an edit in progress, keep clear of its rectangle and skip the menu and topmost updates.
    if (CountMemos(p) == 0) p.platform.Editor().Hide();
    return AddMemoFromText(p, text, saved);
}

std::vector<MemoListing> ListMemos(const Program& p) {
    std::vector<MemoListing> out;
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        // The source stays empty while the memo's macro is off, and ExportMarkdown then leaves out
        // the macro section.
        out.push_back(MemoListing{slot, TwipRect{m.left, m.top, m.width, m.height}, m.label1.caption,
                                  MacroOn(m) ? m.label2.caption : std::string()});
    });
    return out;
}

std::string ListingLine(const MemoListing& memo) {
    std::string line = std::to_string(memo.slot) + '\t' + std::to_string(memo.rect.left) + '\t' +
                       std::to_string(memo.rect.top) + '\t' + std::to_string(memo.rect.width) + '\t' +
                       std::to_string(memo.rect.height) + '\t';
    const std::string_view t = memo.text;
    // Breaks, tabs and backslashes are escaped so that a memo stays on one line with six
    // tab-separated fields. Doubling the backslash keeps a typed backslash and n distinct from a
    // real line break.
    for (std::size_t i = 0; i < t.size(); ++i) {
        switch (t[i]) {
            case '\r':
                if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
                line += "\\n";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\\':
                line += "\\\\";
                break;
            default:
                line += t[i];
        }
    }
    return line;
}

namespace {

// The text in a fence longer than any run of backticks in it.
std::string Fenced(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // A text whose longest run is three backticks gets a fence of four, so nothing inside can
    // close it early.
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    std::string out = fence + '\n';
    for (std::string_view line : Lines(text)) {
        out += line;
        out += '\n';
    }
    return out + fence + '\n';
}

}  // namespace

std::string ExportMarkdown(const std::vector<MemoListing>& memos) {
    std::string out;
    for (const MemoListing& memo : memos) {
        if (!out.empty()) out += '\n';
        out += "## メモ " + std::to_string(memo.slot) + "\n\n" + Fenced(memo.text);
        if (!memo.source.empty()) out += "\nマクロ:\n\n" + Fenced(memo.source);
    }
    return out;
}

std::string FirstLineCaption(std::string_view text, std::size_t maxChars) {
    const std::string_view first = Lines(text).front();
    // Only spaces and tabs count as blank here; a line of full-width spaces is returned as it is.
    if (first.find_first_not_of(" \t") == std::string_view::npos) return "（空）";
    if (CharLength(first) <= maxChars) return std::string(first);
    // The ellipsis comes on top of maxChars: with a limit of 10, a line of 12 characters gives 11.
    return CharLeft(first, maxChars) + "…";
}

std::vector<int> FindMemos(const Program& p, std::string_view query) {
    const std::vector<std::string> words = SearchWords(query);
    std::vector<int> found;
    // Without this, all_of over no words would be true and every memo would match.
    if (words.empty()) return found;
    ForEachMemoInUse(p, [&](int slot, const Memo& m) {
        const std::string shown = UpperAscii(m.label1.caption);
        const std::string own = MacroOn(m) ? UpperAscii(m.label2.caption) : std::string();
        // Every word must occur, but each may be in either text: one word in the shown text and
        // another in the macro source is a match. Only ASCII letters are compared without regard
        // to case.
        const bool all = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
            return shown.find(w) != std::string::npos || own.find(w) != std::string::npos;
        });
        if (all) found.push_back(slot);
    });
    return found;
}

void ShowEditorForNewMemo(Program& p) {
    if (CountMemos(p) == 0) {
        p.platform.Editor().Show();
        return;
    }
    if (!SlotInUse(p, p.CurrentMemo)) {
        ForEachMemoInUse(p, [&](int slot, const Memo&) {
            // The first memo visited becomes current; after that the slot is in use and the later
            // ones change nothing. NewMemoCommand needs such a memo to take place, font and
            // colours from.
            if (!SlotInUse(p, p.CurrentMemo)) p.CurrentMemo = slot;
        });
    }
    p.LastMouseShift = 0;
    NewMemoCommand(p);
    p.DragState = DragStage::Idle;
}

// Returns the new memo's slot, or -1 after telling the user why none was made.
int NewMemoFromClipboard(Program& p) {
    const std::string text = p.platform.ClipboardText();
    if (text.empty()) {
        ShowInformation(p, "クリップボードに文字がありません。");
        return -1;
    }
    const CheckedText checked = CheckIncomingText(text);
    if (checked.refusal != TextRefusal::None) {
        ShowInformation(p, checked.refusal == TextRefusal::TooLong
                               ? "クリップボードの文字が長すぎて、メモにできません。"
                               : "クリップボードの文字はメモにできません。");
        return -1;
    }
    return AddMemoFromText(p, checked.text);
}

void HideAllMemos(Program& p) {
    p.MemosHidden = true;
    // Only the windows are hidden; the records stay in use, so listing and search still find them.
    ForEachMemoInUse(p, [](int, Memo& m) {
        if (m.window) m.window->Hide();
    });
}

void ShowAllMemos(Program& p) {
    p.MemosHidden = false;
    ForEachMemoInUse(p, [](int, Memo& m) {
        if (m.window) m.window->Show();
    });
    // The memos come back under an open editor: it goes on top again.
    if (p.platform.Editor().IsVisible()) {
        p.platform.Editor().Show();
    } else {
        ApplyTopmostFlags(p);
    }
}

std::vector<int> SearchMemosCommand(Program& p) {
    const std::optional<std::string> query =
        p.platform.InputPrompt("探す言葉を入れてください。", std::string(kProgramTitle), "");
    // A cancelled prompt or a query of blanks alone ends without a message, unlike a search that
    // finds nothing; the caller gets an empty list in both cases.
    if (!query || SearchWords(*query).empty()) return {};
    std::vector<int> found = FindMemos(p, *query);
    if (found.empty()) ShowInformation(p, "「" + *query + "」を含むメモはありません。");
    return found;
}

}  // namespace kamiba
