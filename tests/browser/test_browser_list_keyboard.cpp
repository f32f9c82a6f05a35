// The file list's keyboard rules: where the moving keys go, select all, and type-ahead that
// starts over after a pause; and the view model selecting by them.
#include "BrowserTest.h"
#include "browser/ListKeyboard.h"

namespace {

using namespace std::chrono_literals;

// rowAfterKey takes the key, the current row (-1 for none) and the row count, and returns the new
// row or nothing. A current row of 9 in a list of five comes back to 4, and keys other than the
// moving ones give nothing.
TEST(ListKeyboard, movingKeysStayWithinTheList) {
    const struct {
        const char* name;
        int key;
        int current;
        int count;
        std::optional<int> row;
    } cases[] = {
        {"Down goes to the next row", Qt::Key_Down, 2, 5, 3},
        {"Down stops at the last row", Qt::Key_Down, 4, 5, 4},
        {"Down without a current row starts at the first", Qt::Key_Down, -1, 5, 0},
        {"Up goes to the row before", Qt::Key_Up, 2, 5, 1},
        {"Up stops at the first row", Qt::Key_Up, 0, 5, 0},
        {"Up without a current row starts at the first", Qt::Key_Up, -1, 5, 0},
        {"Home goes to the first row", Qt::Key_Home, 3, 5, 0},
        {"End goes to the last row", Qt::Key_End, -1, 5, 4},
        {"a current row past a shortened list comes back into it", Qt::Key_Down, 9, 5, 4},
        {"an empty list has no row", Qt::Key_Down, -1, 0, std::nullopt},
        {"other keys do not move", Qt::Key_Left, 2, 5, std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(rowAfterKey(item.key, item.current, item.count), item.row) << item.name;
    }
}

TEST(ListKeyboard, typeAheadCollectsLettersUntilAPause) {
    ManualClock clock;
    TypeAhead typeAhead(clock);
    EXPECT_EQ(typeAhead.type("D"), "D");
    // Two gaps of 900 ms add up to 1800 ms since the first letter, yet the word keeps growing
    // because each gap is shorter than the pause.
    clock.advance(900ms);
    EXPECT_EQ(typeAhead.type("o"), "Do");
    clock.advance(900ms);
    EXPECT_EQ(typeAhead.type("w"), "Dow") << "the pause counts from the latest letter";
    // A gap exactly equal to the pause is already enough to start a new word.
    clock.advance(TypeAhead::pause);
    EXPECT_EQ(typeAhead.type("v"), "v");
}

class ListKeysTest : public BrowserTest {
protected:
    ListKeysTest() { attach(); }
};

TEST_F(ListKeysTest, selectAllAnchorsAtTheFirstEntry) {
    viewModel.selectAll();
    EXPECT_EQ(selectedNames(), names());
    EXPECT_EQ(viewModel.selectionAnchorID(), entry(names().first()).path);
    // 12 is the size of all the entries together, taken in a single measurement.
    ASSERT_EQ(viewModel.selectedTotalSize(), 12) << "measured once, for everything";
    // Shift-click ranges from the anchor.
    viewModel.selectAt(1, Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), names().mid(0, 2));
}

// moveSelection takes the key, the current row and whether to extend, and returns the row reached
// or -1. Home from no row selects row 0, and Shift+End from row 0 then selects every row. Up from
// row 2 selects row 1 alone. Left returns -1 and leaves row 1 selected.
TEST_F(ListKeysTest, movingKeysSelectAndShiftExtendsFromTheAnchor) {
    EXPECT_EQ(viewModel.moveSelection(Qt::Key_Home, -1, false), 0);
    EXPECT_EQ(selectedNames(), names().mid(0, 1));
    EXPECT_EQ(viewModel.moveSelection(Qt::Key_End, 0, true), int(names().size()) - 1);
    EXPECT_EQ(selectedNames(), names());
    EXPECT_EQ(viewModel.moveSelection(Qt::Key_Up, 2, false), 1);
    EXPECT_EQ(selectedNames(), names().mid(1, 1));
    EXPECT_EQ(viewModel.moveSelection(Qt::Key_Left, 1, false), -1);
    EXPECT_EQ(selectedNames(), names().mid(1, 1)) << "other keys leave the selection";
}

TEST_F(ListKeysTest, typeAheadSelectsTheFirstNameWithThatBeginning) {
    // Matching ignores case: d finds DCIM at row 0, and adding o gives do, found at Download in
    // row 1. Adding x gives dox, which matches nothing and returns -1. After a pause, n starts a
    // new word and finds notes.txt at row 2.
    EXPECT_EQ(viewModel.typeAhead("d"), 0);
    EXPECT_EQ(selectedNames(), QStringList{"DCIM"});
    EXPECT_EQ(viewModel.typeAhead("o"), 1);
    EXPECT_EQ(selectedNames(), QStringList{"Download"});
    EXPECT_EQ(viewModel.typeAhead("x"), -1);
    EXPECT_EQ(selectedNames(), QStringList{"Download"}) << "no match keeps the selection";
    advance(TypeAhead::pause);
    EXPECT_EQ(viewModel.typeAhead("n"), 2);
    EXPECT_EQ(selectedNames(), QStringList{"notes.txt"});
}

} // namespace
