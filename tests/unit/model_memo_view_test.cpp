// Every command and event leaves each memo window showing its record: the one path that tells windows
// their records (ShowMemoParts) is the only way there, so a part a command forgets shows here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "app/reach.h"
#include "fake/memo_fixture.h"
#include "model/memo_set.h"
#include "model/memo_view.h"
#include "placement/placement.h"

namespace kamiba {
namespace {

std::string PartName(MemoPart part) {
    static const std::pair<MemoPart, const char*> kNames[] = {
        {MemoPart::Place, "place"},
        {MemoPart::Content, "content"},
        {MemoPart::BackColour, "back colour"},
        {MemoPart::Font, "font"},
        {MemoPart::TextColour, "text colour"},
        {MemoPart::Alignment, "alignment"},
        {MemoPart::Text, "text"},
        {MemoPart::Picture, "picture"},
    };
    for (const auto& [named, name] : kNames) {
        if (named == part) return name;
    }
    return "part " + std::to_string(static_cast<unsigned>(part));
}

std::string Describe(MemoParts parts) {
    std::string names;
    for (const MemoPart part : kMemoPartList) {
        if (!parts.Has(part)) continue;
        if (!names.empty()) names += ", ";
        names += PartName(part);
    }
    return names.empty() ? "nothing" : names;
}

// One record of the settings file with every field given.
std::string FullRecord(const std::string& options, int left, int top, int width, int height,
                       const std::string& text, const std::string& font, int points, bool bold, Rgb back,
                       Rgb fore, const std::string& picture) {
    return "\"" + options + "\"," + std::to_string(top) + "," + std::to_string(left) + "," +
           std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(width - 90) + "," +
           std::to_string(height - 90) + ",\"" + text + "\",\"" + font + "\"," + std::to_string(points) +
           "," + (bold ? "1" : "0") + ",0," + std::to_string(back) + "," + std::to_string(fore) + ",\"" +
           picture + "\"\r\n";
}

const std::string kPictureA = "/pictures/a.bmp";
const std::string kPictureB = "/pictures/b.bmp";
const std::string kPictureChosen = "/pictures/chosen.bmp";

// Four memos, each differing from a window never told anything in every part: a plain one, a
// blinking macro memo, a clock and a centred one, each with a picture. Slot 0 is the one commands
// work on. A new part of the view needs a value here that an untold window does not show.
const std::vector<std::string> kRecords = {
    FullRecord("0001000000", 900, 600, 3000, 1500, "一つ目", "IPAGothic", 9, true, 8454143, 255, kPictureA),
    FullRecord("0012000000", 4200, 600, 2400, 1200, "$(日時,yyyy/mm/dd hh:mm (ddd))$$(点滅)$", "IPAMincho",
               12, false, 16777088, 32768, kPictureA),
    FullRecord("0201000000", 900, 3000, 3600, 900, "", "IPAGothic", 10, false, 12648384, 8388608, kPictureB),
    FullRecord("0002000000", 5000, 3500, 2000, 2000, "四つ目", "IPAPGothic", 14, true, 65535, 128, kPictureB),
};

class WindowFollowsRecord : public MemoFixture {
protected:
    // The records, copies times over.
    void StartMemos(int copies = 1) {
        platform.pictures[kPictureA] = TwipSize{1200, 900};
        platform.pictures[kPictureB] = TwipSize{600, 1500};
        platform.pictures[kPictureChosen] = TwipSize{2400, 600};
        std::string file;
        for (int i = 0; i < copies; ++i) {
            for (const std::string& r : kRecords) file += r;
        }
        WriteSettings(file);
        ASSERT_TRUE(Start());
    }

    // Answers for whatever a command asks: every dialog, prompt and the clipboard give something new.
    void QueueAnswers() {
        for (int i = 0; i < 2; ++i) {
            platform.fontAnswers.push_back(
                FontChoice{MemoFont{"IPAexGothic", 16, true, true, true, true}, 0x123456});
            platform.colorAnswers.push_back(Rgb{0x00AA55});
            platform.fileAnswers.push_back(kPictureChosen);
            platform.inputAnswers.push_back("1999/12");
        }
        platform.clipboard = "クリップボード";
    }

    // The place at the screen's pixels: a drag places a window in pixels, and its record takes the
    // first twip of the pixel.
    TwipRect AtPixels(const TwipRect& r) const {
        const TwipsPerPixel x = platform.twipsPerPixelX;
        const TwipsPerPixel y = platform.twipsPerPixelY;
        return TwipRect{x.ToTwips(x.ToPixels(r.left)), y.ToTwips(y.ToPixels(r.top)),
                        x.ToTwips(x.ToPixels(r.width)), y.ToTwips(y.ToPixels(r.height))};
    }

