/*
 * Tests the document object around the parser: its callback registry, its record of the first
 * parsing error, and what emptying or copying it resets. No XML is parsed; the tests build nodes
 * under the root element and call the document's methods directly. The callbacks log their user
 * values in a shared list, which is how order and survival after an exception become visible.
 */
#include "backgrounds/webmap/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Callbacks are plain functions without a context pointer, so they log here; a test that uses the
// list must clear it first.
std::vector<std::uint32_t> s_calls;

void Record(std::uint32_t userValue, CXmlElement* node)
{
    s_calls.push_back(userValue);
    // The value 99 stands for a callback that asks for the parse to stop, by setting the flag on
    // its node.
    if (userValue == 99) {
        node->SetAbortParsing(true);
    }
}

void Throw(std::uint32_t userValue, CXmlElement*)
{
    // Logged before the throw, so the list proves that the callback was reached.
    s_calls.push_back(userValue);
    throw std::runtime_error("callback failed");
}

}  // namespace

TEST(XmlDocument, CallbacksAreUniqueRunInOrderAndSurviveAThrowingOne)
{
    s_calls.clear();
    CXmlDocument document;
    std::size_t position = 5;
    EXPECT_FALSE(document.EnumerateCallbacks(position));
    EXPECT_TRUE(document.AddCallback("Layer", Record, 1));
    EXPECT_TRUE(document.AddCallback("Layer", Record, 2));
    // Tag, function and user value together identify a callback: the same function with value 2
    // was accepted, the exact repeat is refused. An empty tag or a null function is refused as
    // well.
    EXPECT_FALSE(document.AddCallback("Layer", Record, 1));
    EXPECT_FALSE(document.AddCallback("", Record, 3));
    EXPECT_FALSE(document.AddCallback("Layer", nullptr, 3));
    EXPECT_TRUE(document.AddCallback("Layer", Throw, 3));
    EXPECT_TRUE(document.AddCallback("Layer", Record, 99));
    EXPECT_TRUE(document.AddCallback("Other", Record, 4));

    CXmlElement* layer = CreateElement(*document.GetRootElement(), CXmlElement::kElement);
    layer->SetTag("Layer");
    document.ExecuteCallbacks(layer);
    // Callbacks run in the order they were added. The exception from 3 does not leave
    // ExecuteCallbacks, 99 still runs after it, and 4 is left out because its tag differs.
    EXPECT_EQ(s_calls, (std::vector<std::uint32_t>{1, 2, 3, 99}));
    EXPECT_TRUE(layer->GetAbortParsing());

    ASSERT_TRUE(document.EnumerateCallbacks(position));
    std::string tag;
    tXmlCallback function = nullptr;
    std::uint32_t user = 0;
    ASSERT_TRUE(document.GetNextCallback(position, tag, function, user));
    EXPECT_EQ(tag, "Layer");
    EXPECT_EQ(function, &Record);
    EXPECT_EQ(user, 1u);

    CXmlDocument other;
    other.CopyCallbacks(document);
    EXPECT_TRUE(other.RemoveCallback("Layer", Record, 2));
    // Removing a callback that was not registered also returns true and, as the list below shows,
    // takes nothing away.
    EXPECT_TRUE(other.RemoveCallback("Layer", Record, 77));
    std::vector<std::uint32_t> users;
    other.EnumerateCallbacks(position);
    while (other.GetNextCallback(position, tag, function, user)) {
        users.push_back(user);
    }
    EXPECT_EQ(users, (std::vector<std::uint32_t>{1, 3, 99, 4}));
    // The call that finds no further entry clears its outputs, so the loop must use them only
    // after a true result.
    EXPECT_TRUE(tag.empty() && function == nullptr && user == 0);
}

