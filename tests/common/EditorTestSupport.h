#pragma once

// The location editor in the real game window under Xvfb: a game whose frames publish the modal
// box on screen (caption, texts, buttons), and a fixture that starts the game with a command line
// of the test and drives the editor with real presses, moves, releases and keys through XTest.
// Modal boxes run nested loops inside the command under test; a player thread then answers them
// with real keys and clicks while the game's thread runs the frames.
// Include it after gtest: it pulls in Xlib.

#include <gtest/gtest.h>

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "editor/CEditor.h"
#include "editor/Editor.h"
#include "engine/gui-ext/CGUIInputBox.h"
#include "engine/gui/CGUIFileOpenDialog.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/list.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"
#include "common/Waiting.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ktest {

// The modal box of the latest frame.
struct TEditorBox {
    int kind = 0; // 0 none, 1 message box, 2 input box, 3 the validator's result dialog
    std::wstring caption;
    std::wstring text;
    std::vector<std::pair<std::wstring, qv::CPoint>> buttons; // caption, centre in window pixels
};

// An element of a property dialog on screen: its absolute rectangle and its text.
struct TDialogElement {
    eng::core::rect<eng::s32> rect;
    std::wstring text;
    qv::CPoint Centre() const
    {
        return qv::CPoint((rect.upperLeft.x + rect.lowerRight.x) / 2, (rect.upperLeft.y + rect.lowerRight.y) / 2);
    }
};

// The file-open dialog of the latest frame: its list (rectangle, row height, scroll position,
// entries) and the centres of its OK and Cancel buttons.
struct TFileDialog {
    bool shown = false;
    eng::core::rect<eng::s32> list;
    int rowHeight = 0;
    std::vector<std::wstring> entries;
    qv::CPoint ok, cancel;
};

class CEditorGame : public CGame {
public:
    // The key under which Elements() holds the title-bar close button of the dialog window id.
    static constexpr int CloseButtonKey = 1000;

    // The element ids of the validator's result dialog and of its text.
    static constexpr int ValidatorDialogId = 61, ValidatorTextId = 62;

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        TEditorBox box;
        Find(GetDevice()->getGUIEnvironment()->getRootGUIElement(), box);
        std::map<int, TDialogElement> elements;
        Collect(GetDevice()->getGUIEnvironment()->getRootGUIElement(), elements);
        TFileDialog files;
        FindFileDialog(GetDevice()->getGUIEnvironment()->getRootGUIElement(), files);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Box = box;
        m_Elements = elements;
        m_Files = files;
        ++m_Frames;
    }

    // The frames drawn so far, nested loops' included.
    unsigned long FramesDrawn()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Frames;
    }

    TFileDialog Files()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Files;
    }

    // The elements of the property dialogs on screen in the latest frame, the first of each id.
    std::map<int, TDialogElement> Elements()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Elements;
    }

    TEditorBox Box()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Box;
    }