    MemoView RecordView(const Memo& m) const {
        MemoView v = ViewOf(m);
        v.place = AtPixels(v.place);
        return v;
    }

    MemoView WindowView(const FakeMemoWindow& w) const {
        MemoView v;
        v.place = AtPixels(w.geometry);
        if (w.placedInPixels && w.pixelGeometry) {
            const PixelRect& px = *w.pixelGeometry;
            const TwipsPerPixel x = platform.twipsPerPixelX;
            const TwipsPerPixel y = platform.twipsPerPixelY;
            v.place = TwipRect{x.ToTwips(px.left), y.ToTwips(px.top), x.ToTwips(px.right - px.left),
                               y.ToTwips(px.bottom - px.top)};
        }
        v.content = w.contentRect;
        v.backColour = w.backColor;
        v.font = w.font;
        v.textColour = w.textColor;
        v.alignment = w.alignment;
        v.text = w.text;
        v.picture = w.picture;
        return v;
    }

    // Every memo in use shows its record.
    void ExpectWindowsShowRecords(const std::string& when) {
        int memos = 0;
        ForEachMemoInUse(*program, [&](int slot, const Memo& m) {
            ++memos;
            ASSERT_NE(m.window, nullptr) << when << ": memo " << slot << " has no window";
            const FakeMemoWindow* w = Window(slot);
            ASSERT_NE(w, nullptr) << when << ": memo " << slot;
            const MemoView record = RecordView(m);
            const MemoView shown = WindowView(*w);
            const MemoParts differ = DifferingParts(record, shown);
            EXPECT_TRUE(differ.Empty()) << when << ": the window of memo " << slot
                                        << " does not show the record's " << Describe(differ);
            EXPECT_TRUE(record == shown) << when << ": memo " << slot << " differs in a field no part names";
        });
        EXPECT_GT(memos, 0) << when;
    }
};

TEST_F(WindowFollowsRecord, EachRecordDiffersFromAWindowNeverToldInEveryPart) {
    // Without this a part that no command sends would pass unseen: a window that was never told it
    // would show the record already.
    StartMemos();
    const FakeMemoWindow untold(-1, std::make_shared<std::vector<FakeMemoWindow*>>());
    for (int slot = 0; slot < static_cast<int>(kRecords.size()); ++slot) {
        const MemoParts differ = DifferingParts(RecordView(MemoAt(slot)), WindowView(untold));
        EXPECT_EQ(differ, kAllMemoParts) << "memo " << slot << " shows only " << Describe(differ)
                                         << " differently from a window never told anything";
    }
    ExpectWindowsShowRecords("after the start-up");
}

// A command that changes places tells the windows their places alone, and a drag or a resize of one
// memo tells no other window anything, however many memos there are.
TEST_F(WindowFollowsRecord, APlaceChangedTellsThePlaceAloneAndOnlyToTheMemosItMoves) {
    struct Row {
        const char* name;
        std::function<void()> run;
        bool onlyMemo0;
    };
    const Row rows[] = {
        {"a drag of the text",
         [this] {
             DragLabel(0, 300, 300, {{900, 600}});
         },
         true},
        {"a resize by the right bottom corner",
         [this] {
             DragBand(0, 2990, 1490, {{3600, 2000}});
         },
         true},
        {"an arrangement", [this] { OnMenuCommand(*program, MenuItem::M_FILE_NARABI_LN); }, false},
        {"one width for all", [this] { OnMenuCommand(*program, MenuItem::M_FILE_NARABI_W); }, false},
    };
    StartMemos(25);
    const int memos = CountMemos(*program);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        program->CurrentMemo = 0;
        struct Told {
            int calls, texts, colours;
        };
        std::vector<Told> before;
        for (int slot = 0; slot < memos; ++slot) {
            const FakeMemoWindow& w = *Window(slot);
            before.push_back(Told{w.calls, w.textSets, w.colourSets});
        }
        row.run();
        EXPECT_NE(Window(0)->calls, before[0].calls) << "memo 0 is told its new place";
        for (int slot = 0; slot < memos; ++slot) {
            const FakeMemoWindow& w = *Window(slot);
            const Told& was = before[static_cast<std::size_t>(slot)];
            EXPECT_EQ(w.textSets, was.texts) << "memo " << slot << " was told its text again";
            EXPECT_EQ(w.colourSets, was.colours) << "memo " << slot << " was told its colours again";
            if (row.onlyMemo0 && slot != 0) {
                EXPECT_EQ(w.calls, was.calls) << "memo " << slot << " was told something";
            }
        }
        ExpectWindowsShowRecords(row.name);
    }
}

// Every row of the command table, on the memos alone and with the editor open over memo 0.
class EveryCommand : public WindowFollowsRecord,
                     public ::testing::WithParamInterface<std::tuple<CommandRow, bool>> {};

TEST_P(EveryCommand, LeavesEveryWindowShowingItsRecord) {
    const auto& [row, editorOpen] = GetParam();
    StartMemos();
    program->CurrentMemo = 0;
    PushUndoCopy(*program);
    if (editorOpen) {
        OnLabelDoubleClick(*program, 0);
        platform.editor.SetText("書き直した");
    }
    QueueAnswers();
    OnMenuCommand(*program, row.item);
    ExpectWindowsShowRecords("after the command");
    // What a command leaves to the next refresh (a macro switched on) shows then.
    platform.now.minute += 1;
    OnTick(*program);
    ExpectWindowsShowRecords("after the next tick");
}

INSTANTIATE_TEST_SUITE_P(CommandTable, EveryCommand,
                         ::testing::Combine(::testing::ValuesIn(CommandTable().begin(), CommandTable().end()),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CommandRow, bool>>& row) {
                             return std::string(MenuEntryOf(std::get<0>(row.param).item).name) +
                                    (std::get<1>(row.param) ? "_overTheEditor" : "");
                         });

// The events that change memos outside the menu commands.
class EveryEvent;

struct EventRow {
    const char* name;
    void (*run)(EveryEvent&);
};

class EveryEvent : public WindowFollowsRecord, public ::testing::WithParamInterface<EventRow> {
public:
    Program& P() { return *program; }
    FakePlatform& Fake() { return platform; }
    void DragText(int x, int y, const std::vector<std::pair<int, int>>& moves) { DragLabel(0, x, y, moves); }
    void DragEdge(int x, int y, const std::vector<std::pair<int, int>>& moves) { DragBand(0, x, y, moves); }
    void Behind(const std::string& file) { ChangeBehind(file); }
};

const EventRow kEvents[] = {
    {"aTickAMinuteLater",
     [](EveryEvent& t) {
         t.Fake().now.minute += 1;
         OnTick(t.P());
     }},
    {"aDragOfTheText",
     [](EveryEvent& t) {
         t.DragText(300, 300, {{900, 600}});
     }},
    {"aResizeByTheRightBottomCorner",
     [](EveryEvent& t) {
         t.DragEdge(2990, 1490, {{3600, 2000}});
     }},
    {"aResizeByTheLeftTopCorner",
     [](EveryEvent& t) {
         t.DragEdge(10, 10, {{-600, -300}});
     }},
    {"aTextFileDropped",
     [](EveryEvent& t) {
         t.P().AcceptDroppedFiles = true;
         t.Fake().files["/drop/note.txt"] = "落とした文字";
         OnFilesDropped(t.P(), 0, {"/drop/note.txt"});
     }},
    {"aPictureDropped",
     [](EveryEvent& t) {
         t.P().AcceptDroppedFiles = true;
         OnFilesDropped(t.P(), 0, {kPictureChosen});
     }},
    {"aMemoFromOutside", [](EveryEvent& t) { AddMemoFromText(t.P(), "外から"); }},
    {"aMemoFromTheClipboard", [](EveryEvent& t) { NewMemoFromClipboard(t.P()); }},
    {"everyMemoHiddenAndShown",
     [](EveryEvent& t) {
         HideAllMemos(t.P());
         ShowAllMemos(t.P());
     }},
    {"theFileChangedElsewhere",
     [](EveryEvent& t) {
         // Memo 0 changed in every part, memo 3 gone, a new memo.
         std::string file = FullRecord("0002000000", 1500, 900, 2500, 1800, "よそで書いた", "IPAMincho", 20,
                                       false, 4210752, 16777215, kPictureChosen);
         file += kRecords[1] + kRecords[2];
         file +=
             FullRecord("0000000000", 300, 300, 1800, 900, "新しい", "IPAGothic", 9, false, 8454143, 0, "");
         t.Behind(file);
     }},
    {"theEditorOpenedAndClosed",
     [](EveryEvent& t) {
         OnLabelDoubleClick(t.P(), 3);
         t.Fake().editor.SetText("閉じて捨てた");
         OnEditorClosed(t.P(), false);
     }},
};

TEST_P(EveryEvent, LeavesEveryWindowShowingItsRecord) {
    StartMemos();
    program->CurrentMemo = 0;
    QueueAnswers();
    GetParam().run(*this);
    ExpectWindowsShowRecords(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Events, EveryEvent, ::testing::ValuesIn(kEvents),
                         [](const ::testing::TestParamInfo<EventRow>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace kamiba