TEST(XmlDocument, ErrorRecordKeepsTheFirstReport)
{
    CXmlDocument document;
    std::string tag = "x";
    CXmlParsePoint beginning{1, 2, 3};
    CXmlParsePoint point{1, 2, 3};
    // The variables hold values beforehand to show that a failed query clears them; the message
    // pointer may be null.
    EXPECT_FALSE(document.GetParsingErrorInformation(tag, beginning, point, nullptr));
    EXPECT_EQ(tag, "");
    EXPECT_EQ(point, CXmlParsePoint{});

    CXmlElement* node = CreateElement(*document.GetRootElement(), CXmlElement::kElement);
    node->SetTag("first");
    node->SetBeginning({4, 5, 6});
    node->SetEnding({7, 8, 9});
    // The node supplies its own tag, beginning and ending for the record, so these must be set
    // before the report.
    node->ReportError("one");
    // Ignored, because a record exists: later errors are often consequences of the first.
    document.SetParsingErrorInformation("second", {}, {}, "two");
    std::string message;
    EXPECT_TRUE(document.GetParsingErrorInformation(tag, beginning, point, &message));
    EXPECT_EQ(tag, "first");
    EXPECT_EQ(beginning, (CXmlParsePoint{4, 5, 6}));
    EXPECT_EQ(point, (CXmlParsePoint{7, 8, 9}));
    EXPECT_EQ(message, "one");

    CXmlDocument absent;
    // A report without a message still counts as an error and reads back as an empty text.
    absent.SetParsingErrorInformation("t", {}, {}, std::nullopt);
    EXPECT_TRUE(absent.GetParsingErrorInformation(tag, beginning, point, &message));
    EXPECT_EQ(message, "");

    document.Empty();
    EXPECT_FALSE(document.GetParsingErrorInformation(tag, beginning, point, &message));
}

TEST(XmlDocument, EmptyAndCopyGoBackToTheConstructedState)
{
    CXmlDocument document;
    EXPECT_EQ(document.GetParseOptions(), 16u);
    EXPECT_EQ(document.GetWriteOptions(), 128u);
    EXPECT_EQ(document.GetCodePage(), 65001u);
    EXPECT_TRUE(document.GetStandalone());

    // The setters return the previous value, here the defaults.
    EXPECT_EQ(document.SetParseOptions(2), 16u);
    EXPECT_EQ(document.SetWriteOptions(4), 128u);
    // Asked before SetEncoding and under write options 4. After Empty, with the options back at
    // 128, the same getter gives an empty string.
    EXPECT_EQ(document.GetEncoding(), "UTF-16");
    document.SetEncoding("ISO-8859-1");
    document.SetVersion("1.1");
    document.SetStandalone(false);
    static_cast<void>(document.SetIgnoreWhiteSpace(true));
    ASSERT_TRUE(document.AddEntity("&e;", "x"));
    ASSERT_TRUE(document.AddCallback(
        "a", [](std::uint32_t, CXmlElement*) {}, 0));
    CreateElement(*document.GetRootElement(), CXmlElement::kElement)->SetTag("a");

    CXmlDocument copy;
    // Set to a value that differs from both the default and the source, to show that assignment
    // resets the target's own options.
    copy.SetWriteOptions(0);
    copy = document;
    // Assignment takes over the element tree only. Options, encoding, entities and callbacks go
    // back to their defaults, so code that needs callbacks in the copy must call CopyCallbacks.
    EXPECT_EQ(copy.GetTotalNumberOfElements(), 1u);
    EXPECT_EQ(copy.GetWriteOptions(), 128u);
    EXPECT_EQ(copy.GetEncoding(), "");
    // Five are the entities XML predefines; the added "&e;" would make six.
    EXPECT_EQ(copy.GetEntities()->GetSize(), 5u);
    std::size_t position = 0;
    EXPECT_FALSE(copy.EnumerateCallbacks(position));
    // Copied nodes belong to the new document, not to the one they came from.
    EXPECT_EQ(copy.GetElement("a")->GetDocument(), &copy);

    document.Empty();
    EXPECT_EQ(document.GetParseOptions(), 16u);
    EXPECT_EQ(document.GetWriteOptions(), 128u);
    EXPECT_EQ(document.GetEncoding(), "");
    EXPECT_EQ(document.GetVersion(), "");
    EXPECT_TRUE(document.GetStandalone());
    EXPECT_FALSE(document.GetIgnoreWhiteSpace());
    EXPECT_EQ(document.GetEntities()->GetSize(), 5u);
    EXPECT_FALSE(document.EnumerateCallbacks(position));
    EXPECT_EQ(document.GetTotalNumberOfElements(), 0u);
    // The root element survives Empty and is not part of the element count.
    EXPECT_EQ(document.GetRootElement()->GetType(), CXmlElement::kProcessingInstruction);

    // Appending a document to itself copies each top-level node once.
    copy += copy;
    // One original and one copy. A loop that followed the child list while appending to it would
    // meet its own copies and not end.
    EXPECT_EQ(copy.GetNumberOfElements("a"), 2u);
    // The index in parentheses starts at zero, so this is the appended copy.
    EXPECT_EQ(copy.GetElement("a(1)")->GetType(), CXmlElement::kElement);
}
