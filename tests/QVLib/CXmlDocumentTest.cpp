/*
 * Checks how an XML tree is built in memory, turned into text and saved. A CXmlDocument creates
 * the nodes and attributes, AddChild and AddAttribute link them below the root, and ToString and
 * Save then work from that root. The expected strings are exact, so a change to spacing, quoting
 * or error text in the library shows up here. The save test also swaps the shared locale in
 * StringSettings and puts it back.
 */
#include "QVLib/CXmlDocument.h"

#include <gtest/gtest.h>

#include "QVLib/CVariant.h"
#include "QVLib/CXmlAttribute.h"
#include "QVLib/CXmlNode.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/StringSettings.h"
#include "common/Latin1Locale.h"
#include "common/ScratchDir.h"

namespace {

using qv::CXmlAttribute;
using qv::CXmlDocument;
using qv::CXmlNode;

// Cuts each wide character down to one char, so only ASCII text survives. That is enough for the
// trace labels it is used for.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

TEST(CXmlDocumentTest, EntityCoding)
{
    // Each row runs in both directions: the decoded text is encoded, and that result has to decode
    // to the first text again. Together the rows use the five predefined XML entities.
    const struct {
        const wchar_t* decoded;
        const wchar_t* encoded;
    } rows[] = {
        {L"plain text", L"plain text"},
        {L"a<b & \"c\"", L"a&lt;b &amp; &quot;c&quot;"},
        {L"it's >", L"it&apos;s &gt;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.decoded));
        // The old content has to vanish, because encoding replaces its output. The decoded string
        // below starts empty because decoding appends.
        std::wstring encoded = L"old";
        CXmlDocument::XmlEncodeString(row.decoded, encoded);
        EXPECT_EQ(encoded, row.encoded);
        std::wstring decoded;
        CXmlDocument::XmlDecodeString(encoded, decoded);
        EXPECT_EQ(decoded, row.decoded);
    }

    // These rows go one way, since several could not be rebuilt by encoding. Entity names are
    // case-sensitive, so &AMP; stays as it is. An unknown entity, or one without its semicolon, is
    // copied unchanged, and a trailing space is dropped.
    const struct {
        const wchar_t* source;
        const wchar_t* decoded;
    } decodeRows[] = {
        {L"fish&amp;chips", L"fish&chips"}, {L"A &AMP; B", L"A &AMP; B"}, {L"trailing ", L"trailing"},
        {L"&lt;&gt;", L"<>"},               {L"&nbsp;x", L"&nbsp;x"},     {L"&amp no end", L"&amp no end"},
    };
    for (const auto& row : decodeRows) {
        SCOPED_TRACE(Narrow(row.source));
        // The prefix must survive, so a caller that wants only the decoded text has to pass an
        // empty string.
        std::wstring out = L"pre:";
        CXmlDocument::XmlDecodeString(row.source, out);
        EXPECT_EQ(out, std::wstring(L"pre:") + row.decoded);
    }
}

TEST(CXmlDocumentTest, NodeTextForms)
{
    CXmlDocument doc;
    CXmlNode* root = doc.CreateNode(L"config", L"");
    doc.SetRootNode(root);
    CXmlNode* leaf = doc.CreateNode(L"leaf", L"");
    leaf->AddAttribute(doc.CreateAttribute(L"a", L"1"));
    root->AddChild(leaf);
    root->AddChild(doc.CreateNode(L"lang", L"en & pl"));
    CXmlNode* mixed = doc.CreateNode(L"mixed", L"v");
    mixed->AddChild(doc.CreateNode(L"inner", L"x"));
    root->AddChild(mixed);

    // Three forms of a node: without value and children it closes itself, with a value alone it
    // stays on one line, and with children it spans several. In the mixed node the value is
    // followed at once by the child's indentation, 2 levels of 4 spaces, and the closing tag gets
    // no indentation even though the node is at level 1.
    EXPECT_EQ(root->ToString(0), L"<config>\n"
                                 L"    <leaf a=\"1\" />\n"
                                 L"    <lang>en &amp; pl</lang>\n"
                                 L"    <mixed>v        <inner>x</inner>\n"
                                 L"</mixed>\n"
                                 L"</config>\n");

    std::wstring text;
    doc.ToString(text, qv::CE_UTF16);
    // Position 0 means the declaration opens the text. As text is reused, each later call must
    // also put its own declaration in front instead of appending to the old result.
    EXPECT_EQ(text.find(L"<?xml version=\"1.0\" encoding=\"utf-16\" ?>\n<config>\n"), 0u);
    doc.ToString(text, qv::CE_ANSI);
    EXPECT_EQ(text.find(L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<config>\n"), 0u);
    doc.ToString(text, qv::CE_NONE);
    EXPECT_EQ(text.find(L"<?xml version=\"1.0\" encoding=\"unknown\" ?>\n<config>\n"), 0u);

    CXmlDocument empty;
    // Without a root node ToString leaves the output alone, declaration included, so a caller may
    // find its old text there.
    std::wstring untouched = L"keep";
    empty.ToString(untouched, qv::CE_UTF8);
    EXPECT_EQ(untouched, L"keep");
}

TEST(CXmlDocumentTest, LongAttributeKeepsItsClosingQuote)
{
    CXmlAttribute attribute(L"text", qv::CVariant(std::wstring(3000, L'x')), nullptr);
    const std::wstring text = attribute.ToString();
    // The 7 extra characters are the four of the name, the equals sign and two quotes. A length
    // limit on the way would cut the closing quote off first.
    ASSERT_EQ(text.size(), 3000u + 7u);
    EXPECT_EQ(text.back(), L'"');
}

TEST(CXmlDocumentTest, TreeOwnershipAndLookups)
{
    CXmlDocument doc;
    CXmlNode* root = doc.CreateNode(L"root", L"");
    doc.SetRootNode(root);
    EXPECT_EQ(root->GetType(), qv::XNT_ELEMENT);
    EXPECT_EQ(root->GetDocument(), &doc);
    CXmlNode* a = doc.CreateNode(L"Alpha", L"");
    CXmlNode* b = doc.CreateNode(L"beta", L"");
    root->AddChild(a);
    root->AddChild(b);
    // A null child is ignored and not counted, so the count below is 2.
    root->AddChild(nullptr);
    EXPECT_EQ(root->GetChildCount(), 2u);
    // Names are matched without regard to case: ALPHA finds Alpha. An index past the end or an
    // unknown name gives null, so callers have to test the result.
    EXPECT_EQ(root->GetChild(L"ALPHA"), a);
    EXPECT_EQ(root->GetChild(1u), b);
    EXPECT_EQ(root->GetChild(2u), nullptr);
    EXPECT_EQ(root->GetChild(L"gamma"), nullptr);

    // Deleting a node on its own unlinks it from its parent.
    delete a;
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(root->GetChild(0u), b);

    // A node moved to another parent leaves the first one.
    CXmlNode* other = doc.CreateNode(L"other", L"");
    // b is not removed from root first; AddChild does that itself, which keeps a node from having
    // two parents.
    other->AddChild(b);
    EXPECT_EQ(root->GetChildCount(), 0u);
    // Hooks other into the tree, so that it goes away with the rest when the root is replaced at
    // the end.
    root->AddChild(other);

    CXmlAttribute* x = doc.CreateAttribute(L"X", L"1");
    CXmlAttribute* y = doc.CreateAttribute(L"y", L"2");
    b->AddAttribute(x);
    b->AddAttribute(y);
    b->AddAttribute(nullptr);
    // Attributes follow the rules of child nodes: lookup ignores case, a null is not added, an
    // index past the end gives null, and deleting one unlinks it from its node.
    EXPECT_EQ(b->GetAttribute(L"x"), x);
    EXPECT_EQ(b->GetAttribute(1u), y);
    EXPECT_EQ(b->GetAttribute(2u), nullptr);
    delete x;
    EXPECT_EQ(b->GetAttributeCount(), 1u);
    b->RemoveAttribute(y);
    EXPECT_EQ(b->GetAttributeCount(), 0u);
    other->RemoveChild(root); // not a child: nothing happens
    other->RemoveChild(b);
    EXPECT_EQ(other->GetChildCount(), 0u);

    // Replacing the root deletes the old tree (the sanitizer build checks the rest).
    doc.SetRootNode(doc.CreateNode(L"fresh", L""));
    // The pointers root and other are dangling from here on, so the new root is fetched from the
    // document.
    EXPECT_EQ(doc.GetRootNode()->GetName(), L"fresh");
}

TEST(CXmlDocumentTest, AttributeValues)
{
    // Geometry is stored as comma-separated numbers in the order x, y, width, height, and has to
    // come back with its signs.
    CXmlAttribute rect(L"r", qv::CRect(1, -2, 30, 40));
    EXPECT_EQ(rect.GetValue(), L"1,-2,30,40");
    const qv::CRect back = rect.ValueToRect();
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, -2);
    EXPECT_EQ(back.width, 30);
    EXPECT_EQ(back.height, 40);
    CXmlAttribute point(L"p", qv::CPoint(5, 6));
    EXPECT_EQ(point.GetValue(), L"5,6");
    EXPECT_EQ(point.ValueToPoint().y, 6);
    CXmlAttribute size(L"s", qv::CSize(7, 8));
    EXPECT_EQ(size.GetValue(), L"7,8");
    EXPECT_EQ(size.ValueToSize().width, 7);

    // A rectangle needs exactly four numbers. Three, five or none give an all-zero rectangle, not
    // a partly filled one.
    const wchar_t* badRects[] = {L"1,2,3", L"1,2,3,4,5", L""};
    for (const wchar_t* value : badRects) {
        SCOPED_TRACE(Narrow(value));
        CXmlAttribute a;
        a.SetValue(value);
        const qv::CRect r = a.ValueToRect();
        // The OR of the four fields is 0 only when each of them is 0, negative values included.
        EXPECT_EQ(r.x | r.y | r.width | r.height, 0);
    }

    // Only 1 and the word true, in either case, count as true; other text such as yes is false and
    // raises no error.
    const struct {
        const wchar_t* value;
        bool isTrue;
    } truth[] = {{L"1", true}, {L"true", true}, {L"TRUE", true}, {L"0", false}, {L"yes", false}, {L"", false}};
    for (const auto& row : truth) {
        SCOPED_TRACE(Narrow(row.value));
        CXmlAttribute a;
        a.SetValue(row.value);
        EXPECT_EQ(a.IsTrue(), row.isTrue);
    }

    CXmlAttribute number;
    number.SetValue(L"-5");
    EXPECT_EQ(number.GetValueAsInt(), -5);
    number.SetValue(L"2.5");
    EXPECT_FLOAT_EQ(number.GetValueAsFloat(), 2.5f);
    // The cast selects the variant's type; the attribute must print it as the number 30 and not as
    // a character.
    CXmlAttribute fromVariant(L"n", qv::CVariant(static_cast<unsigned short>(30)), nullptr);
    EXPECT_EQ(fromVariant.ToString(), L"n=\"30\"");
}

TEST(CXmlDocumentTest, SaveWritesTheEncodingsMark)
{
    // Declared first and so destroyed last, after the documents that use files in it.
    ktest::ScratchDir dir;
    CXmlDocument empty;
    // A document without a root has no text, so the file holds just the encoding's mark: three
    // bytes for UTF-8, two for UTF-16 and none for the 8-bit form.
    ASSERT_TRUE(empty.Save(L"u8.xml", qv::CE_UTF8));
    EXPECT_EQ(ktest::ReadBytes("u8.xml"), "\xEF\xBB\xBF");
    ASSERT_TRUE(empty.Save(L"u16.xml", qv::CE_UTF16));
    EXPECT_EQ(ktest::ReadBytes("u16.xml"), "\xFF\xFE");
    ASSERT_TRUE(empty.Save(L"ansi.xml", qv::CE_ANSI));
    EXPECT_EQ(ktest::ReadBytes("ansi.xml"), "");

    try {
        empty.Save(L"auto.xml", qv::CE_DETECT);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CFileException& e) {
        EXPECT_EQ(e.GetType(), qv::FET_INVALID_CONTENT);
        // The line and function are compared exactly, so they are part of what this test fixes.
        EXPECT_EQ(e.GetLine(), 46);
        EXPECT_EQ(e.GetFunction(), L"Write");
        EXPECT_NE(e.GetMesage().find(L"Encoding autodetection is not supported"), std::wstring::npos);
    }
    // The encoding is refused before the file is opened, so not even an empty file is left behind.
    EXPECT_FALSE(qv::FileExists(L"auto.xml"));
    EXPECT_THROW(empty.Save(L"no/such/dir/x.xml", qv::CE_UTF8), qv::CFileException);

    // A value without an 8-bit form is refused before the old file is emptied.
    CXmlDocument euro;
    euro.SetRootNode(euro.CreateNode(L"config", L"\u20AC"));
    ASSERT_TRUE(ktest::WriteBytes("ansi.xml", "old"));
    // The locale is shared by the whole process. Between setting and resetting it stands only an
    // EXPECT check, which does not leave the test on failure, so the reset is still reached.
    qv::StringSettings::Instance.SetLocale(ktest::Latin1Locale());
    EXPECT_THROW(euro.Save(L"ansi.xml", qv::CE_ANSI), qv::CFileException);
    qv::StringSettings::Instance.SetLocale();
    EXPECT_EQ(ktest::ReadBytes("ansi.xml"), "old");
}

} // namespace
