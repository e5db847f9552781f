/*
 * Checks that the XML reader takes back what the document writes and refuses text that is not well
 * formed. The first test builds a sample tree, saves it, loads it into a second document and
 * compares the nodes; the others hand text straight to CXmlReader. A missing file is reported by
 * an exception, while bad text gives false. On false the target document keeps the tree it had,
 * which is why the tests look at the root after a failed read.
 */
#include "QVLib/CXmlReader.h"

#include <gtest/gtest.h>

#include "QVLib/CXmlAttribute.h"
#include "QVLib/CXmlDocument.h"
#include "QVLib/CXmlNode.h"
#include "QVLib/Files.h"
#include "common/ScratchDir.h"

namespace {

using qv::CXmlDocument;
using qv::CXmlNode;
using qv::CXmlReader;

// Put in front of most of the texts below, so that a refused row fails because of what follows it.
const std::wstring kDeclaration = L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Characters outside ASCII are cut to their low byte, which does no harm in a trace label.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// A tree in which no node has both a value and children.
void BuildSample(CXmlDocument& doc)
{
    CXmlNode* root = doc.CreateNode(L"config", L"");
    doc.SetRootNode(root);
    // The value holds characters that must be written as entities, and the first attribute
    // contains a slash and an equals sign, which must not be taken for markup inside quotes.
    CXmlNode* lang = doc.CreateNode(L"lang", L"pl & \"en\" <x>");
    lang->AddAttribute(doc.CreateAttribute(L"kind", L"a/b=c"));
    lang->AddAttribute(doc.CreateAttribute(L"blank", L"  "));
    lang->AddAttribute(doc.CreateAttribute(L"last", L"it's"));
    root->AddChild(lang);
    CXmlNode* group = doc.CreateNode(L"group", L"");
    group->AddChild(doc.CreateNode(L"one", L"1"));
    group->AddChild(doc.CreateNode(L"two", L"trailing "));
    group->AddChild(doc.CreateNode(L"empty", L""));
    root->AddChild(group);
    // Two of these letters lie above 0xFF, so the sample needs a Unicode encoding; the 8-bit case
    // below uses a smaller tree.
    root->AddChild(doc.CreateNode(L"unicode", L"\u017C\u00F3\u0142w"));
}

void ExpectSample(const CXmlDocument& doc)
{
    const CXmlNode* root = doc.GetRootNode();
    // A failed ASSERT leaves only this helper, not the calling test. It stands before the pointer
    // is used, just as the count checks below stand before the indexed lookups, which give null
    // past the end.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"config");
    ASSERT_EQ(root->GetChildCount(), 3u);
    const CXmlNode* lang = root->GetChild(0u);
    EXPECT_EQ(lang->GetName(), L"lang");
    EXPECT_EQ(lang->GetValue(), L"pl & \"en\" <x>");
    // The blank attribute makes no token and is not created.
    ASSERT_EQ(lang->GetAttributeCount(), 2u);
    EXPECT_EQ(lang->GetAttribute(0u)->GetName(), L"kind");
    EXPECT_EQ(lang->GetAttribute(0u)->GetValue(), L"a/b=c");
    // Index 1 is the attribute named last, which moved up because the blank one before it was
    // dropped.
    EXPECT_EQ(lang->GetAttribute(1u)->GetValue(), L"it's");
    const CXmlNode* group = root->GetChild(1u);
    ASSERT_EQ(group->GetChildCount(), 3u);
    EXPECT_EQ(group->GetChild(0u)->GetValue(), L"1");
    // A value ending in white space loses its last white-space character.
    EXPECT_EQ(group->GetChild(1u)->GetValue(), L"trailing");
    EXPECT_EQ(group->GetChild(2u)->GetName(), L"empty");
    EXPECT_EQ(group->GetChild(2u)->GetValue(), L"");
    EXPECT_EQ(root->GetChild(2u)->GetValue(), L"\u017C\u00F3\u0142w");
}

TEST(CXmlReaderTest, ReadsBackWhatTheWriterWrites)
{
    ktest::ScratchDir dir;
    // Each encoding is read once by name and once by detection, which relies on the mark at the
    // start of the saved file.
    const struct {
        qv::ECharEncoding write;
        qv::ECharEncoding read;
    } rows[] = {
        {qv::CE_UTF8, qv::CE_UTF8},
        {qv::CE_UTF8, qv::CE_DETECT},
        {qv::CE_UTF16, qv::CE_UTF16},
        {qv::CE_UTF16, qv::CE_DETECT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.write << " read as " << row.read);
        CXmlDocument out;
        BuildSample(out);
        ASSERT_TRUE(out.Save(L"s.xml", row.write));
        // A fresh document for each row, so nothing from an earlier load can satisfy the checks.
        CXmlDocument in;
        ASSERT_TRUE(in.Load(L"s.xml", row.read));
        ExpectSample(in);
    }

    // The 8-bit form in a locale that holds every character of the tree.
    CXmlDocument ascii;
    ascii.SetRootNode(ascii.CreateNode(L"r", L"a<b"));
    ascii.GetRootNode()->AddAttribute(ascii.CreateAttribute(L"k", L"v"));
    ASSERT_TRUE(ascii.Save(L"a.xml", qv::CE_ANSI));
    CXmlDocument in;
    ASSERT_TRUE(in.Load(L"a.xml", qv::CE_ANSI));
    EXPECT_EQ(in.GetRootNode()->GetValue(), L"a<b");
    EXPECT_EQ(in.GetRootNode()->GetAttribute(L"k")->GetValue(), L"v");

    // An unreadable file is an exception, not a false result, so callers of Load have to handle
    // both.
    EXPECT_THROW(in.Load(L"missing.xml", qv::CE_UTF8), qv::CFileException);
}

TEST(CXmlReaderTest, ValueBeforeChildrenKeepsTheIndentation)
{
    CXmlDocument out;
    CXmlNode* root = out.CreateNode(L"root", L"");
    out.SetRootNode(root);
    CXmlNode* mixed = out.CreateNode(L"mixed", L"v");
    mixed->AddChild(out.CreateNode(L"inner", L"x"));
    root->AddChild(mixed);
    std::wstring text;
    out.ToString(text, qv::CE_UTF8);

    CXmlDocument in;
    ASSERT_TRUE(CXmlReader(qv::CE_UTF8).ReadFromText(text, &in));
    const CXmlNode* back = in.GetRootNode()->GetChild(0u);
    // The writer puts the inner node's 8 spaces of indentation right after the value, giving v and
    // 8 spaces before the tag. The reader takes all of that as the value and drops one trailing
    // white-space character, which leaves v and 7 spaces. A node with both value and children
    // therefore does not survive a round trip unchanged.
    EXPECT_EQ(back->GetValue(), L"v       ");
    EXPECT_EQ(back->GetChild(0u)->GetValue(), L"x");
}

TEST(CXmlReaderTest, MalformedTextGivesFalseAndKeepsTheOldTree)
{
    // The declaration is required and takes version 1.0 and an encoding, with no further
    // attribute; its xml may be in capitals, and the encoding x passes. End tags match without
    // regard to case, so A closes a. There must be exactly one root with no text before it, each
    // element must be closed, and a bare > inside a value is refused. White space between elements
    // and after the root is allowed.
    const struct {
        std::wstring text;
        bool ok;
    } rows[] = {
        {L"", false},
        {kDeclaration, false},
        {L"<?XML version=\"1.0\" encoding=\"x\" ?><a/>", true},
        {L"<?xml version=\"2.0\" encoding=\"x\" ?><a/>", false},
        {L"<?xml version=\"1.0\" ?><a/>", false},
        {L"<?xml version=\"1.0\" encoding=\"x\" standalone=\"yes\" ?><a/>", false},
        {L"<!xml version=\"1.0\" encoding=\"x\" ?><a/>", false},
        {kDeclaration + L"<a x=\"1\" />", true},
        {kDeclaration + L"<a><b/></A>", true},
        {kDeclaration + L"<a><b></a>", false},
        {kDeclaration + L"<a></b>", false},
        {kDeclaration + L"</a>", false},
        {kDeclaration + L"<a><b/>", false},
        {kDeclaration + L"<a", false},
        {kDeclaration + L"<a b=\"x", false},
        {kDeclaration + L"<a <b/>", false},
        {kDeclaration + L"<a>x > y</a>", false},
        {kDeclaration + L"hello<a/>", false},
        {kDeclaration + L"<a/><b/>", false},
        {kDeclaration + L"<a></a><b></b>", false},
        {kDeclaration + L"<a//>", false},
        {kDeclaration + L"<>", false},
        {kDeclaration + L"<a>\n  <b>1</b>\n  <c k=\"v\"/>\n</a>\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.text));
        CXmlDocument doc;
        // The old root tells the outcomes apart: it must still be there after a refused text and
        // be gone after an accepted one.
        doc.SetRootNode(doc.CreateNode(L"old", L""));
        const bool ok = CXmlReader(qv::CE_UTF8).ReadFromText(row.text, &doc);
        EXPECT_EQ(ok, row.ok);
        // Has to be an ASSERT, since the name checks below use the pointer.
        ASSERT_NE(doc.GetRootNode(), nullptr);
        if (!row.ok)
            EXPECT_EQ(doc.GetRootNode()->GetName(), L"old");
        else
            EXPECT_NE(doc.GetRootNode()->GetName(), L"old");
    }
}

TEST(CXmlReaderTest, NestingIsBounded)
{
    // Both texts in this test are well formed and differ only in depth, so depth alone decides:
    // kMaxDepth open elements are accepted and one more is refused.
    std::wstring text = kDeclaration;
    const size_t depth = CXmlReader::kMaxDepth + 1;
    for (size_t i = 0; i < depth; ++i)
        text += L"<n>";
    for (size_t i = 0; i < depth; ++i)
        text += L"</n>";
    CXmlDocument doc;
    EXPECT_FALSE(CXmlReader(qv::CE_UTF8).ReadFromText(text, &doc));

    std::wstring ok = kDeclaration;
    for (size_t i = 0; i < CXmlReader::kMaxDepth; ++i)
        ok += L"<n>";
    for (size_t i = 0; i < CXmlReader::kMaxDepth; ++i)
        ok += L"</n>";
    // Reuses the document of the refused read, which must still be able to take a new tree.
    EXPECT_TRUE(CXmlReader(qv::CE_UTF8).ReadFromText(ok, &doc));
}

} // namespace
