/*
 * Drives the file-open dialog with simulated clicks on a test device and checks its layout,
 * browsing, ways of closing and reports to its parent. DialogDriver finds the dialog in the
 * element tree and turns row names and buttons into click positions. For a modal dialog the clicks
 * must be stored as the modal loop's script beforehand, since addFileOpenDialog returns only once
 * the dialog has closed; a non-modal one is driven directly after the call. Running through the
 * tests is the rule that browsing leaves the process's working directory and the files on disk as
 * they were.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIFileOpenDialog.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"

#include "common/WidgetTestDevice.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using eng::s32;
using eng::core::rect;
namespace gui = eng::gui;

std::string Cwd()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

void Touch(const std::string& path)
{
    // Opened without O_TRUNC, so an existing file keeps its contents; a missing one is created
    // empty.
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        close(fd);
}

std::wstring Wide(const wchar_t* s)
{
    return s ? std::wstring(s) : std::wstring();
}

bool EndsWith(const std::wstring& s, const std::wstring& tail)
{
    // The length test must come first: s.size() - tail.size() is unsigned and would wrap around to
    // a huge position if tail were longer than s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Drives a dialog on the 800 x 600 root through real clicks.
struct DialogDriver {
    ktest::CWidgetDevice& dev;
    gui::CGUIFileOpenDialog* dialog = nullptr;

    // Has to run before the other members, which all go through dialog, and again whenever a new
    // dialog replaces the old one.
    void find()
    {
        dialog = static_cast<gui::CGUIFileOpenDialog*>(
            ktest::FindKind(dev.env->getRootGUIElement(), gui::EGUIET_FILE_OPEN_DIALOG));
    }
    // Window y of the middle of the row named name, -1 when it is not listed.
    int rowY(const wchar_t* name) const
    {
        gui::IGUIListBox* box = dialog->getFileBox();
        // A row is the font height plus 4 pixels, and the rows start 1 pixel below the box's top.
        // With a font height of 10, ih is 14 and the middle of row 2 is top + 1 + 28 + 7 = top +
        // 36. The sum holds for a list that is not scrolled.
        const s32 ih = dev.fontHeight() + 4;
        for (eng::u32 i = 0; i < box->getItemCount(); ++i)
            if (Wide(box->getListItem(static_cast<s32>(i))) == name)
                return box->getAbsolutePosition().upperLeft.y + 1 + ih * static_cast<int>(i) + ih / 2;
        return -1;
    }
    bool clickRow(const wchar_t* name)
    {
        const int y = rowY(name);
        if (y < 0)
            return false;
        // The row is looked up afresh for each click, so the position is right even after a
        // directory change has refilled the list or a drag has moved the dialog.
        dev.click(dialog->getFileBox()->getAbsolutePosition().upperLeft.x + 60, y);
        return true;
    }
    void clickButton(gui::IGUIButton* button)
    {
        const rect<s32>& r = button->getAbsolutePosition();
        // Clicks the middle of the button. For OK at (270, 30) to (340, 50) in a dialog at (225,
        // 175), that is (530, 215) on the screen.
        dev.click((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }
};

// Every entry under dir with its kind, size, modification time and, for a file, its bytes.
std::vector<std::string> Snapshot(const std::string& dir)
{
    // A directory that cannot be opened gives an empty list, so callers check the number of
    // entries before relying on a comparison.
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        // lstat describes a symbolic link itself instead of its target, so the recursion below
        // does not follow links out of the tree.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        std::string row = path + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            row += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out.push_back(row);
        if (S_ISDIR(st.st_mode)) {
            // Sub-directories add their own rows to the same flat list; the rows start with the
            // path, which keeps equal names in different directories apart.
            const std::vector<std::string> inner = Snapshot(path);
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    closedir(d);
    // readdir promises no particular order, so two snapshots of an unchanged tree are comparable
    // only once sorted.
    std::sort(out.begin(), out.end());
    return out;
}

// The scratch directory holds "Data/Locations" with files and a sub-directory.
void MakeTree()
{
    // mkdir makes one level at a time, so each parent has to come before its child.
    mkdir("Data", 0755);
    mkdir("Data/Locations", 0755);
    mkdir("Data/Locations/sub", 0755);
    Touch("Data/Locations/first.loc");
    Touch("Data/Locations/sub/inner.txt");
}

TEST(CGUIFileOpenDialogTest, LayoutOnTheRoot)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open", false);
    ASSERT_NE(d, nullptr);
    auto* dialog = static_cast<gui::CGUIFileOpenDialog*>(d);
    // The dialog measures 350 x 250 and is centred on the 800 x 600 root: (800 - 350) / 2 = 225
    // and (600 - 250) / 2 = 175.
    EXPECT_EQ(dialog->getAbsolutePosition(), rect<s32>(225, 175, 575, 425));
    const s32 b = dev.skin->getSize(gui::EGDS_WINDOW_BUTTON_WIDTH);
    // The close button is a square of side b from the skin, 3 pixels from the top, with its right
    // edge 4 pixels inside the 350-pixel width.
    EXPECT_EQ(dialog->getCloseButton()->getRelativePosition(), rect<s32>(350 - 4 - b, 3, 346, b + 3));
    EXPECT_EQ(dialog->getOKButton()->getRelativePosition(), rect<s32>(270, 30, 340, 50));
    EXPECT_EQ(dialog->getCancelButton()->getRelativePosition(), rect<s32>(270, 55, 340, 75));
    EXPECT_EQ(dialog->getFileBox()->getRelativePosition(), rect<s32>(10, 55, 260, 230));
    EXPECT_EQ(dialog->getDirectoryText()->getRelativePosition(), rect<s32>(10, 30, 260, 50));
    EXPECT_STREQ(dialog->getText(), L"Open");
    // Unlike the plain add functions, addFileOpenDialog leaves its caller a reference to give
    // back. That is also why a modal dialog can still be read after it has left the tree.
    d->drop();
}

TEST(CGUIFileOpenDialogTest, ModalBrowseChooseAndOkLeavesTheWorkingDirectory)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    MakeTree();
    // Gives the file some contents, so that the snapshot would also reveal a dialog that truncated
    // or rewrote it.
    std::ofstream("Data/Locations/sub/inner.txt") << "keep me";
    const std::vector<std::string> files = Snapshot("Data");
    // The four entries are Locations, first.loc, sub and inner.txt. Checking the count keeps two
    // empty snapshots from passing as equal.
    ASSERT_EQ(files.size(), 4u);
    const std::string before = Cwd();
    DialogDriver drv{dev};
    std::string during;
    std::wstring afterSub, chosen;
    bool sawUp = false;
    // Runs while addFileOpenDialog is still waiting below. A failed ASSERT in here leaves only the
    // lambda, not the test, so the results are kept in outer variables and checked again after the
    // call.
    ktest::CModalLoop::script() = [&] {
        drv.find();
        ASSERT_NE(drv.dialog, nullptr);
        EXPECT_TRUE(EndsWith(Wide(drv.dialog->getDirectoryText()->getText()), L"/Data/Locations"));
        // The first click on a row only selects it; the second click on the selected directory
        // enters it. A selected directory does not count as a file name.
        ASSERT_TRUE(drv.clickRow(L"sub"));
        EXPECT_STREQ(drv.dialog->getFilename(), L"") << "a directory selected once";
        ASSERT_TRUE(drv.clickRow(L"sub"));
        afterSub = Wide(drv.dialog->getDirectoryText()->getText());
        sawUp = drv.rowY(L"..") >= 0;
        // Taken while the dialog is open and has already changed its listing, so it would catch a
        // working directory that is moved during browsing and restored on closing.
        during = Cwd();
        ASSERT_TRUE(drv.clickRow(L"inner.txt"));
        chosen = Wide(drv.dialog->getFilename());
        ASSERT_TRUE(drv.clickRow(L"inner.txt")); // again: chosen, still open
        EXPECT_EQ(Wide(drv.dialog->getFilename()), chosen);
        eng::video::IImage* shot = dev.frame("gui_file_open_dialog");
        if (shot)
            shot->drop();
        drv.clickButton(drv.dialog->getOKButton());
    };
    // Blocks until the script's click on OK closes the dialog, which is then inspected through the
    // caller's reference.
    gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open location", true, nullptr, -1, "Data/Locations");
    ASSERT_NE(d, nullptr);
    auto* dialog = static_cast<gui::CGUIFileOpenDialog*>(d);
    EXPECT_TRUE(EndsWith(afterSub, L"/Data/Locations/sub"));
    EXPECT_TRUE(sawUp);
    EXPECT_EQ(during, before) << "browsing never moves the process";
    EXPECT_TRUE(EndsWith(chosen, L"/Data/Locations/sub/inner.txt"));
    EXPECT_EQ(Wide(dialog->getFilename()), chosen);
    // Zero after OK; the cancel and close cases in the next test expect 1.
    EXPECT_EQ(dialog->m_cancelled, 0);
    EXPECT_EQ(dialog->getParent(), nullptr) << "left the tree";
    EXPECT_EQ(Cwd(), before);
    d->drop();
    EXPECT_EQ(Snapshot("Data"), files) << "no file made, changed or deleted";
}

TEST(CGUIFileOpenDialogTest, EveryWayOfClosingLeavesTheWorkingDirectory)
{
    struct Row {
        const char* how;
        bool modal;
        const char* start;
    };
    // Covers both closing buttons, a start in the working directory and a dialog that is never
    // answered. Any how other than "close" clicks Cancel in the script, and the non-modal row does
    // not use the script at all.
    const Row rows[] = {
        {"cancel", true, "Data/Locations"},
        {"close", true, "Data/Locations"},
        {"cancel", true, nullptr},
        {"none", false, "Data/Locations"}, // left open, then dropped
    };
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    MakeTree();
    const std::string before = Cwd();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.how) + (r.start ? " with start" : " without start"));
        DialogDriver drv{dev};
        const bool startHere = r.start == nullptr;
        auto browse = [&] {
            drv.find();
            ASSERT_NE(drv.dialog, nullptr);
            if (startHere) {
                // With no start directory the listing begins in the working directory, so two
                // levels must be entered, each by a select click and an enter click, before sub is
                // in the list.
                for (const wchar_t* name : {L"Data", L"Data", L"Locations", L"Locations"})
                    ASSERT_TRUE(drv.clickRow(name));
            }
            ASSERT_TRUE(drv.clickRow(L"sub"));
            ASSERT_TRUE(drv.clickRow(L"sub"));
            EXPECT_TRUE(EndsWith(Wide(drv.dialog->getDirectoryText()->getText()), L"/sub"));
            // Goes up and then down again, so the directory shown has changed in both directions
            // before the dialog is closed.
            ASSERT_TRUE(drv.clickRow(L".."));
            ASSERT_TRUE(drv.clickRow(L".."));
            ASSERT_TRUE(drv.clickRow(L"sub"));
            ASSERT_TRUE(drv.clickRow(L"sub"));
        };
        ktest::CModalLoop::script() = [&] {
            browse();
            if (std::string(r.how) == "close")
                drv.clickButton(drv.dialog->getCloseButton());
            else
                drv.clickButton(drv.dialog->getCancelButton());
        };
        gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open", r.modal, nullptr, -1, r.start);
        ASSERT_NE(d, nullptr);
        if (!r.modal) {
            browse();
            EXPECT_EQ(Cwd(), before);
            // Nothing closed this dialog, so the tree still holds it: remove() ends that hold and
            // the drop below gives back the caller's reference.
            d->remove();
        } else {
            // Leaving by either button sets the flag and yields an empty file name, even though
            // directories were selected on the way.
            EXPECT_EQ(static_cast<gui::CGUIFileOpenDialog*>(d)->m_cancelled, 1);
            EXPECT_STREQ(d->getFilename(), L"");
        }
        EXPECT_EQ(Cwd(), before);
        d->drop();
    }
}

TEST(CGUIFileOpenDialogTest, AWorkingDirectoryChangedMeanwhileIsKept)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    MakeTree();
    gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open", false, nullptr, -1, "Data/Locations");
    ASSERT_NE(d, nullptr);
    DialogDriver drv{dev};
    drv.find();
    ASSERT_EQ(chdir("Data"), 0); // the game moves on while the dialog is open
    const std::string moved = Cwd();
    // The process now stands in Data, where the relative path "Data/Locations" leads nowhere.
    // Entering sub still works, so the dialog cannot depend on the working directory it was opened
    // in.
    ASSERT_TRUE(drv.clickRow(L"sub"));
    ASSERT_TRUE(drv.clickRow(L"sub"));
    EXPECT_TRUE(EndsWith(Wide(drv.dialog->getDirectoryText()->getText()), L"/Data/Locations/sub"));
    EXPECT_EQ(Cwd(), moved) << "a listing returns to the directory it found";
    d->remove();
    d->drop();
    EXPECT_EQ(Cwd(), moved) << "dropping the dialog leaves it too";
    // Goes back up to the directory the test began in.
    ASSERT_EQ(chdir(".."), 0);
}

TEST(CGUIFileOpenDialogTest, UnusualNamesAreListedAndOkWithoutAFileStays)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    mkdir("odd", 0755);
    const std::string longName(200, 'n');
    Touch("odd/with space.txt");
    Touch("odd/\xC3\xA9t\xC3\xA9.loc"); // UTF-8 bytes
    Touch("odd/" + longName);
    const std::string before = Cwd();

    gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open", false, nullptr, -1, "odd");
    ASSERT_NE(d, nullptr);
    DialogDriver drv{dev};
    drv.find();
    ASSERT_EQ(drv.dialog, d);
    EXPECT_GE(drv.rowY(L"with space.txt"), 0);
    // The two UTF-8 bytes C3 A9 of one letter appear as two characters, U+00C3 and U+00A9: names
    // are widened byte by byte, not decoded.
    EXPECT_GE(drv.rowY(L"\u00C3\u00A9t\u00C3\u00A9.loc"), 0) << "each byte one character";
    EXPECT_GE(drv.rowY(std::wstring(longName.begin(), longName.end()).c_str()), 0);
    // Every non-ASCII byte comes back when the name is cut to 8 bits again.
    const eng::core::string<wchar_t> widened = gui::WidenFileName(eng::core::string<char>("\xC3\xA9"));
    ASSERT_EQ(widened.size(), 2u);
    // The byte has to be widened as unsigned. Where char is signed, 0xC3 is -61, and a plain
    // conversion would give some other wide value.
    EXPECT_EQ(widened[0], 0xC3);
    EXPECT_EQ(widened[1], 0xA9);

    drv.clickButton(drv.dialog->getOKButton());
    EXPECT_EQ(drv.dialog->getParent(), dev.env->getRootGUIElement()) << "OK without a file keeps the dialog";

    // A directory that cannot be entered is reported in the directory line; nothing else moves.
    rmdir("odd/gone");
    mkdir("odd/gone", 0755);
    d->remove();
    d->drop();
    // The earlier dialog read the directory before "gone" existed, so a new one is opened to get
    // that row into the list.
    d = dev.env->addFileOpenDialog(L"Open", false, nullptr, -1, "odd");
    drv.find();
    ASSERT_TRUE(drv.clickRow(L"gone"));
    // Removed between the selecting and the entering click: the row is still listed, but the
    // directory behind it no longer exists when the dialog tries to enter it.
    rmdir("odd/gone");
    ASSERT_TRUE(drv.clickRow(L"gone"));
    // The message takes the place of the path in the directory line, while the old rows stay
    // usable.
    EXPECT_EQ(Wide(drv.dialog->getDirectoryText()->getText()), L"Cannot open gone");
    EXPECT_GE(drv.rowY(L"with space.txt"), 0) << "the listing stays";
    EXPECT_EQ(Cwd(), before);

    eng::video::IImage* shot = dev.frame("gui_file_open_dialog_names");
    ASSERT_NE(shot, nullptr);
    shot->drop();
    d->drop();
    EXPECT_EQ(Cwd(), before);
}

TEST(CGUIFileOpenDialogTest, ReportsToItsParentBeforeTheFlagAndDrags)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    MakeTree();
    // Stands in as the dialog's parent and notes, for each file event, its code and the dialog's
    // flag at that very moment, which cannot be recovered after the dialog has closed.
    struct CParent : gui::IGUIElement {
        explicit CParent(gui::IGUIEnvironment* env)
            : IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, rect<s32>(0, 0, 800, 600))
        {
        }
        bool OnEvent(const eng::SEvent& e) override
        {
            // A range test on the event codes, so it relies on the choose-dialog codes lying
            // between these two enumerators.
            if (e.Kind == eng::EK_GUI_EVENT && e.Gui.Code >= gui::EGET_FILE_SELECTED &&
                e.Gui.Code <= gui::EGET_FILE_CHOOSE_DIALOG_CANCELLED) {
                codes.push_back(e.Gui.Code);
                flags.push_back(static_cast<gui::CGUIFileOpenDialog*>(e.Gui.Caller)->m_cancelled);
            }
            return true;
        }
        std::vector<unsigned> codes;
        std::vector<s32> flags;
    };
    auto* parent = new CParent(dev.env);
    // The root holds the parent from here on, so the pointer stays good for the checks at the end.
    parent->drop();
    gui::IGUIFileOpenDialog* d = dev.env->addFileOpenDialog(L"Open", false, parent, -1, "Data/Locations");
    DialogDriver drv{dev};
    drv.find();
    ASSERT_EQ(drv.dialog, d);

    // A drag on the dialog's own area moves it by the mouse's way.
    dev.press(400, 420);
    // The press at (400, 420) is inside the dialog but below the file box, so no child takes it.
    // Moving by (-20, -10) shifts the corner from (225, 175) to (205, 165).
    dev.moveTo(380, 410);
    dev.release(380, 410);
    EXPECT_EQ(d->getAbsolutePosition().upperLeft, eng::core::vector2d<s32>(205, 165));

    ASSERT_TRUE(drv.clickRow(L"first.loc"));
    EXPECT_TRUE(EndsWith(Wide(d->getFilename()), L"/Data/Locations/first.loc"));
    drv.clickButton(drv.dialog->getOKButton());
    EXPECT_EQ(parent->codes, std::vector<unsigned>{gui::EGET_FILE_SELECTED});
    // m_cancelled still reads 1 inside the parent's handler and turns 0 only afterwards. A handler
    // must therefore go by the event code, not by the flag.
    EXPECT_EQ(parent->flags, std::vector<s32>{1}) << "the event comes before the flag";
    EXPECT_EQ(drv.dialog->m_cancelled, 0);
    // OK took the dialog out of its parent, so the reference dropped below is the caller's own and
    // d is not to be used after it.
    EXPECT_EQ(d->getParent(), nullptr);
    d->drop();
}

} // namespace
