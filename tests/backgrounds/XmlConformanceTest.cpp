// The W3C XML conformance suite, unpacked from its unmodified archive into a
// temporary folder: every well-formed case is accepted and every case that
// is not well-formed refused, except the reviewed cases listed beside the
// archive, each with the rule of the parser that decides it.
#include "XmlParseTestSupport.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace xmltest;
namespace fs = std::filesystem;

/// A case runs on a thread of its own; one that does not end in this time
/// has hung, and the run stops.
constexpr auto kCaseTimeLimit = std::chrono::seconds(30);

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The attributes of one start tag's text, by name.
std::map<std::string, std::string> Attributes(std::string_view tag)
{
    std::map<std::string, std::string> attributes;
    std::size_t position = 0;
    while (true) {
        const std::size_t equals = tag.find('=', position);
        if (equals == std::string_view::npos || equals + 1 >= tag.size()) {
            return attributes;
        }
        std::size_t nameEnd = equals;
        while (nameEnd > 0 && tag[nameEnd - 1] == ' ') {
            --nameEnd;
        }
        std::size_t nameStart = nameEnd;
        while (nameStart > 0 && tag[nameStart - 1] != ' ' && tag[nameStart - 1] != '\n'
               && tag[nameStart - 1] != '\t' && tag[nameStart - 1] != '\r') {
            --nameStart;
        }
        const char quote = tag[equals + 1];
        const std::size_t close = tag.find(quote, equals + 2);
        if ((quote != '"' && quote != '\'') || close == std::string_view::npos) {
            return attributes;
        }
        attributes[std::string(tag.substr(nameStart, nameEnd - nameStart))] =
            std::string(tag.substr(equals + 2, close - equals - 2));
        position = close + 1;
    }
}

struct tConformanceCase
{
    std::string id;
    std::string type;
    fs::path file;
};

/// The cases of the suite's catalogue that this parser is held to: XML 1.0
/// documents without external entities, valid, invalid or not well-formed.
/// Each sub-catalogue's files lie in its own folder (the main catalogue
/// names the folder of eduni/misc one level off).
std::vector<tConformanceCase> ReadCatalogue(const fs::path& root)
{
    std::vector<tConformanceCase> cases;
    const std::string main = ReadAll(root / "xmlconf.xml");
    std::size_t position = 0;
    while ((position = main.find("<!ENTITY", position)) != std::string::npos) {
        const std::size_t open = main.find('"', position);
        const std::size_t close = main.find('"', open + 1);
        position = close;
        if (open == std::string::npos || close == std::string::npos) {
            break;
        }
        const fs::path catalogue = root / main.substr(open + 1, close - open - 1);
        const std::string relative = main.substr(open + 1, close - open - 1);
        if (relative.starts_with("ibm/xml-1.1/")) {
            continue;  // XML 1.1 documents without a VERSION in their catalogue
        }
        const std::string text = ReadAll(catalogue);
        std::size_t test = 0;
        while ((test = text.find("<TEST", test)) != std::string::npos) {
            const std::size_t end = text.find('>', test);
            const auto attributes = Attributes(std::string_view(text).substr(test, end - test));
            test = end;
            const auto get = [&attributes](const char* name) {
                const auto found = attributes.find(name);
                return found == attributes.end() ? std::string() : found->second;
            };
            const std::string type = get("TYPE");
            const std::string entities = get("ENTITIES");
            const std::string version = get("VERSION");
            const std::string recommendation = get("RECOMMENDATION");
            if ((type != "valid" && type != "invalid" && type != "not-wf")
                || (!entities.empty() && entities != "none")
                || (!version.empty() && version != "1.0")
                || (!recommendation.empty() && !recommendation.starts_with("XML1.0"))) {
                continue;
            }
            cases.push_back({get("ID"), type, catalogue.parent_path() / get("URI")});
        }
    }
    return cases;
}

/// The reviewed cases: "id <tab> accepted|refused <tab> the deciding rule".
std::map<std::string, std::string> ReadReviewed(const fs::path& path)
{
    std::map<std::string, std::string> reviewed;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        const std::size_t second = line.find('\t', tab + 1);
        EXPECT_NE(second, std::string::npos) << "reviewed line without a rule: " << line;
        reviewed[line.substr(0, tab)] = line.substr(tab + 1, second - tab - 1);
    }
    return reviewed;
}

