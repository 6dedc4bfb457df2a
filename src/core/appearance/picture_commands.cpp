#include "appearance/picture_commands.h"

#include <cmath>
#include <limits>

#include "design/window_design.h"
#include "model/memo_set.h"
#include "model/picture.h"

namespace kamiba {

// The four formats old settings files name, then the modern ones, then each old format alone. The
// first entry keeps its old text and also takes the modern formats: every picture the program shows.
const std::string_view kPictureFileFilter =
    "すべてのグラフィック(*.bmp;*.rle;*.ico;*.wmf)|*.bmp;*.rle;*.ico;*.wmf;*.png;*.jpg;*.jpeg;*.gif|"
    "その他のグラフィック(*.png;*.jpg;*.jpeg;*.gif)|*.png;*.jpg;*.jpeg;*.gif|"
    "Windows ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|"
    "Windows ﾒﾀﾌｧｲﾙ(*.wmf)|*.wmf|"
    "Windows RLE(*.rle)|*.rle|"
    "Windows ｱｲｺﾝﾟ(*.ico)|*.ico|";

namespace {

using design::kBand;

// A length in whole twips; a picture of extreme proportions cannot make it overflow.
std::int32_t RoundTwips(double v) {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (!(v > 0)) return 0;
    if (v >= kMax) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::lround(v));
}

// Loads the current memo's picture again for its own size; false when there is none to work from.
// A file that has gone since is forgotten, and that is saved. The window hears of the picture with
// the new size (ResizeMemo), or at once when there is none.
bool ReloadForSize(Program& p, Memo& m) {
    if (m.image1.tag.empty()) return false;
    if (!ReadMemoPicture(p, p.CurrentMemo) || m.image1.width <= 0 || m.image1.height <= 0) {
        ShowMemoParts(m, MemoPart::Picture);
        if (m.image1.tag.empty()) SaveAllMemos(p);
        return false;
    }
    return true;
}

// The picture is read again at the memo's new size, once.
void ResizeMemo(Program& p, Memo& m, std::int32_t width, std::int32_t height) {
    SetMemoGeometry(m, TwipRect{m.left, m.top, width, height});
    ShowMemoParts(m, kMemoGeometry | MemoPart::Picture);
    SaveAllMemos(p);
}

}  // namespace

void SetPictureCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m) return;
    const std::optional<std::string> chosen =
        p.platform.FileOpenDialog("", std::string(kPictureFileFilter), m->image1.tag);
    if (!chosen || chosen->empty()) return;
    m->image1.tag = *chosen;
    LoadMemoPicture(p, p.CurrentMemo);
    SaveAllMemos(p);
}

void ClearPictureCommand(Program& p) {
    if (!CurrentMemoInUse(p)) return;
    ClearMemoPicture(p, p.CurrentMemo);
    SaveAllMemos(p);
}

void PictureSizeCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m || !ReloadForSize(p, *m)) return;
    const std::int32_t w = RoundTwips(static_cast<double>(m->image1.width) + 2 * kBand);
    const std::int32_t h = RoundTwips(static_cast<double>(m->image1.height) + 2 * kBand);
    ResizeMemo(p, *m, w, h);
}

void FitPictureWidthCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m || !ReloadForSize(p, *m)) return;
    const double r = static_cast<double>(m->image1.height) / m->image1.width;
    ResizeMemo(p, *m, m->width, RoundTwips(m->width * r));
}

void FitPictureHeightCommand(Program& p) {
    Memo* m = CurrentMemoInUse(p);
    if (!m || !ReloadForSize(p, *m)) return;
    const double r = static_cast<double>(m->image1.width) / m->image1.height;
    ResizeMemo(p, *m, RoundTwips(m->height * r), m->height);
}

}  // namespace kamiba
