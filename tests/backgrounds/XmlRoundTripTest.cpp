#include "XmlParseTestSupport.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace xmltest;

/// The encodings the writer offers: single bytes, UTF-16 both ways and the
/// four orders of four bytes.
constexpr std::uint32_t kWriteOptions[] = {128, 4, 12, 16, 24, 32, 64};

/// Compares two subtrees: types, tags, attributes, contents and, when asked,
/// the complete, empty-element and all-white-space flags.
void ExpectEqualTrees(const CXmlElement& expected, const CXmlElement& actual, bool flags)
{
    SCOPED_TRACE(Dump(expected).substr(0, 200));
    ASSERT_EQ(expected.GetType(), actual.GetType());
    ASSERT_EQ(expected.GetTag(), actual.GetTag());
    ASSERT_EQ(expected.GetContents(), actual.GetContents());
    if (flags) {
        ASSERT_EQ(expected.IsComplete(), actual.IsComplete());
        ASSERT_EQ(expected.IsEmptyElement(), actual.IsEmptyElement());
        ASSERT_EQ(expected.IsAllWhiteSpace(), actual.IsAllWhiteSpace());
    }
    ASSERT_EQ(expected.GetNumberOfAttributes(), actual.GetNumberOfAttributes());
    std::size_t a = 0;
    std::size_t b = 0;
    CXmlAttribute* left = nullptr;
    CXmlAttribute* right = nullptr;
    static_cast<void>(expected.EnumerateAttributes(a));
    static_cast<void>(actual.EnumerateAttributes(b));
    while (expected.GetNextAttribute(a, left) && actual.GetNextAttribute(b, right)) {
        ASSERT_EQ(left->GetName(), right->GetName());
        ASSERT_EQ(left->GetValue(), right->GetValue());
    }
    ASSERT_EQ(expected.GetNumberOfChildren(), actual.GetNumberOfChildren());
    CXmlElement* x = nullptr;
    CXmlElement* y = nullptr;
    static_cast<void>(expected.EnumerateChildren(a));
    static_cast<void>(actual.EnumerateChildren(b));
    while (expected.GetNextChild(a, x) && actual.GetNextChild(b, y)) {
        ExpectEqualTrees(*x, *y, flags);
    }
}

/// The root stands for the declaration, whose text the writer makes from the
/// document's fields: only the nodes under it are compared.
void ExpectEqualChildren(const CXmlElement& expected, const CXmlElement& actual, bool flags)
{
    ASSERT_EQ(expected.GetNumberOfChildren(), actual.GetNumberOfChildren());
    std::size_t a = 0;
    std::size_t b = 0;
    CXmlElement* x = nullptr;
    CXmlElement* y = nullptr;
    static_cast<void>(expected.EnumerateChildren(a));
    static_cast<void>(actual.EnumerateChildren(b));
    while (expected.GetNextChild(a, x) && actual.GetNextChild(b, y)) {
        ExpectEqualTrees(*x, *y, flags);
    }
}

/// Writes the document in each encoding and parses it back: the same tree.
void ExpectRoundTrips(CXmlDocument& document)
{
    for (const std::uint32_t options : kWriteOptions) {
        SCOPED_TRACE(options);
        document.SetWriteOptions(options);
        std::string bytes;
        document.WriteTo(bytes);
        CXmlDocument again;
        ASSERT_TRUE(ParseBytes(again, bytes)) << ErrorOf(again).message;
        ExpectEqualChildren(*document.GetRootElement(), *again.GetRootElement(), true);
        EXPECT_EQ(again.GetVersion(), document.GetVersion());
        EXPECT_EQ(again.GetStandalone(), document.GetStandalone());
    }
}

TEST(XmlRoundTrip, CorpusTreesWrittenInEveryEncodingParseBackEqual)
{
    const std::filesystem::path folder =
        velmor::test::FixtureDir(QStringLiteral("backgrounds")).toStdString() + "/wms";
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == "wms_mesonet-caps-130_bom.xml") {
            continue;  // not a document: see the capabilities tests
        }
        if (entry.path().filename() == "wms_mass_gis-caps.xml") {
            // The benchmark's 1.8 MB reply holds only kinds of nodes the
            // other 1.1.1 replies hold; under the sanitizers its seven round
            // trips would take most of the binary's time.
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        CXmlDocument document;
        ASSERT_TRUE(ParseBytes(document, bytes)) << ErrorOf(document).message;
        // A document without a declaration keeps white space between its
        // top-level nodes; written, it has a declaration, and the root's
        // parse drops such text.
        CXmlElement* root = document.GetRootElement();
        for (std::size_t i = root->GetNumberOfChildren(); i-- > 0;) {
            std::size_t position = i;
            CXmlElement* child = nullptr;
            if (root->GetNextChild(position, child) && child->GetType() == CXmlElement::kText
                && child->IsAllWhiteSpace()) {
                root->RemoveChild(child);
            }
        }
        ExpectRoundTrips(document);
        ++documents;
    }
    EXPECT_GT(documents, 0);
}

TEST(XmlRoundTrip, GeneratedTreesParseBackEqual)
{
    CXmlDocument built;
    built.SetVersion("1.0");
    built.SetStandalone(false);
    CXmlElement* root = built.GetRootElement();
    CreateElement(*root, CXmlElement::kComment)->SetContents(" comment - with a hyphen ");
    CreateElement(*root, CXmlElement::kProcessingInstruction)->SetContents("pi a>b");
    CXmlElement* doctype = CreateElement(*root, CXmlElement::kMarkupDeclaration);
    doctype->SetContents("DOCTYPE r [");
    CXmlElement* entity = CreateElement(*doctype, CXmlElement::kMarkupDeclaration);
    entity->SetTag("ENTITY");
    entity->SetContents("e \"x>y\"");
    CXmlElement* r = CreateElement(*root, CXmlElement::kElement);
    r->SetTag("r");
    ASSERT_TRUE(r->AddAttribute("k", "v"));
    ASSERT_TRUE(r->AddAttribute("q", "a\"b"));
    ASSERT_TRUE(r->AddText("five: & < > \" ' and a high byte \xE9"));
    CXmlElement* cdata = CreateElement(*r, CXmlElement::kCDATASection);
    cdata->SetTag("[CDATA[");
    cdata->SetContents("x]]>y]]>]]>");
    CXmlElement* empty = CreateElement(*r, CXmlElement::kElement);
    empty->SetTag("e");
    empty->SetEmptyElement(true);
    CXmlElement* inner = CreateElement(*r, CXmlElement::kElement);
    inner->SetTag("i:n-1.x_");
    ASSERT_TRUE(inner->AddText("&e;"));
    CreateElement(*inner, CXmlElement::kComment)->SetContents("");
    CreateElement(*root, CXmlElement::kProcessingInstruction)->SetContents("end");

    std::string bytes;
    built.WriteTo(bytes);
    CXmlDocument parsed;
    ASSERT_TRUE(ParseBytes(parsed, bytes)) << ErrorOf(parsed).message;
    ExpectEqualChildren(*root, *parsed.GetRootElement(), false);
    EXPECT_EQ(parsed.GetElement("r")->GetText(),
              "five: & < > \" ' and a high byte \xE9x]]>y]]>]]>&e;");
    ExpectRoundTrips(parsed);
}

}  // namespace