TEST(XmlConformance, W3CSuite)
{
    const fs::path fixtures = velmor::test::FixtureDir(QStringLiteral("backgrounds")).toStdString();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string folder = temporary.path().toStdString();
    const std::string command = "unzip -q -o '" + (fixtures / "w3c/xmlts20130923.zip").string()
                                + "' -d '" + folder + "' >/dev/null 2>&1";
    VELMOR_REQUIRE(std::system(command.c_str()) == 0, "unzip");

    const std::vector<tConformanceCase> cases = ReadCatalogue(fs::path(folder) / "xmlconf");
    ASSERT_GT(cases.size(), 1000u);
    const std::map<std::string, std::string> reviewed = ReadReviewed(fixtures / "w3c/reviewed.tsv");

    int accepted = 0;
    int wellFormedRefused = 0;
    int refused = 0;
    int notWellFormedAccepted = 0;
    for (const tConformanceCase& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string bytes = ReadAll(c.file);
        auto outcome = std::async(std::launch::async, [&bytes] {
            CXmlDocument document;
            const bool parsed = ParseBytes(document, bytes);
            return std::make_pair(parsed, ErrorOf(document).message);
        });
        if (outcome.wait_for(kCaseTimeLimit) != std::future_status::ready) {
            ADD_FAILURE() << c.id << " did not end within the time limit";
            std::fflush(nullptr);
            std::_Exit(1);
        }
        const auto [parsed, message] = outcome.get();
        const bool wellFormed = c.type != "not-wf";
        const auto listed = reviewed.find(c.id);
        if (parsed == wellFormed) {
            ++(parsed ? accepted : refused);
            EXPECT_EQ(listed, reviewed.end()) << c.id << " is listed but meets the suite";
            continue;
        }
        ++(parsed ? notWellFormedAccepted : wellFormedRefused);
        if (listed == reviewed.end()) {
            ADD_FAILURE() << "unreviewed\t" << c.id << "\t" << (parsed ? "accepted" : "refused")
                          << "\t" << message;
            continue;
        }
        EXPECT_EQ(listed->second, parsed ? "accepted" : "refused") << c.id;
    }
    std::printf("W3C suite: %zu cases; well-formed accepted %d, well-formed refused %d, "
                "not well-formed refused %d, not well-formed accepted %d; %zu reviewed\n",
                cases.size(), accepted, wellFormedRefused, refused, notWellFormedAccepted,
                reviewed.size());
    EXPECT_EQ(static_cast<std::size_t>(wellFormedRefused + notWellFormedAccepted), reviewed.size());
}

// The suite's documents whose text is made of character references, against
// their canonical forms (UTF-8): each reference is its character, also
// beside characters written out and inside an entity's replacement text.
TEST(XmlConformance, CharacterReferencesGiveTheCanonicalText)
{
    const fs::path fixtures = velmor::test::FixtureDir(QStringLiteral("backgrounds")).toStdString();
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::string folder = temporary.path().toStdString();
    const std::string command = "unzip -q -o '" + (fixtures / "w3c/xmlts20130923.zip").string()
                                + "' 'xmlconf/xmltest/valid/sa/*' -d '" + folder
                                + "' >/dev/null 2>&1";
    VELMOR_REQUIRE(std::system(command.c_str()) == 0, "unzip");
    const fs::path cases = fs::path(folder) / "xmlconf/xmltest/valid/sa";
    for (const char* name : {"042.xml", "056.xml", "061.xml", "062.xml", "064.xml", "089.xml"}) {
        SCOPED_TRACE(name);
        CXmlDocument document;
        ASSERT_TRUE(ParseBytes(document, ReadAll(cases / name)));
        const CXmlElement* doc = document.GetElement("doc");
        ASSERT_NE(doc, nullptr);
        const std::string canonical = ReadAll(cases / "out" / name);
        ASSERT_TRUE(canonical.starts_with("<doc>") && canonical.ends_with("</doc>"));
        EXPECT_EQ(doc->GetText(), canonical.substr(5, canonical.size() - 11));
    }
}

}  // namespace