private:
    static void Find(eng::gui::IGUIElement* element, TEditorBox& box)
    {
        for (auto* node = element->getChildren().getFirst(); node && !box.kind; node = node->next) {
            eng::gui::IGUIElement* child = node->element;
            if (auto* message = dynamic_cast<eng::gui::CGUIMessageBox*>(child)) {
                box.kind = 1;
                box.text = message->getMessageText() ? message->getMessageText()->getText() : L"";
            } else if (dynamic_cast<eng::gui::CGUIInputBox*>(child)) {
                box.kind = 2;
            } else if (child->getType() == eng::gui::EGUIET_WINDOW && child->getID() == ValidatorDialogId) {
                box.kind = 3;
                if (eng::gui::IGUIElement* text = child->getElementFromId(ValidatorTextId, true))
                    box.text = text->getText();
            } else {
                Find(child, box);
                continue;
            }
            box.caption = child->getText();
            for (auto* b = child->getChildren().getFirst(); b; b = b->next)
                if (b->element->getType() == eng::gui::EGUIET_BUTTON && b->element->isVisible()) {
                    const eng::core::rect<eng::s32> r = b->element->getAbsolutePosition();
                    box.buttons.emplace_back(b->element->getText(),
                                             qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2,
                                                        (r.upperLeft.y + r.lowerRight.y) / 2));
                }
        }
    }

    static qv::CPoint Centre(const eng::core::rect<eng::s32>& r)
    {
        return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
    }

    static void FindFileDialog(eng::gui::IGUIElement* element, TFileDialog& found)
    {
        for (auto* node = element->getChildren().getFirst(); node && !found.shown; node = node->next) {
            auto* dialog = dynamic_cast<eng::gui::CGUIFileOpenDialog*>(node->element);
            if (!dialog) {
                FindFileDialog(node->element, found);
                continue;
            }
            auto* list = dynamic_cast<eng::gui::CGUIListBox*>(dialog->getFileBox());
            if (!list)
                continue;
            found.shown = true;
            found.list = list->getAbsolutePosition();
            found.rowHeight = list->getItemHeight();
            for (eng::u32 i = 0; i < list->getItemCount(); ++i)
                found.entries.emplace_back(list->getListItem(static_cast<eng::s32>(i)));
            found.ok = Centre(dialog->getOKButton()->getAbsolutePosition());
            found.cancel = Centre(dialog->getCancelButton()->getAbsolutePosition());
        }
    }

    // Walks the tree; inside a window of a property dialog's id every element with an id counts.
    static void Collect(eng::gui::IGUIElement* element, std::map<int, TDialogElement>& found, bool inDialog = false)
    {
        static const int DialogWindows[] = {0, 10, 17, 21, 33, 39, 46, 54};
        for (auto* node = element->getChildren().getFirst(); node; node = node->next) {
            eng::gui::IGUIElement* child = node->element;
            const int id = child->getID();
            bool dialog = inDialog;
            if (!dialog && child->getType() == eng::gui::EGUIET_WINDOW)
                for (int w : DialogWindows)
                    dialog = dialog || w == id;
            if (dialog && id >= 0 && !found.count(id))
                found[id] = TDialogElement{child->getAbsolutePosition(), child->getText() ? child->getText() : L""};
            if (dialog && !inDialog && !found.count(CloseButtonKey + id))
                if (auto* window = dynamic_cast<eng::gui::IGUIWindow*>(child))
                    if (window->getCloseButton())
                        found[CloseButtonKey + id] = TDialogElement{window->getCloseButton()->getAbsolutePosition(), L""};
            Collect(child, found, dialog);
        }
    }

    std::mutex m_Mutex;
    TEditorBox m_Box;
    std::map<int, TDialogElement> m_Elements;
    TFileDialog m_Files;
    unsigned long m_Frames = 0;
};

class CEditorFixture : public CGameWindowFixture<CEditorGame> {
protected:
    void SetUp() override
    {
        m_args = Arguments();
        CGameWindowFixture<CEditorGame>::SetUp();
        if (HasFatalFailure())
            return;
        if (std::find(m_args.begin(), m_args.end(), qvstring(L"-editor")) != m_args.end()) {
            ASSERT_NE(nullptr, Editor) << "\"-editor\" started no editor";
        }
        eng::gui::IGUISkin* skin = m_device->getGUIEnvironment()->getSkin();
        m_ok = skin->getDefaultText(eng::gui::EGDT_MSG_BOX_OK);
        m_yes = skin->getDefaultText(eng::gui::EGDT_MSG_BOX_YES);
        m_no = skin->getDefaultText(eng::gui::EGDT_MSG_BOX_NO);
        m_cancel = skin->getDefaultText(eng::gui::EGDT_MSG_BOX_CANCEL);
    }

    virtual std::vector<qvstring> Arguments() const { return {L"kestrune", L"-editor"}; }

