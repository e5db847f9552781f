/*
 * Checks the full text an exception builds from message, file, function and line, and how Handle
 * passes that text to a display registered for the whole class. The display is a static setting,
 * so the test that installs one also clears it.
 */
#include "QVLib/CException.h"
#include "QVLib/CMessageDisplay.h"

#include <gtest/gtest.h>

namespace {

class RecordingDisplay : public qv::CMessageDisplay {
public:
    void DisplayMessage(const qvstring& text) override
    {
        ++calls;
        last = text;
    }
    int calls = 0;
    qvstring last;
};

TEST(CExceptionTest, FullText)
{
    // An empty or blank message drops the "Details:" part, though GetShortMessage still returns it
    // as given. The file is cut to what follows the last slash or backslash, so "dir/" leaves
    // nothing, and surrounding quotation marks are removed.
    struct Row {
        qvstring message;
        qvstring file;
        int line;
        qvstring full;
    } rows[] = {
        {L"Invalid value", L"src/Loader", 42,
         L"Details: Invalid value\r\nSource file: Loader\r\nFunction: Load\r\nLine: 42"},
        {L"", L"", 0, L"\r\nSource file: \r\nFunction: Load\r\nLine: 0"},
        {L" \t ", L"C:\\src\\Loader", -3, L"\r\nSource file: Loader\r\nFunction: Load\r\nLine: -3"},
        {L"x", L"dir/", 1, L"Details: x\r\nSource file: \r\nFunction: Load\r\nLine: 1"},
        {L"%s", L"\"Quoted\"", 2, L"Details: %s\r\nSource file: Quoted\r\nFunction: Load\r\nLine: 2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.full));
        const qv::CException e(r.message, r.line, r.file, L"Load", true);
        EXPECT_EQ(r.full, e.GetMesage());
        EXPECT_EQ(r.message, e.GetShortMessage());
    }
}

TEST(CExceptionTest, HandleShowsFullTextThroughTheDisplay)
{
    qv::CException e(L"Broken", 7, L"Files", L"Open", true);
    qv::CException::SetMessageDisplay(nullptr);
    e.Handle(); // no display: nothing happens

    RecordingDisplay display;
    qv::CException::SetMessageDisplay(&display);
    try {
        throw e;
    } catch (qv::CException& caught) {
        caught.Handle();
    }
    // The display is a local object, so it is unregistered before it goes out of scope.
    qv::CException::SetMessageDisplay(nullptr);
    EXPECT_EQ(1, display.calls);
    EXPECT_EQ(e.GetMesage(), display.last);
}

} // namespace