    static std::string FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void Frames(int count = 25)
    {
        for (int i = 0; i < count; ++i) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Runs frames until ready holds; false when it never did.
    bool FramesUntil(const std::function<bool()>& ready)
    {
        return PollUntil([&] {
            if (ready())
                return true;
            m_device->run();
            m_game->DrawAll(false);
            return false;
        });
    }

    CLoc& Loc() { return *m_game->m_pCurLoc; }

    // The centre of a map cell in window pixels, from the hero's view origin.
    qv::CPoint CellCentre(int x, int y) const
    {
        return qv::CPoint(5 + (x - m_game->m_pHero->m_ViewX) * 32 + 16, 20 + (y - m_game->m_pHero->m_ViewY) * 32 + 16);
    }

    void MoveTo(const qv::CPoint& p)
    {
        m_client.movePointer(m_originX + p.x, m_originY + p.y);
        Frames(8);
    }

    void Button(bool press)
    {
        m_client.button(1, press);
        XFlush(m_client.display());
        Frames(12);
    }

    void Click(const qv::CPoint& p)
    {
        MoveTo(p);
        Button(true);
        Button(false);
    }

    // Presses on the first point, moves through the others and lets go on the last.
    void Drag(const std::vector<qv::CPoint>& points)
    {
        MoveTo(points.front());
        Button(true);
        for (size_t i = 1; i < points.size(); ++i)
            MoveTo(points[i]);
        Button(false);
    }

    void DragCells(const std::vector<qv::CPoint>& cells)
    {
        std::vector<qv::CPoint> points;
        for (const qv::CPoint& c : cells)
            points.push_back(CellCentre(c.x, c.y));
        Drag(points);
    }

    void Key(KeySym key)
    {
        m_client.tapKey(key);
        XFlush(m_client.display());
        Frames(12);
    }

    // Clicks the panel entry whose value is given (on the panel's first page).
    void ChooseEntry(uint16_t value)
    {
        int entry = -1;
        for (const auto& [index, v] : Editor->m_PanelMap)
            if (v == value) {
                entry = index;
                break;
            }
        ASSERT_GE(entry, 0) << "no panel entry of value " << value;
        ASSERT_LT(entry, 27);
        const eng::core::rect<eng::s32> r = Editor->GetObjectPanel()->GetElement()->getAbsolutePosition();
        Click(qv::CPoint(r.upperLeft.x + (entry % 3) * 37 + 16, r.upperLeft.y + (entry / 3) * 37 + 16));
        ASSERT_EQ(entry, Editor->GetObjectPanel()->GetSelected());
    }

    // Runs command on this thread (its modal boxes run nested loops) while the player answers them
    // on a thread of its own.
    void WithPlayer(const std::function<void()>& command, const std::function<void()>& player)
    {
        // The published box is that of a fresh frame, not one a former command left behind.
        m_game->DrawAll(true);
        std::atomic<bool> done{false};
        std::atomic<bool> returned{false};
        std::thread answer([&] {
            player();
            done = true;
            // A player that gave up (its box never came) leaves the command in the box's loop: once
            // the command has had a few more frames, the box still showing is closed by its last
            // button, so that the test fails instead of hanging.
            const unsigned long start = m_game->FramesDrawn();
            const auto end = HangDeadline();
            while (!returned && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                if (returned || m_game->FramesDrawn() < start + 50)
                    continue;
                const TEditorBox box = m_game->Box();
                if (box.kind != 0 && !box.buttons.empty()) {
                    ADD_FAILURE() << "a box was left open: " << qv::UnicodeToStr(box.caption);
                    ClickBoxButton(box, box.buttons.back().first);
                }
            }
        });
        command();
        returned = true;
        const auto end = HangDeadline();
        while (!done && std::chrono::steady_clock::now() < end)
            Frames(1);
        answer.join();
    }

    // On the player's thread: waits for a box of the kind and caption; false when it never came.
    bool AwaitBox(int kind, const std::wstring& caption, TEditorBox* shown = nullptr)
    {
        return PollUntil(
            [&] {
                const TEditorBox box = m_game->Box();
                if (box.kind != kind || box.caption != caption)
                    return false;
                if (shown)
                    *shown = box;
                return true;
            },
            std::chrono::milliseconds(5));
    }

    // On the player's thread: waits for the dialog element of that id; false when it never came.
    bool AwaitElement(int id, TDialogElement* shown = nullptr)
    {
        return PollUntil(
            [&] {
                const auto elements = m_game->Elements();
                const auto found = elements.find(id);
                if (found == elements.end())
                    return false;
                if (shown)
                    *shown = found->second;
                return true;
            },
            std::chrono::milliseconds(5));
    }

    // On the player's thread: waits until the game's thread has drawn count more frames.
    bool AwaitFrames(unsigned long count = 3)
    {
        return ktest::AwaitFrames([this] { return m_game->FramesDrawn(); }, count);
    }

    // On the player's thread: the pointer to a point of the window and a real click there, once
    // the game has seen the pointer arrive.
    void PressAt(const qv::CPoint& p)
    {
        m_client.movePointer(m_originX + p.x, m_originY + p.y);
        AwaitFrames();
        m_client.button(1, true);
        m_client.button(1, false);
        XFlush(m_client.display());
    }

    // On the player's thread: a real click on a point of the window, handled by the game.
    void ClickPoint(const qv::CPoint& p)
    {
        PressAt(p);
        AwaitFrames();
    }

    // On the player's thread: clicks the centre of the dialog element (waiting for it first).
    bool ClickElement(int id)
    {
        TDialogElement element;
        if (!AwaitElement(id, &element)) {
            ADD_FAILURE() << "no dialog element " << id;
            return false;
        }
        ClickPoint(element.Centre());
        return true;
    }

    // On the player's thread: replaces the text of the dialog's edit box with real keys.
    void TypeInto(int id, const std::wstring& text)
    {
        if (!ClickElement(id))
            return;
        m_client.tapKey(XK_End);
        for (int i = 0; i < 40; ++i)
            m_client.tapKey(XK_BackSpace);
        XFlush(m_client.display());
        AwaitFrames();
        TypeKeys(text);
        AwaitFrames();
    }

    // On the player's thread: in the file-open dialog, clicks the entry of that name and then OK
    // (Cancel when name is empty); false when the dialog or the entry never showed.
    bool PickFile(const std::wstring& name)
    {
        TFileDialog files;
        if (!PollUntil([&] { return (files = m_game->Files()).shown; }, std::chrono::milliseconds(5))) {
            ADD_FAILURE() << "no file dialog";
            return false;
        }
        if (name.empty()) {
            ClickPoint(files.cancel);
            return true;
        }
        for (size_t i = 0; i < files.entries.size(); ++i)
            if (files.entries[i] == name) {
                const int y = files.list.upperLeft.y + 1 + static_cast<int>(i) * files.rowHeight + files.rowHeight / 2;
                ClickPoint(qv::CPoint(files.list.upperLeft.x + 30, y));
                ClickPoint(files.ok);
                return true;
            }
        ADD_FAILURE() << "the file dialog lists no " << qv::UnicodeToStr(name);
        ClickPoint(files.cancel);
        return false;
    }

    // Picks the panel entry by its place (the special group's fixed entries have no value).
    void ChoosePlace(int entry)
    {
        const eng::core::rect<eng::s32> r = Editor->GetObjectPanel()->GetElement()->getAbsolutePosition();
        Click(qv::CPoint(r.upperLeft.x + (entry % 3) * 37 + 16, r.upperLeft.y + (entry / 3) * 37 + 16));
        ASSERT_EQ(entry, Editor->GetObjectPanel()->GetSelected());
    }

    // On the player's thread: waits until no element of that id is shown; false when it stays.
    bool AwaitGone(int id)
    {
        return PollUntil([&] { return !m_game->Elements().count(id); }, std::chrono::milliseconds(5));
    }

    // On the player's thread: clicks the button of the shown box with the caption.
    void ClickBoxButton(const TEditorBox& box, const std::wstring& caption)
    {
        for (const auto& [text, centre] : box.buttons)
            if (text == caption) {
                PressAt(centre);
                return;
            }
        ADD_FAILURE() << "the box has no button " << qv::UnicodeToStr(caption);
    }

    // On the player's thread: answers the message box of the caption with the button (OK when none
    // is named), keeping its text; false when none came.
    bool Answer(const std::wstring& caption, const std::wstring& button, std::wstring* text = nullptr)
    {
        TEditorBox box;
        if (!AwaitBox(1, caption, &box)) {
            ADD_FAILURE() << "no box " << qv::UnicodeToStr(caption);
            return false;
        }
        if (text)
            *text = box.text;
        ClickBoxButton(box, button);
        AwaitFrames();
        return true;
    }
    bool Answer(const std::wstring& caption, std::wstring* text = nullptr) { return Answer(caption, m_ok, text); }

    // On the player's thread: types the text (letters, digits, '.', '/'), each key a real press.
    void TypeKeys(const std::wstring& text)
    {
        for (wchar_t c : text) {
            KeySym key = XK_space;
            if (c >= L'a' && c <= L'z')
                key = XK_a + (c - L'a');
            else if (c >= L'0' && c <= L'9')
                key = XK_0 + (c - L'0');
            else if (c == L'.')
                key = XK_period;
            else if (c == L'/')
                key = XK_slash;
            m_client.tapKey(key);
            XFlush(m_client.display());
            AwaitFrames(2);
        }
    }

    // On the player's thread: types the text and presses Return.
    void TypeLine(const std::wstring& text)
    {
        TypeKeys(text);
        m_client.tapKey(XK_Return);
        XFlush(m_client.display());
    }

    // The skin's captions of the message boxes' buttons.
    std::wstring m_ok, m_yes, m_no, m_cancel;
};

} // namespace ktest
